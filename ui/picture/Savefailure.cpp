#include "ui/picture/Savefailure.h"

#include "lib/Sjistext.h"
#include "picture/Picturefile.h"

#include <array>

namespace {

enum AReason { kReadOnly, kNotAFile, kForeignLink, kAccessList, kNoSpace, kNoPermission, kNoFolder, kReasons };

constexpr const char8_t* kTexts[kReasons] = {
    u8"ファイルは読み取り専用です。",
    u8"その名前はフォルダーなど、ファイルでないものが使っています。",
    u8"共有のフォルダーにほかの利用者が置いたシンボリック リンクは通りません。",
    u8"ファイルのアクセス制御リスト (ACL) を新しいファイルに引き継げませんでした。",
    u8"ディスクの空き容量が足りません。",
    u8"書き込む権限がありません。",
    u8"フォルダーが見つかりません。",
};

int ReasonOf(const std::exception_ptr& failure)
{
    try {
        if (failure)
            std::rethrow_exception(failure);
    } catch (const EPictureReadOnly&) {
        return kReadOnly;
    } catch (const EPictureNotAFile&) {
        return kNotAFile;
    } catch (const EPictureForeignLink&) {
        return kForeignLink;
    } catch (const EPictureAccessList&) {
        return kAccessList;
    } catch (const EPictureNoSpace&) {
        return kNoSpace;
    } catch (const EPictureNoPermission&) {
        return kNoPermission;
    } catch (const EPictureNoFolder&) {
        return kNoFolder;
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
        static const std::array<AMString, kReasons> texts = [] {
            std::array<AMString, kReasons> converted;
            for (int i = 0; i < kReasons; ++i)
                converted[i] = _TK::SjisFromUtf8(kTexts[i]);
            return converted;
        }();
        return &texts[reason];
    } catch (...) { // no memory for the texts: the box says no more than its message
        return nullptr;
    }
}
