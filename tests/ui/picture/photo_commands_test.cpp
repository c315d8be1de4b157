// Every picture-changing command of the window on real photographs, undone again.
#include "painter_fixture.h"

#include "picture/Loadgraphics.h"

namespace {

using PhotoCommands = APainterTest;

// The photograph in a new window as a load leaves it: shown at 100 %, a fresh history.
TFormPainter* LoadInto(TFormPainter* w, const char* name)
{
    const std::string path = std::string("P:\\") + name;
    PMemBitmap bitmap = CreateMemBitmap();
    TColorMode mode = 0;
    LoadGraphicsFile(AFileName(path.c_str()), bitmap, &mode);
    w->Manager->FileName = AFileName(path.c_str());
    w->Picture = PImageBuffer(new AImageBuffer(bitmap, mode));
    w->FramePainter->SetPictureZoom(w->Picture->GetBitmap(), dsS0100, false);
    w->UpdateStatus();
    return w;
}

TEST_F(PhotoCommands, EveryCommandRunsAndIsUndone)
{
    // The colour statistics of another photograph, as colour matching takes them from its reference.
    ColorStatistics reference;
    ASSERT_TRUE(LoadInto(NewWindow(), "forest.jpg")->GetColorStatistics(reference));

    // Each command with its mode afterwards (0: the photograph's) and whether it runs on the grey
    // photograph too (the commands whose handling of 256 grey levels differs).
    struct ACase {
        const char* name;
        std::uint8_t mode;
        bool grey;
        std::function<bool(TFormPainter*)> run;
    };
    const ACase commands[] = {
        {"Trim", 0, false,
         [](TFormPainter* w) {
             w->SetSelectStatus(SelLeft);
             w->FramePainter->SetRegion(RECT{300, 200, 1500, 1100});
             return w->Trim();
         }},
        {"RotateReverse 1", 0, false, [](TFormPainter* w) { return w->RotateReverse(1); }},
        {"RotateReverse 4", 0, true, [](TFormPainter* w) { return w->RotateReverse(4); }},
        {"Resize", 0, true, [](TFormPainter* w) { return w->Resize(1700, 1100); }},
        {"ChangeColorMode 7", 7, true, [](TFormPainter* w) { return w->ChangeColorMode(7); }},
        {"ChangeColorMode 2", 2, false, [](TFormPainter* w) { return w->ChangeColorMode(2); }},
        {"Sharp", 0, true, [](TFormPainter* w) { return w->Sharp(75); }},
        {"SharpEdge", 0, false, [](TFormPainter* w) { return w->SharpEdge(); }},
        {"Smooth", 0, false, [](TFormPainter* w) { return w->Smooth(60); }},
        {"SmoothEdge", 0, false, [](TFormPainter* w) { return w->SmoothEdge(); }},
        {"NoiseClear1", 0, false, [](TFormPainter* w) { return w->NoiseClear1(); }},
        {"NoiseClear2", 0, true, [](TFormPainter* w) { return w->NoiseClear2(); }},
        {"NegaPosi", 0, true, [](TFormPainter* w) { return w->NegaPosi(); }},
        {"MatchColorType1", 0, false, [&](TFormPainter* w) { return w->MatchColorType1(reference); }},
        {"MatchColorType2", 0, false, [&](TFormPainter* w) { return w->MatchColorType2(reference); }},
    };
    // Full colour and 256 grey levels in memory, then 256 grey levels through compressed swap files.
    const std::pair<const char*, int> runs[] = {{"boats.jpg", 0}, {"grey.jpg", 0}, {"grey.jpg", 2}};
    for (const auto& [photo, memoryMode] : runs) {
        TMemoryMode = memoryMode;
        TFormPainter* w = LoadInto(NewWindow(), photo);
        PMemBitmap original = CreateMemBitmap();
        AssignMemBitmap(w->Picture->GetBitmap(), original);
        const std::uint8_t mode = w->Picture->colorMode;
        for (const ACase& c : commands) {
            const bool isGrey = std::string(photo) == "grey.jpg";
            if ((isGrey && !c.grey) || (memoryMode != 0 && std::string(c.name) != "Sharp"))
                continue;
            const std::string what = std::string(photo) + " " + c.name;
            ASSERT_TRUE(c.run(w)) << what;
            EXPECT_FALSE(SamePixels(*w->Picture->GetBitmap(), *original)) << what;
            EXPECT_TRUE(SamePixels(*w->FramePainter->Bitmap, *w->Picture->GetBitmap())) << what;
            EXPECT_EQ(w->Picture->colorMode, c.mode ? c.mode : mode) << what;
            ASSERT_TRUE(w->Undo()) << what;
            EXPECT_TRUE(SamePixels(*w->Picture->GetBitmap(), *original)) << what;
            EXPECT_TRUE(SamePixels(*w->FramePainter->Bitmap, *original)) << what;
            EXPECT_EQ(w->Picture->colorMode, mode) << what;
            EXPECT_FALSE(w->IsModified()) << what;
        }
        EXPECT_TRUE(boxes.empty());

        // The display size and the analysis: nothing changes, every pixel is counted.
        ASSERT_TRUE(w->ChangeDisplaySize(dsS0025));
        EXPECT_EQ(w->FramePainter->Image->Width(), 640);
        ColorDistribution d;
        ASSERT_TRUE(w->GetColorDistribution(d));
        EXPECT_EQ(d.pixelCount, 2560u * 1600u);
        EXPECT_FALSE(w->IsModified());
        delete w;
        windows.pop_back();
    }
}

} // namespace
