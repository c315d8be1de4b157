/*
 * Wraps a chm_lib handle and parses the help file's table of contents. The constructor opens the
 * archive and lists its ordinary file objects once. Read fetches one whole object into a string,
 * and ContentsPath picks the first listed path ending in ".hhc". ParseSiteMap works on text alone:
 * it scans the markup tag by tag, keeping a stack of target vectors for the UL nesting, so each
 * OBJECT entry inside a list is stored as a child of the entry that came before its list.
 */
#include "platform/vcl/qt/helparchive.h"

#include <chm_lib.h>

#include <algorithm>
#include <cctype>

namespace {

// 64 MiB; Read refuses anything larger before allocating.
constexpr unsigned long long kMaxObject = 64ull << 20;

// Enumeration callback whose context is the constructor's paths_ vector. It skips directories (a
// trailing '/') and internal objects under "/#" or "/$", and always continues.
int collect(chmFile*, chmUnitInfo* ui, void* context)
{
    auto* paths = static_cast<std::vector<std::string>*>(context);
    std::string p = ui->path;
    if (!p.empty() && p.back() != '/' && p.rfind("/#", 0) != 0 && p.rfind("/$", 0) != 0)
        paths->push_back(p);
    return CHM_ENUMERATOR_CONTINUE;
}

// Goes through unsigned char so tolower never gets a negative argument; byte-for-byte, so offsets
// in the lowered copy match the original.
std::string lower(std::string s)
{
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s;
}

// The value of attribute name inside one tag's text, or nothing.
std::optional<std::string> attribute(const std::string& tag, const std::string& name)
{
    // The search runs on the lowered copy, but the value is cut from the original tag at the same
    // offsets, which keeps its case.
    std::string low = lower(tag);
    std::size_t at = 0;
    while ((at = low.find(name, at)) != std::string::npos) {
        std::size_t p = at + name.size();
        // Rejects matches inside a longer word: with name "name", the text "filename=x" is
        // skipped.
        bool boundary = at == 0 || std::isspace(static_cast<unsigned char>(low[at - 1]));
        while (p < low.size() && std::isspace(static_cast<unsigned char>(low[p])))
            ++p;
        if (boundary && p < low.size() && low[p] == '=') {
            ++p;
            while (p < low.size() && std::isspace(static_cast<unsigned char>(low[p])))
                ++p;
            if (p < low.size() && (low[p] == '"' || low[p] == '\'')) {
                char q = low[p];
                std::size_t end = low.find(q, p + 1);
                // An unclosed quote gives nothing rather than the rest of the tag.
                if (end == std::string::npos)
                    return std::nullopt;
                return tag.substr(p + 1, end - p - 1);
            }
            // An unquoted value runs up to whitespace or '>'.
            std::size_t end = p;
            while (end < low.size() && !std::isspace(static_cast<unsigned char>(low[end])) && low[end] != '>')
                ++end;
            return tag.substr(p, end - p);
        }
        // Resumes after this match so the loop always advances.
        at = p;
    }
    return std::nullopt;
}

} // namespace

AHelpArchive::AHelpArchive(const std::string& path)
{
    // On failure file_ stays null, Open() is false and paths_ stays empty.
    file_ = chm_open(path.c_str());
    if (file_)
        chm_enumerate(file_, CHM_ENUMERATE_NORMAL | CHM_ENUMERATE_FILES, collect, &paths_);
}

AHelpArchive::~AHelpArchive()
{
    if (file_)
        chm_close(file_);
}

std::optional<std::string> AHelpArchive::Read(const std::string& path) const
{
    if (!file_)
        return std::nullopt;
    chmUnitInfo ui{};
    // Size is checked before the string is allocated; a missing or oversized object gives nothing.
    if (chm_resolve_object(file_, path.c_str(), &ui) != CHM_RESOLVE_SUCCESS || ui.length > kMaxObject)
        return std::nullopt;
    std::string data(static_cast<std::size_t>(ui.length), '\0');
    // An empty object needs no retrieve call.
    if (ui.length == 0)
        return data;
    LONGINT64 got = chm_retrieve_object(file_, &ui, reinterpret_cast<unsigned char*>(data.data()), 0,
                                        static_cast<LONGINT64>(ui.length));
    // A short read counts as failure, never a partial object.
    if (got != static_cast<LONGINT64>(ui.length))
        return std::nullopt;
    return data;
}

std::string AHelpArchive::ContentsPath() const
{
    // Case-insensitive suffix test; the size must exceed 4, so a bare ".hhc" does not count.
    for (const std::string& p : paths_)
        if (p.size() > 4 && lower(p.substr(p.size() - 4)) == ".hhc")
            return p;
    return {};
}

std::vector<AHelpTopic> ParseSiteMap(const std::string& text)
{
    std::vector<AHelpTopic> root;
    // levels.back() is the vector that new entries go into; root is its bottom and is never
    // popped.
    std::vector<std::vector<AHelpTopic>*> levels{&root};
    int depth = 0; // <UL> nesting; the outermost list fills root
    AHelpTopic current;
    bool inObject = false;
    std::size_t pos = 0;
    while ((pos = text.find('<', pos)) != std::string::npos) {
        std::size_t end = text.find('>', pos);
        if (end == std::string::npos)
            break;
        std::string tag = text.substr(pos + 1, end - pos - 1);
        std::string low = lower(tag);
        pos = end + 1;
        if (low.rfind("ul", 0) == 0) {
            ++depth;
            if (depth > 1) {
                auto* parent = levels.back();
                // A nested list becomes the children of the last entry of the enclosing list. With
                // no entry yet, it feeds the enclosing list itself. Example:
                // "<UL><OBJECT>A</OBJECT><UL><OBJECT>B</OBJECT></UL></UL>" gives root =
                // [A{children: [B]}].
                levels.push_back(parent->empty() ? parent : &parent->back().children);
            }
        } else if (low.rfind("/ul", 0) == 0) {
            if (depth > 1)
                levels.pop_back();
            // Clamped so a stray </UL> cannot drive depth negative.
            depth = std::max(depth - 1, 0);
        } else if (low.rfind("object", 0) == 0) {
            inObject = true;
            current = AHelpTopic{};
        } else if (low.rfind("/object", 0) == 0) {
            // Entries outside any list, or with neither Name nor Local, are dropped.
            if (inObject && depth > 0 && (!current.name.empty() || !current.local.empty()))
                levels.back()->push_back(current);
            inObject = false;
        } else if (inObject && low.rfind("param", 0) == 0) {
            auto name = attribute(tag, "name");
            auto value = attribute(tag, "value");
            if (name && value) {
                std::string n = lower(*name);
                // The first Name and the first Local param win; later duplicates are ignored.
                if (n == "name" && current.name.empty())
                    current.name = *value;
                else if (n == "local" && current.local.empty())
                    current.local = *value;
            }
        }
    }
    return root;
}
