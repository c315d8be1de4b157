// The match finder of the SLE coder: it files every input position in order and finds, for the
// current position, the oldest of the longest earlier matches within the window of the 2^Bits
// positions before it. Its results are those of a walk over every window position that starts with
// the current byte, oldest first, in which a candidate replaces the best only with a strictly longer
// match and which stops at the first candidate of the maximum length.
//
// That walk is far too slow on picture data, where flat areas make thousands of candidates share
// their first bytes, so the finder keeps cheaper structures that give the same answers:
//
// - A position whose first three bytes are equal sits in a run of one byte. Runs of three bytes or
//   more are kept as records (start, end), listed oldest first by their byte and the byte after them,
//   and by their byte and length. Against a position in a run, the match length of every position of
//   an earlier run follows from the two run lengths and, for one position per run, from the bytes
//   after the runs: a search looks only at the runs followed by the byte that follows the current
//   run, and at the oldest run of each length.
// - Every other position sits in two chains, oldest first: one by a hash of its first three bytes and
//   one by a hash of its first four. A match of four bytes or more must come from the four-byte chain;
//   when none is there, the oldest exact three-byte match is near the head of the three-byte chain. A
//   candidate is compared only when it agrees with the current position at the best length so far,
//   the only way it can beat it.
// - Positions leave the chains and runs leave their lists as the window passes them, so each filed
//   position costs a few table updates and no search walks more than the window.
//
// The coder only ever uses matches of three bytes or more: FindMatch reports shorter ones as 0 without
// looking for them. FindLongest gives the full result, shorter matches included, by scanning the window
// for them when no match of three bytes exists.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

namespace _TK {

template <unsigned Bits>
class ASleStringCompare {
public:
    static constexpr std::uint32_t Window = 1u << Bits;
    // A search knows the window and the position searched for.
    static constexpr std::uint32_t NodeCount = Window + 1;
    static constexpr std::uint32_t MinMatch = 3;
    // The longest match a search may ask for.
    static constexpr std::uint32_t MaxMatch = 18;

    ASleStringCompare() { Reset(); }
    ASleStringCompare(const ASleStringCompare&) = delete;
    ASleStringCompare& operator=(const ASleStringCompare&) = delete;

    // Forgets every filed position.
    void Reset();

    // The input that the following positions belong to: begin is the first position filed after a
    // reset, and no byte at or past end is read. Positions must then be filed one by one in order,
    // each by exactly one of FindLongest, FindMatch and Insert.
    void SetInput(const unsigned char* begin, const unsigned char* end)
    {
        begin_ = begin;
        end_ = end;
    }

    // Files position p and returns the oldest earlier position with the longest match of at most
    // maximum bytes (at most MaxMatch; the count in length), or nullptr and 0 when no window position
    // starts with p's byte.
    const unsigned char* FindLongest(const unsigned char* p, std::uint32_t maximum, std::uint32_t& length);

    // As FindLongest, but a longest match under MinMatch bytes gives nullptr and 0.
    const unsigned char* FindMatch(const unsigned char* p, std::uint32_t maximum, std::uint32_t& length);

    // Files position p without a search.
    void Insert(const unsigned char* p)
    {
        const std::uint32_t at = std::uint32_t(p - begin_);
        Leave(at);
        File(at, p, Classify(p));
    }

    // Files count positions from p on without a search.
    void Insert(const unsigned char* p, std::uint32_t count)
    {
        std::uint32_t at = std::uint32_t(p - begin_);
        for (const std::uint32_t stop = at + count; at != stop; ++at, ++p) {
            Leave(at);
            File(at, p, Classify(p));
        }
    }

    // The number of equal leading bytes of a and b, at most maximum.
    static std::uint32_t Compare(const unsigned char* a, const unsigned char* b, std::uint32_t maximum,
                                 std::uint32_t& count);

private:
    static constexpr std::uint32_t None = 0xFFFFFFFFu;
    static constexpr std::uint16_t NoKey = 0xFFFF; // not in that chain
    // Chains hold ring slots of 16 bits: small tables stay in the cache.
    static constexpr std::uint16_t NoSlot = 0xFFFF;
    static constexpr std::uint32_t RingMask = 2 * Window - 1; // holds the window and the position filed
    static_assert(RingMask < NoSlot, "ring slots must fit 16 bits");
    static constexpr unsigned Hash3Bits = 14;
    static constexpr unsigned Hash4Bits = 15;
    static constexpr std::uint32_t RunMask = Window - 1;      // a window holds under Window / 3 + 2 runs

    struct AChainHead {
        std::uint16_t oldest;
        std::uint16_t newest;
    };
    struct ARun {
        std::uint32_t start;
        std::uint32_t end;        // one past the last byte
        std::uint32_t nextFollow; // the next run of the same byte and the same byte after it, or None
        std::uint32_t nextLength; // the next run of the same byte and the same length class, or None
    };
    // Runs are listed by their byte and the byte after them (their own byte at the end of the input),
    // and by their byte and their length, lengths of MaxMatch and more in one class.
    static constexpr unsigned LengthClasses = MaxMatch - MinMatch + 1;
    std::uint32_t FollowKey(const ARun& run) const
    {
        const unsigned char c = begin_[run.start];
        return std::uint32_t(c) << 8 | (begin_ + run.end == end_ ? c : begin_[run.end]);
    }
    static std::uint32_t LengthKey(unsigned char c, std::uint32_t length)
    {
        return c * LengthClasses + (length < MaxMatch ? length : MaxMatch) - MinMatch;
    }
    void Append(std::uint32_t* oldest, std::uint32_t* newest, std::uint32_t ARun::*next, std::uint32_t key,
                std::uint32_t run)
    {
        if (oldest[key] == None)
            oldest[key] = run;
        else
            runs_[newest[key] & RunMask].*next = run;
        newest[key] = run;
    }

    static std::uint32_t Load32(const unsigned char* p)
    {
        std::uint32_t v;
        std::memcpy(&v, p, 4);
        return v;
    }
    static constexpr std::uint32_t ThreeMask = std::endian::native == std::endian::little ? 0x00FFFFFFu : 0xFFFFFF00u;
    static std::uint16_t Hash3(std::uint32_t three) { return std::uint16_t((three * 2654435761u) >> (32 - Hash3Bits)); }
    static std::uint16_t Hash4(std::uint32_t four) { return std::uint16_t((four * 2246822519u) >> (32 - Hash4Bits)); }

    // Where a position is filed: a position that starts three equal bytes is stood for by its run
    // record; any other is chained by its first three and four bytes as far as the input has them.
    struct AKeys {
        bool run;
        std::uint16_t three; // key of the three-byte chain, or NoKey
        std::uint16_t four;  // key of the four-byte chain, or NoKey
    };
    AKeys Classify(const unsigned char* p) const
    {
        const std::ptrdiff_t left = end_ - p;
        if (left >= 4) [[likely]] {
            if (p[0] == p[1] && p[1] == p[2])
                return {true, NoKey, NoKey};
            const std::uint32_t v = Load32(p);
            return {false, Hash3(v & ThreeMask), Hash4(v)};
        }
        if (left == 3) {
            if (p[0] == p[1] && p[1] == p[2])
                return {true, NoKey, NoKey};
            std::uint32_t v = 0; // the first three bytes where a load of four puts them
            std::memcpy(reinterpret_cast<unsigned char*>(&v) + (std::endian::native == std::endian::little ? 0 : 1), p, 3);
            return {false, Hash3(v), NoKey};
        }
        return {false, NoKey, NoKey};
    }

    // Appends without a branch: an empty chain links through the spare slot, which no walk reads. (An
    // empty chain's newest slot may be stale.)
    static void Chain(AChainHead& head, std::uint16_t* next, std::uint16_t slot)
    {
        AChainHead h = head;
        const bool empty = h.oldest == NoSlot;
        next[empty ? SpareSlot : h.newest] = slot;
        h.oldest = empty ? slot : h.oldest;
        h.newest = slot;
        head = h;
        next[slot] = NoSlot;
    }
    static constexpr std::uint16_t SpareSlot = RingMask + 1;
    // Drops the oldest position of a chain, whose successor is next: a store, with no wait for a load.
    static void Unchain(AChainHead& head, std::uint16_t next) { head.oldest = next; }

    // Files position at (p): into the chains, or as the start of a new run.
    void File(std::uint32_t at, const unsigned char* p, AKeys keys)
    {
        const std::uint16_t slot = std::uint16_t(at & RingMask);
        three_[slot] = keys.three;
        four_[slot] = keys.four;
        if (keys.run) {
            if (at == 0 || p[-1] != p[0])
                AddRun(at, p);
            return;
        }
        if (keys.three != NoKey)
            Chain(chain3_[keys.three], next3_, slot);
        if (keys.four != NoKey)
            Chain(chain4_[keys.four], next4_, slot);
    }
    // Drops what leaves the window of the search at position at.
    void Leave(std::uint32_t at)
    {
        if (at < NodeCount)
            return;
        // The oldest filed position heads its chains; it leaves them now.
        const std::uint16_t slot = std::uint16_t((at - NodeCount) & RingMask);
        // A position this far back has four bytes ahead: it is in both chains or in a run.
        if (three_[slot] != NoKey) {
            Unchain(chain3_[three_[slot]], next3_[slot]);
            Unchain(chain4_[four_[slot]], next4_[slot]);
        }
        if (at > runLeaves_)
            DropRuns(at);
    }
    void AddRun(std::uint32_t at, const unsigned char* p);
    void DropRuns(std::uint32_t at);
    const unsigned char* SearchChains(const unsigned char* p, std::uint32_t at, AKeys keys, std::uint32_t maximum,
                                      std::uint32_t& length) const;
    const unsigned char* SearchRuns(const unsigned char* p, std::uint32_t at, std::uint32_t maximum,
                                    std::uint32_t& length) const;

    const unsigned char* begin_ = nullptr;
    const unsigned char* end_ = nullptr;
    std::uint16_t next3_[RingMask + 2];
    std::uint16_t next4_[RingMask + 2];
    std::uint16_t three_[RingMask + 1]; // the chain keys of each filed position
    std::uint16_t four_[RingMask + 1];
    AChainHead chain3_[1u << Hash3Bits];
    AChainHead chain4_[1u << Hash4Bits];
    ARun runs_[RunMask + 1];
    std::uint32_t followOldest_[256 * 256]; // the oldest run of each list in the window, or None
    std::uint32_t followNewest_[256 * 256];
    std::uint32_t lengthOldest_[256 * LengthClasses];
    std::uint32_t lengthNewest_[256 * LengthClasses];
    std::uint32_t firstRun_ = 0;   // the oldest run of any byte still in the window
    std::uint32_t runCount_ = 0;   // runs filed since the reset
    std::uint64_t runLeaves_ = ~std::uint64_t(0); // the search position from which the oldest run is gone
};

using TSleCompare = ASleStringCompare<12>;

template <unsigned Bits>
void ASleStringCompare<Bits>::Reset()
{
    for (AChainHead& head : chain3_)
        head = {NoSlot, SpareSlot};
    for (AChainHead& head : chain4_)
        head = {NoSlot, SpareSlot};
    std::memset(followOldest_, 0xFF, sizeof followOldest_);
    std::memset(lengthOldest_, 0xFF, sizeof lengthOldest_);
    firstRun_ = 0;
    runCount_ = 0;
    runLeaves_ = ~std::uint64_t(0);
}

template <unsigned Bits>
void ASleStringCompare<Bits>::AddRun(std::uint32_t at, const unsigned char* p)
{
    const unsigned char* e = p + 3;
    while (e != end_ && *e == *p)
        ++e;
    ARun& run = runs_[runCount_ & RunMask];
    run.start = at;
    run.end = std::uint32_t(e - begin_);
    run.nextFollow = None;
    run.nextLength = None;
    Append(followOldest_, followNewest_, &ARun::nextFollow, FollowKey(run), runCount_);
    Append(lengthOldest_, lengthNewest_, &ARun::nextLength, LengthKey(*p, run.end - at), runCount_);
    if (firstRun_ == runCount_)
        runLeaves_ = std::uint64_t(run.end) + Window - 3;
    ++runCount_;
}

template <unsigned Bits>
void ASleStringCompare<Bits>::DropRuns(std::uint32_t at)
{
    // A run leaves once its last position with three equal bytes ahead has left the window.
    while (firstRun_ != runCount_) {
        const ARun& run = runs_[firstRun_ & RunMask];
        runLeaves_ = std::uint64_t(run.end) + Window - 3;
        if (at <= runLeaves_)
            return;
        // Runs leave in the order they came, so the run heads its lists.
        followOldest_[FollowKey(run)] = run.nextFollow;
        lengthOldest_[LengthKey(begin_[run.start], run.end - run.start)] = run.nextLength;
        ++firstRun_;
    }
    runLeaves_ = ~std::uint64_t(0);
}

template <unsigned Bits>
std::uint32_t ASleStringCompare<Bits>::Compare(const unsigned char* a, const unsigned char* b,
                                               std::uint32_t maximum, std::uint32_t& count)
{
    std::uint32_t k = 0;
    while (k + 8 <= maximum) {
        std::uint64_t x, y;
        std::memcpy(&x, a + k, 8);
        std::memcpy(&y, b + k, 8);
        if (x != y) {
            count = k + (std::uint32_t(__builtin_ctzll(x ^ y)) >> 3);
            return count;
        }
        k += 8;
    }
    while (k < maximum && a[k] == b[k])
        ++k;
    count = k;
    return k;
}

template <unsigned Bits>
const unsigned char* ASleStringCompare<Bits>::SearchChains(const unsigned char* p, std::uint32_t at, AKeys keys,
                                                           std::uint32_t maximum, std::uint32_t& length) const
{
    // p does not start three equal bytes, so neither does any position that matches it for three.
    const unsigned char* best = nullptr;
    std::uint32_t bestLength = MinMatch; // a candidate of the four-byte chain must pass it
    if (maximum >= 8) {
        // Most candidates differ within eight bytes: their count comes from one comparison of eight
        // bytes, without a branch that depends on the data.
        std::uint64_t head;
        std::memcpy(&head, p, 8);
        for (std::uint16_t i = chain4_[keys.four].oldest; i != NoSlot; i = next4_[i]) {
            const unsigned char* q = p - ((at - i) & RingMask);
            std::uint64_t x;
            std::memcpy(&x, q, 8);
            x ^= head;
            std::uint32_t count;
            if (x != 0) [[likely]] {
                count = std::endian::native == std::endian::little ? std::uint32_t(std::countr_zero(x)) >> 3
                                                                   : std::uint32_t(std::countl_zero(x)) >> 3;
            } else {
                Compare(q, p, maximum, count);
                if (count == maximum && count > bestLength) {
                    best = q;
                    bestLength = count;
                    break;
                }
            }
            const bool better = count > bestLength;
            best = better ? q : best;
            bestLength = better ? count : bestLength;
        }
    } else if (maximum > MinMatch) {
        for (std::uint16_t i = chain4_[keys.four].oldest; i != NoSlot; i = next4_[i]) {
            const unsigned char* q = p - ((at - i) & RingMask);
            if (q[bestLength] != p[bestLength])
                continue;
            std::uint32_t count;
            if (Compare(q, p, maximum, count) > bestLength) {
                best = q;
                bestLength = count;
                if (count == maximum)
                    break;
            }
        }
    }
    if (!best) {
        for (std::uint16_t i = chain3_[keys.three].oldest; i != NoSlot; i = next3_[i]) {
            const unsigned char* q = p - ((at - i) & RingMask);
            if (q[0] == p[0] && q[1] == p[1] && q[2] == p[2]) {
                best = q;
                break;
            }
        }
    }
    length = best ? bestLength : 0;
    return best;
}

template <unsigned Bits>
const unsigned char* ASleStringCompare<Bits>::SearchRuns(const unsigned char* p, std::uint32_t at,
                                                         std::uint32_t maximum, std::uint32_t& length) const
{
    // p starts a run of r bytes (counted up to the maximum). A position q of an earlier run that ends
    // at e matches p for min(e - q, r) bytes, except q = e - r, which matches r bytes and then as far
    // as the bytes after the two runs agree. So the oldest longest match is, in this order of choice:
    // the position r before the end of the oldest run that goes on longest like p after r bytes; the
    // oldest run's first window position where r bytes are left; the first window position of the
    // oldest of the longest runs.
    const unsigned char c = *p;
    std::uint32_t r = MinMatch;
    while (r < maximum && p[r] == c)
        ++r;
    const std::uint32_t windowStart = at > Window ? at - Window : 0;
    if (r < maximum && end_ - (p + r) >= 8) {
        // As in the chains: the bytes after each run come from one comparison of eight bytes, and the
        // best is kept without a branch that depends on the data. No run but p's own ends after p.
        std::uint32_t bestAt = None;
        std::uint32_t bestLength = r;
        std::uint64_t after;
        std::memcpy(&after, p + r, 8);
        for (std::uint32_t k = followOldest_[std::uint32_t(c) << 8 | p[r]]; k != None;
             k = runs_[k & RunMask].nextFollow) {
            const ARun& run = runs_[k & RunMask];
            const std::uint32_t first = run.start > windowStart ? run.start : windowStart;
            if (run.end > at)
                break; // p's own run, the newest
            const std::uint32_t q = run.end - r; // wraps for a run shorter than r, which is not taken
            std::uint64_t x;
            std::memcpy(&x, begin_ + run.end, 8);
            x ^= after;
            std::uint32_t tail;
            if (x != 0) [[likely]] {
                tail = std::endian::native == std::endian::little ? std::uint32_t(std::countr_zero(x)) >> 3
                                                                  : std::uint32_t(std::countl_zero(x)) >> 3;
                tail = tail < maximum - r ? tail : maximum - r;
            } else {
                Compare(begin_ + run.end, p + r, maximum - r, tail);
            }
            const bool better = run.end - first >= r && r + tail > bestLength;
            bestAt = better ? q : bestAt;
            bestLength = better ? r + tail : bestLength;
            if (bestLength == maximum)
                break;
        }
        if (bestAt != None) {
            length = bestLength;
            return begin_ + bestAt;
        }
    } else if (r < maximum) {
        const unsigned char* best = nullptr;
        std::uint32_t bestLength = r;
        for (std::uint32_t k = followOldest_[std::uint32_t(c) << 8 | p[r]]; k != None;
             k = runs_[k & RunMask].nextFollow) {
            const ARun& run = runs_[k & RunMask];
            const std::uint32_t first = run.start > windowStart ? run.start : windowStart;
            const std::uint32_t q = run.end - r;
            if (run.end - first < r)
                continue;
            if (q >= at)
                break; // p's own run, the newest
            if (begin_[q + bestLength] != p[bestLength])
                continue; // cannot go on longer than the best
            std::uint32_t tail;
            Compare(begin_ + run.end, p + r, maximum - r, tail);
            if (r + tail > bestLength) {
                best = begin_ + q;
                bestLength = r + tail;
                if (bestLength == maximum)
                    break;
            }
        }
        if (best) {
            length = bestLength;
            return best;
        }
    }
    // Only the oldest run in the window can have lost its start to the window's edge.
    std::uint32_t cut = None, cutLeft = 0;
    if (firstRun_ != runCount_) {
        const ARun& run = runs_[firstRun_ & RunMask];
        if (run.start < windowStart && begin_[run.start] == c) {
            cut = firstRun_;
            cutLeft = run.end - windowStart;
            if (cutLeft >= r) {
                length = r;
                return begin_ + windowStart;
            }
        }
    }
    auto oldestOfLength = [&](std::uint32_t l) {
        std::uint32_t k = lengthOldest_[LengthKey(c, l)];
        return k == cut && k != None ? runs_[k & RunMask].nextLength : k;
    };
    std::uint32_t oldest = None;
    for (std::uint32_t l = r; l <= MaxMatch; ++l) {
        const std::uint32_t k = oldestOfLength(l);
        if (k != None && (oldest == None || k < oldest))
            oldest = k;
    }
    if (oldest != None) {
        length = r;
        return begin_ + runs_[oldest & RunMask].start;
    }
    for (std::uint32_t l = r - 1; l > cutLeft && l >= MinMatch; --l) {
        const std::uint32_t k = oldestOfLength(l);
        if (k != None) {
            length = l;
            return begin_ + runs_[k & RunMask].start;
        }
    }
    length = cut != None ? cutLeft : 0;
    return cut != None ? begin_ + windowStart : nullptr;
}

template <unsigned Bits>
const unsigned char* ASleStringCompare<Bits>::FindMatch(const unsigned char* p, std::uint32_t maximum,
                                                        std::uint32_t& length)
{
    const std::uint32_t at = std::uint32_t(p - begin_);
    Leave(at);
    const AKeys keys = Classify(p);
    // The chain heads of the next position are fetched while this one is searched.
    if (end_ - p >= 5) {
        const std::uint32_t v = Load32(p + 1);
        __builtin_prefetch(&chain3_[Hash3(v & ThreeMask)]);
        __builtin_prefetch(&chain4_[Hash4(v)]);
    }
    const unsigned char* best = nullptr;
    length = 0;
    if (maximum >= MinMatch)
        best = keys.run ? SearchRuns(p, at, maximum, length) : SearchChains(p, at, keys, maximum, length);
    File(at, p, keys);
    return best;
}

template <unsigned Bits>
const unsigned char* ASleStringCompare<Bits>::FindLongest(const unsigned char* p, std::uint32_t maximum,
                                                          std::uint32_t& length)
{
    const unsigned char* best = FindMatch(p, maximum, length);
    if (best || maximum == 0)
        return best;
    // No match of three bytes: the oldest of two, else the oldest of one.
    const std::uint32_t at = std::uint32_t(p - begin_);
    const unsigned char* q = p - (at > Window ? Window : at);
    for (; q != p; ++q) {
        if (*q != *p)
            continue;
        if (!best) {
            best = q;
            length = 1;
            if (maximum == 1)
                break;
        }
        if (q[1] == p[1]) {
            best = q;
            length = 2;
            break;
        }
    }
    return best;
}

} // namespace _TK
