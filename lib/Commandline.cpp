#include "lib/Commandline.h"

#include "lib/Lexer.h"
#include "lib/Stringlist.h"
#include "platform/win32/cmdline.h"

namespace _TK {

namespace {

using namespace _TKL;
using Nfa = ANfa<TCommandToken, char>;

// Adds to the edge every byte 1-255 for which `test` holds.
template <class Test>
void AddBytes(Nfa& nfa, AEdge<char>* edge, Test test)
{
    for (int b = 1; b <= 255; ++b)
        if (test(static_cast<unsigned char>(b)))
            nfa.AddChar(edge, static_cast<char>(b));
}

bool IsWordByte(unsigned char b) { return (IsGraph(b) || IsKana(b)) && b != 0x22; }
bool IsQuotedByte(unsigned char b) { return (IsPrint(b) || IsKana(b)) && b != 0x22; }
bool IsLead(unsigned char b) { return IsLeadByte(b) != 0; }
bool IsTrail(unsigned char b) { return IsTrailByte(b) != 0; }

// The rules: blanks, words (with double-byte characters), quoted texts and the terminating zero.
void BuildRules(Nfa& nfa)
{
    AState<char>* entry = nfa.AddState(new AEntry<char>);
    AState<char>* end = nfa.AddState(new AFinal<TCommandToken, char>(ctEnd));
    AState<char>* blanks = nfa.AddState(new AFinal<TCommandToken, char>(ctBlanks));
    AState<char>* word = nfa.AddState(new AFinal<TCommandToken, char>(ctWord));
    AState<char>* wordLead = nfa.AddState(new AState<char>);
    AState<char>* open = nfa.AddState(new AState<char>);
    AState<char>* openLead = nfa.AddState(new AState<char>);
    AState<char>* closed = nfa.AddState(new AFinal<TCommandToken, char>(ctQuoted));

    nfa.AddChar(nfa.AddEdge(entry, end), '\0');
    nfa.AddChar(nfa.AddEdge(entry, blanks), ' ');
    nfa.AddChar(nfa.AddEdge(blanks, blanks), ' ');
    AddBytes(nfa, nfa.AddEdge(entry, word), IsWordByte);
    AddBytes(nfa, nfa.AddEdge(entry, wordLead), IsLead);
    AddBytes(nfa, nfa.AddEdge(word, word), IsWordByte);
    AddBytes(nfa, nfa.AddEdge(word, wordLead), IsLead);
    AddBytes(nfa, nfa.AddEdge(wordLead, word), IsTrail);
    nfa.AddChar(nfa.AddEdge(entry, open), '"');
    AddBytes(nfa, nfa.AddEdge(open, open), IsQuotedByte);
    AddBytes(nfa, nfa.AddEdge(open, openLead), IsLead);
    AddBytes(nfa, nfa.AddEdge(openLead, open), IsTrail);
    nfa.AddChar(nfa.AddEdge(open, closed), '"');
}

} // namespace

ACommandLine::ACommandLine() : ACommandLine(GetCommandLineA()) {}

ACommandLine::ACommandLine(const char* text) : programPath_(AFileName::ModuleFileName(nullptr))
{
    if (!text || text[0] == '\0')
        return;
    Parse(text);
    CleanUp();
}

void ACommandLine::Parse(const char* text)
{
    ALexer<TCommandToken, char> lexer;
    {
        Nfa nfa;
        BuildRules(nfa);
        lexer.Compile(nfa);
    }
    const char* p = text;
    _CVec<char> buffer;
    for (;;) {
        buffer.clear();
        const TCommandToken kind = lexer.Read(p, buffer);
        switch (kind) {
        case ctEnd:
            return;
        case ctBlanks:
        case ctWord:
            elements_.push_back(TCommandElement{kind, AMString(buffer.data(), buffer.size())});
            break;
        case ctQuoted:
            elements_.push_back(TCommandElement{kind, AMString(buffer.data() + 1, buffer.size() - 2)});
            break;
        default:
            elements_.clear();
            return;
        }
    }
}

void ACommandLine::CleanUp()
{
    for (auto it = elements_.begin(); it != elements_.end();) {
        auto next = it;
        ++next;
        if (it->text.Empty())
            elements_.Erase(it);
        it = next;
    }
    // The program's own path, by its length in bytes.
    int64_t count = int64_t(programPath_.Length());
    while (count > 0 && !elements_.empty()) {
        count -= int64_t(elements_.front().text.Length());
        elements_.pop_front();
    }
    if (!elements_.empty() && elements_.front().kind == ctBlanks)
        elements_.pop_front();
}

uint32_t ACommandLine::GetFileNames(AFileNames& names) const
{
    names.clear();
    AMString all("");
    for (const TCommandElement& e : elements_)
        all += e.text;
    AStringList pieces(all, AMString(":"));
    if (pieces.size() < 2)
        return 0;
    // Mark the byte before each colon, the drive letter, as the start of a name.
    size_t index = 0;
    for (AMString& piece : pieces) {
        if (++index == pieces.size())
            break;
        if (piece.Empty())
            continue;
        const size_t last = piece.Length() - 1;
        AMString marked(piece.CStr(), last);
        marked += '?';
        marked += piece[last];
        piece = marked;
    }
    AStringList split(pieces.Join(AMString(":")), AMString("?"));
    split.TrimAll();
    split.RemoveEmpty();
    for (const AMString& name : split)
        names.push_back(AFileName(name));
    return uint32_t(names.size());
}

} // namespace _TK
