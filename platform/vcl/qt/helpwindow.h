// The help window: the table of contents and a full-text search of a compiled help file beside the
// topic view. It is a top-level window of its own, deleted when closed; Esc closes it. The program has
// one at a time: every help command reuses it (Open).
#pragma once

#include "platform/vcl/qt/helparchive.h"

#include <QTextBrowser>
#include <QWidget>

#include <memory>

class QLabel;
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

    // The program's help window on the file: the one already open on it, else a new one (closing one
    // open on another file), nullptr when the file cannot be read. Not shown yet.
    static THelpWindow* Open(const std::string& path, QWidget* parent);
    // The help window open now, nullptr when none is.
    static THelpWindow* Current();

    bool IsOpen() const { return archive_->Open(); }
    // The contents or the search page; the topic view shows the first topic of the contents until
    // another is chosen.
    void ShowContents();
    void ShowSearch();
    // Topics whose text holds the query (ignoring case), in archive order.
    QStringList Search(const QString& query) const;
    // The title of a topic (its <title>, else its first heading, else its path).
    QString TopicTitle(const QString& path) const;
    QString CurrentTopic() const;
    QTreeWidget* ContentsTree() const { return tree_; }
    // The search page: the query, the hits (by title, the topic's path as Qt::UserRole) and the line that
    // says when nothing was found.
    QLineEdit* SearchQuery() const { return query_; }
    QListWidget* SearchHits() const { return hits_; }
    QLabel* SearchStatus() const { return status_; }

private:
    void openTopic(const QString& local);
    void showFirstTopic();
    void runSearch();

    std::string path_;
    std::shared_ptr<AHelpArchive> archive_;
    QTabWidget* tabs_ = nullptr;
    QTreeWidget* tree_ = nullptr;
    QLineEdit* query_ = nullptr;
    QListWidget* hits_ = nullptr;
    QLabel* status_ = nullptr;
    THelpBrowser* view_ = nullptr;
};

// Text of a help object: UTF-8 when it is valid UTF-8, else Shift-JIS.
QString DecodeHelpText(const std::string& bytes);
