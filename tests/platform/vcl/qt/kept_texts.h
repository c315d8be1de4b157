// Qt's catalogues and the default locale belong to the whole test program. A test that loads the Japanese ones,
// as the program does at start, gives them up at its end with this guard: otherwise every later test in the same
// process sees Japanese texts, dates and sizes, and column widths made for them.
#pragma once

#include <QCoreApplication>
#include <QList>
#include <QLocale>
#include <QPointer>
#include <QTranslator>

class AKeptTexts {
public:
    AKeptTexts()
    {
        for (QTranslator* t : Installed())
            translators_.append(t);
    }
    ~AKeptTexts()
    {
        for (QTranslator* t : Installed()) {
            if (!translators_.contains(t)) {
                QCoreApplication::removeTranslator(t);
                delete t;
            }
        }
        QLocale::setDefault(locale_);
    }
    AKeptTexts(const AKeptTexts&) = delete;
    AKeptTexts& operator=(const AKeptTexts&) = delete;

private:
    // The catalogues are the application's children (LoadJapaneseQtTexts).
    static QList<QTranslator*> Installed()
    {
        return QCoreApplication::instance()->findChildren<QTranslator*>(QString(), Qt::FindDirectChildrenOnly);
    }

    QLocale locale_;
    QList<QPointer<QTranslator>> translators_;
};
