// The file dialogs driven through Qt's own widgets: what they show, what they give back in Windows form,
// and the names they refuse.
#include "platform/vcl/qt/filedialogs.h"
#include "platform/vcl/qt/application.h"
#include "platform/win32/codec.h"
#include "platform/win32/drives.h"
#include "platform/win32/gui.h"
#include "platform/win32/module.h"
#include "kept_texts.h"
#include "runtime_env.h"

#include <QComboBox>
#include <QCompleter>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDialogButtonBox>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QFileDialog>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QAbstractProxyModel>
#include <QLocale>
#include <QSettings>
#include <QTest>
#include <QTreeView>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>

namespace fs = std::filesystem;

namespace {

std::string Sjis(std::u8string_view utf8)
{
    std::string out;
    w32::Utf8ToCp932(std::string_view(reinterpret_cast<const char*>(utf8.data()), utf8.size()), out);
    return out;
}

const char* const kFilter = "JPEG (*.jpg)|*.jpg|JPEG (*.jpeg)|*.jpeg|BMP (*.bmp)|*.bmp";

struct FileDialogs : ::testing::Test {
    void SetUp() override
    {
        root = TestTempDir() + "/dialogs";
        fs::remove_all(root);
        fs::create_directories(root + "/sub");
        fs::create_directories(root + "/program");
        w32::ReloadDriveTable();
        w32::OverrideModuleFileName("T:\\dialogs\\program\\glimmer.exe");
        SetMessageBoxResponder([this](HWND owner, const std::string& text, const std::string& caption, UINT flags) {
            warnings.push_back({owner, text, caption, flags});
            return IDOK;
        });
    }
    void TearDown() override
    {
        Vcl::SetFileDialogDriver(nullptr);
        SetMessageBoxResponder(nullptr);
        w32::OverrideModuleFileName(nullptr);
    }

    // Runs the dialog with steps: each gets Qt's dialog; the last one must end it.
    bool Run(Vcl::TOpenDialog& dialog, std::function<void(QFileDialog&)> steps)
    {
        Vcl::SetFileDialogDriver(std::move(steps));
        return dialog.Execute();
    }
    // What the dialog's OK button and Enter do.
    static void Accept(QFileDialog& d) { static_cast<QDialog&>(d).accept(); }
    static void Type(QFileDialog& d, const QString& name) { d.findChild<QLineEdit*>("fileNameEdit")->setText(name); }
    static QString Posix(const std::string& path) { return QString::fromStdString(fs::weakly_canonical(path).string()); }
    // Switches the dialog to its detail view and waits until the view lists the test folder's entries.
    QTreeView* Details(QFileDialog& d, int entries)
    {
        d.setViewMode(QFileDialog::Detail);
        auto* view = d.findChild<QTreeView*>("treeView");
        auto* model = d.findChild<QFileSystemModel*>();
        if (!view || !model)
            return nullptr;
        const QModelIndex folder = model->index(Posix(root));
        for (QDeadlineTimer wait(5000); model->rowCount(folder) < entries && !wait.hasExpired();)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QCoreApplication::processEvents();
        return model->rowCount(folder) >= entries ? view : nullptr;
    }
    // Qt's dialog keeps its column widths in the user's settings: a test that looks at them starts from none.
    void FreshQtSettings() const
    {
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, QString::fromStdString(root + "/settings"));
    }

    struct AWarning {
        HWND owner;
        std::string text, caption;
        UINT flags;
    };
    std::string root;
    std::vector<AWarning> warnings;
    AKeptTexts texts;
};

TEST_F(FileDialogs, SaveDialogStartsWhereTheNameSaysAndGivesTheChoiceInWindowsForm)
{
    Vcl::TSaveDialog dialog(nullptr);
    dialog.Filter = kFilter;
    dialog.FilterIndex = 2;
    dialog.InitialDir = "T:\\dialogs"; // the name's own folder wins
    dialog.FileName = "T:\\dialogs\\sub\\photo";
    HWND during = 0;
    dialog.OnCanClose = [&](Vcl::TOpenDialog* sender, bool& canClose) {
        during = sender->Handle();
        EXPECT_EQ(sender->FileName, "T:\\dialogs\\sub\\new");
        EXPECT_EQ(sender->FilterIndex, 3);
        canClose = true;
    };
    ASSERT_TRUE(Run(dialog, [&](QFileDialog& d) {
        EXPECT_EQ(d.windowTitle(), u"名前を付けて保存"_qs);
        EXPECT_EQ(d.acceptMode(), QFileDialog::AcceptSave);
        EXPECT_EQ(QFileInfo(d.directory().absolutePath()).canonicalFilePath(), Posix(root + "/sub"));
        EXPECT_EQ(d.findChild<QLineEdit*>("fileNameEdit")->text(), "photo");
        // The descriptions show as given; the choice starts at the second filter.
        auto* types = d.findChild<QComboBox*>("fileTypeCombo");
        ASSERT_EQ(types->count(), 3);
        EXPECT_EQ(types->itemText(0), "JPEG (*.jpg)");
        EXPECT_EQ(types->currentIndex(), 1);
        d.selectNameFilter(d.nameFilters()[2]);
        Type(d, "new");
        Accept(d);
    }));
    EXPECT_NE(during, 0u);
    EXPECT_EQ(dialog.Handle(), 0u);
    EXPECT_EQ(dialog.FileName, "T:\\dialogs\\sub\\new");
    EXPECT_EQ(dialog.Files, std::vector<std::string>{"T:\\dialogs\\sub\\new"});
    EXPECT_EQ(dialog.FilterIndex, 3);
    EXPECT_TRUE(warnings.empty());
}

TEST_F(FileDialogs, ANameInAJapaneseFolderStartsTheDialogInThatFolder)
{
    // "表" ends in the byte of "\" in Shift-JIS, and the folder's name is longer in UTF-8.
    fs::create_directories(root + "/写真表");
    Vcl::TSaveDialog dialog(nullptr);
    dialog.InitialDir = "T:\\dialogs";
    dialog.FileName = Sjis(u8"T:\\dialogs\\写真表\\a.jpg");
    EXPECT_FALSE(Run(dialog, [&](QFileDialog& d) {
        EXPECT_EQ(QFileInfo(d.directory().absolutePath()).canonicalFilePath(), Posix(root + "/写真表"));
        EXPECT_EQ(d.findChild<QLineEdit*>("fileNameEdit")->text(), "a.jpg");
        d.reject();
    }));
}

TEST_F(FileDialogs, AMissingFolderOrAFilterOutOfRangeFallsBackToTheProgramsFolderAndTheFirstFilter)
{
    const struct {
        std::string initialDir;
        int filterIndex;
    } cases[] = {{"T:\\dialogs\\gone", 7}, {"Q:\\unmapped", 0}, {"", -1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.initialDir);
        Vcl::TSaveDialog dialog(nullptr);
        dialog.Filter = kFilter;
        dialog.FilterIndex = c.filterIndex;
        dialog.InitialDir = c.initialDir;
        EXPECT_FALSE(Run(dialog, [&](QFileDialog& d) {
            EXPECT_EQ(QFileInfo(d.directory().absolutePath()).canonicalFilePath(), Posix(root + "/program"));
            EXPECT_EQ(d.findChild<QComboBox*>("fileTypeCombo")->currentIndex(), 0);
            d.reject();
        }));
        EXPECT_EQ(dialog.FilterIndex, c.filterIndex); // a cancelled dialog changes nothing
    }
}

TEST_F(FileDialogs, NamesWithoutAWindowsFormAreRefusedInTheDialog)
{
    const QString refused[] = {
        QStringLiteral("a?b.jpg"),     // a character that no Windows name holds
        QStringLiteral("a\\b.jpg"),    // the separator inside a name
        u"\U0001F600.jpg"_qs,          // outside the code page
        QStringLiteral("/outside.jpg"), // on no drive
        QString(250, u'x'),             // a path too long
    };
    for (const QString& name : refused) {
        SCOPED_TRACE(name.toStdString());
        Vcl::TSaveDialog dialog(nullptr);
        dialog.Filter = kFilter;
        dialog.InitialDir = "T:\\dialogs";
        dialog.FileName = "T:\\dialogs\\kept";
        bool asked = false;
        dialog.OnCanClose = [&](Vcl::TOpenDialog*, bool&) { asked = true; };
        warnings.clear();
        EXPECT_FALSE(Run(dialog, [&](QFileDialog& d) {
            Type(d, name);
            Accept(d);
            EXPECT_TRUE(d.isVisible()); // still open
            d.reject();
        }));
        EXPECT_FALSE(asked);
        EXPECT_EQ(dialog.FileName, "T:\\dialogs\\kept");
        ASSERT_EQ(warnings.size(), 1u);
        EXPECT_EQ(warnings[0].text, Sjis(u8"指定された名前はこのプログラムでは扱えません。\n"
                                         u8"使えない文字を含むか、長すぎるか、どのドライブにも属さない場所です。"));
        EXPECT_EQ(warnings[0].caption, Sjis(u8"名前を付けて保存"));
        EXPECT_EQ(warnings[0].flags, MB_OK | MB_ICONWARNING);
        EXPECT_NE(warnings[0].owner, 0u);
    }
}

TEST_F(FileDialogs, OpenDialogGivesJapaneseNamesInShiftJisAndEveryNameChosen)
{
    std::ofstream(root + "/写真.jpg") << "x";
    std::ofstream(root + "/b.jpg") << "x";
    Vcl::TOpenDialog dialog(nullptr);
    dialog.Filter = "JPEG (*.jpg)|*.jpg";
    dialog.InitialDir = "T:\\dialogs";
    dialog.Options |= Vcl::ofFileMustExist | Vcl::ofAllowMultiSelect;
    ASSERT_TRUE(Run(dialog, [&](QFileDialog& d) {
        EXPECT_EQ(d.windowTitle(), u"開く"_qs);
        Type(d, u"\"写真.jpg\" \"b.jpg\""_qs);
        Accept(d);
    }));
    EXPECT_EQ(dialog.FileName, Sjis(u8"T:\\dialogs\\写真.jpg"));
    EXPECT_EQ(dialog.Files, (std::vector<std::string>{Sjis(u8"T:\\dialogs\\写真.jpg"), "T:\\dialogs\\b.jpg"}));
}

TEST_F(FileDialogs, ChecksBeforeClosingKeepTheDialogOpen)
{
    Vcl::TSaveDialog dialog(nullptr);
    dialog.Filter = kFilter;
    dialog.InitialDir = "T:\\dialogs";
    dialog.Options |= Vcl::ofPathMustExist;
    int asked = 0;
    dialog.OnCanClose = [&](Vcl::TOpenDialog*, bool& canClose) { canClose = ++asked > 1; };
    ASSERT_TRUE(Run(dialog, [&](QFileDialog& d) {
        Type(d, "missing/x.jpg"); // the folder must exist
        Accept(d);
        EXPECT_EQ(warnings.size(), 1u);
        EXPECT_EQ(asked, 0);
        Type(d, "x.jpg");
        Accept(d); // refused by the check
        EXPECT_TRUE(d.isVisible());
        Accept(d); // allowed
    }));
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(dialog.FileName, "T:\\dialogs\\x.jpg");
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0].text, Sjis(u8"指定されたフォルダーが見つかりません。\nフォルダー名を確認してください。"));
}

// The preview shows the file the user has at hand however it came to hand: a name typed in the name
// field (which selects its row and leaves the current row where it was), its completion, a click, a key.
TEST_F(FileDialogs, PictureDialogsPreviewFollowsTheFileAtHand)
{
    QImage picture(30, 50, QImage::Format_RGB32);
    picture.fill(Qt::darkGreen);
    ASSERT_TRUE(picture.save(QString::fromStdString(root + "/forest.jpg"), "JPEG"));
    ASSERT_TRUE(picture.scaled(40, 20).save(QString::fromStdString(root + "/garden.bmp"), "BMP"));
    FreshQtSettings();
    Vcl::TOpenPictureDialog dialog(nullptr);
    dialog.Filter = "Pictures (*.jpg;*.bmp)|*.jpg;*.bmp";
    dialog.InitialDir = "T:\\dialogs";
    EXPECT_FALSE(Run(dialog, [&](QFileDialog& d) {
        QTreeView* view = Details(d, 4);
        ASSERT_NE(view, nullptr);
        auto* name = d.findChild<QLineEdit*>("fileNameEdit");
        auto* preview = d.findChild<QLabel*>("PicturePreview");
        auto* size = d.findChild<QLabel*>("PictureSize");
        ASSERT_NE(preview, nullptr);
        // The user types into the name field of the active dialog, where it has the focus.
        d.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
        const auto typeInName = [&](const QString& text) {
            name->setFocus();
            name->selectAll();
            QTest::keyClicks(name, text);
            name->completer()->popup()->hide(); // as the user's next click elsewhere does
        };
        const auto rowOf = [&](const char* file) {
            auto* model = d.findChild<QFileSystemModel*>();
            return view->visualRect(d.proxyModel()->mapFromSource(model->index(Posix(root + "/" + file))));
        };
        EXPECT_EQ(size->text().toStdString(), "");

        typeInName("forest.jpg");
        EXPECT_EQ(size->text().toStdString(), "30 x 50") << "a typed name";
        EXPECT_FALSE(preview->pixmap().isNull());
        typeInName("forest.jp");
        EXPECT_EQ(size->text().toStdString(), "") << "a name of no file";
        EXPECT_TRUE(preview->pixmap().isNull());

        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, rowOf("garden.bmp").center());
        EXPECT_EQ(size->text().toStdString(), "40 x 20") << "a click";
        QTest::keyClicks(view, "f"); // the list's search by first letters
        EXPECT_EQ(size->text().toStdString(), "30 x 50") << "a key";

        // The current row stays on forest.jpg while the name field selects another.
        typeInName("garden.bmp");
        EXPECT_EQ(size->text().toStdString(), "40 x 20") << "a name typed after a key";
        EXPECT_EQ(view->currentIndex().data().toString().toStdString(), "forest.jpg");

        // The name field's completion, picked from its list.
        typeInName("fo");
        EXPECT_EQ(size->text().toStdString(), "");
        QCompleter* completion = name->completer();
        completion->complete();
        ASSERT_TRUE(QTest::qWaitFor([&] { return completion->popup()->isVisible(); }));
        QTest::keyClick(completion->popup(), Qt::Key_Down);
        QTest::keyClick(completion->popup(), Qt::Key_Return);
        EXPECT_EQ(name->text().toStdString(), "forest.jpg");
        EXPECT_EQ(size->text().toStdString(), "30 x 50") << "a completion";
        d.reject();
    }));
}

// Qt's own texts of the dialog are Japanese once the program has loaded Qt's catalogue, and the detail
// view's size, type and date columns are wide enough for their texts.
TEST_F(FileDialogs, QtsOwnTextsAreJapaneseAndTheDetailColumnsFit)
{
    ASSERT_TRUE(LoadJapaneseQtTexts()) << "Qt's Japanese catalogue (qtbase_ja.qm) is not installed";
    FreshQtSettings();
    std::ofstream(root + "/a-picture-with-a-long-name.jpg") << std::string(631234, 'x');
    Vcl::TOpenDialog dialog(nullptr);
    dialog.Filter = kFilter;
    dialog.InitialDir = "T:\\dialogs";
    EXPECT_FALSE(Run(dialog, [&](QFileDialog& d) {
        auto* buttons = d.findChild<QDialogButtonBox*>("buttonBox");
        ASSERT_NE(buttons, nullptr);
        EXPECT_EQ(buttons->button(QDialogButtonBox::Cancel)->text(), QStringLiteral(u"キャンセル"));
        EXPECT_EQ(buttons->button(QDialogButtonBox::Open)->text(), QStringLiteral(u"開く(&O)"));
        EXPECT_EQ(d.findChild<QLabel*>("lookInLabel")->text(), QStringLiteral(u"アドレス:"));
        EXPECT_EQ(d.findChild<QLabel*>("fileTypeLabel")->text(), QStringLiteral(u"ファイルの種類:"));

        QTreeView* view = Details(d, 3);
        ASSERT_NE(view, nullptr);
        auto* model = d.findChild<QFileSystemModel*>();
        d.resize(640, 400);
        QCoreApplication::processEvents();
        EXPECT_EQ(model->headerData(0, Qt::Horizontal).toString(), QStringLiteral(u"名前"));
        QHeaderView* header = view->header();
        for (int column = 1; column < header->count(); ++column)
            EXPECT_GE(header->sectionSize(column), static_cast<QAbstractItemView*>(view)->sizeHintForColumn(column)) << column;
        // Dates in the Japanese form, year first.
        const QString file = QString::fromStdString(fs::weakly_canonical(root + "/a-picture-with-a-long-name.jpg").string());
        const QModelIndex date = d.proxyModel()->mapFromSource(model->index(file, 3));
        EXPECT_EQ(date.data().toString(),
                  QLocale(QLocale::Japanese).toString(model->lastModified(model->index(file)), QLocale::ShortFormat));
        EXPECT_TRUE(date.data().toString().startsWith(QString::number(model->lastModified(model->index(file)).date().year()) + u'/'))
            << date.data().toString().toStdString();
        // A folder's type is Japanese too.
        const QString folderPath = QString::fromStdString(fs::weakly_canonical(root + "/sub").string());
        EXPECT_EQ(model->type(model->index(folderPath)), QStringLiteral(u"ファイル フォルダー"));
        d.reject();
    }));
}

TEST_F(FileDialogs, NobodyToAnswerCancelsAtOnce)
{
    Vcl::TSaveDialog dialog(nullptr);
    dialog.FileName = "T:\\dialogs\\a";
    EXPECT_FALSE(dialog.Execute());
    EXPECT_EQ(dialog.FileName, "T:\\dialogs\\a");
}

// The preview takes a column of its own beside the lists: the picture dialog is wider by it, and its name
// column is as wide as the plain dialog's, the names whole.
TEST_F(FileDialogs, PictureDialogsListsKeepThePlainDialogsRoom)
{
    FreshQtSettings();
    std::ofstream(root + "/a-picture-with-a-long-name.jpg") << "x";
    int nameWidth[2] = {};
    for (int preview = 0; preview < 2; ++preview) {
        std::unique_ptr<Vcl::TOpenDialog> dialog =
            preview ? std::make_unique<Vcl::TOpenPictureDialog>(nullptr) : std::make_unique<Vcl::TOpenDialog>(nullptr);
        dialog->Filter = kFilter;
        dialog->InitialDir = "T:\\dialogs";
        EXPECT_FALSE(Run(*dialog, [&](QFileDialog& d) {
            QTreeView* view = Details(d, 3);
            ASSERT_NE(view, nullptr);
            nameWidth[preview] = view->header()->sectionSize(0);
            EXPECT_GE(nameWidth[preview], static_cast<QAbstractItemView*>(view)->sizeHintForColumn(0)) << preview;
            d.reject();
        }));
    }
    EXPECT_GE(nameWidth[1], nameWidth[0]);
}

} // namespace
