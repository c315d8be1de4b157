// The library's container templates, all header-only:
//   _TK::_CAl         stateless allocator
//   _TK::GrowCapacity the growth rule shared by vectors and strings (8, then x1.5 from 8)
//   _TK::_CVec        growable array
//   _TK::_CLi         doubly linked list with a sentinel, Merge and a bottom-up merge Sort
//   _TK::_CStk        stack on _CLi
//   _TK::ASharedPtr   counted owner of a heap object (single-threaded, no atomics)
//   _TK::APair, _TK::Less, _TK::Swap, SwapWord
// Containers are for one thread; nothing here locks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <type_traits>
#include <utility>

namespace _TK {

// Stateless allocator: raw room only, construction is the container's job.
template <class T>
struct _CAl {
    static T* Allocate(size_t n)
    {
        if (n > size_t(-1) / sizeof(T))
            throw std::bad_alloc();
        return static_cast<T*>(::operator new(n * sizeof(T)));
    }
    static void Deallocate(T* p) noexcept { ::operator delete(p); }
};

// Room for a request of n units: 8 for up to 8, else the first member of 8, 12, 18, 27, 40, ...
// (each floor(previous * 1.5)) that holds n. Always computed from 8, never from a current capacity.
inline size_t GrowCapacity(size_t n)
{
    size_t c = 8;
    while (c < n) {
        if (c > size_t(-1) / 3)
            throw std::bad_alloc();
        c = c * 3 / 2;
    }
    return c;
}

template <class T>
inline void Swap(T& a, T& b)
{
    T t = a;
    a = b;
    b = t;
}

inline void SwapWord(uint32_t& a, uint32_t& b)
{
    uint32_t t = a;
    a = b;
    b = t;
}

template <class A, class B>
struct APair {
    A first;
    B second;
};

// Strict ordering used by sorted containers; a type with its own order (for example a pixel read as
// one 32-bit number) specialises this template.
template <class T>
struct Less {
    bool operator()(const T& a, const T& b) const { return a < b; }
};

// ---------------------------------------------------------------------------------------------
// _CVec

template <class T, class Al = _CAl<T>>
class _CVec {
public:
    using value_type = T;
    using iterator = T*;
    using const_iterator = const T*;

    _CVec() noexcept = default;

    _CVec(size_t n, const T& value)
    {
        T* room = Al::Allocate(GrowCapacity(n));
        try {
            FillConstruct(room, n, value);
        } catch (...) {
            Al::Deallocate(room);
            throw;
        }
        first_ = room;
        last_ = room + n;
        capEnd_ = room + GrowCapacity(n);
    }

    explicit _CVec(size_t n) : _CVec(n, T()) {}

    _CVec(const _CVec& other)
    {
        const size_t n = other.size();
        const size_t cap = GrowCapacity(n);
        T* room = Al::Allocate(cap);
        T* e;
        try {
            e = CopyRange(room, other.first_, other.last_);
        } catch (...) {
            Al::Deallocate(room);
            throw;
        }
        first_ = room;
        last_ = e;
        capEnd_ = room + cap;
    }

    _CVec(_CVec&& other) noexcept { Swap(other); }

    _CVec& operator=(const _CVec& other)
    {
        if (this != &other) {
            _CVec copy(other);
            Swap(copy);
        }
        return *this;
    }

    _CVec& operator=(_CVec&& other) noexcept
    {
        if (this != &other) {
            _CVec gone(std::move(*this));
            Swap(other);
        }
        return *this;
    }

    virtual ~_CVec()
    {
        DestroyRange(first_, last_);
        Al::Deallocate(first_);
        first_ = last_ = capEnd_ = nullptr;
    }

    T* begin() noexcept { return first_; }
    T* end() noexcept { return last_; }
    const T* begin() const noexcept { return first_; }
    const T* end() const noexcept { return last_; }
    T* data() noexcept { return first_; }
    const T* data() const noexcept { return first_; }
    size_t size() const noexcept { return size_t(last_ - first_); }
    size_t capacity() const noexcept { return size_t(capEnd_ - first_); }
    bool empty() const noexcept { return first_ == last_; }
    T& operator[](size_t i) noexcept { return first_[i]; }
    const T& operator[](size_t i) const noexcept { return first_[i]; }
    T& front() noexcept { return *first_; }
    T& back() noexcept { return last_[-1]; }
    const T& front() const noexcept { return *first_; }
    const T& back() const noexcept { return last_[-1]; }

    // n copies of value before position. The value is copied first: it may be an element of this
    // vector that the shifting below would move or overwrite.
    T* Insert(T* position, size_t n, const T& value)
    {
        if (n == 0)
            return position;
        const size_t at = size_t(position - first_);
        const T v(value);
        if (size_t(capEnd_ - last_) < n) {
            const size_t cap = GrowCapacity(size() + n);
            T* room = Al::Allocate(cap);
            T* built = room;
            try {
                built = CopyRange(room, first_, position);
                FillConstruct(built, n, v);
                built += n;
                built = CopyRange(built, position, last_);
            } catch (...) {
                DestroyRange(room, built);
                Al::Deallocate(room);
                throw;
            }
            DestroyRange(first_, last_);
            Al::Deallocate(first_);
            first_ = room;
            last_ = built;
            capEnd_ = room + cap;
        } else if (size_t(last_ - position) < n) {
            const size_t after = size_t(last_ - position);
            T* moved = CopyRange(position + n, position, last_);
            try {
                FillConstruct(last_, n - after, v);
            } catch (...) {
                DestroyRange(position + n, moved);
                throw;
            }
            FillAssign(position, last_, v);
            last_ += n;
        } else {
            T* oldEnd = last_;
            CopyRange(last_, last_ - n, last_);
            last_ += n;
            CopyBackward(oldEnd, position, oldEnd - n);
            FillAssign(position, position + n, v);
        }
        return first_ + at;
    }

    T* Insert(T* position, const T& value) { return Insert(position, 1, value); }
    void push_back(const T& value) { Insert(last_, 1, value); }

    // Copies [last, end) down to first and destroys what is left behind; the room stays.
    T* Erase(T* first, T* last)
    {
        if (first == last)
            return first;
        T* d = first;
        for (T* s = last; s != last_; ++s, ++d)
            *d = *s;
        DestroyRange(d, last_);
        last_ = d;
        return first;
    }

    void clear() { Erase(first_, last_); }

    // Grows with copies of value or shortens to n elements.
    void Resize(size_t n, const T& value = T())
    {
        if (n > size())
            Insert(last_, n - size(), value);
        else
            Erase(first_ + n, last_);
    }

    // Exchanges the whole contents with another vector (pointers swapped, nothing copied).
    void Swap(_CVec& other) noexcept
    {
        _TK::Swap(first_, other.first_);
        _TK::Swap(last_, other.last_);
        _TK::Swap(capEnd_, other.capEnd_);
    }

    // Copy-constructs [first, last) into raw room; returns the end of the copy. On a failure the
    // copies already made are destroyed.
    static T* CopyRange(T* destination, const T* first, const T* last)
    {
        T* d = destination;
        try {
            for (; first != last; ++first, ++d)
                ::new (static_cast<void*>(d)) T(*first);
        } catch (...) {
            DestroyRange(destination, d);
            throw;
        }
        return d;
    }

    static void DestroyRange(T* first, T* last) noexcept
    {
        if constexpr (!std::is_trivially_destructible_v<T>) {
            for (; first != last; ++first)
                first->~T();
        }
    }

private:
    static void FillConstruct(T* destination, size_t n, const T& value)
    {
        T* d = destination;
        try {
            for (size_t i = 0; i < n; ++i, ++d)
                ::new (static_cast<void*>(d)) T(value);
        } catch (...) {
            DestroyRange(destination, d);
            throw;
        }
    }

    // Assigns [first, last) so that the copy ends at destinationEnd, walking backwards.
    static void CopyBackward(T* destinationEnd, T* first, T* last)
    {
        while (last != first)
            *--destinationEnd = *--last;
    }

    static void FillAssign(T* first, T* last, const T& value)
    {
        for (; first != last; ++first)
            *first = value;
    }

    T* first_ = nullptr;
    T* last_ = nullptr;
    T* capEnd_ = nullptr;
};

// ---------------------------------------------------------------------------------------------
// _CLi

// Default order of _CLi::Sort(): negative, 0 or positive. A type with its own order (file names)
// specialises this template.
template <class T>
struct ListCompare {
    int operator()(const T& a, const T& b) const { return (a < b) ? -1 : (b < a) ? 1 : 0; }
};

template <class T, class Al = _CAl<T>>
class _CLi {
public:
    struct Node {
        Node* prev;
        Node* next;
        T value;
    };

    // A position is a node; the iterator only adds the operators that range-for needs.
    class iterator {
    public:
        iterator(Node* n = nullptr) : n_(n) {}
        operator Node*() const { return n_; }
        T& operator*() const { return n_->value; }
        T* operator->() const { return &n_->value; }
        iterator& operator++() { n_ = n_->next; return *this; }
        iterator& operator--() { n_ = n_->prev; return *this; }
        bool operator==(const iterator& o) const { return n_ == o.n_; }
    private:
        Node* n_;
    };
    class const_iterator {
    public:
        const_iterator(const Node* n = nullptr) : n_(n) {}
        operator const Node*() const { return n_; }
        const T& operator*() const { return n_->value; }
        const T* operator->() const { return &n_->value; }
        const_iterator& operator++() { n_ = n_->next; return *this; }
        const_iterator& operator--() { n_ = n_->prev; return *this; }
        bool operator==(const const_iterator& o) const { return n_ == o.n_; }
    private:
        const Node* n_;
    };

    _CLi() : head_(NewNode()) {}

    _CLi(const _CLi& other) : _CLi()
    {
        try {
            for (const T& v : other)
                Insert(head_, v);
        } catch (...) {
            Release();
            throw;
        }
    }

    _CLi(_CLi&& other) : _CLi() { SwapWith(other); }

    _CLi& operator=(const _CLi& other)
    {
        if (this != &other) {
            _CLi copy(other);
            SwapWith(copy);
        }
        return *this;
    }

    _CLi& operator=(_CLi&& other) noexcept
    {
        if (this != &other) {
            Erase(begin(), end());
            SwapWith(other);
        }
        return *this;
    }

    virtual ~_CLi() { Release(); }

    iterator begin() noexcept { return head_->next; }
    iterator end() noexcept { return head_; }
    const_iterator begin() const noexcept { return head_->next; }
    const_iterator end() const noexcept { return head_; }
    size_t size() const noexcept { return count_; }
    bool empty() const noexcept { return count_ == 0; }
    T& front() noexcept { return head_->next->value; }
    T& back() noexcept { return head_->prev->value; }
    const T& front() const noexcept { return head_->next->value; }
    const T& back() const noexcept { return head_->prev->value; }

    // Room for one node, linked to itself; the value is not constructed.
    static Node* NewNode()
    {
        Node* n = static_cast<Node*>(::operator new(sizeof(Node)));
        n->prev = n;
        n->next = n;
        return n;
    }

    // A copy of value before position; returns the new node.
    Node* Insert(Node* position, const T& value)
    {
        Node* n = NewNode();
        try {
            ::new (static_cast<void*>(&n->value)) T(value);
        } catch (...) {
            ::operator delete(n);
            throw;
        }
        n->next = position;
        n->prev = position->prev;
        position->prev->next = n;
        position->prev = n;
        ++count_;
        return n;
    }

    void push_back(const T& value) { Insert(head_, value); }
    void push_front(const T& value) { Insert(head_->next, value); }

    Node* Erase(Node* first, Node* last)
    {
        while (first != last) {
            Node* next = first->next;
            Unlink(first);
            first->value.~T();
            ::operator delete(first);
            --count_;
            first = next;
        }
        return last;
    }

    Node* Erase(Node* position) { return Erase(position, position->next); }
    void pop_front() { Erase(head_->next); }
    void pop_back() { Erase(head_->prev); }
    void clear() { Erase(head_->next, head_); }

    // Moves one node of other before position by relinking.
    void Splice(Node* position, _CLi& other, Node* node)
    {
        if (position == node || position == node->next)
            return;
        Unlink(node);
        --other.count_;
        node->next = position;
        node->prev = position->prev;
        position->prev->next = node;
        position->prev = node;
        ++count_;
    }

    // Merges the sorted other list into this sorted list; among equal elements those of this list
    // come first.
    template <class Compare>
    void Merge(_CLi& other, Compare compare)
    {
        if (&other == this)
            return;
        Node* a = head_->next;
        Node* b = other.head_->next;
        while (a != head_ && b != other.head_) {
            if (compare(b->value, a->value) < 0) {
                Node* next = b->next;
                Splice(a, other, b);
                b = next;
            } else {
                a = a->next;
            }
        }
        while (b != other.head_) {
            Node* next = b->next;
            Splice(head_, other, b);
            b = next;
        }
    }

    // Bottom-up merge sort over 64 bucket lists; ties between different bucket runs come out later
    // input first (three equal elements a, b, c give c, a, b).
    template <class Compare>
    void Sort(Compare compare)
    {
        if (count_ < 2)
            return;
        _CLi carry;
        _CLi buckets[65];
        unsigned fill = 0;
        while (!empty()) {
            carry.Splice(carry.head_->next, *this, head_->next);
            unsigned i = 0;
            while (i < fill && !buckets[i].empty()) {
                buckets[i].Merge(carry, compare);
                carry.SwapWith(buckets[i]);
                ++i;
            }
            if (i == 64) {
                buckets[63].Merge(carry, compare);
            } else {
                carry.SwapWith(buckets[i]);
                if (i == fill)
                    ++fill;
            }
        }
        for (unsigned i = 0; i < fill; ++i)
            Merge(buckets[i], compare);
    }

    void Sort() { Sort(ListCompare<T>()); }

    // Exchanges heads and counts with another list.
    void SwapWith(_CLi& other) noexcept
    {
        _TK::Swap(head_, other.head_);
        SwapWord(count_, other.count_);
    }

private:
    static void Unlink(Node* n) noexcept
    {
        n->prev->next = n->next;
        n->next->prev = n->prev;
    }

    void Release() noexcept
    {
        Erase(head_->next, head_);
        ::operator delete(head_);
        head_ = nullptr;
        count_ = 0;
    }

    Node* head_;
    uint32_t count_ = 0;
};

// ---------------------------------------------------------------------------------------------
// _CStk: last in, first out, on a list.

template <class T, class Al = _CAl<T>>
class _CStk {
public:
    void Push(const T& value) { list_.push_back(value); }
    void Pop() { list_.pop_back(); }
    T& Top() { return list_.back(); }
    const T& Top() const { return list_.back(); }
    bool Empty() const { return list_.empty(); }
    size_t Size() const { return list_.size(); }

private:
    _CLi<T, Al> list_;
};

// ---------------------------------------------------------------------------------------------
// ASharedPtr

template <class T>
class ASharedPtr {
public:
    struct Element {
        T* object;
        uint32_t count;
    };

    ASharedPtr() noexcept = default;
    ASharedPtr(std::nullptr_t) noexcept {}

    // Takes ownership; null gives an empty handle. Should the element not be allocated, the object
    // is deleted before the failure passes on, so it never leaks.
    explicit ASharedPtr(T* object)
    {
        if (object) {
            try {
                element_ = new Element{object, 1};
            } catch (...) {
                delete object;
                throw;
            }
        }
    }

    ASharedPtr(const ASharedPtr& other) noexcept : element_(other.element_)
    {
        if (element_)
            ++element_->count;
    }

    ASharedPtr(ASharedPtr&& other) noexcept : element_(other.element_) { other.element_ = nullptr; }

    // The other element is taken before the old one is released: the other handle may live inside
    // the object that the release deletes.
    ASharedPtr& operator=(const ASharedPtr& other) noexcept
    {
        if (element_ != other.element_) {
            Element* taken = other.element_;
            if (taken)
                ++taken->count;
            Element* old = element_;
            element_ = taken;
            ReleaseElement(old);
        }
        return *this;
    }

    ASharedPtr& operator=(ASharedPtr&& other) noexcept
    {
        if (this != &other) {
            Element* taken = other.element_;
            other.element_ = nullptr;
            Element* old = element_;
            element_ = taken;
            if (old != taken)
                ReleaseElement(old);
            else if (old)
                --old->count; // the same element was held twice
        }
        return *this;
    }

    ~ASharedPtr()
    {
        Element* old = element_;
        element_ = nullptr;
        ReleaseElement(old);
    }

    T* Get() const noexcept { return element_ ? element_->object : nullptr; }
    T* operator->() const noexcept { return Get(); }
    T& operator*() const noexcept { return *Get(); }
    explicit operator bool() const noexcept { return Get() != nullptr; }
    uint32_t Count() const noexcept { return element_ ? element_->count : 0; }
    void Reset() noexcept { *this = ASharedPtr(); }

    friend bool operator==(const ASharedPtr& a, const ASharedPtr& b) noexcept { return a.Get() == b.Get(); }

private:
    // Kept out of line: inlined into several destructors of one element, g++ 12 takes the shared
    // count for a use after free.
    [[gnu::noinline]] static void ReleaseElement(Element* e) noexcept
    {
        if (!e || --e->count != 0)
            return;
        delete e->object;
        delete e;
    }

    Element* element_ = nullptr;
};

} // namespace _TK

using _TK::SwapWord;
