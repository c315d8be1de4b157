#include "lib/Containers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

using _TK::_CLi;
using _TK::_CVec;
using _TK::ASharedPtr;

namespace {

template <class T>
std::vector<T> Items(const _CVec<T>& v)
{
    return std::vector<T>(v.begin(), v.end());
}

template <class L>
auto Items(const L& l)
{
    std::vector<std::decay_t<decltype(*l.begin())>> out;
    for (const auto& x : l)
        out.push_back(x);
    return out;
}

TEST(GrowCapacity, SeriesStartsFromEight)
{
    const size_t series[] = {8, 12, 18, 27, 40, 60, 90, 135, 202, 303, 454, 681, 1021, 1531, 2296, 3444, 5166};
    for (size_t k = 0; k + 1 < std::size(series); ++k) {
        EXPECT_EQ(_TK::GrowCapacity(series[k]), series[k]);
        EXPECT_EQ(_TK::GrowCapacity(series[k] + 1), series[k + 1]);
    }
    EXPECT_EQ(_TK::GrowCapacity(0), 8u);
    EXPECT_EQ(_TK::GrowCapacity(260), 303u);
}

TEST(Vec, CapacityFollowsTheGrowthRule)
{
    _CVec<int> filled;
    for (int i = 0; i < 4096; ++i)
        filled.push_back(i);
    EXPECT_EQ(filled.size(), 4096u);
    EXPECT_EQ(filled.capacity(), 5166u);
    EXPECT_EQ(filled[4095], 4095);

    _CVec<int> empty;
    EXPECT_EQ(empty.capacity(), 0u);
    _CVec<int> copyOfEmpty(empty);
    EXPECT_EQ(copyOfEmpty.capacity(), 8u);

    _CVec<int> nine(9, 7);
    EXPECT_EQ(nine.capacity(), 12u);
    _CVec<int> copyOfNine(nine);
    EXPECT_EQ(Items(copyOfNine), std::vector<int>(9, 7));
}

TEST(Vec, InsertCases)
{
    struct Case {
        size_t position, n;
        std::vector<int> want;
    };
    // Start: 0 1 2 3 4 with room for 8. Inserting 9s.
    const Case cases[] = {
        {2, 0, {0, 1, 2, 3, 4}},                    // nothing
        {5, 2, {0, 1, 2, 3, 4, 9, 9}},              // at the end with room: append only
        {3, 2, {0, 1, 2, 9, 9, 3, 4}},              // n equal to elements after
        {4, 2, {0, 1, 2, 3, 9, 9, 4}},              // fewer elements after than n
        {1, 1, {0, 9, 1, 2, 3, 4}},                 // more elements after than n
        {0, 3, {9, 9, 9, 0, 1, 2, 3, 4}},           // fills the room exactly
        {2, 4, {0, 1, 9, 9, 9, 9, 2, 3, 4}},        // needs new room
    };
    for (const Case& c : cases) {
        _CVec<int> v;
        for (int i = 0; i < 5; ++i)
            v.push_back(i);
        int* at = v.Insert(v.begin() + c.position, c.n, 9);
        EXPECT_EQ(at, v.begin() + c.position);
        EXPECT_EQ(Items(v), c.want) << "position " << c.position << " n " << c.n;
    }
}

TEST(Vec, InsertOfOwnElementUsesItsValueBeforeTheShift)
{
    for (size_t n : {1u, 2u, 6u}) { // room-enough cases and the new-room case
        _CVec<std::string> v;
        for (const char* s : {"a", "b", "c", "d"})
            v.push_back(s);
        v.Insert(v.begin(), n, v[1]);
        ASSERT_EQ(v.size(), 4 + n);
        for (size_t i = 0; i < n; ++i)
            EXPECT_EQ(v[i], "b");
        EXPECT_EQ(v[n], "a");
        EXPECT_EQ(v[n + 3], "d");
    }
}

struct Fragile {
    static int live;
    static int copiesLeft;
    int value;
    explicit Fragile(int v) : value(v) { ++live; }
    Fragile(const Fragile& o) : value(o.value)
    {
        if (copiesLeft-- == 0)
            throw std::bad_alloc();
        ++live;
    }
    Fragile& operator=(const Fragile&) = default;
    ~Fragile() { --live; }
};
int Fragile::live = 0;
int Fragile::copiesLeft = 0;

TEST(Vec, FailedGrowingInsertLeavesTheVectorUnchanged)
{
    {
        Fragile::copiesLeft = 1000;
        _CVec<Fragile> v(8, Fragile(1));
        v[3].value = 3;
        Fragile::copiesLeft = 5; // fails half-way through copying into the new room
        EXPECT_THROW(v.Insert(v.begin() + 4, 2, Fragile(7)), std::bad_alloc);
        EXPECT_EQ(v.size(), 8u);
        EXPECT_EQ(v.capacity(), 8u);
        EXPECT_EQ(v[3].value, 3);
        EXPECT_EQ(Fragile::live, 8);
        Fragile::copiesLeft = 1000;
    }
    EXPECT_EQ(Fragile::live, 0);
}

TEST(Vec, EraseAndResizeKeepTheRoom)
{
    _CVec<std::string> v;
    for (const char* s : {"a", "b", "c", "d", "e", "f", "g", "h", "i"})
        v.push_back(s);
    v.Erase(v.begin() + 1, v.begin() + 3);
    EXPECT_EQ(Items(v), (std::vector<std::string>{"a", "d", "e", "f", "g", "h", "i"}));
    EXPECT_EQ(v.capacity(), 12u);
    v.Resize(2);
    EXPECT_EQ(Items(v), (std::vector<std::string>{"a", "d"}));
    v.Resize(4, "z");
    EXPECT_EQ(Items(v), (std::vector<std::string>{"a", "d", "z", "z"}));
    v.clear();
    EXPECT_TRUE(v.empty());
    EXPECT_EQ(v.capacity(), 12u);

    _CVec<std::string> other(3, "x");
    v.Swap(other);
    EXPECT_EQ(v.size(), 3u);
    EXPECT_EQ(other.capacity(), 12u);
}

TEST(Vec, CopyRangeCopiesForwardAndReturnsTheEnd)
{
    unsigned src[] = {1, 2, 3};
    unsigned dst[3] = {};
    EXPECT_EQ(_CVec<unsigned>::CopyRange(dst, src, src + 3), dst + 3);
    EXPECT_EQ(dst[2], 3u);
    EXPECT_EQ(_CVec<unsigned>::CopyRange(dst, src, src), dst);
}

TEST(Vec, VectorOfVectorsDestroysEachBucket)
{
    _CVec<_CVec<std::string>> buckets(4096, _CVec<std::string>());
    buckets[17].push_back(std::string(100, 'x'));
    _CVec<_CVec<std::string>> copy(buckets);
    EXPECT_EQ(copy[17][0].size(), 100u);
    EXPECT_EQ(buckets.capacity(), 5166u);
}

// A list element with a key to sort by and a tag that tells equal keys apart.
struct Keyed {
    int key;
    char tag;
    bool operator==(const Keyed&) const = default;
};
int ByKey(const Keyed& a, const Keyed& b) { return a.key - b.key; }

std::string Tags(const _CLi<Keyed>& l)
{
    std::string s;
    for (const Keyed& k : l)
        s += k.tag;
    return s;
}

TEST(List, SortTieOrder)
{
    struct Case {
        std::vector<Keyed> input;
        std::string want;
    };
    const Case cases[] = {
        {{{1, 'a'}}, "a"},
        {{{1, 'a'}, {1, 'b'}}, "ab"},
        {{{1, 'a'}, {1, 'b'}, {1, 'c'}}, "cab"},
        {{{1, 'a'}, {1, 'b'}, {1, 'c'}, {1, 'd'}}, "abcd"},
        {{{1, 'a'}, {1, 'b'}, {1, 'c'}, {1, 'd'}, {1, 'e'}}, "eabcd"},
        {{{3, 'a'}, {1, 'b'}, {2, 'c'}, {1, 'd'}}, "bdca"},
    };
    for (const Case& c : cases) {
        _CLi<Keyed> l;
        for (const Keyed& k : c.input)
            l.push_back(k);
        l.Sort(ByKey);
        EXPECT_EQ(Tags(l), c.want);
        EXPECT_EQ(l.size(), c.input.size());
    }
}

TEST(List, SortOrdersALongListWithoutLosingElements)
{
    std::mt19937 rng(5);
    std::vector<int> ref;
    _CLi<int> l;
    for (int i = 0; i < 5000; ++i) {
        int v = int(rng() % 1000);
        ref.push_back(v);
        l.push_back(v);
    }
    l.Sort();
    std::sort(ref.begin(), ref.end());
    EXPECT_EQ(Items(l), ref);
    EXPECT_EQ(l.size(), 5000u);
    // Walking backwards sees the same elements: the links are consistent both ways.
    std::vector<int> back;
    for (auto it = --l.end(); it != l.end(); --it)
        back.push_back(*it);
    std::reverse(back.begin(), back.end());
    EXPECT_EQ(back, ref);
}

TEST(List, MergeKeepsThisListFirstAmongEquals)
{
    _CLi<Keyed> a, b;
    for (Keyed k : {Keyed{1, 'a'}, Keyed{3, 'c'}})
        a.push_back(k);
    for (Keyed k : {Keyed{1, 'x'}, Keyed{2, 'y'}, Keyed{5, 'z'}})
        b.push_back(k);
    a.Merge(b, ByKey);
    EXPECT_EQ(Tags(a), "axycz");
    EXPECT_EQ(a.size(), 5u);
    EXPECT_TRUE(b.empty());
    a.Merge(a, ByKey);
    EXPECT_EQ(a.size(), 5u);
}

TEST(List, InsertEraseSpliceAndCopy)
{
    _CLi<std::string> l;
    auto c = l.Insert(l.end(), "c");
    l.Insert(c, "a");
    l.Insert(l.end(), "d");
    EXPECT_EQ(Items(l), (std::vector<std::string>{"a", "c", "d"}));

    _CLi<std::string> other;
    auto b = other.Insert(other.end(), "b");
    l.Splice(c, other, b);
    EXPECT_EQ(Items(l), (std::vector<std::string>{"a", "b", "c", "d"}));
    EXPECT_EQ(l.size(), 4u);
    EXPECT_EQ(other.size(), 0u);

    l.Splice(c, l, b); // position is the node after: nothing
    l.Splice(b, l, b); // position is the node itself: nothing
    EXPECT_EQ(Items(l), (std::vector<std::string>{"a", "b", "c", "d"}));

    _CLi<std::string> copy(l);
    EXPECT_EQ(l.Erase(l.begin(), c), c);
    EXPECT_EQ(Items(l), (std::vector<std::string>{"c", "d"}));
    EXPECT_EQ(copy.size(), 4u);
    copy = l;
    EXPECT_EQ(Items(copy), (std::vector<std::string>{"c", "d"}));
}

TEST(Stack, LastInFirstOut)
{
    _TK::_CStk<unsigned> s;
    EXPECT_TRUE(s.Empty());
    for (unsigned h : {10u, 20u, 30u})
        s.Push(h);
    std::vector<unsigned> popped;
    while (!s.Empty()) {
        popped.push_back(s.Top());
        s.Pop();
    }
    EXPECT_EQ(popped, (std::vector<unsigned>{30, 20, 10}));
}

struct Counted {
    static int deleted;
    virtual ~Counted() { ++deleted; }
};
int Counted::deleted = 0;

struct Derived : Counted {
    std::string payload = std::string(64, 'p');
};

TEST(SharedPtr, LastOwnerDeletesOnce)
{
    Counted::deleted = 0;
    {
        ASharedPtr<Counted> empty(nullptr);
        EXPECT_FALSE(empty);
        EXPECT_EQ(empty.Count(), 0u);
    }
    {
        ASharedPtr<Counted> a(new Derived);
        ASharedPtr<Counted> b(a);
        ASharedPtr<Counted> c;
        c = b;
        EXPECT_EQ(a.Count(), 3u);
        const ASharedPtr<Counted>& same = c;
        c = same; // the same element: nothing changes
        EXPECT_EQ(a.Count(), 3u);
        c = ASharedPtr<Counted>();
        EXPECT_EQ(a.Count(), 2u);
    }
    EXPECT_EQ(Counted::deleted, 1); // through the virtual destructor
}

// A chain whose links own the next link: assigning the next handle to the handle that owns the
// current link releases the object that holds the source.
struct Link {
    ASharedPtr<Link> next;
    int value = 0;
};

TEST(SharedPtr, AssigningAHandleThatLivesInTheReleasedObject)
{
    ASharedPtr<Link> head(new Link);
    head->value = 1;
    head->next = ASharedPtr<Link>(new Link);
    head->next->value = 2;
    head = head->next; // copy assignment
    ASSERT_TRUE(head);
    EXPECT_EQ(head->value, 2);
    EXPECT_EQ(head.Count(), 1u);

    head->next = ASharedPtr<Link>(new Link);
    head->next->value = 3;
    head = std::move(head->next); // move assignment
    EXPECT_EQ(head->value, 3);
    EXPECT_EQ(head.Count(), 1u);
}

TEST(Swap, ExchangesValues)
{
    uint32_t a = 1, b = 0xFFFFFFFF;
    SwapWord(a, b);
    EXPECT_EQ(a, 0xFFFFFFFFu);
    EXPECT_EQ(b, 1u);
    int x = 1, y = 2;
    int* p = &x;
    int* q = &y;
    _TK::Swap(p, q);
    EXPECT_EQ(*p, 2);
}

} // namespace
