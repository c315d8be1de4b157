// The library's lexer: rule automata built by hand (ANfa) are turned by subset construction into one
// deterministic automaton (ADfa), which ALexer runs over a zero-terminated text, one token at a time.
// Templates over the token type (an enumeration, 0 = no token) and the character type; characters
// order by their signed value, so for char the bytes 0x80-0xFF come before 0x00-0x7F.
#pragma once

#include "lib/Containers.h"

#include <cstdint>
#include <memory>
#include <type_traits>

namespace _TK {
namespace _TKL {

template <class C>
inline bool CharLess(C a, C b)
{
    using S = std::make_signed_t<C>;
    return static_cast<S>(a) < static_cast<S>(b);
}

template <class T>
inline bool AddressLess(const T* a, const T* b)
{
    return reinterpret_cast<std::uintptr_t>(a) < reinterpret_cast<std::uintptr_t>(b);
}

// A sorted set of characters.
template <class C>
class AChars {
public:
    void Add(C c)
    {
        size_t at = LowerBound(c);
        if (at == chars_.size() || chars_[at] != c)
            chars_.Insert(chars_.begin() + at, c);
    }
    bool Contains(C c) const
    {
        size_t at = LowerBound(c);
        return at < chars_.size() && chars_[at] == c;
    }
    size_t Size() const { return chars_.size(); }
    C operator[](size_t i) const { return chars_[i]; }
    void Clear() { chars_.clear(); }

private:
    // Index of the first character not ordered before c (binary search).
    size_t LowerBound(C c) const
    {
        size_t lo = 0, n = chars_.size();
        while (n > 0) {
            size_t half = n / 2;
            if (CharLess(chars_[lo + half], c)) {
                lo += half + 1;
                n -= half + 1;
            } else {
                n = half;
            }
        }
        return lo;
    }
    _CVec<C> chars_;
};

template <class C>
class AEdge;

// A sorted set of pointers; `Less` gives the order. Owns its elements only where its holder says so.
template <class P, class Less>
class APointerSet {
public:
    void Add(P* p)
    {
        size_t at = LowerBound(p);
        if (at == items_.size() || items_[at] != p)
            items_.Insert(items_.begin() + at, p);
    }
    bool Contains(const P* p) const
    {
        size_t at = LowerBound(p);
        return at < items_.size() && items_[at] == p;
    }
    void DeleteAll()
    {
        for (P* p : items_)
            delete p;
        items_.clear();
    }
    size_t Size() const { return items_.size(); }
    bool Empty() const { return items_.empty(); }
    P* operator[](size_t i) const { return items_[i]; }
    P* const* begin() const { return items_.begin(); }
    P* const* end() const { return items_.end(); }
    bool operator==(const APointerSet& o) const
    {
        if (Size() != o.Size())
            return false;
        for (size_t i = 0; i < Size(); ++i)
            if (items_[i] != o.items_[i])
                return false;
        return true;
    }

private:
    // Index of the first element not ordered before p (binary search).
    size_t LowerBound(const P* p) const
    {
        size_t lo = 0, n = items_.size();
        while (n > 0) {
            size_t half = n / 2;
            if (Less()(items_[lo + half], p)) {
                lo += half + 1;
                n -= half + 1;
            } else {
                n = half;
            }
        }
        return lo;
    }
    _CVec<P*> items_;
};

template <class C>
struct EdgeLess {
    bool operator()(const AEdge<C>* a, const AEdge<C>* b) const { return AddressLess(a, b); }
};

// Edges in ascending order of address.
template <class C>
class AEdges : public APointerSet<AEdge<C>, EdgeLess<C>> {};

template <class C>
class AState {
public:
    virtual ~AState() = default;
    AEdges<C> in;  // not owned
    AEdges<C> out; // not owned
};

// The start state of a rule automaton.
template <class C>
class AEntry : public AState<C> {};

template <class T, class C>
class AFinal : public AState<C> {
public:
    explicit AFinal(T k) : kind(k) {}
    T kind;
};

template <class C>
class AEdge {
public:
    virtual ~AEdge() = default;
    AChars<C> chars; // empty: an empty transition
    AState<C>* source = nullptr;
    AState<C>* target = nullptr;
};

// State order: every AEntry first (entries equivalent among themselves), then by address.
template <class C>
struct StateLess {
    bool operator()(const AState<C>* a, const AState<C>* b) const
    {
        bool ea = dynamic_cast<const AEntry<C>*>(a) != nullptr;
        bool eb = dynamic_cast<const AEntry<C>*>(b) != nullptr;
        if (ea || eb)
            return ea && !eb;
        return AddressLess(a, b);
    }
};

template <class C>
class AStates : public APointerSet<AState<C>, StateLess<C>> {};

// The rule automaton: owns its edges and states.
template <class T, class C>
class ANfa {
public:
    ANfa() = default;
    ANfa(const ANfa&) = delete;
    ANfa& operator=(const ANfa&) = delete;
    ~ANfa()
    {
        edges_.DeleteAll();
        states_.DeleteAll();
    }

    AState<C>* AddState(AState<C>* state)
    {
        std::unique_ptr<AState<C>> hold(state);
        states_.Add(state);
        return hold.release();
    }
    AEdge<C>* AddEdge(AState<C>* source, AState<C>* target)
    {
        std::unique_ptr<AEdge<C>> hold(new AEdge<C>);
        AEdge<C>* e = hold.get();
        e->source = source;
        e->target = target;
        edges_.Add(e);
        hold.release();
        source->out.Add(e);
        target->in.Add(e);
        return e;
    }
    void AddChar(AEdge<C>* edge, C c)
    {
        edge->chars.Add(c);
        alphabet_.Add(c);
    }

    const AStates<C>& States() const { return states_; }
    const AChars<C>& Alphabet() const { return alphabet_; }

private:
    AEdges<C> edges_;
    AStates<C> states_;
    AChars<C> alphabet_;
};

// One state of the deterministic automaton: the set of rule states it stands for and its DFA state.
template <class T, class C>
class AClosure {
public:
    AClosure() = default;
    AClosure(const AClosure&) = delete;
    AClosure& operator=(const AClosure&) = delete;
    virtual ~AClosure() { delete dfaState; }

    // Adds s and every state reached from it by empty transitions; false when finals of two kinds meet.
    bool Add(AState<C>* s)
    {
        if (states.Contains(s))
            return true;
        auto* final = dynamic_cast<AFinal<T, C>*>(s);
        if (!dfaState) {
            dfaState = final ? static_cast<AState<C>*>(new AFinal<T, C>(final->kind)) : new AState<C>;
        } else if (final) {
            if (auto* mine = dynamic_cast<AFinal<T, C>*>(dfaState)) {
                if (mine->kind != final->kind)
                    return false;
            } else {
                AState<C>* accepting = new AFinal<T, C>(final->kind);
                delete dfaState;
                dfaState = accepting;
            }
        }
        states.Add(s);
        for (AEdge<C>* e : s->out)
            if (e->chars.Size() == 0 && !Add(e->target))
                return false;
        return true;
    }

    AStates<C> states;             // not owned
    AState<C>* dfaState = nullptr; // owned
};

template <class T, class C>
class AClosures {
public:
    AClosures() = default;
    AClosures(const AClosures&) = delete;
    AClosures& operator=(const AClosures&) = delete;

    // The listed closure with the same state set, or t itself, appended (then owned by the list).
    AClosure<T, C>* FindOrAdd(AClosure<T, C>* t)
    {
        for (AClosure<T, C>* c : list_)
            if (c->states == t->states)
                return c;
        list_.push_back(t);
        return t;
    }
    void DeleteAll()
    {
        for (AClosure<T, C>* c : list_)
            delete c;
        list_.clear();
    }
    bool Empty() const { return list_.empty(); }
    AClosure<T, C>* First() const { return list_.empty() ? nullptr : list_.front(); }
    size_t Size() const { return list_.size(); }

private:
    _CLi<AClosure<T, C>*> list_;
};

template <class T, class C>
class ADfa {
public:
    ADfa() = default;
    ADfa(const ADfa&) = delete;
    ADfa& operator=(const ADfa&) = delete;
    ~ADfa() { Clear(); }

    void Clear()
    {
        edges_.DeleteAll();
        closures_.DeleteAll();
        alphabet_.Clear();
    }

    void SetAlphabet(const AChars<C>& a) { alphabet_ = a; }

    // Subset construction from s, depth-first, characters in ascending order.
    bool Build(AClosure<T, C>* s)
    {
        for (size_t i = 0; i < alphabet_.Size(); ++i) {
            const C c = alphabet_[i];
            std::unique_ptr<AClosure<T, C>> t(new AClosure<T, C>);
            for (AState<C>* state : s->states)
                for (AEdge<C>* e : state->out)
                    if (e->chars.Contains(c) && !t->Add(e->target))
                        return false;
            if (t->states.Empty())
                continue;
            AClosure<T, C>* u = closures_.FindOrAdd(t.get());
            if (u != t.get()) {
                t.reset();
                Connect(s, u)->chars.Add(c);
            } else {
                t.release();
                Connect(s, u)->chars.Add(c);
                if (!Build(u))
                    return false;
            }
        }
        return true;
    }

    // The DFA edge from the state of s to the state of u, made when missing.
    AEdge<C>* Connect(AClosure<T, C>* s, AClosure<T, C>* u)
    {
        AState<C>* from = s->dfaState;
        AState<C>* to = u->dfaState;
        for (AEdge<C>* e : from->out)
            if (e->target == to)
                return e;
        std::unique_ptr<AEdge<C>> hold(new AEdge<C>);
        AEdge<C>* e = hold.get();
        e->source = from;
        e->target = to;
        edges_.Add(e);
        hold.release();
        from->out.Add(e);
        to->in.Add(e);
        return e;
    }

    // The state reached from s by the character at p; a state without out-edges reads nothing.
    AState<C>* Next(AState<C>* s, const C* p) const
    {
        if (!s || s->out.Empty())
            return nullptr;
        for (AEdge<C>* e : s->out)
            if (e->chars.Contains(*p))
                return e->target;
        return nullptr;
    }

    AClosures<T, C>& Closures() { return closures_; }
    AState<C>* Start() const
    {
        AClosure<T, C>* first = closures_.First();
        return first ? first->dfaState : nullptr;
    }

private:
    AEdges<C> edges_;
    AClosures<T, C> closures_;
    AChars<C> alphabet_;
};

template <class T, class C>
class ALexer {
public:
    bool Compile(const ANfa<T, C>& nfa)
    {
        dfa_.Clear();
        next_ = nullptr;
        current_ = nullptr;
        dfa_.SetAlphabet(nfa.Alphabet());
        if (nfa.States().Empty())
            return false;
        std::unique_ptr<AClosure<T, C>> first(new AClosure<T, C>);
        if (!first->Add(nfa.States()[0]))
            return false;
        AClosure<T, C>* listed = dfa_.Closures().FindOrAdd(first.get());
        first.release();
        if (!dfa_.Build(listed))
            return false;
        current_ = dfa_.Start();
        return true;
    }

    // Reads one token at p (left at the first character not consumed) and appends its characters to
    // `buffer`. The longest run of transitions wins and is never backed up: 0 when it stops in a state
    // that is not accepting, or when nothing is compiled.
    T Read(const C*& p, _CVec<C>& buffer)
    {
        if (!current_)
            return T(0);
        while (AState<C>* t = dfa_.Next(current_, p)) {
            next_ = t;
            buffer.push_back(*p);
            current_ = t;
            ++p;
        }
        auto* final = dynamic_cast<AFinal<T, C>*>(current_);
        T kind = final ? final->kind : T(0);
        next_ = nullptr;
        current_ = dfa_.Start();
        return kind;
    }

    const ADfa<T, C>& Dfa() const { return dfa_; }
    ADfa<T, C>& Dfa() { return dfa_; }

private:
    ADfa<T, C> dfa_;
    AState<C>* next_ = nullptr;
    AState<C>* current_ = nullptr;
};

} // namespace _TKL
} // namespace _TK
