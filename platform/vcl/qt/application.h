// The application object of the toolkit layer: the Qt application with the class library's habits.
// - An exception never leaves an event handler: it is caught at dispatch and shown in a message box; while
//   the program starts, it is kept for the start instead (BeginStart).
// - When the event loop is about to wait, the idle handlers run (the action lists update their actions) and the
//   settings changed meanwhile are written; a settings batch that could not be written wakes the loop when it is
//   due to be tried again, so that an idle program writes it too.
// - Messages sent from other processes to our windows are served on this thread.
// - PostMessageA queues a message for one of our windows; it is dropped if the window is gone by then.
// - Changes of the screens reach the top-level windows as the system's notices.
// - Qt's painting threads are made at start and kept (painterthreads.h).
#pragma once

#include "platform/win32/wintypes.h"

#include <QApplication>

#include <exception>
#include <functional>

class QWidget;

class TApplication : public QApplication {
public:
    TApplication(int& argc, char** argv);
    ~TApplication() override;

    bool notify(QObject* receiver, QEvent* event) override;

    // The title of the program, the caption of the boxes that report exceptions.
    void SetTitle(const QString& title) { title_ = title; }
    QString Title() const { return title_; }

    // Shows an exception that reached the event loop in a message box, through the failure-box hooks (so also
    // when the exception spent the memory), and never throwing. Called in the handler that caught it; during the
    // start it is kept instead.
    void ShowException(const std::exception* error) noexcept;

    // The program's start, until its main window is up: an exception that reaches the event loop or a
    // window's messages meanwhile is kept, not shown, and EndStart hands the first one back (null when none
    // came), for the program to end: a window left half made must not stay up as if the start went well.
    void BeginStart() noexcept;
    std::exception_ptr EndStart() noexcept;

private:
    QString title_;
    bool starting_ = false;
    std::exception_ptr startFailure_;
};

// What the application needs of the failure boxes of the library above this layer, handed down by the program
// at start: `show` runs box(context), which builds and shows one box, with the room kept for failure boxes given
// up, and gives box's answer (0 when it threw); `takeBackRoom` runs whenever the event loop is about to wait.
// Unset, a box is shown as it comes and nothing runs at the wait.
struct AFailureBoxHooks {
    int (*show)(int (*box)(const void* context), const void* context) noexcept = nullptr;
    void (*takeBackRoom)() noexcept = nullptr;
};
void SetFailureBoxHooks(const AFailureBoxHooks& hooks);

// Qt's own texts (file, print and page-setup dialogs, standard buttons, context menus) in Japanese, and
// Japanese dates and numbers, whatever the system's locale: the whole interface is Japanese. Qt's own
// catalogue, then the program's (the texts Qt's lacks). The application does it at start. False when a
// catalogue is missing (Qt's Japanese one is not installed everywhere); the other is loaded all the same.
bool LoadJapaneseQtTexts();
// The same with Qt's catalogues looked for in the given folder.
bool LoadJapaneseQtTexts(const QString& qtCatalogues);

// Adds a handler that runs whenever the event loop is about to wait; returns its id.
int AddIdleHandler(std::function<void()> handler);
void RemoveIdleHandler(int id);
// Runs the idle handlers now (tests call it; the event loop does it by itself).
void RunIdleHandlers();

// Starts serving the layer's message socket on the event loop (done on the first window registration).
void WatchMessageSocket();

// Queues a message for a window of this process; FALSE when the window does not exist (or belongs to
// another process).
BOOL PostMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Sends a message to every top-level window of this process that has a handle, as the system broadcasts
// its notices.
void SendToTopLevelWindows(UINT message, WPARAM wParam, LPARAM lParam);
// Turns changes of the screens into the system's notices (the application does it at start): a change of
// the primary screen's available area sends WM_SETTINGCHANGE with SPI_SETWORKAREA, a change of its size
// WM_DISPLAYCHANGE (WatchDisplayChanges).
void WatchScreenChanges();

// ShowWindow commands and raising, applied to a widget (shared by every window target).
bool ShowWidget(QWidget* widget, int command);
bool RaiseWidget(QWidget* widget);
