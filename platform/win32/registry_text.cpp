#include "platform/win32/registry_text.h"

#include <charconv>

namespace w32::reg {

namespace {

constexpr std::string_view kHeader = "; glimmerpress registry 1";

bool Plain(unsigned char c) { return c >= 0x20 && c <= 0x7E && c != '\\' && c != '"'; }

void Escape(std::string& out, std::string_view bytes)
{
    static const char hex[] = "0123456789abcdef";
    size_t i = 0;
    while (i < bytes.size()) {
        size_t run = i;
        while (run < bytes.size() && Plain(static_cast<unsigned char>(bytes[run])))
            ++run;
        out.append(bytes.data() + i, run - i);
        if (run == bytes.size())
            break;
        const auto c = static_cast<unsigned char>(bytes[run]);
        if (c == '\\' || c == '"') {
            out += '\\';
            out += static_cast<char>(c);
        } else {
            const char code[] = {'\\', 'x', hex[c >> 4], hex[c & 15]};
            out.append(code, sizeof code);
        }
        i = run + 1;
    }
}

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Reads escaped text from `in` at `pos` up to (not including) the byte `end`; false on bad input or when
// `end` never comes. Leaves pos at `end`.
bool Unescape(std::string_view in, size_t& pos, char end, std::string& out)
{
    out.clear();
    while (pos < in.size() && in[pos] != end) {
        size_t run = pos;
        while (run < in.size() && in[run] != end && Plain(static_cast<unsigned char>(in[run])))
            ++run;
        out.append(in.data() + pos, run - pos);
        pos = run;
        if (pos == in.size() || in[pos] == end)
            break;
        if (in[pos++] != '\\')
            return false; // a control byte, a byte above ASCII or a bare '"'
        if (pos >= in.size())
            return false;
        const char e = in[pos++];
        if (e == '\\' || e == '"') {
            out += e;
        } else if (e == 'x' && pos + 2 <= in.size() && HexDigit(in[pos]) >= 0 && HexDigit(in[pos + 1]) >= 0) {
            out += static_cast<char>(HexDigit(in[pos]) * 16 + HexDigit(in[pos + 1]));
            pos += 2;
        } else {
            return false;
        }
    }
    return pos < in.size();
}

void AppendValue(std::string& out, const AValue& v)
{
    out += '"';
    Escape(out, v.Name());
    out += "\"=";
    char digits[16];
    out.append(digits, std::to_chars(digits, digits + sizeof digits, v.Type()).ptr);
    out += ":\"";
    Escape(out, v.Data());
    out += "\"\n";
}

// Reads `"name"=type:"bytes"` into the key; false when damaged. `hash`: the name's, when known.
bool ParseValue(std::string_view line, AKey& key, std::string& name, std::string& data, const std::uint32_t* hash)
{
    size_t p = 1;
    if (!Unescape(line, p, '"', name) || NameChars(name) > kMaxValueNameChars)
        return false;
    ++p;
    if (p >= line.size() || line[p] != '=')
        return false;
    ++p;
    unsigned long long type = 0;
    size_t digits = 0;
    while (p < line.size() && line[p] >= '0' && line[p] <= '9' && digits < 10) {
        type = type * 10 + static_cast<unsigned>(line[p] - '0');
        ++p;
        ++digits;
    }
    if (digits == 0 || type > 0xFFFFFFFFull || p + 1 >= line.size() || line[p] != ':' || line[p + 1] != '"')
        return false;
    p += 2;
    if (!Unescape(line, p, '"', data) || p + 1 != line.size())
        return false;
    bool added = false;
    const auto make = [&] { return AValue(name, static_cast<DWORD>(type), data); };
    AValue& v = hash ? key.values.FindOrAdd(name, *hash, make, added) : key.values.FindOrAdd(name, make, added);
    if (!added)
        v.Set(static_cast<DWORD>(type), data);
    return true;
}

} // namespace

bool SplitPath(std::string_view path, std::vector<std::string>& parts, size_t depthAbove)
{
    parts.clear();
    if (path.empty())
        return true;
    size_t start = 0;
    for (;;) {
        if (depthAbove + parts.size() == kMaxKeyDepth)
            return false;
        size_t bs = start;
        // The separator is a single-byte "\"; a trail byte 0x5C of a double-byte character is not one.
        while (bs < path.size() && path[bs] != '\\') {
            if (IsLead(static_cast<unsigned char>(path[bs])) && bs + 1 < path.size())
                ++bs;
            ++bs;
        }
        const std::string_view part = path.substr(start, bs - start);
        if (part.empty() || NameChars(part) > kMaxKeyNameChars)
            return false;
        parts.emplace_back(part);
        if (bs >= path.size())
            return true;
        start = bs + 1;
    }
}

bool Serialise(const AKey& top, const ATextSink& sink)
{
    constexpr size_t kPiece = 64 * 1024;
    std::string out(kHeader);
    out += '\n';
    auto handOn = [&](size_t least) {
        if (out.size() < least)
            return true;
        const bool go = sink(out);
        out.clear();
        return go;
    };
    // Depth first with a stack of our own; `path` holds the current key's escaped path.
    struct Level {
        const AKey* key;
        ANamedList<PKey>::const_iterator next;
        size_t pathMark; // the length of `path` before this key's name
    };
    std::string path;
    std::vector<Level> stack{{&top, top.keys.begin(), 0}};
    while (!stack.empty()) {
        Level& level = stack.back();
        if (level.next == level.key->keys.end()) {
            path.resize(level.pathMark);
            stack.pop_back();
            continue;
        }
        const AKey& key = **level.next++;
        const size_t mark = path.size();
        if (stack.size() > 1)
            path += "\\\\";
        Escape(path, key.name);
        if (!key.values.Empty() || key.keys.Empty()) {
            out += '[';
            out += path;
            out += "]\n";
            for (const AValue& v : key.values) {
                AppendValue(out, v);
                if (!handOn(kPiece))
                    return false;
            }
        }
        if (!handOn(kPiece))
            return false;
        stack.push_back({&key, key.keys.begin(), mark});
    }
    return handOn(1);
}

void Serialise(const AKey& top, std::string& out)
{
    Serialise(top, [&](std::string_view piece) {
        out += piece;
        return true;
    });
}

namespace {

// The number of value lines from pos on, up to the next line of another kind: room for a key's values.
size_t ValueLinesAt(std::string_view text, size_t pos)
{
    size_t count = 0;
    while (pos < text.size() && text[pos] == '"') {
        ++count;
        pos = text.find('\n', pos);
        if (pos == std::string_view::npos)
            break;
        ++pos;
    }
    return count;
}

// Runs some lines ahead of the parser through a key's value lines, hashes each name and asks for its table
// slot meanwhile: in a large key nearly every look-up misses the cache, and this way they overlap. The parser
// takes each hash when it reaches the line.
class AValueLookahead {
public:
    explicit AValueLookahead(std::string_view text) : text_(text) {}

    // The hash of the name on the value line that starts at pos, when it was made ahead.
    bool Take(size_t pos, std::uint32_t& hash)
    {
        while (count_ > 0 && ring_[head_].pos < pos)
            Pop();
        if (count_ == 0 || ring_[head_].pos != pos)
            return false;
        const AAhead& a = ring_[head_];
        hash = a.hash;
        const bool known = a.known;
        Pop();
        return known;
    }

    // The parser is now at pos, in the value lines of key.
    void Advance(size_t pos, const AKey& key)
    {
        if (!key.values.Indexed())
            return;
        if (ahead_ < pos)
            ahead_ = pos;
        while (count_ < kAhead && ahead_ < text_.size() && text_[ahead_] == '"') {
            AAhead& a = ring_[(head_ + count_++) % kAhead];
            a = {ahead_, 0, false};
            const size_t end = text_.find_first_of("\"\\\n", ahead_ + 1);
            // A name with escapes is left to the look-up itself.
            if (end != std::string_view::npos && text_[end] == '"') {
                a.hash = NameHash(text_.substr(ahead_ + 1, end - ahead_ - 1));
                a.known = true;
                key.values.Prefetch(a.hash);
            }
            const size_t eol = text_.find('\n', ahead_);
            ahead_ = eol == std::string_view::npos ? text_.size() : eol + 1;
        }
    }

private:
    static constexpr int kAhead = 8;

    struct AAhead {
        size_t pos; // where the line starts
        std::uint32_t hash;
        bool known;
    };

    void Pop()
    {
        head_ = (head_ + 1) % kAhead;
        --count_;
    }

    std::string_view text_;
    size_t ahead_ = 0; // the next line to look at
    AAhead ring_[kAhead];
    int head_ = 0;
    int count_ = 0; // lines looked at that the parser has not reached
};

} // namespace

bool Parse(std::string_view text, AKey& top)
{
    size_t pos = 0;
    bool first = true;
    AKey* current = nullptr;
    std::string name, data;
    std::vector<std::string> parts;
    AValueLookahead lookahead(text);
    while (pos < text.size()) {
        const size_t eol = text.find('\n', pos);
        if (eol == std::string_view::npos)
            return false; // a cut-off last line
        const std::string_view line = text.substr(pos, eol - pos);
        pos = eol + 1;
        if (first) {
            if (line != kHeader)
                return false;
            first = false;
        } else if (line.empty()) {
        } else if (line[0] == '[') {
            size_t p = 1;
            if (!Unescape(line, p, ']', name) || p + 1 != line.size() || !SplitPath(name, parts) || parts.empty())
                return false;
            current = &MakePath(top, parts);
            current->values.Reserve(current->values.Size() + ValueLinesAt(text, pos));
        } else {
            std::uint32_t hash = 0;
            const bool known = lookahead.Take(pos - line.size() - 1, hash);
            if (line[0] != '"' || !current || !ParseValue(line, *current, name, data, known ? &hash : nullptr))
                return false;
            lookahead.Advance(pos, *current);
        }
    }
    return !first;
}

} // namespace w32::reg
