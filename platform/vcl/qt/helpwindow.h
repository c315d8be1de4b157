// The help window: the table of contents and a full-text search of a compiled help file beside the
// topic view. It is a top-level window of its own, deleted when closed.
#pragma once

#include "platform/vcl/qt/helparchive.h"

#include <QTextBrowser>
#include <QWidget>

#include <memory>

class QLineEdit;
class QListWidget;
class QTabWidget;
class QTreeWidget;

class THelpBrowser : public QTextBrowser {
public:
    THelpBrowser(std::shared_ptr<AHelpArchive> archive, QWidget* parent);
    QVariant loadResource(int type, const QUrl& name) override;

private:
    std::shared_ptr<AHelpArchive> archive_;
};

class THelpWindow : public QWidget {
public:
    // Opens the help file at a POSIX path; IsOpen() is false when it cannot be read.
    explicit THelpWindow(const std::string& path, QWidget* parent = nullptr);

    bool IsOpen() const { return archive_->Open(); }
    void ShowContents();
    void ShowSearch();
    // Topics whose text holds the query (ignoring case), in archive order.
    QStringList Search(const QString& query) const;
    QString CurrentTopic() const;
    QTreeWidget* ContentsTree() const { return tree_; }

private:
    void openTopic(const QString& local);
    void runSearch();

    std::shared_ptr<AHelpArchive> archive_;
    QTabWidget* tabs_ = nullptr;
    QTreeWidget* tree_ = nullptr;
    QLineEdit* query_ = nullptr;
    QListWidget* hits_ = nullptr;
    THelpBrowser* view_ = nullptr;
};

// Text of a help object: UTF-8 when it is valid UTF-8, else Shift-JIS.
QString DecodeHelpText(const std::string& bytes);
