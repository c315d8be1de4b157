#include "ui/main/MainForm.h"

#include "lib/Files.h"
#include "lib/SharedMem.h"
#include "picture/Waitcursor.h"
#include "platform/vcl/qt/application.h"
#include "platform/vcl/qt/input.h"
#include "platform/vcl/qt/qtext.h"
#include "platform/win32/gui.h"
#include "platform/win32/message.h"
#include "ui/picture/Picturefilename.h"
#include "ui/services/Untitledfailure.h"

#include <QComboBox>
#include <QSignalBlocker>

#include <algorithm>
#include <exception>

namespace {

// Runs a handler; what goes wrong inside it is reported without a title and the message counts as
// handled.
template <class Handler>
LRESULT Guarded(HWND owner, Handler handler)
{
    try {
        return handler();
    } catch (...) {
        ShowUntitledFailure(owner, std::current_exception());
    }
    return 0;
}

QString LabelOf(const TFormPainter* painter)
{
    return QStringFromSjisLossy(MakePictureLabel(painter).CStr());
}

// Releases a drop handle however the handler leaves.
class ADropRelease {
public:
    explicit ADropRelease(HDROP drop) : drop_(drop) {}
    ~ADropRelease() { Release(); }
    ADropRelease(const ADropRelease&) = delete;
    ADropRelease& operator=(const ADropRelease&) = delete;
    void Release()
    {
        if (drop_)
            DragFinish(drop_);
        drop_ = nullptr;
    }

private:
    HDROP drop_;
};

} // namespace

LRESULT TFormQuorvane::Dispatch(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_SETTINGCHANGE:
        return Guarded(Handle(), [&] { return WMSettingChange(wParam, lParam); });
    case WM_GETMINMAXINFO:
        return Guarded(Handle(), [&] { return WMGetMinMaxInfo(reinterpret_cast<MINMAXINFO*>(lParam)); });
    case WM_DISPLAYCHANGE:
        return Guarded(Handle(), [&] { return WMDisplayChange(wParam, lParam); });
    case WM_DROPFILES:
        return Guarded(Handle(), [&] { return WMDropFiles(wParam); });
    case WM_PAINTERACTIVATE:
        return Guarded(Handle(), [&] { return WMPainterActivate(wParam, lParam); });
    case WM_PAINTERCAPTION:
        return Guarded(Handle(), [&] { return WMPainterCaption(lParam); });
    case WM_PAINTERCLOSE:
        return Guarded(Handle(), [&] { return WMPainterClose(lParam); });
    case WM_RELAYOUT:
        return Guarded(Handle(), [&] { return WMRelayout(wParam, lParam); });
    case WM_INTERPROCOPEN:
        return Guarded(Handle(), [&] { return WMInterProcOpen(lParam); });
    default:
        return TForm::Dispatch(message, wParam, lParam);
    }
}

int TFormQuorvane::IndexOfPainter(const TFormPainter* painter) const
{
    for (size_t i = 0; i < Painters.size(); ++i)
        if (Painters[i] == painter)
            return static_cast<int>(i);
    return -1;
}

void TFormQuorvane::InsertPainter(TFormPainter* painter)
{
    // The item first: if the list cannot take the window, the item goes again and both stay in step.
    const QSignalBlocker quiet(ComboFiles);
    ComboFiles->insertItem(0, QString());
    try {
        Painters.Insert(Painters.begin(), painter);
    } catch (...) {
        ComboFiles->removeItem(0);
        throw;
    }
}

void TFormQuorvane::RemovePainterAt(size_t index)
{
    const QSignalBlocker quiet(ComboFiles);
    Painters.Erase(Painters.begin() + index, Painters.begin() + index + 1);
    ComboFiles->removeItem(static_cast<int>(index));
}

LRESULT TFormQuorvane::WMPainterClose(LPARAM lParam)
{
    const int i = IndexOfPainter(reinterpret_cast<TFormPainter*>(lParam));
    if (i < 0)
        return 0;
    RemovePainterAt(static_cast<size_t>(i));
    if (Painters.empty()) {
        ComboFiles->hide();
        ComboFiles->show();
    } else {
        Painters[0]->SetFocus();
        const QSignalBlocker quiet(ComboFiles);
        ComboFiles->setCurrentIndex(0);
    }
    return 0;
}

LRESULT TFormQuorvane::WMRelayout(WPARAM wParam, LPARAM lParam)
{
    RECT area{};
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &area, 0);
    const Vcl::TWindowState state = WindowState();
    SetWindowState(Vcl::wsNormal);
    // The bar spans the work area with its outer frame; the user cannot change its width.
    setFixedWidth(std::max(int(area.right - area.left) - (Width() - ClientWidth()), 0));
    SetBounds(area.left, area.top, area.right - area.left, Height());
    // A desktop that places a window only as it is shown keeps the bar where it put it: the bar spans the
    // room from there to the work area's right edge.
    if (const int left = Left(); left > area.left && left < area.right) {
        setFixedWidth(std::max(int(area.right - left) - (Width() - ClientWidth()), 0));
        SetBounds(left, Top(), area.right - left, Height());
    }
    FixClientHeight();
    ControlBar->Relayout();
    SetWindowState(state);
    for (TFormPainter* p : Painters)
        PostMessageA(p->Handle(), WM_RELAYOUT, wParam, lParam);
    return 0;
}

LRESULT TFormQuorvane::WMPainterActivate(WPARAM wParam, LPARAM lParam)
{
    if (lParam == reinterpret_cast<LPARAM>(ComboFiles)) {
        // The user picked an item: the window of that number comes forward; its activation then moves
        // it to the front of the list. A minimised window comes back as it was before, wherever it stands:
        // a manager need not activate another window when the front one is minimised. The front one too
        // takes the keys back from the list, which had them for the pick.
        for (TFormPainter* p : Painters) {
            if (p->WindowNumber != static_cast<std::int32_t>(wParam))
                continue;
            if (p->WindowState() == Vcl::wsMinimized)
                p->Restore();
            p->SetFocus();
            return 0;
        }
        return 0;
    }
    auto* painter = reinterpret_cast<TFormPainter*>(lParam);
    const int i = IndexOfPainter(painter);
    // A window still being made is not in the list yet; the front window stays where it is.
    if (i <= 0)
        return 0;
    const bool frontMaximized = Painters[0]->WindowState() == Vcl::wsMaximized;
    Painters.Erase(Painters.begin() + i, Painters.begin() + i + 1);
    Painters.Insert(Painters.begin(), painter);
    {
        const QSignalBlocker quiet(ComboFiles);
        ComboFiles->removeItem(i);
        ComboFiles->insertItem(0, LabelOf(painter));
        ComboFiles->setCurrentIndex(0);
    }
    if (frontMaximized)
        painter->SetWindowState(Vcl::wsMaximized);
    if (painter->WindowState() == Vcl::wsMinimized)
        painter->SetWindowState(Vcl::wsNormal);
    // An active window is in front already. Raising it again asks a manager that activates what it raises
    // for an activation that may come after another window's: two such requests in flight then pass the
    // focus between two windows for ever, and a click elsewhere never keeps it.
    if (!painter->isActiveWindow())
        painter->BringToFront();
    return 0;
}

LRESULT TFormQuorvane::WMPainterCaption(LPARAM lParam)
{
    if (Painters.empty())
        return 0;
    const int i = IndexOfPainter(reinterpret_cast<TFormPainter*>(lParam));
    if (i < 0)
        return 0;
    const QSignalBlocker quiet(ComboFiles);
    ComboFiles->setItemText(i, LabelOf(Painters[static_cast<size_t>(i)]));
    ComboFiles->setCurrentIndex(0);
    return 0;
}

LRESULT TFormQuorvane::WMDisplayChange(WPARAM wParam, LPARAM lParam)
{
    return PostMessageA(Handle(), WM_RELAYOUT, wParam, lParam);
}

LRESULT TFormQuorvane::WMSettingChange(WPARAM wParam, LPARAM lParam)
{
    if (wParam != SPI_SETWORKAREA)
        return 0;
    return PostMessageA(Handle(), WM_RELAYOUT, wParam, lParam);
}

LRESULT TFormQuorvane::WMGetMinMaxInfo(MINMAXINFO* info)
{
    RECT area{};
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &area, 0);
    // Maximised, the bar keeps its own height at the top of the work area.
    info->ptMaxSize = POINT{area.right - area.left, Height()};
    info->ptMaxPosition = POINT{0, 0};
    return 0;
}

LRESULT TFormQuorvane::WMDropFiles(WPARAM wParam)
{
    const auto drop = reinterpret_cast<HDROP>(wParam);
    ADropRelease release(drop);
    AFileNames names;
    const UINT count = DragQueryFileA(drop, 0xFFFFFFFF, nullptr, 0);
    for (UINT i = 0; i < count; ++i) {
        const UINT length = DragQueryFileA(drop, i, nullptr, 0);
        std::string buffer(length + 1, '\0');
        const UINT got = DragQueryFileA(drop, i, buffer.data(), length + 1);
        const AFileName name(buffer.data(), got);
        if (IsFile(name) && IsPictureFileName(name))
            names.push_back(name);
    }
    release.Release();
    names.Sort();
    TWaitCursor wait;
    OpenPictureFiles(names);
    MessageBeep(MB_ICONASTERISK);
    return 0;
}
