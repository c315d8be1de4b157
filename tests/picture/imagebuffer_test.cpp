/*
 * Tests that AImageBuffer either shares the picture's bitmap or keeps the picture in a swap file,
 * chosen by the global TMemoryMode, and that the temporary-file helpers make only private files in
 * folders fit for them. The fixture points TMPDIR at a fresh folder before each test, so
 * GetTempDirectory and the swap files land where Files() can list them. TearDown puts TMemoryMode
 * back to 0. Mode 1 writes a 13-byte header and the raw 32-bit pixels; mode 2 writes
 * SLE-compressed delta planes; the modes 0, 3 and -1 keep the bitmap in memory. A swap file that
 * cannot be read back must raise AKrdError and leave the state as it was.
 */
#include "picture/Imagebuffer.h"

#include "lib/Sle.h"
#include "platform/win32/drives.h"

#include "support/temp_drive.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<unsigned char>;

// Drive T: and the temporary folder are one fresh folder; Z: is not mapped.
class ImageBuffer : public ::testing::Test {
protected:
    void SetUp() override { setenv("TMPDIR", root.c_str(), 1); }
    void TearDown() override
    {
        // TMemoryMode is global, so a test's mode would otherwise carry over into the next test.
        TMemoryMode = 0;
        unsetenv("TMPDIR");
    }

    std::vector<fs::path> Files() const
    {
        std::vector<fs::path> files;
        for (const auto& e : fs::directory_iterator(root))
            files.push_back(e.path());
        return files;
    }
    static std::string Posix(const AFileName& name)
    {
        std::string path;
        // EXPECT rather than ASSERT: a failed conversion reports the name and returns an empty
        // path, and the test goes on.
        EXPECT_TRUE(w32::WindowsToPosix(name.CStr(), path)) << name.CStr();
        return path;
    }
    static Bytes Read(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        // A file that cannot be opened reads as an empty vector, which the size checks then catch.
        return Bytes(std::istreambuf_iterator<char>(in), {});
    }
    static void Write(const std::string& path, const Bytes& bytes)
    {
        // trunc matters when a shorter body overwrites a longer swap file: no stale tail may
        // follow it.
        std::ofstream(path, std::ios::binary | std::ios::trunc)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }

    // drive is declared before root, so it is built first and root can take its folder.
    ATempDrive drive{"gp-store"};
    const std::string root = drive.Root();
};

// A picture whose every byte differs from its neighbours, spare bytes included.
PMemBitmap Picture(int w, int h, bool spare = true)
{
    PMemBitmap bmp = CreateMemBitmap();
    bmp->SetWidth(w);
    bmp->SetHeight(h);
    for (int y = 0; y < h; ++y) {
        auto* p = static_cast<unsigned char*>(bmp->ScanLine(y));
        for (int x = 0; x < w; ++x) {
            // Each pixel is four bytes and the spare byte is x + 1, never 0, so a test can see
            // whether spare bytes survive; for example, pixel (0, 0) is 0, 3, 200, 1.
            p[4 * x + 0] = static_cast<unsigned char>(x * 37 + y * 11);
            p[4 * x + 1] = static_cast<unsigned char>(x * 5 + y * 71 + 3);
            p[4 * x + 2] = static_cast<unsigned char>(200 - x * 13 + y * y);
            p[4 * x + 3] = spare ? static_cast<unsigned char>(x + 1) : 0;
        }
    }
    return bmp;
}

Bytes Pixels(const PMemBitmap& bmp)
{
    // Copies every byte of the buffer, 256 for an 8 x 8 picture, which is the body size the raw
    // test expects.
    return Bytes(bmp->Bits(), bmp->Bits() + bmp->ByteSize());
}

Bytes WithoutSpare(Bytes pixels)
{
    // Every fourth byte from index 3 is the spare byte of a pixel.
    for (std::size_t i = 3; i < pixels.size(); i += 4)
        pixels[i] = 0;
    return pixels;
}

TEST_F(ImageBuffer, RawSwapFileHoldsHeaderAndPixelsAndIsRemovedWithTheState)
{
    TMemoryMode = 1;
    const PMemBitmap source = Picture(8, 8);
    std::string path;
    {
        // The colour mode 6 given here must come back unchanged from the header on each read.
        PImageBuffer state(new AImageBuffer(source, 6));
        EXPECT_EQ(state->width, 8);
        EXPECT_EQ(state->height, 8);
        // In swap mode the state holds no bitmap; only width, height and the file remain.
        EXPECT_FALSE(state->bitmap);
        ASSERT_EQ(Files().size(), 1u);
        path = Posix(state->swapFileName);
        EXPECT_EQ(fs::path(path).parent_path(), fs::path(root));
        EXPECT_EQ(fs::path(path).filename().string().substr(0, 3), "KVZ");
        struct stat st;
        ASSERT_EQ(stat(path.c_str(), &st), 0);
        // Only the owner may read or write the swap file.
        EXPECT_EQ(st.st_mode & 0777, 0600u);

        const Bytes file = Read(path);
        // 269 bytes = the 13-byte header + 8 x 8 pixels x 4 bytes.
        ASSERT_EQ(file.size(), 269u);
        // 'KRD', colour mode 6, compressed flag 0, then width 8 and height 8 as little-endian
        // 32-bit values.
        const Bytes header = {'K', 'R', 'D', 6, 0, 8, 0, 0, 0, 8, 0, 0, 0};
        EXPECT_EQ(Bytes(file.begin(), file.begin() + 13), header);
        EXPECT_EQ(Bytes(file.begin() + 13, file.end()), Pixels(source));

        // Every call reads a bitmap of its own; the raw mode keeps the spare bytes.
        const PMemBitmap a = state->GetBitmap(), b = state->GetBitmap();
        EXPECT_NE(a.Get(), b.Get());
        EXPECT_NE(a.Get(), source.Get());
        EXPECT_EQ(Pixels(a), Pixels(source));
        EXPECT_EQ(Pixels(b), Pixels(source));
        EXPECT_EQ(state->colorMode, 6);
    }
    // Destroying the state at the end of the block removes its swap file.
    EXPECT_FALSE(fs::exists(path));
    EXPECT_TRUE(Files().empty());
}

// The planes as they are defined: red, green, blue, each row its first value, then differences mod 256.
Bytes ExpectedPlanes(const PMemBitmap& bmp)
{
    // Worked example: a row whose red bytes are 10, 13, 11 gives the red plane values 10, 3, 254,
    // because 11 - 13 wraps to 254.
    const int w = bmp->Width(), h = bmp->Height();
    Bytes planes;
    for (int channel : {2, 1, 0})
        for (int y = 0; y < h; ++y) {
            const auto* p = static_cast<const unsigned char*>(bmp->ScanLine(y));
            for (int x = 0; x < w; ++x)
                planes.push_back(static_cast<unsigned char>(p[4 * x + channel] - (x ? p[4 * x - 4 + channel] : 0)));
        }
    return planes;
}

TEST_F(ImageBuffer, CompressedSwapFileHoldsDeltaPlanesAndGivesBackPixelsWithoutSpare)
{
    TMemoryMode = 2;
    // 37 x 9 gives rows of an odd width; 300 x 200 gives a body large enough for compression to
    // matter.
    for (auto [w, h] : {std::pair{8, 8}, std::pair{37, 9}, std::pair{300, 200}}) {
        PMemBitmap source = Picture(w, h);
        if (w == 37) // a row of equal pixels: its planes hold the first value, then zeros
            for (int x = 0; x < w; ++x)
                static_cast<std::uint32_t*>(source->ScanLine(3))[x] = 0x05A0B0C0u;
        PImageBuffer state(new AImageBuffer(source, 1));
        const Bytes file = Read(Posix(state->swapFileName));
        ASSERT_GT(file.size(), 13u + 12u);
        // Byte 3 is the colour mode and byte 4 the compressed flag.
        EXPECT_EQ(file[3], 1);
        EXPECT_EQ(file[4], 1);
        std::uint32_t unpacked = 0;
        ASSERT_TRUE(SleReadHeader(file.data() + 13, std::uint32_t(file.size() - 13), unpacked));
        // Three planes with the spare bytes dropped: for 37 x 9 that is 999 bytes.
        ASSERT_EQ(unpacked, std::uint32_t(3 * w * h));
        Bytes planes(unpacked);
        ASSERT_TRUE(SleDecompress(file.data() + 13, std::uint32_t(file.size() - 13), planes.data()));
        EXPECT_EQ(planes, ExpectedPlanes(source)) << w << " x " << h;
        if (w == 37) {
            for (int c = 0; c < 3; ++c)
                EXPECT_EQ(std::count(planes.begin() + c * w * h + 3 * w + 1, planes.begin() + c * w * h + 4 * w, 0), w - 1);
        }

        const PMemBitmap back = state->GetBitmap();
        EXPECT_EQ(back->Width(), w);
        EXPECT_EQ(back->Height(), h);
        // The compressed layout stores no spare bytes, so the rebuilt pixels have 0 there.
        EXPECT_EQ(Pixels(back), WithoutSpare(Pixels(source))) << w << " x " << h;
    }
    // Each state is destroyed at the end of its iteration, so no swap file remains.
    EXPECT_TRUE(Files().empty());
}

TEST_F(ImageBuffer, MemoryModeSharesTheBitmapAndMakesNoFile)
{
    for (int mode : {0, 3, -1}) {
        TMemoryMode = mode;
        const PMemBitmap source = Picture(9, 8);
        PImageBuffer state(new AImageBuffer(source, 3));
        // The state keeps the very bitmap passed in, not a copy.
        EXPECT_EQ(state->bitmap.Get(), source.Get());
        EXPECT_TRUE(state->swapFileName.Empty());
        EXPECT_EQ(state->GetBitmap().Get(), source.Get()) << mode;
        EXPECT_EQ(state->GetBitmap().Get(), source.Get()) << mode;
        EXPECT_EQ(state->colorMode, 3);
        EXPECT_TRUE(Files().empty()) << mode;
    }
}

Bytes Le32(std::int32_t v)
{
    // Little-endian: 192 gives C0 00 00 00, and -8 gives F8 FF FF FF through the unsigned cast.
    const auto u = std::uint32_t(v);
    return {static_cast<unsigned char>(u), static_cast<unsigned char>(u >> 8), static_cast<unsigned char>(u >> 16),
            static_cast<unsigned char>(u >> 24)};
}

Bytes Header(unsigned char mode, unsigned char compressed, std::int32_t w, std::int32_t h)
{
    // The same 13-byte layout the raw test reads: magic, mode byte, compressed flag, width,
    // height.
    Bytes b = {'K', 'R', 'D', mode, compressed};
    for (std::int32_t v : {w, h}) {
        const Bytes le = Le32(v);
        b.insert(b.end(), le.begin(), le.end());
    }
    return b;
}

Bytes Concat(Bytes a, const Bytes& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

Bytes SleBlock(const Bytes& data)
{
    // The 12 extra bytes leave room for the block header even when the data is stored
    // uncompressed; out is then cut to the size SleCompress reports.
    Bytes out(data.size() + 12);
    std::uint32_t size = 0;
    SleCompress(data.data(), std::uint32_t(data.size()), out.data(), size);
    out.resize(size);
    return out;
}

TEST_F(ImageBuffer, DamagedSwapFilesGiveKrdErrorAndLeaveTheStateAsItWas)
{
    const Bytes pixels(4 * 8 * 8, 7);
    const Bytes planes(3 * 8 * 8, 1);
    // A stored SLE block whose header claims 3 x 8 x 8 bytes but holds one byte less.
    Bytes shortStored = SleBlock(Bytes(3));
    shortStored.resize(12 + 191);
    for (int i = 0; i < 4; ++i) {
        // Bytes 0-3 of the block header hold the block length and bytes 8-11 the unpacked length;
        // both are rewritten to claim 192 bytes from 191.
        shortStored[0 + i] = Le32(12 + 191)[i];
        shortStored[8 + i] = Le32(192)[i];
    }
    const Bytes packed = SleBlock(planes);
    Bytes cutShort = packed; // the packed stream loses its last byte, the header says so
    cutShort.pop_back();
    for (int i = 0; i < 4; ++i)
        cutShort[i] = Le32(std::int32_t(cutShort.size()))[i];
    // Delta 1 a pixel: each row of each channel counts 1, 2, ... 8; spare 0.
    Bytes counted;
    for (int y = 0; y < 8; ++y)
        for (unsigned char x = 1; x <= 8; ++x)
            counted.insert(counted.end(), {x, x, x, 0});
    const struct {
        const char* what;
        Bytes file;
    } cases[] = {
        {"sound raw file", Concat(Header(2, 0, 8, 8), pixels)},
        {"sound compressed file", Concat(Header(2, 1, 8, 8), packed)},
        {"bad magic", Concat(Header(2, 0, 8, 8), pixels)},
        {"under 13 bytes", Bytes{'K', 'R', 'D', 2, 0, 8, 0, 0, 0, 8, 0, 0}},
        {"empty", Bytes{}},
        {"raw one byte short", Concat(Header(2, 0, 8, 8), Bytes(4 * 8 * 8 - 1, 7))},
        {"raw one byte long", Concat(Header(2, 0, 8, 8), Bytes(4 * 8 * 8 + 1, 7))},
        {"mode byte 0", Concat(Header(0, 0, 8, 8), pixels)},
        {"mode byte 9", Concat(Header(9, 0, 8, 8), pixels)},
        {"negative width", Concat(Header(2, 0, -8, -8), pixels)},
        {"huge width, raw", Concat(Header(2, 0, 0x7FFFFFFF, 1), pixels)},
        {"huge width, compressed", Concat(Header(2, 1, 0x40000000, 1), SleBlock(Bytes(16, 0)))},
        {"compressed data longer than the planes", Concat(Concat(Header(2, 1, 8, 8), SleBlock(planes)), Bytes(300))},
        {"size wrapping 32 bits", Concat(Header(2, 0, 0x10000, 0x10000), Bytes())},
        {"unpacked size not three planes", Concat(Header(2, 1, 8, 8), SleBlock(Bytes(3 * 8 * 8 + 1, 1)))},
        {"block header damaged", Concat(Header(2, 1, 8, 8), Bytes(packed.begin() + 1, packed.end()))},
        {"stored block short", Concat(Header(2, 1, 8, 8), shortStored)},
        {"packed stream cut short", Concat(Header(2, 1, 8, 8), cutShort)},
        {"claims far more than it can unpack", Concat(Header(2, 1, 0x4000, 0x4000), Bytes{12 + 4, 0, 0, 0, 'S', 'L', 'E', 1,
                                                                                    0, 0, 0, 0x30, 0, 0, 0, 0})},
    };
    // Each case's header decides between raw and compressed reading, so the compressed cases are
    // read under mode 1 too.
    TMemoryMode = 1;
    for (const auto& c : cases) {
        // The state is made with mode 5 and each file claims mode 2, so colorMode shows whether a
        // read took effect.
        PImageBuffer state(new AImageBuffer(Picture(8, 8), 5));
        const std::string path = Posix(state->swapFileName);
        Bytes file = c.file;
        if (std::string(c.what) == "bad magic")
            file[1] = 'r';
        // Overwrites the state's own swap file after construction, so GetBitmap reads the damaged
        // bytes.
        Write(path, file);
        if (std::string(c.what).substr(0, 5) == "sound") {
            const PMemBitmap back = state->GetBitmap();
            EXPECT_EQ(Pixels(back), std::string(c.what) == "sound raw file" ? pixels : counted) << c.what;
            EXPECT_EQ(state->colorMode, 2);
            continue;
        }
        EXPECT_THROW(state->GetBitmap(), AKrdError) << c.what;
        // A failed read neither takes the file's mode nor removes the swap file.
        EXPECT_EQ(state->colorMode, 5) << c.what;
        EXPECT_TRUE(fs::exists(path)) << c.what;
    }
    // A deleted swap file.
    PImageBuffer state(new AImageBuffer(Picture(8, 8), 5));
    fs::remove(Posix(state->swapFileName));
    // A swap file that no longer exists gives the same error.
    EXPECT_THROW(state->GetBitmap(), AKrdError);
}

TEST_F(ImageBuffer, FailedConstructionLeavesNoFile)
{
    const PMemBitmap source = Picture(8, 8);
    for (int mode : {1, 2}) {
        TMemoryMode = mode;
        // The swap file cannot grow past a file-size limit: the write fails (the test program, like the
        // editor, ignores SIGXFSZ) and the state is not made.
        rlimit saved;
        getrlimit(RLIMIT_FSIZE, &saved);
        rlimit small = saved;
        // 20 bytes leaves room for the 13-byte header but not for the pixels.
        small.rlim_cur = 20;
        setrlimit(RLIMIT_FSIZE, &small);
        EXPECT_THROW(AImageBuffer(source, 1), AKrdError) << mode;
        setrlimit(RLIMIT_FSIZE, &saved);
        // The partly written file is removed when construction fails.
        EXPECT_TRUE(Files().empty()) << mode;
    }
    // No temporary name can be had: the folder is open to others without the sticky bit.
    fs::permissions(root, fs::perms::all, fs::perm_options::replace);
    EXPECT_THROW(AImageBuffer(source, 1), AKrdError);
    EXPECT_TRUE(Files().empty());
}

TEST_F(ImageBuffer, SwapFileIsWrittenThroughTheHandleThatMadeIt)
{
    // Whoever swaps the new name for a link meanwhile gains nothing: the data goes to the file made.
    const std::string victim = root + "/victim";
    Write(victim, Bytes{'o', 'l', 'd'});
    _TK::AFilePtr file;
    const AFileName name = CreateTempFile(GetTempDirectory(), "KVZ", file);
    ASSERT_FALSE(name.Empty());
    ASSERT_TRUE(file.IsOpen());
    const std::string path = Posix(name);
    // The name now points to the victim, while the handle still refers to the file that was made.
    fs::rename(path, root + "/made");
    fs::create_symlink(victim, path);
    WriteKrdFile(file, Picture(8, 8), 3, false);
    EXPECT_FALSE(file.IsOpen());
    EXPECT_EQ(Read(victim), (Bytes{'o', 'l', 'd'}));
    // The size of the raw layout, written to the renamed file and not through the link.
    EXPECT_EQ(fs::file_size(root + "/made"), 13u + 256u);
}

TEST_F(ImageBuffer, TemporaryFolderMustBeOursOrRoots)
{
    // Its owner could replace the swap file's name with a link even in a sticky folder.
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root to give a folder to another user";
    const std::string theirs = root + "/theirs";
    fs::create_directory(theirs);
    fs::permissions(theirs, fs::perms::all | fs::perms::sticky_bit, fs::perm_options::replace);
    // Hands the folder to another user's id; it keeps the sticky bit.
    ASSERT_EQ(chown(theirs.c_str(), 65534, 65534), 0);
    setenv("TMPDIR", theirs.c_str(), 1);
    _TK::AFilePtr file;
    EXPECT_TRUE(CreateTempFile(GetTempDirectory(), "KVZ", file).Empty());
    EXPECT_FALSE(file.IsOpen());
    // A name given outright is refused in the same way as the temporary folder.
    EXPECT_TRUE(CreateTempFileName(AFileName("T:\\theirs"), "KVZ").Empty());
    TMemoryMode = 1;
    EXPECT_THROW(AImageBuffer(Picture(8, 8), 1), AKrdError);
    EXPECT_TRUE(fs::is_empty(theirs));
    // Root's folders (as /tmp is) and our own are used.
    ASSERT_EQ(chown(theirs.c_str(), 0, 0), 0);
    EXPECT_FALSE(CreateTempFile(GetTempDirectory(), "KVZ", file).Empty());
}

TEST_F(ImageBuffer, TemporaryNamesAreNewPrivateFilesInASafeFolder)
{
    const AFileName folder = GetTempDirectory();
    // TMPDIR is the fixture's folder, which is seen as drive T:.
    EXPECT_STREQ(folder.CStr(), "T:");
    // An empty folder name falls back to the temporary folder, as both names begin with T:\KVZ.
    const AFileName a = CreateTempFileName(folder, "KVZ"), b = CreateTempFileName(AFileName(), "KVZ");
    ASSERT_FALSE(a.Empty());
    ASSERT_FALSE(b.Empty());
    EXPECT_FALSE(a == b);
    for (const AFileName& name : {a, b}) {
        EXPECT_EQ(std::string(name.CStr()).substr(0, 6), "T:\\KVZ") << name.CStr();
        struct stat st;
        // lstat, so a link at the name would not pass as a regular file.
        ASSERT_EQ(lstat(Posix(name).c_str(), &st), 0);
        EXPECT_TRUE(S_ISREG(st.st_mode));
        EXPECT_EQ(st.st_size, 0);
        EXPECT_EQ(st.st_mode & 0777, 0600u);
    }
    // A folder others may write into is used only with the sticky bit.
    fs::create_directory(root + "/open");
    fs::permissions(root + "/open", fs::perms::all, fs::perm_options::replace);
    EXPECT_TRUE(CreateTempFileName(AFileName("T:\\open"), "KVZ").Empty());
    fs::permissions(root + "/open", fs::perms::all | fs::perms::sticky_bit, fs::perm_options::replace);
    // The same open folder is accepted once the sticky bit is set.
    EXPECT_FALSE(CreateTempFileName(AFileName("T:\\open"), "KVZ").Empty());
    // A folder that does not exist or is not mapped gives the empty name.
    EXPECT_TRUE(CreateTempFileName(AFileName("T:\\missing"), "KVZ").Empty());
    EXPECT_TRUE(CreateTempFileName(AFileName("Q:\\"), "KVZ").Empty());
}

} // namespace
