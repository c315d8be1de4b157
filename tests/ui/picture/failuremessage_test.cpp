// The failure box shared by the picture window's operations: which failures an operation's own messages
// take (as warnings, the file name in place), which fall to the shared rows, and after which a window
// renews its status bar.
#include "painter_fixture.h"

#include "platform/win32/exceptions.h"
#include "ui/services/Messagetext.h"
#include "ui/picture/frame/Failuremessage.h"

#include <stdexcept>

namespace {

using FailureMessage = APainterTest;

TEST_F(FailureMessage, OwnMessagesAreWarningsAndTheSharedRowsErrors)
{
    const AMString name("T:\\b.jpg");
    const AFailureMessages save{.access = 53, .compression = 54, .format = 55, .argument = &name};
    const AFailureMessages colourMode{.format = 40};
    const struct Case {
        const char* what;
        std::exception_ptr failure;
        const AFailureMessages& own;
        const char8_t* message;
        UINT icon;
        bool renewStatus;
    } cases[] = {
        {"file", std::make_exception_ptr(_TK::AIOError()), save,
         u8"画像の保存に失敗しました。\nT:\\b.jpg\nファイルに書き出せませんでした。", MB_ICONWARNING, false},
        {"compression", std::make_exception_ptr(_TK::ARuntimeError()), save,
         u8"画像の保存に失敗しました。\nT:\\b.jpg\nJPEG圧縮に失敗しました。", MB_ICONWARNING, false},
        {"format", std::make_exception_ptr(_TK::ALogicError()), colourMode,
         u8"未知の画像形式です。そのため処理を行えませんでした。", MB_ICONWARNING, false},
        // Failures the operation has no message for are shared: system resources.
        {"no own format", std::make_exception_ptr(_TK::ALogicError()), AFailureMessages(),
         u8"システムリソースが足りません。そのため処理を行えませんでした。", MB_ICONERROR, true},
        {"no own compression", std::make_exception_ptr(_TK::ARuntimeError()), colourMode,
         u8"システムリソースが足りません。そのため処理を行えませんでした。", MB_ICONERROR, true},
        {"memory management", std::make_exception_ptr(AKrdError()), save,
         u8"独自メモリー管理に問題が生じました。そのため処理を行えませんでした。", MB_ICONERROR, false},
        {"memory", std::make_exception_ptr(std::bad_alloc()), save,
         u8"メモリーの残り容量が足りません。そのため処理を行えませんでした。", MB_ICONERROR, true},
        {"other", std::make_exception_ptr(std::runtime_error("x")), save,
         u8"システムリソースが足りません。そのため処理を行えませんでした。", MB_ICONERROR, true},
    };
    const HWND owner = host->Handle();
    for (const Case& c : cases) {
        boxes.clear();
        EXPECT_EQ(ShowOperationFailure(owner, MessageText(30), c.failure, c.own), c.renewStatus) << c.what;
        ASSERT_EQ(boxes.size(), 1u) << c.what;
        EXPECT_EQ(boxes[0].owner, owner) << c.what;
        EXPECT_EQ(boxes[0].text, Sjis(u8"<保存>\n") + Sjis(c.message)) << c.what;
        EXPECT_EQ(boxes[0].flags & MB_ICONMASK, c.icon) << c.what;
    }
}

} // namespace
