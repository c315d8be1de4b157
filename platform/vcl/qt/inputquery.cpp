/*
 * Answers a one-line text query either through the test responder or through a modal QInputDialog,
 * and writes value only when the answer is OK.
 */
#include "platform/vcl/qt/inputquery.h"

#include "platform/vcl/qt/input.h"

#include <QApplication>
#include <QInputDialog>
#include <QPointer>

namespace {

AInputQueryResponder& responder()
{
    static AInputQueryResponder r;
    return r;
}

} // namespace

void SetInputQueryResponder(AInputQueryResponder r)
{
    responder() = std::move(r);
}

bool InputQuery(QWidget* owner, const QString& caption, const QString& prompt, QString& value)
{
    if (responder()) {
        // The responder edits a copy, so value stays unchanged when it returns false.
        QString text = value;
        if (!responder()(caption, prompt, text))
            return false;
        value = text;
        return true;
    }
    QPointer<QInputDialog> box = new QInputDialog(owner ? owner : QApplication::activeWindow());
    // Kept alive after closing so textValue can be read after exec.
    box->setAttribute(Qt::WA_DeleteOnClose, false);
    box->setWindowTitle(caption);
    box->setLabelText(prompt);
    box->setTextValue(value);
    box->setOkButtonText(QStringLiteral("OK"));
    box->setCancelButtonText(QString::fromUtf16(u"キャンセル"));
    box->setFont(GothicFont(-12));
    const bool ok = box->exec() == QDialog::Accepted;
    // The dialog was destroyed during exec (for example with its parent); counted as Cancel.
    if (!box)
        return false;
    if (ok)
        value = box->textValue();
    delete box.data();
    return ok;
}
