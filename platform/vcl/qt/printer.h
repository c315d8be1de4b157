// The printer of the toolkit layer: the program's current printer with the device queries, the job calls
// and the one drawing operation that picture printing needs, and the printer-setup and print dialogs that
// change it. The program's printer is Qt's QPrinter (the system's print queues and PDF files); tests
// install a printer and dialogs of their own.
#pragma once

#include "platform/vcl/core/bitmap.h"
#include "platform/win32/wintypes.h"

#include <QImage>
#include <QRect>

#include <exception>
#include <memory>
#include <string>
#include <vector>

class QPainter;
class QPrinter;

// Device capability indexes of GetDeviceCaps.
constexpr int HORZSIZE = 4;          // printable width, millimetres
constexpr int VERTSIZE = 6;          // printable height, millimetres
constexpr int HORZRES = 8;           // printable width, device pixels
constexpr int VERTRES = 10;          // printable height, device pixels
constexpr int RASTERCAPS = 38;       // bit set of RC_ values
constexpr int LOGPIXELSX = 88;       // device pixels per inch across
constexpr int LOGPIXELSY = 90;       // device pixels per inch down
constexpr int PHYSICALWIDTH = 110;   // paper width, device pixels
constexpr int PHYSICALHEIGHT = 111;  // paper height, device pixels
constexpr int PHYSICALOFFSETX = 112; // paper's left edge to the printable area, device pixels
constexpr int PHYSICALOFFSETY = 113; // paper's top edge to the printable area, device pixels

constexpr int RC_STRETCHDIB = 0x2000; // the device stretches device-independent bitmaps
constexpr DWORD SRCCOPY = 0x00CC0020;
constexpr int GDI_ERROR = -1;

namespace Printers {

// A failure of the printer: none can be used, a job is started while one is open, a job cannot be handed
// over. No text of its own.
class EPrinter : public std::exception {};

class TPrinter {
public:
    virtual ~TPrinter() = default;

    // A capability of the current printer by its index; 0 for an index the device does not know.
    // EPrinter when no printer can be used. Device coordinates start at the printable area's top-left
    // corner.
    virtual int GetDeviceCaps(int index) = 0;

    // The name of the next job, Shift-JIS.
    virtual void SetTitle(const std::string& title) = 0;
    virtual const std::string& Title() const = 0;

    // A job of one page: BeginDoc opens it (EPrinter when one is open or no printer can be used), EndDoc
    // hands it to the system (EPrinter when that fails; the job is closed either way), Abort drops it
    // (nothing when no job is open).
    virtual void BeginDoc() = 0;
    virtual void EndDoc() = 0;
    virtual void Abort() = 0;
    virtual bool Printing() const = 0;

    // Stretches the rectangle (sourceX, sourceY, sourceWidth, sourceHeight) of the bitmap (32 bits per
    // pixel, row 0 at the top) onto the device rectangle (x, y, width, height) of the open job's page; the
    // device converts the pixels to its own format. Returns the number of source rows drawn, 0 when
    // nothing was drawn (no job open, an empty bitmap or rectangle, a source rectangle outside the
    // bitmap, a raster operation other than SRCCOPY). Out of memory: std::bad_alloc.
    virtual int StretchDIBits(int x, int y, int width, int height, int sourceX, int sourceY, int sourceWidth,
                              int sourceHeight, const Graphics::TBitmap& bitmap, DWORD rop) = 0;
};

// The printer Qt prints through. A job is kept until EndDoc and only then drawn and handed to the
// system, so an aborted job leaves no trace on paper or in a file.
class TQtPrinter : public TPrinter {
public:
    // The system's default printer (a PDF file when the system has none; its file name is chosen in the
    // print dialog). Needs a QApplication.
    TQtPrinter();
    // A printer set up by the caller (tests print into PDF files).
    explicit TQtPrinter(std::unique_ptr<QPrinter> printer);
    ~TQtPrinter() override;

    // The current printer, which the dialogs change.
    QPrinter& Device() { return *printer_; }
    // False when nothing can be printed: no printer, or PDF output without a file name.
    bool Usable() const;
    // Printing into a file, every job is a document of its own: the first job after this call writes the
    // chosen file, the next ones the same name with "-2", "-3", ... before the extension, skipping every
    // number whose file exists, so that no file is replaced that the user did not choose. The print
    // dialog calls it.
    void StartFileJobs() { fileNumber_ = 0; }

    int GetDeviceCaps(int index) override;
    void SetTitle(const std::string& title) override { title_ = title; }
    const std::string& Title() const override { return title_; }
    void BeginDoc() override;
    void EndDoc() override;
    void Abort() override;
    bool Printing() const override { return printing_; }
    int StretchDIBits(int x, int y, int width, int height, int sourceX, int sourceY, int sourceWidth,
                      int sourceHeight, const Graphics::TBitmap& bitmap, DWORD rop) override;

protected:
    // Draws one picture of the job onto the page; std::bad_alloc when memory runs out (tests fail it).
    virtual void DrawImage(QPainter& painter, const QRect& target, const QImage& image);

private:
    struct ADraw {
        QRect target;
        QImage image;
    };

    std::unique_ptr<QPrinter> printer_;
    std::string title_;
    bool printing_ = false;
    // Creates the first numbered file beside the chosen one, from fileNumber_ + 1 on, that does not
    // exist yet; its name. EPrinter when none can be created.
    QString ClaimNumberedFile(const QString& chosen);

    std::vector<ADraw> page_;
    int fileNumber_ = 0; // of the last file written since StartFileJobs, 1 for the chosen one
};

// "dir/name.pdf" as the file of the n-th job (n from 1): "dir/name.pdf", "dir/name-2.pdf", ...
QString NumberedOutputFile(const QString& file, int n);

// The program's printer: the installed one, else the program's own TQtPrinter (made on first use, freed
// with the application).
TPrinter* Printer();
// Installs a printer (not owned; nullptr: the program's own again). Returns the one it replaces.
TPrinter* SetPrinter(TPrinter* printer);
// The program's own Qt printer, made on first use.
TQtPrinter& ProgramPrinter();

// What the print dialog leaves to a print of some pages (each picture is a page, each page and each copy
// a job of its own): the copies of every page, and the pages to print, numbered from 1.
struct APrintChoice {
    int copies = 1;
    int first = 1;          // the first page chosen
    int last = 1;           // the last page chosen, first <= last
    bool lastFirst = false; // the pages go out from the last chosen to the first
};

// The printer-setup and print dialogs on the program's printer. Each runs modally over its owner (a
// window handle of this process, 0 for none) and throws when it cannot be shown.
class TPrinterDialogs {
public:
    virtual ~TPrinterDialogs() = default;
    // The printer, paper and orientation chosen become the current printer's; the result tells whether
    // the user confirmed.
    virtual bool ExecuteSetup(HWND owner) = 0;
    // Offers the printer, the number of copies (1 at the start, not collated) and, for a print of `pages`
    // pages, the range of pages (all at the start) and their order. True for OK, with the choice; the
    // printer itself keeps a copy count of 1, since every copy is a job of its own.
    virtual bool ExecutePrint(HWND owner, int pages, APrintChoice& choice) = 0;
};

// The printer-setup dialog (TPrinterSetupDialog) and Qt's print dialog on ProgramPrinter().
class TQtPrinterDialogs : public TPrinterDialogs {
public:
    bool ExecuteSetup(HWND owner) override;
    bool ExecutePrint(HWND owner, int pages, APrintChoice& choice) override;
};

// The installed dialogs, else the Qt ones.
TPrinterDialogs* PrinterDialogs();
// Installs dialogs (not owned; nullptr: the Qt ones again). Returns the ones they replace.
TPrinterDialogs* SetPrinterDialogs(TPrinterDialogs* dialogs);

} // namespace Printers
