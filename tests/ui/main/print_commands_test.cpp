// The main window's print commands on a recording printer with scripted printer dialogs: the questions,
// the print dialog's copies, the jobs in order, the stop question of printing every picture and the beeps.
#include "commands_fixture.h"

#include "picture/Waitcursor.h"
#include "support/answer_dialog.h"
#include "support/fake_printer.h"
#include "support/pdf_tools.h"

#include <QApplication>
#include <QCheckBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QRadioButton>
#include <QSpinBox>
#include <QWidget>

#include <filesystem>
#include <iterator>

#include <string>
#include <vector>

namespace {

struct PrintCommands : Commands {
    void SetUp() override
    {
        Commands::SetUp();
        // A4 at 60 dots per inch.
        printer.SetPage(60, 472, 678, 12, 12, 496, 702);
        printer.onDraw = [this](int n) {
            waitCursors.push_back(TWaitCursor::Count());
            return n == failingDraw ? 0 : 1;
        };
    }
    static std::string JobTitle(const char* name) { return std::string(name) + " - Vorenta Glimmerpress"; }
    // A fresh run: the answers to the message boxes in order, the print dialog's copies, the failing draw.
    void Prepare(const std::vector<int>& answers, int copies, int failing)
    {
        desktop.boxes.clear();
        desktop.beeps.clear();
        desktop.answers.assign(answers.begin(), answers.end());
        dialogs.calls.clear();
        dialogs.pages.clear();
        dialogs.copies = copies;
        printer.jobs.clear();
        printer.draws.clear();
        failingDraw = failing;
        waitCursors.clear();
    }
    std::string Titled(int title, const AMString& text) const
    {
        return std::string(MessageText(title).CStr()) + "\n" + text.CStr();
    }

    AFakePrinter printer;
    AFakePrinterDialogs dialogs;
    int failingDraw = 0; // the draw (from 1) that fails; 0: none
    std::vector<int> waitCursors;
};

TEST_F(PrintCommands, PrinterSetupShowsTheDialogOrSaysNoPrinterCanBeUsed)
{
    Trigger(form->ActionFileSetupPrinter);
    EXPECT_EQ(dialogs.calls, std::vector<std::string>{"setup"});
    EXPECT_EQ(dialogs.owners, std::vector<HWND>{form->Handle()});
    EXPECT_TRUE(desktop.boxes.empty());

    dialogs.failSetup = true;
    Trigger(form->ActionFileSetupPrinter);
    ASSERT_EQ(desktop.boxes.size(), 1u);
    EXPECT_EQ(desktop.boxes[0].text, Titled(31, MessageText(35)));
    EXPECT_EQ(desktop.boxes[0].flags & MB_ICONMASK, static_cast<UINT>(MB_ICONERROR));

    dialogs.failSetup = false;
    TFormPainter* a = Open("a.bmp");
    form->activateWindow();
    Pump();
    Trigger(form->ActionFileSetupPrinter);
    Pump();
    EXPECT_EQ(QApplication::activeWindow(), a);
    EXPECT_TRUE(desktop.beeps.empty());
    EXPECT_TRUE(printer.jobs.empty());
}

// Simple and precise printing of the front picture: precise printing asks first, naming the picture; the
// print dialog gives the copies, each a job of its own; the beep follows every print that was started.
TEST_F(PrintCommands, TheFrontPicture)
{
    Open("b.bmp");
    TFormPainter* a = Open("a.bmp");
    const AMString preciseQuestion = FormatArg(MessageText(56), MakePictureLabel(a));
    const struct {
        const char* what;
        bool precise;
        std::vector<int> answers;  // to the message boxes, in order
        bool printAnswer;
        bool failDialog;
        int copies;
        int failingDraw;
        std::vector<std::string> boxes;
        size_t jobs;
        size_t beeps;
    } cases[] = {
        {"simple, 2 copies", false, {}, true, false, 2, 0, {}, 2, 1},
        {"simple, cancelled", false, {}, false, false, 2, 0, {}, 0, 0},
        {"simple, no printer", false, {}, true, true, 1, 0, {Titled(0, MessageText(35))}, 0, 0},
        {"simple, failing", false, {}, true, false, 1, 1, {Titled(0, MessageText(45))}, 0, 1},
        {"precise, No", true, {IDNO}, true, false, 1, 0, {Titled(1, preciseQuestion)}, 0, 0},
        {"precise, Yes", true, {IDYES}, true, false, 3, 0, {Titled(1, preciseQuestion)}, 3, 1},
        {"precise, no printer", true, {IDYES}, true, true, 1, 0,
         {Titled(1, preciseQuestion), Titled(1, MessageText(35))}, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Prepare(c.answers, c.copies, c.failingDraw);
        dialogs.printAnswer = c.printAnswer;
        dialogs.failPrint = c.failDialog;
        form->activateWindow();
        Pump();

        Trigger(c.precise ? form->ActionFilePrintMinute : form->ActionFilePrintSimple);
        Pump();
        EXPECT_EQ(BoxTexts(), c.boxes);
        const bool asked = !c.precise || c.answers[0] == IDYES;
        EXPECT_EQ(dialogs.calls.size(), asked ? 1u : 0u) << "precise printing asks before the print dialog";
        EXPECT_EQ(dialogs.pages, asked ? std::vector<int>{1} : std::vector<int>{});
        EXPECT_EQ(printer.jobs.size(), c.failingDraw ? 1u : c.jobs);
        for (const AFakePrintJob& job : printer.jobs)
            EXPECT_EQ(job.title, JobTitle("a.bmp"));
        EXPECT_EQ(desktop.beeps.size(), c.beeps);
        for (int count : waitCursors)
            EXPECT_GE(count, 1) << "printing runs under the wait cursor";
        EXPECT_EQ(QApplication::activeWindow(), a);
    }
}

// Every picture, front first, each with its copies before the next; a failure on any but the last asks
// whether to stop; one beep at the end whatever happened.
TEST_F(PrintCommands, EveryPicture)
{
    Open("a.bmp");
    Open("b.bmp");
    Open("c.bmp"); // the list: c, b, a
    const std::string c = JobTitle("c.bmp"), b = JobTitle("b.bmp"), a = JobTitle("a.bmp");
    const struct {
        const char* what;
        bool precise;
        std::vector<int> answers;
        int copies;
        int failingDraw;
        std::vector<std::string> boxes;
        std::vector<std::string> jobs; // ended jobs, in order
        size_t beeps;
    } cases[] = {
        {"simple, 2 copies", false, {IDYES}, 2, 0, {Titled(0, MessageText(57))}, {c, c, b, b, a, a}, 1},
        {"precise, 1 copy", true, {IDYES}, 1, 0, {Titled(1, MessageText(58))}, {c, b, a}, 1},
        {"No", false, {IDNO}, 1, 0, {Titled(0, MessageText(57))}, {}, 0},
        {"the second fails, stop", false, {IDYES, IDOK, IDYES}, 2, 3,
         {Titled(0, MessageText(57)), Titled(0, MessageText(45)), Question(0)}, {c, c}, 1},
        {"the second fails, go on", true, {IDYES, IDOK, IDNO}, 1, 2,
         {Titled(1, MessageText(58)), Titled(1, MessageText(45)), Question(1)}, {c, a}, 1},
        {"the last fails", false, {IDYES, IDOK}, 1, 3, {Titled(0, MessageText(57)), Titled(0, MessageText(45))},
         {c, b}, 1},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        Prepare(k.answers, k.copies, k.failingDraw);

        Trigger(k.precise ? form->ActionFilePrintMinuteAll : form->ActionFilePrintSimpleAll);
        EXPECT_EQ(BoxTexts(), k.boxes);
        EXPECT_EQ(dialogs.pages, k.answers[0] == IDYES ? std::vector<int>{3} : std::vector<int>{});
        std::vector<std::string> ended;
        for (const AFakePrintJob& job : printer.jobs)
            if (job.ended)
                ended.push_back(job.title);
        EXPECT_EQ(ended, k.jobs);
        EXPECT_EQ(desktop.beeps.size(), k.beeps);
    }

    // A print dialog that cannot be shown ends the command: nothing printed, no beep.
    Prepare({IDYES}, 1, 0);
    dialogs.failPrint = true;
    Trigger(form->ActionFilePrintSimpleAll);
    EXPECT_EQ(BoxTexts(), (std::vector<std::string>{Titled(0, MessageText(57)), Titled(0, MessageText(35))}));
    EXPECT_TRUE(printer.jobs.empty());
    EXPECT_TRUE(desktop.beeps.empty());
}

// A long print keeps the windows painted: a window that asked to be repainted before the command, or
// while a picture was printed, has been painted by the time the next picture is drawn.
TEST_F(PrintCommands, WindowsArePaintedBetweenPictures)
{
    struct AProbe : QWidget {
        int paints = 0;
        void paintEvent(QPaintEvent*) override { ++paints; }
    } probe;
    probe.resize(40, 30);
    probe.show();
    Open("a.bmp");
    Open("b.bmp");
    std::vector<int> paintsAtDraw;
    Prepare({IDYES}, 1, 0);
    printer.onDraw = [&](int) {
        paintsAtDraw.push_back(probe.paints);
        probe.update();
        return 1;
    };
    const int before = probe.paints;
    probe.update();
    Trigger(form->ActionFilePrintSimpleAll);
    ASSERT_EQ(paintsAtDraw.size(), 2u);
    EXPECT_GT(paintsAtDraw[0], before);
    EXPECT_GT(paintsAtDraw[1], paintsAtDraw[0]);
}

// Each picture is a page of the print, front first, and each page a PDF file of its own (the chosen one,
// then numbered ones beside it): the range and the order chosen in Qt's print dialog decide which pictures
// are printed, and in which order.
TEST_F(Commands, PrintingEveryPictureIntoPdfFilesHonoursTheRangeAndOrderChosen)
{
    if (const std::string tool = pdftools::Missing({"pdfinfo"}); !tool.empty())
        GTEST_SKIP() << tool << " is missing (poppler-utils): no printed file to read";
    Open("a.bmp");
    Open("b.bmp");
    Open("c.bmp"); // the pages: c, b, a
    QPrinter& printer = Printers::ProgramPrinter().Device();
    printer.setOutputFormat(QPrinter::PdfFormat);
    const struct {
        const char* what;
        int from, to;
        bool lastFirst;
        std::vector<std::string> printed; // the files' pictures in the order of the files
    } cases[] = {
        {"pages 2 to 3", 2, 3, false, {"b.bmp", "a.bmp"}},
        {"pages 1 to 2, the last first", 1, 2, true, {"b.bmp", "c.bmp"}},
        {"page 3 alone", 3, 3, false, {"a.bmp"}},
    };
    int run = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string dir = root + "/printed" + std::to_string(++run);
        std::filesystem::create_directories(dir);
        printer.setOutputFileName(QString::fromStdString(dir + "/out.pdf"));
        desktop.answers.assign({IDYES});
        AnswerDialog<QPrintDialog>([&](QPrintDialog* d) {
            d->findChild<QRadioButton*>("printRange")->setChecked(true);
            d->findChild<QSpinBox*>("from")->setValue(c.from);
            d->findChild<QSpinBox*>("to")->setValue(c.to);
            d->findChild<QCheckBox*>("reverse")->setChecked(c.lastFirst);
            d->accept();
        });
        Trigger(form->ActionFilePrintSimpleAll);
        std::vector<std::string> printed;
        for (size_t n = 1;; ++n) {
            const std::string file = dir + (n == 1 ? std::string("/out.pdf") : "/out-" + std::to_string(n) + ".pdf");
            if (!std::filesystem::exists(file))
                break;
            const std::string title = pdftools::Title(file);
            printed.push_back(title.substr(0, title.find(' ')));
        }
        EXPECT_EQ(printed, c.printed);
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), {}), static_cast<long>(c.printed.size()));
    }
}

} // namespace
