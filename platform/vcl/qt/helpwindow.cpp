/*
 * Puts a contents tree and a search page in tabs beside a THelpBrowser, in one top-level window.
 * Both tabs open a topic by setting the browser's source to an archive path. The browser's
 * loadResource answers every load from the shared AHelpArchive, decoding HTML and style sheets as
 * text and returning other objects as raw bytes. Open keeps a single program-wide window through a
 * guarded static pointer, which becomes null when the window deletes itself on close. Search reads
 * each .htm/.html object, strips tags and matches case-insensitively; runSearch lists the hits by
 * TopicTitle.
 */
#include "platform/vcl/qt/helpwindow.h"

#include "platform/vcl/qt/qtext.h"

#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QShortcut>
#include <QSplitter>
#include <QStringDecoder>
#include <QTabWidget>
#include <QTextDocumentFragment>
#include <QTreeWidget>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// Recursive. Top-level items go into the tree, the others under their parent. The decoded local
// path is kept as Qt::UserRole for openTopic.
void addTopics(QTreeWidgetItem* parent, QTreeWidget* tree, const std::vector<AHelpTopic>& topics)
{
    for (const AHelpTopic& t : topics) {
        auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(tree);
        item->setText(0, DecodeHelpText(t.name));
        item->setData(0, Qt::UserRole, DecodeHelpText(t.local));
        addTopics(item, tree, t.children);
    }
}

// Drops any fragment and adds the leading slash the archive paths use: "sub/page.htm#s2" becomes
// "/sub/page.htm".
QString objectPath(const QString& local)
{
    QString p = QUrl(local).path();
    return p.startsWith('/') ? p : '/' + p;
}

QPointer<THelpWindow>& openWindow()
{
    // A QPointer becomes null when the window it tracks is deleted, so Open and Current never see
    // a closed window.
    static QPointer<THelpWindow> window;
    return window;
}

// The plain text of the first element named tag (markup and entities resolved, blanks folded); empty
// when there is none.
QString elementText(const QString& html, const QString& tag)
{
    // The lazy match ends at the first closing tag of the same name.
    const QRegularExpression element(QStringLiteral("<%1[^>]*>(.*?)</%1>").arg(tag),
                                     QRegularExpression::CaseInsensitiveOption |
                                         QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch match = element.match(html);
    return match.hasMatch() ? QTextDocumentFragment::fromHtml(match.captured(1)).toPlainText().simplified() : QString();
}

} // namespace

QString DecodeHelpText(const std::string& bytes)
{
    // Stateless decoding lets hasError report any invalid sequence. On error, the whole text is
    // decoded again as Shift-JIS.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
    if (!utf8.hasError())
        return text;
    return QStringFromSjisLossy(bytes);
}

THelpBrowser::THelpBrowser(std::shared_ptr<AHelpArchive> archive, QWidget* parent)
    : QTextBrowser(parent), archive_(std::move(archive))
{
    // Followed links go through setSource and so through loadResource; external links are not
    // opened.
    setOpenLinks(true);
    setOpenExternalLinks(false);
}

QVariant THelpBrowser::loadResource(int type, const QUrl& name)
{
    auto data = archive_->Read(objectPath(name.path()).toStdString());
    // A missing object gives an empty QVariant, and the browser shows nothing for it.
    if (!data)
        return {};
    if (type == QTextDocument::HtmlResource || type == QTextDocument::StyleSheetResource)
        return DecodeHelpText(*data);
    // Images and other objects are handed over as bytes for Qt to decode.
    return QByteArray(data->data(), static_cast<qsizetype>(data->size()));
}

THelpWindow::THelpWindow(const std::string& path, QWidget* parent)
    : QWidget(parent, Qt::Window), path_(path), archive_(std::make_shared<AHelpArchive>(path))
{
    // Deletion on close is what clears the pointer kept by openWindow.
    setAttribute(Qt::WA_DeleteOnClose);
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, this, &QWidget::close);
    setWindowTitle(QStringLiteral(u"ヘルプ"));
    resize(760, 540);

    tabs_ = new QTabWidget;
    tree_ = new QTreeWidget;
    tree_->setHeaderHidden(true);
    tabs_->addTab(tree_, QStringLiteral(u"目次"));

    auto* searchPage = new QWidget;
    auto* searchLayout = new QVBoxLayout(searchPage);
    query_ = new QLineEdit;
    auto* go = new QPushButton(QStringLiteral(u"検索"));
    auto* row = new QHBoxLayout;
    row->addWidget(query_);
    row->addWidget(go);
    hits_ = new QListWidget;
    status_ = new QLabel;
    status_->setWordWrap(true);
    status_->setTextFormat(Qt::PlainText);
    searchLayout->addLayout(row);
    searchLayout->addWidget(status_);
    searchLayout->addWidget(hits_);
    tabs_->addTab(searchPage, QStringLiteral(u"検索"));

    view_ = new THelpBrowser(archive_, this);
    auto* split = new QSplitter;
    split->addWidget(tabs_);
    split->addWidget(view_);
    split->setStretchFactor(1, 3);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(split);

    // An unreadable archive, or one with no readable ".hhc", leaves the tree empty; the window is
    // still built.
    if (archive_->Open()) {
        std::string hhc = archive_->ContentsPath();
        if (!hhc.empty())
            if (auto text = archive_->Read(hhc))
                addTopics(nullptr, tree_, ParseSiteMap(*text));
        tree_->expandAll();
    }
    connect(tree_, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem* item) { openTopic(item->data(0, Qt::UserRole).toString()); });
    connect(go, &QPushButton::clicked, this, [this] { runSearch(); });
    connect(query_, &QLineEdit::returnPressed, this, [this] { runSearch(); });
    connect(hits_, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { openTopic(item->data(Qt::UserRole).toString()); });
}

THelpWindow* THelpWindow::Open(const std::string& path, QWidget* parent)
{
    QPointer<THelpWindow>& window = openWindow();
    // Reused only when it is on the same file and its archive is open.
    if (window && window->path_ == path && window->IsOpen())
        return window;
    auto* help = new THelpWindow(path, parent);
    // A file that cannot be read leaves any existing window untouched.
    if (!help->IsOpen()) {
        delete help;
        return nullptr;
    }
    // The old window is closed only once the new one has opened; closing it also deletes it.
    if (window)
        window->close();
    window = help;
    return help;
}

THelpWindow* THelpWindow::Current()
{
    return openWindow();
}

void THelpWindow::ShowContents()
{
    tabs_->setCurrentIndex(0);
    showFirstTopic();
}

void THelpWindow::ShowSearch()
{
    tabs_->setCurrentIndex(1);
    showFirstTopic();
    query_->setFocus();
}

void THelpWindow::showFirstTopic()
{
    // Only when nothing is shown yet, so switching tabs keeps a topic already chosen.
    if (tree_->topLevelItemCount() > 0 && CurrentTopic().isEmpty())
        openTopic(tree_->topLevelItem(0)->data(0, Qt::UserRole).toString());
}

QString THelpWindow::CurrentTopic() const
{
    // Empty until the first topic is opened; otherwise the slash-prefixed path set by openTopic.
    return view_->source().path();
}

void THelpWindow::openTopic(const QString& local)
{
    // Entries with a Name but no Local open nothing.
    if (!local.isEmpty())
        view_->setSource(QUrl(objectPath(local)));
}

QString THelpWindow::TopicTitle(const QString& path) const
{
    auto data = archive_->Read(path.toStdString());
    // path.mid(1) drops the leading slash: "/intro.htm" gives "intro.htm".
    if (!data)
        return path.mid(1);
    const QString html = DecodeHelpText(*data);
    QString title = elementText(html, QStringLiteral("title"));
    if (title.isEmpty())
        title = elementText(html, QStringLiteral("h1"));
    return title.isEmpty() ? path.mid(1) : title;
}

QStringList THelpWindow::Search(const QString& query) const
{
    QStringList out;
    if (query.trimmed().isEmpty())
        return out;
    // Compiled once and shared by all calls. Tags are removed from the decoded text before
    // matching.
    static const QRegularExpression tags(QStringLiteral("<[^>]*>"));
    for (const std::string& p : archive_->Paths()) {
        QString path = QString::fromStdString(p);
        // Only HTML topics are searched; an object that cannot be read is skipped.
        if (!path.endsWith(".htm", Qt::CaseInsensitive) && !path.endsWith(".html", Qt::CaseInsensitive))
            continue;
        auto data = archive_->Read(p);
        if (data && DecodeHelpText(*data).remove(tags).contains(query.trimmed(), Qt::CaseInsensitive))
            out << path;
    }
    return out;
}

void THelpWindow::runSearch()
{
    // Earlier results are cleared first, so an empty query just clears the page.
    hits_->clear();
    status_->clear();
    if (query_->text().trimmed().isEmpty())
        return;
    const QStringList found = Search(query_->text());
    for (const QString& path : found) {
        auto* item = new QListWidgetItem(TopicTitle(path), hits_);
        item->setData(Qt::UserRole, path);
        item->setToolTip(path.mid(1));
    }
    // The status line is set only when nothing matched, quoting the trimmed query.
    if (found.isEmpty())
        status_->setText(QStringLiteral(u"「%1」を含むトピックは見つかりませんでした。").arg(query_->text().trimmed()));
}
