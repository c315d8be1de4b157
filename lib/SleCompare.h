// The match finder of the SLE coder: it files every input position in order and finds, for the
// current position, the oldest of the longest earlier matches within the window of 2^Bits positions.
//
// The position nodes sit on a ring of 2^Bits + 1 and each in one of 257 lists: list b holds the filed
// positions whose byte is b, oldest first, list 256 the nodes not in use. Taking the current node for
// a new position drops the oldest filed one, so the lists hold exactly the 2^Bits positions before it.
//
// Walking a whole byte list at every position is far too slow on picture data, so each filed node is
// also chained by its first two bytes and by a hash of its first three, oldest first. A match of three
// bytes or more can only come from the three-byte chain, and the heads of the two-byte chain and of
// the byte list are the oldest candidates of length two and one: the results are those of the plain
// walk over the byte list, position for position.
#pragma once

#include <cstdint>
#include <cstring>

namespace _TK {

template <unsigned Bits>
class ASleStringCompare {
public:
    static constexpr unsigned NodeCount = (1u << Bits) + 1;
    static constexpr unsigned ListCount = 257;
    static constexpr unsigned FreeList = 256;

    struct ANode {
        const unsigned char* position; // the byte this node stands for
        ANode* ring;                   // fixed successor on the ring
        ANode* next;                   // successor in its list (a tail sentinel at the end)
        ANode* prev;                   // predecessor in its list (a head sentinel at the start)
        std::uint16_t pairNext;        // next node of the same two-byte chain, or None
        std::uint16_t tripleNext;      // next node of the same three-byte chain, or None
        std::uint16_t pairKey;
        std::uint16_t tripleKey;
        bool inPair;
        bool inTriple;
    };

    ASleStringCompare();
    ASleStringCompare(const ASleStringCompare&) = delete;
    ASleStringCompare& operator=(const ASleStringCompare&) = delete;

    // Empties every byte list and chains all nodes into the list of unused nodes in ring order. The
    // current node stays where it is.
    void Reset();

    // The end of the input that the following positions belong to: no byte at or past it is read.
    void SetInputEnd(const unsigned char* end) { end_ = end; }

    // Files position p and returns the oldest earlier position with the longest match of at most
    // maximum bytes (count in length), or nullptr and 0 when no filed position starts with p's byte.
    const unsigned char* FindLongest(const unsigned char* p, std::uint32_t maximum, std::uint32_t& length);

    // Files position p without a search.
    void Insert(const unsigned char* p);

    // The number of equal leading bytes of a and b, at most maximum.
    static std::uint32_t Compare(const unsigned char* a, const unsigned char* b, std::uint32_t maximum,
                                 std::uint32_t& count);

    // Access for tests: the byte list b from the oldest position to the newest.
    const ANode* ListHead(unsigned b) const { return heads_[b].next; }
    const ANode* ListTail(unsigned b) const { return &tails_[b]; }

private:
    static constexpr std::uint16_t None = 0xFFFF;
    static constexpr unsigned TripleBits = 15;
    static_assert(NodeCount < None, "node indices must fit 16 bits");

    static void Unlink(ANode* node)
    {
        node->prev->next = node->next;
        node->next->prev = node->prev;
    }
    void Append(unsigned list, ANode* node)
    {
        ANode* tail = &tails_[list];
        node->prev = tail->prev;
        node->next = tail;
        tail->prev->next = node;
        tail->prev = node;
    }
    static std::uint16_t TripleHash(const unsigned char* p)
    {
        std::uint32_t v = std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16;
        return std::uint16_t((v * 2654435761u) >> (32 - TripleBits));
    }

    // Takes the current node for p, drops what it held and moves the current node on.
    ANode* Take(const unsigned char* p);
    // Files the taken node for p at the tail of its list and chains.
    void File(ANode* node, const unsigned char* p);

    ANode nodes_[NodeCount];
    ANode heads_[ListCount];
    ANode tails_[ListCount];
    ANode* current_;
    const unsigned char* end_ = nullptr;
    std::uint16_t pairHead_[1u << 16];
    std::uint16_t pairTail_[1u << 16];
    std::uint16_t tripleHead_[1u << TripleBits];
    std::uint16_t tripleTail_[1u << TripleBits];
};

using TSleCompare = ASleStringCompare<12>;

template <unsigned Bits>
ASleStringCompare<Bits>::ASleStringCompare()
{
    for (unsigned i = 0; i < NodeCount; ++i) {
        nodes_[i].position = nullptr;
        nodes_[i].ring = &nodes_[(i + 1) % NodeCount];
    }
    current_ = &nodes_[0];
    Reset();
}

template <unsigned Bits>
void ASleStringCompare<Bits>::Reset()
{
    for (unsigned b = 0; b < ListCount; ++b) {
        heads_[b].next = &tails_[b];
        heads_[b].prev = nullptr;
        tails_[b].prev = &heads_[b];
        tails_[b].next = nullptr;
    }
    // Ring order starting at the current node, so that nodes are taken from the head of the unused list.
    ANode* node = current_;
    for (unsigned i = 0; i < NodeCount; ++i, node = node->ring) {
        node->inPair = false;
        node->inTriple = false;
        Append(FreeList, node);
    }
    std::memset(pairHead_, 0xFF, sizeof pairHead_);
    std::memset(pairTail_, 0xFF, sizeof pairTail_);
    std::memset(tripleHead_, 0xFF, sizeof tripleHead_);
    std::memset(tripleTail_, 0xFF, sizeof tripleTail_);
}

template <unsigned Bits>
typename ASleStringCompare<Bits>::ANode* ASleStringCompare<Bits>::Take(const unsigned char* p)
{
    ANode* node = current_;
    Unlink(node);
    // The node held the oldest filed position, so it heads whatever chains it is in.
    if (node->inPair) {
        std::uint16_t next = node->pairNext;
        pairHead_[node->pairKey] = next;
        if (next == None)
            pairTail_[node->pairKey] = None;
        node->inPair = false;
    }
    if (node->inTriple) {
        std::uint16_t next = node->tripleNext;
        tripleHead_[node->tripleKey] = next;
        if (next == None)
            tripleTail_[node->tripleKey] = None;
        node->inTriple = false;
    }
    node->position = p;
    return node;
}

template <unsigned Bits>
void ASleStringCompare<Bits>::File(ANode* node, const unsigned char* p)
{
    Append(*p, node);
    const std::uint16_t index = std::uint16_t(node - nodes_);
    const std::ptrdiff_t left = end_ - p;
    if (left >= 2) {
        std::uint16_t key = std::uint16_t(p[0] | p[1] << 8);
        node->pairKey = key;
        node->pairNext = None;
        node->inPair = true;
        if (pairTail_[key] == None)
            pairHead_[key] = index;
        else
            nodes_[pairTail_[key]].pairNext = index;
        pairTail_[key] = index;
    }
    if (left >= 3) {
        std::uint16_t key = TripleHash(p);
        node->tripleKey = key;
        node->tripleNext = None;
        node->inTriple = true;
        if (tripleTail_[key] == None)
            tripleHead_[key] = index;
        else
            nodes_[tripleTail_[key]].tripleNext = index;
        tripleTail_[key] = index;
    }
    current_ = node->ring;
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
const unsigned char* ASleStringCompare<Bits>::FindLongest(const unsigned char* p, std::uint32_t maximum,
                                                          std::uint32_t& length)
{
    ANode* node = Take(p);
    const unsigned char* best = nullptr;
    std::uint32_t bestLength = 0;
    if (maximum >= 3) {
        // Oldest first; a later candidate wins only with a strictly longer match, which it can have
        // only when it agrees with p at the best length so far.
        std::uint16_t i = tripleHead_[TripleHash(p)];
        std::uint32_t floor = 2; // a candidate must reach 3 bytes to count here
        while (i != None) {
            const unsigned char* q = nodes_[i].position;
            if (q[floor] == p[floor]) {
                std::uint32_t count;
                Compare(q, p, maximum, count);
                if (count > floor) {
                    best = q;
                    bestLength = count;
                    if (count == maximum)
                        break;
                    floor = count;
                }
            }
            i = nodes_[i].tripleNext;
        }
    }
    if (!best && maximum >= 2) {
        std::uint16_t i = pairHead_[std::uint16_t(p[0] | p[1] << 8)];
        if (i != None) {
            best = nodes_[i].position;
            bestLength = 2;
        }
    }
    if (!best && maximum >= 1) {
        const ANode* first = heads_[*p].next;
        if (first != &tails_[*p]) {
            best = first->position;
            bestLength = 1;
        }
    }
    File(node, p);
    length = bestLength;
    return best;
}

template <unsigned Bits>
void ASleStringCompare<Bits>::Insert(const unsigned char* p)
{
    File(Take(p), p);
}

} // namespace _TK
