#include "platform/vcl/qt/filedialogs.h"

#include "platform/vcl/qt/qtext.h"
#include "platform/vcl/qt/windowmap.h"
#include "platform/win32/codec.h"
#include "platform/win32/drives.h"
#include "platform/win32/gui.h"
#include "platform/win32/module.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHeaderView>
#include <QImageReader>
#include <QItemSelectionModel>
#include <QLabel>
#include <QListView>
#include <QLocale>
#include <QIdentityProxyModel>
#include <QTimer>
#include <QTreeView>

#include <algorithm>
#include <cstdio>

namespace Vcl {

namespace {

AFileDialogDriver& Driver()
{
    static AFileDialogDriver driver;
    return driver;
}

// One entry of a class-library filter ("description|patterns|..."): the patterns separated by blanks, as
// Qt takes them.
struct AFilter {
    QString description;
    QString patterns;
};

QList<AFilter> Filters(const std::string& filter)
{
    const QStringList parts = QStringFromSjisLossy(filter).split(u'|');
    QList<AFilter> filters;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString patterns = parts[i + 1];
        patterns.replace(u';', u' ');
        filters.append({parts[i].trimmed(), patterns.simplified()});
    }
    return filters;
}

bool ExistingFolder(const std::string& windows, QString& folder)
{
    std::string posix;
    if (windows.empty() || !w32::WindowsToPosix(windows, posix) || !QFileInfo(QString::fromStdString(posix)).isDir())
        return false;
    folder = QString::fromStdString(posix);
    return true;
}

// The program's own folder, where a dialog starts without a usable folder of its own.
QString ProgramFolder()
{
    char program[MAX_PATH];
    std::string posix;
    if (GetModuleFileNameA(nullptr, program, sizeof program) > 0 && w32::WindowsToPosix(program, posix))
        return QFileInfo(QString::fromStdString(posix)).absolutePath();
    return QDir::currentPath();
}

// A warning of the dialog itself, captioned with the dialog's title.
void Warn(QFileDialog& dialog, HWND owner, std::u8string_view text)
{
    std::string sjis, caption;
    w32::Utf8ToCp932(std::string_view(reinterpret_cast<const char*>(text.data()), text.size()), sjis);
    QStringToSjis(dialog.windowTitle(), caption);
    MessageBoxA(owner, sjis.c_str(), caption.c_str(), MB_OK | MB_ICONWARNING);
}

// Shows the picture of the file fitted in the preview and its size below; anything that is not a
// picture empties both.
void ShowPreview(QLabel& picture, QLabel& size, const QString& path)
{
    QImageReader reader;
    if (!path.isEmpty() && QFileInfo(path).isFile())
        reader.setFileName(path);
    const QSize full = reader.size();
    if (!full.isValid()) {
        picture.clear();
        size.clear();
        return;
    }
    reader.setScaledSize(full.scaled(picture.contentsRect().size(), Qt::KeepAspectRatio).expandedTo(QSize(1, 1)));
    picture.setPixmap(QPixmap::fromImage(reader.read()));
    size.setText(QString::number(full.width()) + QStringLiteral(" x ") + QString::number(full.height()));
}

// The file the user has at hand: the views' current row while it is selected, else the first selected row,
// else none. A name typed (or completed) in the name field selects its row and leaves the current row
// where it was; a click or a key makes the row current and selected.
QString CurrentFile(const QItemSelectionModel& selection)
{
    const QModelIndex current = selection.currentIndex();
    if (current.isValid() && selection.isRowSelected(current.row(), current.parent()))
        return current.data(QFileSystemModel::FilePathRole).toString();
    const QModelIndexList rows = selection.selectedRows();
    return rows.isEmpty() ? QString() : rows.front().data(QFileSystemModel::FilePathRole).toString();
}

// A preview beside the dialog's lists: the picture of the file at hand, fitted, and its size.
void AddPreview(QFileDialog& dialog)
{
    auto* grid = qobject_cast<QGridLayout*>(dialog.layout());
    // Both views share one selection model, the one made with the dialog's proxy model.
    auto* list = dialog.findChild<QListView*>(QStringLiteral("listView"));
    QItemSelectionModel* selection = list ? list->selectionModel() : nullptr;
    if (!grid || !selection)
        return;
    auto* picture = new QLabel(&dialog);
    picture->setObjectName("PicturePreview");
    picture->setFixedSize(160, 160);
    picture->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    picture->setAlignment(Qt::AlignCenter);
    auto* size = new QLabel(&dialog);
    size->setObjectName("PictureSize");
    size->setAlignment(Qt::AlignCenter);
    auto* box = new QVBoxLayout;
    box->addWidget(picture);
    box->addWidget(size);
    box->addStretch();
    grid->addLayout(box, 1, grid->columnCount(), 1, 1);
    // The dialog has its size already; it grows by the preview's column, so that the lists keep the room
    // they have in the plain dialog.
    dialog.resize(dialog.width() + box->sizeHint().width() + std::max(grid->horizontalSpacing(), 0), dialog.height());
    // The dialog reports a change of the current row only: a typed name changes the selection alone.
    const auto follow = [picture, size, list] { ShowPreview(*picture, *size, CurrentFile(*list->selectionModel())); };
    QObject::connect(&dialog, &QFileDialog::currentChanged, picture, follow);
    QObject::connect(selection, &QItemSelectionModel::selectionChanged, picture, follow);
}

// The sizes and dates of the detail view in the program's (Japanese) form: Qt's file model writes them in
// the system locale's.
class ADetailProxy : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;
    static constexpr int kSizeColumn = 1;
    static constexpr int kDateColumn = 3;

    QVariant data(const QModelIndex& index, int role) const override
    {
        const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
        if (role != Qt::DisplayRole || !files)
            return QIdentityProxyModel::data(index, role);
        const QModelIndex file = mapToSource(index);
        if (index.column() == kSizeColumn && !files->isDir(file))
            return QLocale().formattedDataSize(files->size(file));
        if (index.column() == kDateColumn)
            return QLocale().toString(files->lastModified(file), QLocale::ShortFormat);
        return QIdentityProxyModel::data(index, role);
    }
};

} // namespace

void PrepareQtFileDialog(QFileDialog& dialog)
{
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    auto* view = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
    if (!view)
        return;
    dialog.setProxyModel(new ADetailProxy(&dialog));
    // The size, type and date columns are as wide as their texts; the name takes the rest.
    QHeaderView* header = view->header();
    header->setStretchLastSection(false);
    header->setSectionResizeMode(0, QHeaderView::Stretch);
    for (int column = 1; column < header->count(); ++column)
        header->setSectionResizeMode(column, QHeaderView::ResizeToContents);
}

// Qt's dialog, whose choice the class-library dialog checks before it closes.
class TOpenDialog::AQtDialog : public QFileDialog {
public:
    AQtDialog(QWidget* parent, TOpenDialog* owner) : QFileDialog(parent), owner_(owner) {}
    void accept() override
    {
        const QStringList chosen = selectedFiles();
        // A folder typed or picked is opened, as Qt's dialog does.
        if (chosen.size() == 1 && QFileInfo(chosen[0]).isDir()) {
            QFileDialog::accept();
            return;
        }
        if (owner_->Choose(*this))
            QDialog::accept();
    }

private:
    TOpenDialog* owner_;
};

TOpenDialog::TOpenDialog(QWidget* owner) : TOpenDialog(owner, false, false) {}

TOpenDialog::TOpenDialog(QWidget* owner, bool save, bool preview) : owner_(owner), save_(save), preview_(preview) {}

TOpenDialog::~TOpenDialog() = default;

void SetFileDialogDriver(AFileDialogDriver driver)
{
    Driver() = std::move(driver);
}

bool TOpenDialog::Execute()
{
    if (!Driver() && QGuiApplication::platformName() == QLatin1String("offscreen")) {
        std::fprintf(stderr, "file dialog: nobody can answer it here, cancelled\n");
        return false;
    }
    AQtDialog dialog(owner_ ? owner_->window() : nullptr, this);
    PrepareQtFileDialog(dialog);
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    dialog.setOption(QFileDialog::HideNameFilterDetails);
    dialog.setAcceptMode(save_ ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(save_                           ? QFileDialog::AnyFile
                       : (Options & ofAllowMultiSelect) ? QFileDialog::ExistingFiles
                                                        : QFileDialog::ExistingFile);
    dialog.setSizeGripEnabled(Options & ofEnableSizing);
    dialog.setWindowTitle(!Title.empty() ? QStringFromSjisLossy(Title)
                          : save_        ? QStringLiteral("名前を付けて保存")
                                         : QStringLiteral("開く"));
    if (preview_)
        AddPreview(dialog);

    // The patterns go into Qt's own parentheses at the end; Qt shows only the description, which may hold
    // patterns of its own.
    QStringList filters;
    for (const AFilter& filter : Filters(Filter))
        filters.append(filter.description + QStringLiteral(" (") + filter.patterns + u')');
    if (!filters.isEmpty()) {
        dialog.setNameFilters(filters);
        dialog.selectNameFilter(filters[FilterIndex >= 1 && FilterIndex <= filters.size() ? FilterIndex - 1 : 0]);
    }

    // The folder: the one of the given name, else the initial folder, else the program's own.
    std::string given;
    if (!w32::Cp932ToUtf8(FileName, given))
        given.clear();
    // The folder is split off the UTF-8 text, where every "\" is a separator; in Shift-JIS a "\" byte may
    // be the second half of a double-byte character, and the two texts' offsets differ.
    const std::size_t separator = given.rfind('\\');
    std::string givenFolder;
    QString folder;
    const bool inGivenFolder = separator != std::string::npos &&
                               w32::Utf8ToCp932(given.substr(0, separator), givenFolder) &&
                               ExistingFolder(givenFolder, folder);
    if (!inGivenFolder && !ExistingFolder(InitialDir, folder))
        folder = ProgramFolder();
    dialog.setDirectory(folder);
    const std::string shown = separator == std::string::npos ? given : given.substr(separator + 1);
    if (!shown.empty())
        dialog.selectFile(QString::fromStdString(shown));

    handle_ = RegisterWidgetHandle(&dialog);
    if (Driver())
        QTimer::singleShot(0, &dialog, [&dialog] { Driver()(dialog); });
    const bool chosen = dialog.exec() == QDialog::Accepted;
    ForgetWidget(&dialog);
    handle_ = 0;
    return chosen;
}

bool TOpenDialog::Choose(QFileDialog& dialog)
{
    std::vector<std::string> names;
    for (const QString& path : dialog.selectedFiles()) {
        const QFileInfo info(path);
        if ((Options & ofPathMustExist) && !info.absoluteDir().exists()) {
            Warn(dialog, handle_, u8"指定されたフォルダーが見つかりません。\nフォルダー名を確認してください。");
            return false;
        }
        if ((Options & ofFileMustExist) && !info.isFile()) {
            Warn(dialog, handle_, u8"指定されたファイルが見つかりません。\nファイル名を確認してください。");
            return false;
        }
        std::string windows;
        if (!w32::PosixToWindows(info.absoluteFilePath().toStdString(), windows)) {
            Warn(dialog, handle_,
                 u8"指定された名前はこのプログラムでは扱えません。\n"
                 u8"使えない文字を含むか、長すぎるか、どのドライブにも属さない場所です。");
            return false;
        }
        names.push_back(windows);
    }
    if (names.empty())
        return false;
    const std::vector<std::string> keptFiles = Files;
    const std::string keptName = FileName;
    const int keptIndex = FilterIndex;
    Files = names;
    FileName = names.front();
    // Qt gives the selected filter as shown, without the patterns it hides.
    const QString selected = dialog.selectedNameFilter();
    qsizetype filter = dialog.nameFilters().indexOf(selected);
    const QList<AFilter> filters = Filters(Filter);
    for (qsizetype i = 0; filter < 0 && i < filters.size(); ++i)
        if (filters[i].description == selected)
            filter = i;
    FilterIndex = filter >= 0 ? static_cast<int>(filter) + 1 : 1;
    bool canClose = true;
    if (OnCanClose)
        OnCanClose(this, canClose);
    if (!canClose) {
        // The dialog stays open: the properties keep what they held.
        Files = keptFiles;
        FileName = keptName;
        FilterIndex = keptIndex;
    }
    return canClose;
}

} // namespace Vcl
