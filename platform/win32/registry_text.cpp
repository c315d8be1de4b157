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

// Reads `"name"=type:"bytes"` into the key; false when damaged.
bool ParseValue(std::string_view line, AKey& key, std::string& name, std::string& data)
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
    AValue& v = key.values.FindOrAdd(name, [&] { return AValue(name, static_cast<DWORD>(type), data); }, added);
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

// Runs some lines ahead of the parser through a key's value lines and asks for the table slot of each
// name meanwhile: in a large key nearly every look-up misses the cache, and this way they overlap.
class AValueLookahead {
public:
    explicit AValueLookahead(std::string_view text) : text_(text) {}

    // The parser is now at pos, in the value lines of key.
    void Advance(size_t pos, const AKey& key)
    {
        constexpr int kAhead = 8;
        if (ahead_ <= pos) {
            ahead_ = pos;
            lines_ = 0;
        } else {
            --lines_; // the parser has gone one line further
        }
        for (; lines_ < kAhead && ahead_ < text_.size() && text_[ahead_] == '"'; ++lines_) {
            const size_t end = text_.find_first_of("\"\\\n", ahead_ + 1);
            // A name with escapes is left to the look-up itself.
            if (end != std::string_view::npos && text_[end] == '"')
                key.values.Prefetch(text_.substr(ahead_ + 1, end - ahead_ - 1));
            const size_t eol = text_.find('\n', ahead_);
            ahead_ = eol == std::string_view::npos ? text_.size() : eol + 1;
        }
    }

private:
    std::string_view text_;
    size_t ahead_ = 0;
    int lines_ = 0; // lines from the parser's place up to ahead_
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
        } else if (line[0] != '"' || !current || !ParseValue(line, *current, name, data)) {
            return false;
        } else {
            lookahead.Advance(pos, *current);
        }
    }
    return !first;
}

} // namespace w32::reg
