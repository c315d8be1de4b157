// The row-window frames: which source pixel each window element holds (mirrored margins and rows), the
// order and number of calls, Begin, and how a run ends when memory runs out.
#include "filters/Blockoperation5.h"
#include "picture/Blockoperation.h"

#include "filters/bitmap_fixture.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

namespace {

// Pixel (x, y) holds blue x and green y, so each element of a window names its source pixel.
PMemBitmap Coordinates(int w, int h)
{
    reference::Picture p(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            p.at(x, y) = ABaseColor(0, std::uint8_t(y), std::uint8_t(x));
    return fixture::ToBitmap(p);
}

struct Element {
    int x, y;
    bool operator==(const Element&) const = default;
};

Element Of(const AColorRGB& c) { return {int(c.blue), int(c.green)}; }

// A window seen at one call: rows[i][j] for row offsets and column offsets -r .. r.
struct Seen {
    std::vector<std::vector<Element>> rows;
};

template <int N>
Seen Take(const AColorRGB* const (&rows)[N])
{
    Seen s;
    for (const AColorRGB* row : rows) {
        std::vector<Element> line;
        for (int j = -N / 2; j <= N / 2; ++j)
            line.push_back(Of(row[j]));
        s.rows.push_back(line);
    }
    return s;
}

// What an operation is given: the calls' windows, the size Begin is told, and a call that fails.
template <class Operation>
class Recorder : public Operation {
public:
    std::vector<Seen> calls;
    int beginW = -1, beginH = -1;
    bool accept = true;
    long throwAt = -1;
    bool Begin(int w, int h) override
    {
        beginW = w;
        beginH = h;
        return accept;
    }

protected:
    template <int N>
    ABaseColor Note(const AColorRGB* const (&rows)[N])
    {
        if (long(calls.size()) == throwAt)
            throw std::bad_alloc();
        calls.push_back(Take(rows));
        return ABaseColor(7, 7, 7);
    }
};

class Record3 final : public Recorder<TBlockOperation3<AColorRGB>> {
public:
    ABaseColor operator()(const AColorRGB* previous, AColorRGB* current, AColorRGB* next) override
    {
        const AColorRGB* const rows[3] = {previous, current, next};
        return Note(rows);
    }
};

class Record5 final : public Recorder<TBlockOperation5<AColorRGB>> {
public:
    ABaseColor operator()(const AColorRGB* r0, const AColorRGB* r1, const AColorRGB* r2, const AColorRGB* r3,
        const AColorRGB* r4) override
    {
        const AColorRGB* const rows[5] = {r0, r1, r2, r3, r4};
        return Note(rows);
    }
};

template <class Rec>
bool Execute(PMemBitmap src, PMemBitmap dst, Rec& op)
{
    if constexpr (std::is_same_v<Rec, Record3>)
        return ExecuteBlockOperation3(src, dst, op);
    else
        return ExecuteBlockOperation5(src, dst, op);
}

// Source rows of each window row, top to bottom, for the row of the centre; and the same for columns.
std::vector<int> RowsSeen(const Seen& s)
{
    std::vector<int> out;
    for (auto& line : s.rows)
        out.push_back(line[line.size() / 2].y);
    return out;
}
std::vector<int> ColumnsSeen(const Seen& s)
{
    std::vector<int> out;
    for (auto& e : s.rows[s.rows.size() / 2])
        out.push_back(e.x);
    return out;
}

using V = std::vector<int>;

template <class Rec>
void CheckWindows(int w, int h, const std::vector<std::pair<int, V>>& rows, const std::vector<std::pair<int, V>>& cols)
{
    SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
    Rec op;
    PMemBitmap dst = fixture::NewBitmap(3, 11);
    ASSERT_TRUE(Execute(Coordinates(w, h), dst, op));
    EXPECT_EQ(op.beginW, w);
    EXPECT_EQ(op.beginH, h);
    EXPECT_EQ(dst->Width(), w);
    EXPECT_EQ(dst->Height(), h);
    ASSERT_EQ(op.calls.size(), std::size_t(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const Seen& s = op.calls[std::size_t(y) * w + x];
            // Row 0 first, each row from the left; every element of a window row comes from one source row,
            // every element of a window column from one source column.
            ASSERT_EQ(s.rows[s.rows.size() / 2][s.rows.size() / 2], (Element{x, y}));
            for (std::size_t i = 0; i < s.rows.size(); ++i)
                for (std::size_t j = 0; j < s.rows.size(); ++j) {
                    ASSERT_EQ(s.rows[i][j].y, s.rows[i][0].y);
                    ASSERT_EQ(s.rows[i][j].x, s.rows[0][j].x);
                }
        }
    for (auto& [y, want] : rows)
        EXPECT_EQ(RowsSeen(op.calls[std::size_t(y) * w]), want) << "row " << y;
    for (auto& [x, want] : cols)
        EXPECT_EQ(ColumnsSeen(op.calls[std::size_t(x)]), want) << "column " << x;
}

} // namespace

TEST(RowWindow, ThreeRowsMirrorAboutTheEdges)
{
    // Column -1 is pixel 1, column W is pixel W - 2; row 0 sees row 1 on both sides, the last row H - 2.
    CheckWindows<Record3>(6, 5, {{0, V{1, 0, 1}}, {1, V{0, 1, 2}}, {4, V{3, 4, 3}}},
        {{0, V{1, 0, 1}}, {2, V{1, 2, 3}}, {5, V{4, 5, 4}}});
    CheckWindows<Record3>(2, 2, {{0, V{1, 0, 1}}, {1, V{0, 1, 0}}}, {{0, V{1, 0, 1}}, {1, V{0, 1, 0}}});
    // Narrower or lower than the window: the mirror stays on the one pixel.
    CheckWindows<Record3>(1, 3, {{0, V{1, 0, 1}}, {2, V{1, 2, 1}}}, {{0, V{0, 0, 0}}});
    CheckWindows<Record3>(4, 1, {{0, V{0, 0, 0}}}, {{0, V{1, 0, 1}}, {3, V{2, 3, 2}}});
}

TEST(RowWindow, FiveRowsMirrorAboutTheEdges)
{
    CheckWindows<Record5>(7, 6,
        {{0, V{2, 1, 0, 1, 2}}, {1, V{1, 0, 1, 2, 3}}, {2, V{0, 1, 2, 3, 4}}, {4, V{2, 3, 4, 5, 4}},
            {5, V{3, 4, 5, 4, 3}}},
        {{0, V{2, 1, 0, 1, 2}}, {1, V{1, 0, 1, 2, 3}}, {5, V{3, 4, 5, 6, 5}}, {6, V{4, 5, 6, 5, 4}}});
    CheckWindows<Record5>(3, 3, {{0, V{2, 1, 0, 1, 2}}, {1, V{1, 0, 1, 2, 1}}, {2, V{0, 1, 2, 1, 0}}},
        {{0, V{2, 1, 0, 1, 2}}, {2, V{0, 1, 2, 1, 0}}});
    // Narrower or lower than the window: mirrored indices are limited to the picture.
    CheckWindows<Record5>(2, 1, {{0, V{0, 0, 0, 0, 0}}}, {{0, V{0, 1, 0, 1, 0}}, {1, V{1, 0, 1, 0, 0}}});
    CheckWindows<Record5>(1, 2, {{0, V{0, 1, 0, 1, 0}}, {1, V{1, 0, 1, 0, 0}}}, {{0, V{0, 0, 0, 0, 0}}});
}

template <class Rec>
void CheckStops()
{
    // Begin refusing leaves the destination untouched.
    {
        Rec op;
        op.accept = false;
        PMemBitmap dst = fixture::NewBitmap(3, 2);
        EXPECT_FALSE(Execute(Coordinates(6, 5), dst, op));
        EXPECT_EQ(dst->Width(), 3);
        EXPECT_EQ(dst->Height(), 2);
        EXPECT_TRUE(op.calls.empty());
    }
    // Running out of memory at a pixel ends the run with false; the rows before it are written.
    {
        Rec op;
        op.throwAt = 8;
        PMemBitmap dst = fixture::NewBitmap(3, 2);
        EXPECT_FALSE(Execute(Coordinates(6, 5), dst, op));
        EXPECT_EQ(dst->Width(), 6);
        EXPECT_EQ(dst->Height(), 5);
        reference::Picture out = fixture::FromBitmap(dst);
        EXPECT_EQ(out.at(1, 1).Value(), ABaseColor(7, 7, 7).Value());
        EXPECT_EQ(out.at(2, 1).Value(), 0u);
        EXPECT_THROW(RaiseIfStopped(false), std::bad_alloc);
    }
}

TEST(RowWindow, BeginRefusedAndMemoryRunOut)
{
    CheckStops<Record3>();
    CheckStops<Record5>();
}
