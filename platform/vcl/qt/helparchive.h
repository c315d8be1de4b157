// Reading a compiled help file: its topics by path and its table of contents (the ".hhc" site map).
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

struct chmFile;

class AHelpArchive {
public:
    // Opens the file at a POSIX path; Open() is false when it is missing or not a help file.
    explicit AHelpArchive(const std::string& path);
    ~AHelpArchive();
    AHelpArchive(const AHelpArchive&) = delete;
    AHelpArchive& operator=(const AHelpArchive&) = delete;

    bool Open() const { return file_ != nullptr; }
    // Paths of the archive's objects ("/index.htm"), in archive order.
    const std::vector<std::string>& Paths() const { return paths_; }
    // The bytes of one object; nothing when it is missing or larger than the cap.
    std::optional<std::string> Read(const std::string& path) const;
    // The path of the table of contents (the first ".hhc" object), empty when there is none.
    std::string ContentsPath() const;

private:
    chmFile* file_ = nullptr;
    std::vector<std::string> paths_;
};

// One entry of the table of contents: its title, the topic it opens and its children.
struct AHelpTopic {
    std::string name;
    std::string local;
    std::vector<AHelpTopic> children;
};

// Parses a site map: <UL> lists of <OBJECT type="text/sitemap"> entries with "Name" and "Local" params.
std::vector<AHelpTopic> ParseSiteMap(const std::string& text);
