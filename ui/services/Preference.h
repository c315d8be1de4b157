// The program-wide preferences: loaded from the settings store on first use, kept in memory for the
// whole run, written back once by Release when the main window closes.
#pragma once

#include "lib/Mstring.h"
#include "lib/Registry.h"

#include <cstdint>

class AAppVersion;

class APreference {
public:
    static APreference* Instance();
    static void Release();

    // Settings proper, sub-key "global".
    AMString FilePath;
    std::int32_t FilterIndex = 1;
    bool UsePictureDialog = false;
    bool UndoInfinite = false;
    std::int32_t UndoBuffer = 5;
    std::int32_t MemoryType = 0;
    bool AllowMultiOpen = true;
    std::int32_t BgColor = 0x808080;
    std::int32_t SelDx = 100;
    std::int32_t SelDy = 100;
    bool ColorFullDialog = true;
    // Remembered state of the size-matching selections, sub-key "SizeMatching".
    std::int32_t SizeMatchColumns[18] = {50, 70, 150, 50, 50, 80, 50, 70, 150, 50, 50, 80, 50, 70, 150, 50, 50, 80};
    std::int32_t SizeMatchMethod = 0;
    AMString SizeMatchWidth;
    AMString SizeMatchHeight;
    std::int32_t SizeMatchSize = 0;

    // The depth the undo histories are trimmed to: the stored depth, at least 1. The store is outside
    // input: a depth of 0 would empty every history and a negative one would make it unlimited.
    std::int32_t UndoDepth() const { return UndoBuffer < 1 ? 1 : UndoBuffer; }
    // The background colour as shown: a stored colour code with a high byte (no colour of its own here)
    // counts as the colour of its three low bytes.
    std::int32_t BackgroundColor() const { return BgColor & 0xFFFFFF; }

    // The program's own version information, read once: reading it scans the whole program file.
    static const AAppVersion& ProgramVersion();
    // The base key of every settings store of the program: "Software\VORENTA" joined with the internal
    // name of the program's version information.
    static AMString SettingsKey();
    // The key of one part of the program's settings: the base key joined with keyName.
    static AMString SettingsKey(const char* keyName);
    // The settings store on that key.
    static _TK::ARegistry OpenStore(const char* keyName);

private:
    APreference() = default;
    void Load();
    void Save() const;

    static APreference* instance_;
};
