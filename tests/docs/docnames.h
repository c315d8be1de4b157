// The names that the README and the pages in docs/ give a reader to type or follow, checked against the
// tree: links and pictures (their anchors too), and in code spans and blocks the scripts (which must run),
// files and folders, benchmark and fuzz programs, desktop tests and the program's variables. A page that
// names what is gone sends a new user to a command that fails.
#pragma once

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace docnames {

namespace fs = std::filesystem;

inline std::string Read(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The anchor a heading gets: lower case, spaces as hyphens, other punctuation dropped (non-ASCII kept).
inline std::string Anchor(const std::string& heading)
{
    std::string anchor;
    for (unsigned char c : heading)
        if (c >= 0x80 || std::isalnum(c) || c == '-' || c == '_')
            anchor += char(c >= 0x80 ? c : std::tolower(c));
        else if (c == ' ')
            anchor += '-';
    return anchor;
}

inline std::set<std::string> Anchors(const std::string& text)
{
    std::set<std::string> anchors;
    std::istringstream lines(text);
    bool fenced = false;
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("```", 0) == 0)
            fenced = !fenced;
        else if (!fenced && line.rfind('#', 0) == 0)
            anchors.insert(Anchor(line.substr(std::min(line.size(), line.find_first_not_of("# ")))));
    }
    return anchors;
}

// `*` stands for any run of characters.
inline bool Matches(const std::string& pattern, const std::string& name)
{
    const size_t star = pattern.find('*');
    if (star == std::string::npos)
        return pattern == name;
    const std::string head = pattern.substr(0, star), tail = pattern.substr(star + 1);
    if (name.compare(0, head.size(), head) != 0)
        return false;
    for (size_t at = head.size(); at <= name.size(); ++at)
        if (Matches(tail, name.substr(at)))
            return true;
    return false;
}

class AChecker {
public:
    explicit AChecker(fs::path root) : root_(std::move(root))
    {
        // The tree without its build folders and hidden ones: its files by name, and the text of those a
        // name of the program's may be defined in.
        for (auto it = fs::recursive_directory_iterator(root_); it != fs::recursive_directory_iterator(); ++it) {
            const std::string name = it->path().filename().string();
            if (it->is_directory() && (name.front() == '.' || name.rfind("build", 0) == 0)) {
                it.disable_recursion_pending();
                continue;
            }
            names_.insert(name);
            const std::string ext = it->path().extension().string();
            const bool docs = it->path().lexically_relative(root_).string().rfind("docs/", 0) == 0;
            if (it->is_regular_file() && !docs && name != "README.md" &&
                (ext == ".h" || ext == ".cpp" || ext == ".cmake" || name == "CMakeLists.txt" ||
                 it->path().parent_path().filename() == "scripts"))
                sources_ += Read(it->path());
        }
    }

    // What a page names that the tree lacks, a line each ("docs/x.md: ..."), for every page given.
    std::vector<std::string> Problems(const std::vector<fs::path>& pages)
    {
        problems_.clear();
        for (const fs::path& page : pages)
            checkPage(page);
        return problems_;
    }

    // README.md and every page in docs/.
    std::vector<fs::path> Pages() const
    {
        std::vector<fs::path> pages{root_ / "README.md"};
        if (fs::is_directory(root_ / "docs"))
            for (const auto& entry : fs::directory_iterator(root_ / "docs"))
                if (entry.path().extension() == ".md")
                    pages.push_back(entry.path());
        std::sort(pages.begin(), pages.end());
        return pages;
    }

private:
    void problem(const std::string& text) { problems_.push_back(page_ + ": " + text); }

    void checkPage(const fs::path& page)
    {
        page_ = page.lexically_relative(root_).string();
        folder_ = page.parent_path();
        const std::string text = Read(page);
        if (text.empty()) {
            problem("cannot be read or is empty");
            return;
        }
        // Code blocks line by line; the rest as one text, since a code span may run over a line's end.
        std::string prose;
        std::istringstream lines(text);
        bool fenced = false;
        for (std::string line; std::getline(lines, line);) {
            if (line.rfind("```", 0) == 0)
                fenced = !fenced;
            else if (fenced)
                checkCode(line);
            else
                prose += line + "\n";
        }
        for (size_t at = 0; (at = prose.find('`', at)) != std::string::npos;) {
            const size_t end = prose.find('`', at + 1);
            if (end == std::string::npos)
                break;
            checkCode(prose.substr(at + 1, end - at - 1));
            prose.replace(at, end - at + 1, " ");
        }
        checkLinks(prose, text);
    }

    // [text](target) and ![alt](target), outside code.
    void checkLinks(const std::string& prose, const std::string& text)
    {
        for (size_t at = 0; (at = prose.find("](", at)) != std::string::npos; ++at) {
            const size_t end = prose.find(')', at);
            if (end == std::string::npos)
                break;
            const std::string target = prose.substr(at + 2, end - at - 2);
            if (target.find("://") != std::string::npos || target.rfind("mailto:", 0) == 0)
                continue;
            const size_t hash = target.find('#');
            const std::string path = target.substr(0, hash);
            const fs::path file = path.empty() ? folder_ / fs::path(page_).filename() : folder_ / path;
            if (!fs::exists(file)) {
                problem("the link " + target + " leads to nothing");
            } else if (hash != std::string::npos) {
                const std::string anchor = target.substr(hash + 1);
                if (!Anchors(path.empty() ? text : Read(file)).count(anchor))
                    problem("the link " + target + " names no heading of " + path);
            }
        }
    }

    // A code span or a line of a code block, word by word.
    void checkCode(const std::string& code)
    {
        std::istringstream words(code);
        bool optional = false; // inside [ ]: a placeholder for what the user gives
        for (std::string word; words >> word;) {
            if (word.front() == '[')
                optional = true;
            if (optional) {
                optional = word.find(']') == std::string::npos;
                continue;
            }
            while (!word.empty() && std::string(",;:.)]\"'").find(word.back()) != std::string::npos)
                word.pop_back();
            while (!word.empty() && std::string("([\"'").find(word.front()) != std::string::npos)
                word.erase(0, 1);
            if (!word.empty())
                checkWord(word);
        }
    }

    void checkWord(const std::string& word)
    {
        // Placeholders, what a build or the system makes, and options.
        if (word.find_first_of("<>{}$~") != std::string::npos || word.front() == '/' || word.front() == '-' ||
            word.front() == '.' || word.rfind("build", 0) == 0)
            return;
        const std::string variable = word.substr(0, word.find('='));
        if (variable.rfind("GP_", 0) == 0 || variable.rfind("GLIMMERPRESS_", 0) == 0) {
            if (variable.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_") == std::string::npos &&
                sources_.find(variable) == std::string::npos)
                problem(variable + " is named nowhere in the sources");
            return;
        }
        if (word.rfind("scripts/", 0) == 0) {
            const fs::path script = root_ / word;
            if (!fs::is_regular_file(script) || access(script.c_str(), X_OK) != 0)
                problem(word + " is no script that runs");
            return;
        }
        if (word.rfind("bench_", 0) == 0 || word.rfind("fuzz_", 0) == 0) {
            if (sources_.find((word[0] == 'b' ? "gp_bench(" : "gp_fuzz(") + word + " ") == std::string::npos)
                problem(word + " is no program of bench/ or fuzz/");
            return;
        }
        if (word.rfind("desktop", 0) == 0 && word.find('/') == std::string::npos) {
            // A test, or a row of one (`desktops.openbox`): the rows are listed apart from the name.
            const std::string list = Read(root_ / "tests/desktop/CMakeLists.txt");
            std::istringstream parts(word);
            for (std::string part; std::getline(parts, part, '.');)
                if (part != "*" && list.find(part) == std::string::npos) {
                    problem(word + " is no test of tests/desktop/CMakeLists.txt");
                    break;
                }
            return;
        }
        if (word.find('/') != std::string::npos) {
            checkPath(word);
            return;
        }
        // A bare file name (one with an extension of the tree's kinds) is found anywhere in the tree.
        static const std::set<std::string> kinds{".h", ".cpp", ".md", ".png", ".txt", ".cmake", ".qrc", ".htm", ".hhp",
                                                 ".hhc", ".supp", ".jpg", ".bmp"};
        const size_t dot = word.rfind('.');
        if (dot == std::string::npos || !kinds.count(word.substr(dot)))
            return;
        if (std::none_of(names_.begin(), names_.end(), [&](const std::string& name) { return Matches(word, name); }))
            problem(word + " is no file of the tree");
    }

    // A path from the page's folder or the tree's top; a `*` in its last part must match a file.
    void checkPath(const std::string& word)
    {
        const fs::path path(word);
        for (const fs::path& base : {folder_, root_}) {
            const fs::path parent = (base / path).parent_path();
            const std::string last = path.filename().string();
            if (last.empty() ? fs::is_directory(base / path) : fs::exists(base / path))
                return;
            if (last.find('*') != std::string::npos && fs::is_directory(parent))
                for (const auto& entry : fs::directory_iterator(parent))
                    if (Matches(last, entry.path().filename().string()))
                        return;
        }
        problem(word + " is no file or folder of the tree");
    }

    fs::path root_;
    std::set<std::string> names_;
    std::string sources_;
    std::vector<std::string> problems_;
    std::string page_;
    fs::path folder_;
};

} // namespace docnames
