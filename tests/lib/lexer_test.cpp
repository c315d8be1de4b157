/*
 * Tests the lexer built from a hand-made NFA. States and labelled edges are added to an ANfa,
 * Compile turns it into a DFA of closures, and Read walks that DFA from a text pointer, copying
 * each byte it takes into a buffer and moving the pointer past it. Read follows transitions as
 * long as one exists and returns the kind of the state where it stops, or kNone when that state
 * does not accept; it does not back up to an earlier accepting state. Compile fails when one
 * closure would accept two kinds, and a lexer with nothing compiled reads nothing.
 */
#include "lib/Lexer.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace _TK::_TKL;

namespace {

// kNone is what Read returns when it stops outside an accepting state; the other two kinds label
// the final states.
enum Tok : unsigned char { kNone = 0, kOne = 1, kTwo = 2 };

using Nfa = ANfa<Tok, char>;
using Lexer = ALexer<Tok, char>;

// The outcome of one Read: the kind returned, the bytes copied into the buffer, and how far the
// text pointer moved.
struct Token {
    Tok kind;
    std::string bytes;
    size_t consumed;
};

Token ReadOne(Lexer& lexer, const char* text)
{
    const char* p = text;
    _TK::_CVec<char> buffer;
    Tok kind = lexer.Read(p, buffer);
    return {kind, std::string(buffer.begin(), buffer.end()), size_t(p - text)};
}

// Adds a path from the given state that spells chars, one edge per character, where only the last
// new state accepts, with the given kind. Returns that last state, or from itself when chars is
// empty.
AState<char>* Chain(Nfa& nfa, AState<char>* from, const std::string& chars, Tok kind)
{
    AState<char>* at = from;
    for (size_t i = 0; i < chars.size(); ++i) {
        AState<char>* to = nfa.AddState(i + 1 == chars.size() ? static_cast<AState<char>*>(new AFinal<Tok, char>(kind))
                                                              : new AState<char>);
        nfa.AddChar(nfa.AddEdge(at, to), chars[i]);
        at = to;
    }
    return at;
}

TEST(Lexer, LongestRunWithoutBackingUp)
{
    Nfa nfa;
    AState<char>* entry = nfa.AddState(new AEntry<char>);
    Chain(nfa, entry, "x", kOne);
    Chain(nfa, entry, "xyz", kTwo);
    Lexer lexer;
    ASSERT_TRUE(lexer.Compile(nfa));

    struct Case {
        const char* text;
        Tok kind;
        const char* bytes;
    } cases[] = {
        {"xz", kOne, "x"},   // then z has no transition from the start
        {"xyq", kNone, "xy"}, // stops after y; the accepting state after x is not taken back
        {"xyz", kTwo, "xyz"},
        {"q", kNone, ""},
    };
    for (const Case& c : cases) {
        Token t = ReadOne(lexer, c.text);
        EXPECT_EQ(t.kind, c.kind) << c.text;
        EXPECT_EQ(t.bytes, c.bytes) << c.text;
        EXPECT_EQ(t.consumed, t.bytes.size()) << c.text;
    }
    // The next token begins where the last stopped.
    const char* p = "xz";
    _TK::_CVec<char> buffer;
    EXPECT_EQ(lexer.Read(p, buffer), kOne);
    EXPECT_EQ(*p, 'z');
    // At z there is no transition from the start, so Read returns kNone and leaves the pointer
    // where it was.
    EXPECT_EQ(lexer.Read(p, buffer), kNone);
    EXPECT_EQ(*p, 'z');
}

TEST(Lexer, FinalsOfOneKindMergeAndOfTwoKindsFailTheCompile)
{
    {
        Nfa nfa;
        AState<char>* entry = nfa.AddState(new AEntry<char>);
        Chain(nfa, entry, "a", kOne);
        // The same word twice gives two accepting NFA states of one kind, and these end up in a
        // single closure.
        Chain(nfa, entry, "a", kOne);
        Lexer lexer;
        ASSERT_TRUE(lexer.Compile(nfa));
        EXPECT_EQ(lexer.Dfa().Closures().Size(), 2u); // the start and one accepting state
        EXPECT_EQ(ReadOne(lexer, "a").kind, kOne);
    }
    {
        Nfa nfa;
        AState<char>* entry = nfa.AddState(new AEntry<char>);
        Chain(nfa, entry, "ab", kOne);
        Chain(nfa, entry, "ab", kTwo);
        Lexer lexer;
        // Both chains reach an accepting state after the same word but with different kinds, so
        // Compile fails; the lexer then takes nothing, not even the first byte.
        EXPECT_FALSE(lexer.Compile(nfa));
        for (const char* text : {"ab", "a", ""}) {
            Token t = ReadOne(lexer, text);
            EXPECT_EQ(t.kind, kNone);
            EXPECT_EQ(t.consumed, 0u);
        }
    }
}

TEST(Lexer, EmptyTransitionsAndTheirCycles)
{
    Nfa nfa;
    AState<char>* entry = nfa.AddState(new AEntry<char>);
    AState<char>* a = nfa.AddState(new AState<char>);
    AState<char>* b = nfa.AddState(new AState<char>);
    nfa.AddEdge(entry, a); // empty
    nfa.AddEdge(a, b);     // empty
    nfa.AddEdge(b, a);     // empty, closing a cycle
    nfa.AddEdge(b, entry); // empty, back to the start
    Chain(nfa, b, "k", kOne);
    Lexer lexer;
    ASSERT_TRUE(lexer.Compile(nfa));
    AClosure<Tok, char>* start = lexer.Dfa().Closures().First();
    // The closure follows the empty edges, and the cycles a-b-a and b-entry add no state twice.
    EXPECT_EQ(start->states.Size(), 3u); // entry, a and b once each
    Token t = ReadOne(lexer, "k");
    EXPECT_EQ(t.kind, kOne);
    EXPECT_EQ(t.bytes, "k");
}

TEST(Lexer, CharactersToOneClosureShareOneEdge)
{
    Nfa nfa;
    AState<char>* entry = nfa.AddState(new AEntry<char>);
    AState<char>* word = nfa.AddState(new AFinal<Tok, char>(kOne));
    AEdge<char>* e1 = nfa.AddEdge(entry, word);
    AEdge<char>* e2 = nfa.AddEdge(entry, word);
    nfa.AddChar(e1, 'a');
    nfa.AddChar(e2, static_cast<char>(0x90));
    nfa.AddChar(nfa.AddEdge(word, word), 'a');
    Lexer lexer;
    ASSERT_TRUE(lexer.Compile(nfa));
    // Both characters lead from the start to the same closure, so the DFA keeps a single edge that
    // holds both.
    AState<char>* start = lexer.Dfa().Closures().First()->dfaState;
    ASSERT_EQ(start->out.Size(), 1u);
    const AChars<char>& set = start->out[0]->chars;
    ASSERT_EQ(set.Size(), 2u);
    EXPECT_EQ(set[0], static_cast<char>(0x90)); // signed order: 0x80-0xFF before 0x00-0x7F
    EXPECT_EQ(set[1], 'a');
    // Read takes the first byte and then loops on a, and the exclamation mark stops it.
    EXPECT_EQ(ReadOne(lexer, "\x90" "aa!").bytes, "\x90" "aa");
}

TEST(Lexer, TheTerminatingZeroIsAnOrdinaryCharacter)
{
    Nfa nfa;
    AState<char>* entry = nfa.AddState(new AEntry<char>);
    AState<char>* end = nfa.AddState(new AFinal<Tok, char>(kTwo));
    nfa.AddChar(nfa.AddEdge(entry, end), '\0');
    Lexer lexer;
    ASSERT_TRUE(lexer.Compile(nfa));
    // A text of exactly one byte: the read must not look past it (the sanitizer build checks).
    std::unique_ptr<char[]> text(new char[1]{'\0'});
    const char* p = text.get();
    _TK::_CVec<char> buffer;
    EXPECT_EQ(lexer.Read(p, buffer), kTwo);
    EXPECT_EQ(p, text.get() + 1);
    EXPECT_EQ(buffer.size(), 1u);
}

TEST(Lexer, ASecondCompileReplacesTheFirstAutomaton)
{
    Lexer lexer;
    EXPECT_EQ(ReadOne(lexer, "a").kind, kNone); // nothing compiled yet
    {
        Nfa nfa;
        Chain(nfa, nfa.AddState(new AEntry<char>), "a", kOne);
        ASSERT_TRUE(lexer.Compile(nfa));
    }
    {
        Nfa nfa;
        Chain(nfa, nfa.AddState(new AEntry<char>), "b", kTwo);
        ASSERT_TRUE(lexer.Compile(nfa));
    }
    // After the second Compile only the second automaton is left, so a is no longer recognised.
    EXPECT_EQ(ReadOne(lexer, "a").kind, kNone);
    EXPECT_EQ(ReadOne(lexer, "b").kind, kTwo);
}

} // namespace
