#include "ui/services/Messagetext.h"

#include "lib/Sjistext.h"
#include "platform/win32/codec.h"

#include <gtest/gtest.h>

#include <climits>
#include <set>
#include <string>
#include <string_view>

namespace {

// The entry back in UTF-8, so that a failure shows readable text.
std::string Utf8Of(int index)
{
    const AMString& text = MessageText(index);
    std::string utf8;
    EXPECT_TRUE(w32::Cp932ToUtf8(std::string_view(text.CStr(), text.Length()), utf8)) << "entry " << index;
    return utf8;
}

std::string Bytes(const AMString& text) { return std::string(text.CStr(), text.Length()); }

const char* AsChars(const char8_t* text) { return reinterpret_cast<const char*>(text); }

// Numbers that no command uses: deliberately empty.
const std::set<int> Unused = {28, 74, 75, 84};

TEST(MessageText, SampleEntriesAreTheQuotedTexts)
{
    struct Case {
        int index;
        const char8_t* text;
    };
    const Case cases[] = {
        {0, u8"<簡易印刷>"},
        {6, u8"<すべてを 100 %>"},
        {14, u8"<回転/反転>"},
        {27, u8"<カラーマッチング 2>"},
        {30, u8"<保存>"},
        {31, u8"<プリンター設定>"},
        {34, u8"独自メモリー管理に問題が生じました。そのため処理を行えませんでした。"},
        {37, u8"モニター解像度の変更を検知しました。\nダイアログボックスを開きなおしてください。"},
        {41, u8"画像サイズが小さすぎます。そのため処理を行えませんでした。"},
        {46, u8"画像を開けませんでした。\n%s"},
        {48, u8"画像を開けませんでした。\n%s\n画像形式を認識できませんでした。"},
        {58, u8"開かれている全画像を印刷します。\n精密印刷には大量の時間とメモリーが必要になります。\n"
             u8"大量の部数を一度に印刷しないことをお勧めします。\n設定にかかわらず、部数単位での印刷はできません。\n"
             u8"継続しますか?"},
        {63, u8"ここで処理を取りやめますか?"},
        {64, u8"補正値名 %s はすでに登録されています。上書きしてよいですか?"},
        {66, u8"[番号]\u3000\u3000"},
        {68, u8"[サイズ]\u3000"},
        {76, u8"カラー 16,777,216 色"},
        {82, u8"白黒 2 階調"},
        {83, u8"未知"},
        {85, u8"現在の値は "},
        {95, u8"YCrCb カラー"},
        {101, u8"黄色 (Y)"},
        {114, u8"[pixels]"},
        {117, u8"正方形"},
        {121, u8"「色合いの変更」ダイアログボックスで、さまざまな情報を表示するかを指定します。\r\n\r\n"
              u8"情報を表示しないようにすると、ダイアログボックスの描画速度が速くなります。"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Utf8Of(c.index), AsChars(c.text)) << "entry " << c.index;
}

TEST(MessageText, LineBreaksAndPlaceholdersAreRealBytes)
{
    // A message's "\n" is one line feed; the placeholder is filled by FormatArg.
    const AMString help = FormatArg(MessageText(44), AMString("Glimmerpress.chm"));
    EXPECT_EQ(Bytes(help), Bytes(_TK::SjisFromUtf8(u8"ヘルプファイル Glimmerpress.chm が見つかりません。\n"
                                                   u8"アプリケーションをインストールしなおしてください。")));

    // The setup help texts: CR LF breaks, an empty line between paragraphs (five in the memory help,
    // whose second paragraph has no closing full stop).
    const std::string memory = Utf8Of(120);
    EXPECT_EQ(memory.find('\\'), std::string::npos);
    size_t paragraphs = 1;
    for (size_t at = memory.find("\r\n\r\n"); at != std::string::npos; at = memory.find("\r\n\r\n", at + 4))
        ++paragraphs;
    EXPECT_EQ(paragraphs, 5u);
    EXPECT_NE(memory.find(AsChars(u8"起動しなおす必要があります\r\n\r\n「Windows に任せる」")), std::string::npos);
    for (size_t at = memory.find('\n'); at != std::string::npos; at = memory.find('\n', at + 1))
        EXPECT_TRUE(at > 0 && memory[at - 1] == '\r') << "bare line feed at " << at;
}

TEST(MessageText, CountAndIndexesOutsideTheTable)
{
    EXPECT_EQ(MessageTextCount, 122);
    for (int index : {-1, MessageTextCount, INT_MIN, INT_MAX})
        EXPECT_EQ(MessageText(index).Length(), 0u) << index;
    // Built once: every call hands out the same text.
    EXPECT_EQ(&MessageText(17), &MessageText(17));
}

TEST(MessageText, EveryEntryConvertsAndKeepsItsGroupsShape)
{
    for (int i = 0; i < MessageTextCount; ++i) {
        const std::string text = Utf8Of(i);
        if (Unused.count(i)) {
            EXPECT_TRUE(text.empty()) << "entry " << i;
            continue;
        }
        ASSERT_FALSE(text.empty()) << "entry " << i;
        if (i <= 31) { // operation titles
            EXPECT_TRUE(text.front() == '<' && text.back() == '>') << "entry " << i << ": " << text;
        } else if (i <= 65) { // messages and questions (the file name of 46 ends its message)
            EXPECT_TRUE(text.ends_with(AsChars(u8"。")) || text.ends_with("?") || text.ends_with("\n%s"))
                << "entry " << i << ": " << text;
        }
    }
}

} // namespace
