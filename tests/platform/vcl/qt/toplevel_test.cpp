// What the layer does for every top-level form: the system's close message, its notices of screen
// changes, and message boxes that no other window can be closed under.
#include "platform/vcl/qt/application.h"
#include "platform/vcl/qt/forms.h"
#include "platform/vcl/qt/messagebox.h"
#include "platform/win32/message.h"
#include "runtime_env.h"

#include <QPointer>

#include <gtest/gtest.h>

#include <vector>

namespace {

// Records every message id reaching the form, then hands it to TForm so the base class still
// handles closing and notices.
class TNoticeForm : public Vcl::TForm {
public:
    TNoticeForm() : TForm(nullptr, "TNoticeForm") {}
    LRESULT Dispatch(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        notices.push_back(message);
        return TForm::Dispatch(message, wParam, lParam);
    }
    std::vector<UINT> notices;
};

TEST(TopLevel, CloseMessageGoesThroughTheCloseQuery)
{
    TestTempDir();
    TNoticeForm form;
    form.show();
    bool allow = false;
    // The handler reads allow at each close, so one connection first refuses and later permits.
    QObject::connect(&form, &Vcl::TForm::CloseQuery, [&](bool& canClose) { canClose = allow; });
    // With canClose false the close is swallowed and the form stays shown.
    SendMessageA(form.Handle(), WM_CLOSE, 0, 0);
    EXPECT_TRUE(form.isVisible());
    allow = true;
    SendMessageA(form.Handle(), WM_CLOSE, 0, 0);
    EXPECT_FALSE(form.isVisible());
}

TEST(TopLevel, ScreenNoticesReachEveryForm)
{
    TestTempDir();
    TNoticeForm a;
    auto* b = new TNoticeForm;
    SendToTopLevelWindows(WM_DISPLAYCHANGE, 32, MAKELPARAM(1024, 768));
    // Each vector holds only this message, so nothing else was dispatched to either form.
    EXPECT_EQ(a.notices, std::vector<UINT>{WM_DISPLAYCHANGE});
    EXPECT_EQ(b->notices, std::vector<UINT>{WM_DISPLAYCHANGE});
    delete b;
    // MAKELPARAM puts 1024 (0x0400) in the low 16 bits and 768 (0x0300) in the high 16 bits.
    EXPECT_EQ(MAKELPARAM(1024, 768), 0x03000400);
}

TEST(TopLevel, MessageBoxesWithAnOwnerBlockTheWholeProgram)
{
    QWidget owner;
    AMessageBoxLayout layout = BuildMessageBox(&owner, "text", "caption", 0x24);
    EXPECT_EQ(layout.box->windowModality(), Qt::ApplicationModal);
}

} // namespace
