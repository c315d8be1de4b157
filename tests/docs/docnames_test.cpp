// The README and the pages in docs/ name only what the tree has; and the check finds each kind of name
// that is gone, in a small tree of its own.
#include "docs/docnames.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <fstream>

namespace {

namespace fs = std::filesystem;

// Runs the check on the real tree. Pages gives README.md plus each .md in docs/, so README alone
// would make one page; asserting more than one catches a docs folder that is gone. The problems
// are joined into one string so a failure shows every line at once.
TEST(DocNames, EveryNameInTheReadmeAndTheDocsIsInTheTree)
{
    docnames::AChecker checker(GP_SOURCE_DIR);
    const std::vector<fs::path> pages = checker.Pages();
    ASSERT_GT(pages.size(), 1u) << "no pages in docs/";
    std::string problems;
    for (const std::string& p : checker.Problems(pages))
        problems += p + "\n";
    EXPECT_EQ(problems, "");
}

// A tree with one of each kind of name, and a page per case.
class DocNamesTree : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp rewrites the six X's in place, so the pattern must be a writable array; the
        // folder it makes becomes the checker's root.
        char pattern[] = "/tmp/gp-docnames-XXXXXX";
        root_ = mkdtemp(pattern);
        put("scripts/run", "#!/bin/sh\n");
        // The checker tests scripts with access(X_OK), so this file needs its execute bits;
        // scripts/plain is left without them and is reported as "no script that runs".
        chmod((root_ / "scripts/run").c_str(), 0755);
        put("scripts/plain", "not run\n");
        // A .h outside docs/ is read into the checker's sources, so GLIMMERPRESS_THREADS counts as
        // defined, and `GLIMMERPRESS_THREADS=1` passes once the text from '=' on is cut off.
        put("lib/Imagebuffer.h", "#define GLIMMERPRESS_THREADS\n");
        // A bench word is looked for as "gp_bench(" + word + " ", which this .cmake text holds for
        // bench_one.
        put("bench/CMakeLists.one.cmake", "gp_bench(bench_one one.cpp)\n");
        // A desktop word is split at each '.', and every part but "*" must appear in this file, so
        // "desktops" and "openbox" pass and "gone" does not.
        put("tests/desktop/CMakeLists.txt", "add_test(NAME desktops.openbox COMMAND t)\n");
        // "The bar's kind" has the anchor "the-bars-kind": the apostrophe is dropped and the
        // spaces become hyphens.
        put("docs/other.md", "# Other page\n\n## The bar's kind\n");
        // What only a build makes, and the pages themselves, hold no name the check may take as defined.
        put("build/lib/GP_ONLY_BUILT.h", "GP_ONLY_BUILT\n");
        put("README.md", "GP_ONLY_IN_A_PAGE\n");
    }
    void TearDown() override { fs::remove_all(root_); }

    void put(const std::string& name, const std::string& text)
    {
        fs::create_directories((root_ / name).parent_path());
        std::ofstream(root_ / name) << text;
    }

    fs::path root_;
};

TEST_F(DocNamesTree, EachKindOfMissingNameIsFoundAndWhatIsThereIsNot)
{
    struct ACase {
        const char* page; // in docs/
        bool missing;
    } cases[] = {
        {"Run `scripts/run [files...]`, `scripts/run [gone.png] [a b.png]`.", false},
        {"Run `scripts/run [a] gone.png`.", true},
        {"Run `scripts/gone`.", true},
        {"Run `scripts/plain`, which cannot run.", true},
        {"A span over two lines, `scripts/run\nscripts/gone`, and `scripts/run`.", true},
        {"See `lib/Imagebuffer.h` and `lib/`.", false},
        {"See `lib/Gone.h`.", true},
        {"See `src/`.", true},
        {"See `Imagebuffer.h`, `Image*.h` and `lib/*.h`.", false},
        {"See `Gone.cpp`.", true},
        {"See `lib/*.cpp`.", true},
        {"```\nscripts/run && build/bench/<program>\n```\n", false},
        {"```\nscripts/gone\n```\n", true},
        {"[the other](other.md), [its kind](other.md#the-bars-kind), ![a](../lib/Imagebuffer.h)", false},
        {"# Top\n[here](#top)", false},
        {"[gone](gone.md)", true},
        {"![gone](gone.png)", true},
        {"[a heading gone](other.md#gone)", true},
        {"[the web](https://example.invalid/gone)", false},
        {"`bench_one`, `build/bench/bench_one`", false},
        {"`bench_gone`", true},
        {"`fuzz_gone`", true},
        {"`desktops.*`, `desktops.openbox`", false},
        {"`desktops.gone`", true},
        {"`GLIMMERPRESS_THREADS=1`", false},
        {"`GLIMMERPRESS_GONE`", true},
        {"`GP_ONLY_BUILT`", true},
        {"`GP_ONLY_IN_A_PAGE`", true},
        {"`<name>.~glimmerpress-`, `$XDG_RUNTIME_DIR/x`, `~/.cache`, `/etc/machine-id`, `-platform xcb`", false},
    };
    // Built once, before any docs/page.md exists. Problems clears its list on each call, and links
    // and paths are looked up on disk at check time, so each rewrite of the page is checked on its
    // own. A "#top" link resolves to the page itself.
    docnames::AChecker checker(root_);
    for (const ACase& c : cases) {
        put("docs/page.md", c.page);
        const std::vector<std::string> problems = checker.Problems({root_ / "docs/page.md"});
        // Each case makes exactly one problem or none. For the span across two lines, the newline
        // stays inside the span, so scripts/gone is still checked.
        EXPECT_EQ(problems.size(), c.missing ? 1u : 0u)
            << c.page << "\n" << (problems.empty() ? std::string("(no problem found)") : problems.front());
    }
}

// Bytes of 0x80 and above are kept as they are, so the Japanese text passes unchanged. "(File)"
// loses its parentheses and the space before it becomes a hyphen.
TEST(DocNames, AHeadingsAnchorIsItsTextInLowerCaseWithHyphens)
{
    const struct {
        const char* heading;
        const char* anchor;
    } cases[] = {
        {"A change of manager", "a-change-of-manager"},
        {"The bar's kind", "the-bars-kind"},
        {"One instance, its runtime folder", "one-instance-its-runtime-folder"},
        {"ファイル (File)", "ファイル-file"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(docnames::Anchor(c.heading), c.anchor);
}

} // namespace
