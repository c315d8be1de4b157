/*
 * Implements the window of one picture. The constructor numbers the window, builds a status bar of
 * seven panels above the view frame, wires the form events to the Form methods and shows the
 * window at once. FormShow places it at the left of the work area, below the host's bar.
 * Activation and closing are sent synchronously to the host with the window number and this
 * pointer, and the window frees itself once closed. UpdateStatus writes the picture's state and
 * selection to the status bar and the label to the caption.
 */
#include "ui/picture/PainterForm.h"

#include "platform/vcl/qt/input.h"
#include "platform/vcl/qt/qtext.h"
#include "platform/win32/gui.h"
#include "platform/win32/message.h"
#include "ui/services/Messagetext.h"
#include "ui/services/Preference.h"
#include "ui/services/Untitledfailure.h"

#include <QPalette>

#include <exception>

std::int32_t TFormPainter::NextWindowNumber = 1;

TFormPainter::TFormPainter(QWidget* owner, APainterHost* host)
    : TForm(owner, "TFormPainter"), StatusBar(nullptr), FramePainter(nullptr), host_(host)
{
    setObjectName("FormPainter");
    // The number is taken before the counter moves, so the first window is 1 and the next is 2.
    WindowNumber = NextWindowNumber++;

    QPalette p = palette();
    p.setColor(QPalette::Window, QColor(0x80, 0x80, 0x80));
    setPalette(p);
    setAutoFillBackground(true);
    setFont(GothicFont(-12));

    StatusBar = new Vcl::TStatusBar(this);
    StatusBar->setObjectName("StatusBar");
    const struct {
        int width;
        Vcl::TAlignment alignment;
    } panels[] = {{50, Vcl::taCenter}, {120, Vcl::taCenter}, {80, Vcl::taCenter}, {80, Vcl::taCenter},
                  {80, Vcl::taCenter}, {80, Vcl::taCenter}, {50, Vcl::taLeftJustify}};
    // UpdateStatus writes the first six of these panels.
    for (const auto& panel : panels)
        StatusBar->AddPanel(panel.width, panel.alignment);
    FramePainter = new TFramePainter(this);
    // The window handles the image's left button itself; the frame's own background press does nothing.
    FramePainter->OnMouseDown = nullptr;
    CreateSelectionActions();

    connect(this, &TForm::Shown, this, [this] { FormShow(); });
    connect(this, &TForm::Activated, this, [this] { FormActivate(); });
    connect(this, &TForm::CloseQuery, this, [this](bool& canClose) { FormCloseQuery(canClose); });
    connect(this, &TForm::Closed, this, [this](Vcl::TCloseAction& action) { FormClose(action); });
    connect(this, &TForm::Resized, this, [this] { layoutChildren(); });

    // Only the size changes, to 545 by 420. The children are laid out here as well as on each
    // resize.
    SetBounds(Left(), Top(), 545, 420);
    layoutChildren();
    // Manager must exist before UpdateStatus runs, because the label reads its file name.
    FormCreate();
    show();
}

TFormPainter::~TFormPainter()
{
    FormDestroy();
    Picture.Reset();
    RedoList.clear();
    UndoList.clear();
}

void TFormPainter::layoutChildren()
{
    const int statusHeight = 19;
    StatusBar->setGeometry(0, 0, width(), statusHeight);
    // A window shorter than the bar gives the frame height 0 rather than a negative height.
    FramePainter->setGeometry(0, statusHeight, width(), std::max(0, height() - statusHeight));
}

void TFormPainter::FormCreate()
{
    Manager = new AContentsManeger<TFormPainter, TFormPainter>(this, this);
}

void TFormPainter::FormShow()
{
    RECT area{};
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &area, 0);
    SetLeft(area.left);
    // The window sits just below the host's bar: the work area's top plus the host's height.
    SetTop(area.top + host_->PainterHostHeight());
    FramePainter->SetBackColor(APreference::Instance()->BackgroundColor());
    DragAcceptFiles(Handle(), TRUE);
    UpdateStatus();
}

void TFormPainter::FormActivate()
{
    SendMessageA(host_->PainterHostHandle(), WM_PAINTERACTIVATE, static_cast<WPARAM>(WindowNumber),
                 reinterpret_cast<LPARAM>(this));
}

void TFormPainter::FormCloseQuery(bool& canClose)
{
    // CloseWithoutQuery sets this flag, so the question about a modified picture is skipped and
    // canClose stays as it came.
    if (!NoCloseQuery)
        canClose = QueryCloseContents();
}

void TFormPainter::FormClose(Vcl::TCloseAction& action)
{
    DragAcceptFiles(Handle(), FALSE);
    SendMessageA(host_->PainterHostHandle(), WM_PAINTERCLOSE, static_cast<WPARAM>(WindowNumber),
                 reinterpret_cast<LPARAM>(this));
    action = Vcl::caFree;
}

void TFormPainter::FormDestroy()
{
    delete Manager;
    Manager = nullptr;
}

void TFormPainter::CloseWithoutQuery()
{
    NoCloseQuery = true;
    Close();
}

bool TFormPainter::IsModified() const
{
    // A window without a picture is never modified. With a picture, a missing file name, a trimmed
    // history or any undo state counts as modified; a trimmed history does so even with an empty
    // undo list.
    return Picture && (Manager->FileName.Empty() || HistoryTrimmed || !UndoList.empty());
}

AMString MakePictureLabel(const TFormPainter* painter)
{
    // Window 3 gives "3. " followed by the text of its file name.
    return IntToText(painter->WindowNumber, 0) + ". " + painter->Manager->FileName.Text();
}

namespace {

// The name of a colour mode, as the message table holds it (modes 1 to 7; "unknown" for any other).
QString ColorModeName(std::uint8_t mode)
{
    const int message = ColorModeMessage(mode);
    // A mode with no message (a negative index) shows the unknown-mode text.
    const AMString& name = MessageText(message < 0 ? miModeUnknown : message);
    return QStringFromSjisLossy(std::string_view(name.CStr(), name.Length()));
}

} // namespace

void TFormPainter::UpdateStatus()
{
    // A selection the view no longer shows has its status reset, so no stale coordinates appear.
    if (!FramePainter->RegionShown)
        SelStatus = SelNone;
    QString texts[6];
    if (Picture) {
        if (IsModified())
            texts[0] = QStringLiteral("変更");
        texts[1] = ColorModeName(Picture->colorMode);
        texts[2] = QString::number(Picture->width) + " * " + QString::number(Picture->height);
        if (FramePainter->RegionShown && SelStatus != SelNone) {
            const RECT& r = FramePainter->Region;
            // Coordinates are shown 1-based and inclusive: region left 0, top 0, right 100, bottom
            // 50 gives (1, 1), (100, 50) and 100 * 50.
            texts[3] = "(" + QString::number(r.left + 1) + ", " + QString::number(r.top + 1) + ")";
            texts[4] = "(" + QString::number(r.right) + ", " + QString::number(r.bottom) + ")";
            texts[5] = QString::number(r.right - r.left) + " * " + QString::number(r.bottom - r.top);
        }
    }
    // All six panels are written, so empty texts clear whatever a former picture or selection
    // left.
    for (int i = 0; i < 6; ++i)
        StatusBar->SetPanelText(i, texts[i]);
    setWindowTitle(QStringFromSjisLossy(MakePictureLabel(this).CStr()));
}

bool TFormPainter::ApplyPreference()
{
    try {
        // If the trim fails, the result is false and the background is left unchanged.
        TrimHistory();
        FramePainter->SetBackColor(APreference::Instance()->BackgroundColor());
        return true;
    } catch (...) {
        return false;
    }
}

LRESULT TFormPainter::Dispatch(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_GETMINMAXINFO:
        return WMGetMinMaxInfo(reinterpret_cast<MINMAXINFO*>(lParam));
    case WM_DROPFILES:
        return WMDropFiles(wParam, lParam);
    case WM_RELAYOUT:
        return WMRelayout();
    default:
        return TForm::Dispatch(message, wParam, lParam);
    }
}

LRESULT TFormPainter::WMDropFiles(WPARAM wParam, LPARAM lParam)
{
    // Dropped files are handled by the host, which receives the same drop handle.
    return SendMessageA(host_->PainterHostHandle(), WM_DROPFILES, wParam, lParam);
}

LRESULT TFormPainter::WMGetMinMaxInfo(MINMAXINFO* info)
{
    RECT area{};
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &area, 0);
    const int barHeight = host_->PainterHostHeight();
    // When maximized, the window fills the work area below the host's bar.
    info->ptMaxSize = POINT{area.right - area.left, area.bottom - area.top - barHeight};
    info->ptMaxPosition = POINT{0, barHeight};
    return 0;
}

LRESULT TFormPainter::WMRelayout()
{
    try {
        RECT area{};
        SystemParametersInfoA(SPI_GETWORKAREA, 0, &area, 0);
        area.top += host_->PainterHostHeight();
        const Vcl::TWindowState state = WindowState();
        // The checks run in the normal state, and the former state is set again at the end.
        SetWindowState(Vcl::wsNormal);
        // The size is shrunk first, then the window is pushed inside. For example, an area from 0
        // to 1000 with width 1200 and left 300 gives width 1000 and left 0. The left and top
        // checks come last, so the near edges win.
        if (area.right - area.left < Width())
            SetWidth(area.right - area.left);
        if (Left() + Width() > area.right)
            SetLeft(area.right - Width());
        if (Left() < area.left)
            SetLeft(area.left);
        if (area.bottom - area.top < Height())
            SetHeight(area.bottom - area.top);
        if (Top() + Height() > area.bottom)
            SetTop(area.bottom - Height());
        if (Top() < area.top)
            SetTop(area.top);
        SetWindowState(state);
    } catch (...) {
        ShowUntitledFailure(Handle(), std::current_exception());
    }
    // Always returns 0; a failure is shown rather than passed on.
    return 0;
}
