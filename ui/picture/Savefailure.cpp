#include "ui/picture/Savefailure.h"

#include "lib/Sjistext.h"
#include "picture/Picturefile.h"

#include <algorithm>
#include <array>
#include <string>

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
    u8"保存の間にほかのプログラムがその名前に置いたファイルを元に戻せませんでした。その名前には保存したファイルがあり、持ち主だけが読み書きできます。ほかのプログラムのファイルは同じフォルダーの「%s」にあります。",
    u8"保存の間にほかのプログラムがその名前に置いたファイルを元に戻せませんでした。その名前には保存したファイルはなく、別のファイルがあります。ほかのプログラムのファイルは同じフォルダーの「%s」にあります。",
    u8"パスのシンボリック リンクが循環しています。",
};

int ReasonOf(const std::exception_ptr& failure, std::string& keptAs)
{
    try {
        if (failure)
            std::rethrow_exception(failure);
    } catch (const EPictureSaveRefused& refused) {
        keptAs = refused.keptAs;
        return refused.reason;
    } catch (...) {
    }
    return -1;
}

// A text with the name a file is kept under in place of its "%s", the parts of the name divided as the
// program divides them.
AMString WithName(const char8_t* text, std::string name)
{
    std::replace(name.begin(), name.end(), '/', '\\');
    std::u8string whole(text);
    const std::size_t at = whole.find(u8"%s");
    whole.replace(at, 2, std::u8string(name.begin(), name.end()));
    return _TK::SjisFromUtf8(whole);
}

} // namespace

const AMString* SaveFailureReason(const std::exception_ptr& failure) noexcept
{
    std::string keptAs;
    const int reason = ReasonOf(failure, keptAs);
    if (reason < 0)
        return nullptr;
    try {
        if (reason == EPictureSaveRefused::kept || reason == EPictureSaveRefused::keptSaved) {
            static AMString named;
            named = WithName(kTexts[reason], keptAs);
            return &named;
        }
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
