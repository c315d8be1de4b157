#include "ui/picture/Savefailure.h"

#include "lib/Sjistext.h"
#include "picture/Picturefile.h"

#include <array>

namespace {

// The texts in the order of EPictureSaveRefused::AReason.
constexpr const char8_t* kTexts[EPictureSaveRefused::reasons] = {
    u8"ファイルは読み取り専用です。",
    u8"その名前はフォルダーなど、ファイルでないものが使っています。",
    u8"共有のフォルダーにほかの利用者が置いたシンボリック リンクは通りません。",
    u8"ファイルのアクセス制御リスト (ACL) を新しいファイルに引き継げませんでした。",
    u8"ディスクの空き容量が足りません。",
    u8"書き込む権限がありません。",
    u8"フォルダーが見つかりません。",
    u8"保存の間にほかのプログラムが別のファイルをその名前に置きました。ファイルはそのままです。",
    u8"このファイル システムでは、ほかの利用者のファイルを持ち主とアクセス許可を保ったまま置き換えられません。ファイルはそのままです。",
};

int ReasonOf(const std::exception_ptr& failure)
{
    try {
        if (failure)
            std::rethrow_exception(failure);
    } catch (const EPictureSaveRefused& refused) {
        return refused.reason;
    } catch (...) {
    }
    return -1;
}

} // namespace

const AMString* SaveFailureReason(const std::exception_ptr& failure) noexcept
{
    const int reason = ReasonOf(failure);
    if (reason < 0)
        return nullptr;
    try {
        static const std::array<AMString, EPictureSaveRefused::reasons> texts = [] {
            std::array<AMString, EPictureSaveRefused::reasons> converted;
            for (int i = 0; i < EPictureSaveRefused::reasons; ++i)
                converted[i] = _TK::SjisFromUtf8(kTexts[i]);
            return converted;
        }();
        return &texts[reason];
    } catch (...) { // no memory for the texts: the box says no more than its message
        return nullptr;
    }
}
