#include "ui/main/SizeMatching.h"

#include "lib/Sjistext.h"
#include "ui/picture/painter_fixture.h"

#include <deque>
#include <limits>
#include <string>
#include <tuple>
#include <vector>

namespace {

struct ARuleCase {
    int method;
    int refWidth, refHeight, width, height;
    int newWidth, newHeight;
};

constexpr int kMax = std::numeric_limits<std::int32_t>::max();

// Landscape, portrait and square pictures, to smaller and larger references; truncations where double
// precision would give another pixel; the strict comparisons of rules 1 and 3; extreme ratios whose sides
// leave the range of a picture side.
const ARuleCase kRules[] = {
    {0, 800, 600, 1000, 500, 800, 400},  {1, 800, 600, 1000, 500, 800, 400},
    {2, 800, 600, 1000, 500, 1200, 600}, {3, 800, 600, 1000, 500, 800, 400},
    {4, 800, 600, 1000, 500, 979, 489},  {5, 800, 600, 1000, 500, 800, 600},
    {0, 800, 600, 600, 800, 800, 1066},  {1, 800, 600, 600, 800, 450, 600},
    {2, 800, 600, 600, 800, 450, 600},   {3, 800, 600, 600, 800, 450, 600},
    {4, 800, 600, 600, 800, 600, 800},   {5, 800, 600, 600, 800, 800, 600},
    {4, 800, 600, 1001, 333, 1201, 399},
    {0, 27, 600, 9, 19, 27, 56},          // 57 in exact arithmetic
    {0, 45, 600, 9, 23, 45, 115},         // 114 in double precision
    {1, 10, 23, 3, 7, 10, 23},            // the height equals the reference: the width stays matched
    {1, 10, 22, 3, 7, 9, 22},             // the height would grow past it: the height is matched
    {3, 23, 10, 7, 3, 23, 10},            // the same for rule 3
    {3, 22, 10, 7, 3, 22, 9},
    {0, 1920, 1080, 512, 512, 1920, 1920}, // square, enlarged
    {2, 1920, 1080, 4000, 4000, 1080, 1080},
    {4, 1920, 1080, 2560, 1600, 1821, 1138},
    {0, 1920, 1080, 8, 8000, 1920, 1920000}, // extreme ratios
    {2, 1920, 1080, 8000, 8, 1080000, 1080},
    {0, 1920, 1080, 8000, 8, 1920, 1},
    {0, 100, 100, 8000, 8, 100, 0},
    {0, kMax, 100, 8, 16, kMax, 0},       // 2 x (2^31 - 1): not a side
    {2, 100, kMax, 16, 8, 0, kMax},
    {5, kMax, kMax, 8, 8, kMax, kMax},
};

TEST(SizeMatchRules, SixRulesOnATableOfSizes)
{
    for (const ARuleCase& c : kRules) {
        std::int32_t w = -7, h = -7;
        ASSERT_TRUE(MatchedSize(c.method, c.refWidth, c.refHeight, c.width, c.height, w, h));
        EXPECT_EQ(std::make_pair(w, h), std::make_pair(c.newWidth, c.newHeight))
            << "rule " << c.method << ", " << c.width << " x " << c.height << " to " << c.refWidth << " x "
            << c.refHeight;
    }
}

TEST(SizeMatchRules, AMethodOutsideTheListHasNoRule)
{
    for (int method : {-1, 6, 1000}) {
        std::int32_t w = -7, h = -7;
        EXPECT_FALSE(MatchedSize(method, 800, 600, 1000, 500, w, h));
        EXPECT_EQ(w, -7);
        EXPECT_EQ(h, -7);
    }
}

// Size-matching batches over real picture windows with a recorded resize and scripted answers.
struct SizeMatchBatch : APainterTest {
    void SetUp() override
    {
        APainterTest::SetUp();
        SetMessageBoxResponder([this](HWND owner, const std::string& text, const std::string&, UINT flags) {
            boxes.push_back({owner, text, flags});
            if (onQuestion)
                onQuestion();
            int a = answers.empty() ? IDNO : answers.front();
            if (!answers.empty())
                answers.pop_front();
            return a;
        });
    }
    TFormPainter* Picture(int width, int height)
    {
        TFormPainter* w = NewWindow();
        w->Picture = State(width, height);
        return w;
    }
    // Records each resize and answers from `results` (true when it runs out).
    AResizeCommand Resize()
    {
        return [this](TFormPainter& p, std::int32_t w, std::int32_t h) {
            calls.emplace_back(&p, w, h);
            bool ok = true;
            if (!results.empty()) {
                ok = results.front();
                results.pop_front();
            }
            return ok;
        };
    }
    AReferenceSize Reference(int width, int height)
    {
        return [this, width, height](std::int32_t& w, std::int32_t& h) {
            ++referenceReads;
            w = width;
            h = height;
            return true;
        };
    }

    std::vector<std::tuple<TFormPainter*, int, int>> calls;
    std::deque<bool> results;
    std::deque<int> answers;
    std::function<void()> onQuestion;
    int referenceReads = 0;
};

TEST_F(SizeMatchBatch, EveryTargetIsFittedInOrderWithTheReferenceReadAfresh)
{
    TFormPainter* a = Picture(1000, 500);
    TFormPainter* b = Picture(600, 800);
    MatchSizes(host->Handle(), {b, a}, 1, Reference(800, 600), Resize());
    using C = std::vector<std::tuple<TFormPainter*, int, int>>;
    EXPECT_EQ(calls, (C{{b, 450, 600}, {a, 800, 400}}));
    EXPECT_EQ(referenceReads, 2);
    EXPECT_TRUE(boxes.empty());
}

TEST_F(SizeMatchBatch, AFailureAsksWhetherToStopExceptOnTheLastTarget)
{
    TFormPainter* a = Picture(100, 100);
    TFormPainter* b = Picture(100, 100);
    TFormPainter* c = Picture(100, 100);
    const std::string question = _TK::SjisFromUtf8(u8"<サイズ変更>\nここで処理を取りやめますか?").CStr();

    // Yes after the first failure: the others are left alone.
    results = {false};
    answers = {IDYES};
    MatchSizes(host->Handle(), {a, b, c}, 5, Reference(200, 200), Resize());
    EXPECT_EQ(calls.size(), 1u);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, question);
    EXPECT_EQ(boxes[0].owner, host->Handle());
    EXPECT_EQ(boxes[0].flags & MB_TYPEMASK, MB_YESNO);

    // No goes on; a failure of the last target asks nothing.
    calls.clear();
    boxes.clear();
    results = {false, true, false};
    answers = {IDNO};
    MatchSizes(host->Handle(), {a, b, c}, 5, Reference(200, 200), Resize());
    EXPECT_EQ(calls.size(), 3u);
    EXPECT_EQ(boxes.size(), 1u);
}

TEST_F(SizeMatchBatch, WindowsClosedBeforeOrDuringTheBatchArePassedOver)
{
    TFormPainter* a = Picture(100, 100);
    QPointer<TFormPainter> b = Picture(100, 100);
    TFormPainter* c = Picture(100, 100);
    AForms forms;
    for (TFormPainter* p : {a, b.data(), c})
        forms.push_back(p);
    const APainterTargets targets = TargetsOf(forms);
    // The user closes b while the question after a's failure is open, and answers No.
    onQuestion = [&] { delete b.data(); };
    results = {false};
    answers = {IDNO};
    MatchSizes(host->Handle(), targets, 0, Reference(200, 200), Resize());
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(std::get<0>(calls[1]), c);
    EXPECT_EQ(boxes.size(), 1u);
}

TEST_F(SizeMatchBatch, ASideBeyondAnyPictureGetsTheResizesOwnRefusal)
{
    TFormPainter* a = Picture(8, 16);
    TFormPainter* b = Picture(16, 8);
    answers = {IDOK, IDNO, IDOK};
    MatchSizes(host->Handle(), {a, b}, 0, Reference(kMax, 100),
               [](TFormPainter& p, std::int32_t w, std::int32_t h) { return p.Resize(w, h); });
    // a would be twice 2^31 - 1 pixels high, which is no side: the resize refuses it. b's size is a
    // picture side each (2^31 - 1 x 2^30 - 1), past any memory.
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_EQ(boxes[0].text,
              _TK::SjisFromUtf8(u8"<サイズ変更>\n画像サイズが小さすぎます。そのため処理を行えませんでした。").CStr());
    EXPECT_EQ(boxes[1].flags & MB_TYPEMASK, MB_YESNO);
    EXPECT_EQ(boxes[2].text,
              _TK::SjisFromUtf8(u8"<サイズ変更>\nメモリーの残り容量が足りません。そのため処理を行えませんでした。").CStr());
    EXPECT_EQ(a->Picture->height, 16);
    EXPECT_EQ(b->Picture->width, 16);
}

TEST_F(SizeMatchBatch, NoReferenceOrNoRulePassesTargetsOver)
{
    TFormPainter* a = Picture(100, 100);
    MatchSizes(host->Handle(), {a}, 6, Reference(200, 200), Resize());
    MatchSizes(host->Handle(), {a}, -1, Reference(200, 200), Resize());
    MatchSizes(host->Handle(), {a}, 0, [](std::int32_t&, std::int32_t&) { return false; }, Resize());
    EXPECT_TRUE(calls.empty());
    EXPECT_TRUE(boxes.empty());
}

} // namespace
