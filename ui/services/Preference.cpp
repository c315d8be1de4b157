/*
 * Keeps the program's preferences in one object that is created on demand and stays alive until
 * Release. Instance builds it and fills it from the current user's registry on the first call;
 * Release writes every field back and deletes it. The general settings go in section "global"
 * under the base key. The size-matching state goes under the base key joined with "SizeMatching",
 * in sections "columns" and "combos". Load and Save use the same section and value names in the
 * same order, so a field added to one must be added to the other.
 */
#include "ui/services/Preference.h"

#include "lib/Appversion.h"
#include "lib/Filename.h"
#include "lib/Files.h"
#include "lib/Registry.h"

#include <cstdio>

// Stays null until the first Instance call. Release sets it back to null, so a later Instance
// builds a fresh object and reads the store again.
APreference* APreference::instance_ = nullptr;

namespace {

constexpr const char* kGlobal = "global";
constexpr const char* kColumns = "columns";
constexpr const char* kCombos = "combos";

// Makes a two-digit, zero-padded value name: 7 becomes "07" and 17 becomes "17". For indices 0 to
// 17 the result is always two digits plus the terminator, which fits the 4-byte buffer.
AMString columnName(int i)
{
    char name[4];
    std::snprintf(name, sizeof name, "%02d", i);
    return AMString(name);
}

// The size-matching store's key is the base key with "SizeMatching" joined on as one more path
// component.
AMString sizeMatchingKey(const AMString& base)
{
    return AFileName::Combine(AFileName(base), AFileName("SizeMatching")).Text();
}

} // namespace

APreference* APreference::Instance()
{
    // Only the first call creates the object and loads it. Every later call returns that same
    // object and does not touch the store.
    if (!instance_) {
        instance_ = new APreference;
        instance_->Load();
    }
    return instance_;
}

void APreference::Release()
{
    if (!instance_)
        return;
    // Saving comes before the delete so the values changed during the run are kept. Calling
    // Release with no instance does nothing at all.
    instance_->Save();
    delete instance_;
    instance_ = nullptr;
}

const AAppVersion& APreference::ProgramVersion()
{
    return AAppVersion::Program();
}

AMString APreference::SettingsKey()
{
    // The base key is asked for by every store the program opens: it is built once.
    static const AMString key =
        AFileName::Combine(AFileName("Software\\VORENTA"), AFileName(ProgramVersion().InternalName())).Text();
    return key;
}

AMString APreference::SettingsKey(const char* keyName)
{
    return AFileName::Combine(AFileName(SettingsKey()), AFileName(keyName)).Text();
}

_TK::ARegistry APreference::OpenStore(const char* keyName)
{
    // Uses the same root and encoding as Load and Save, so other parts of the program read and
    // write under the same base key.
    return _TK::ARegistry(_TK::rrCurrentUser, SettingsKey(keyName).CStr(), _TK::reSjis);
}

void APreference::Load()
{
    const AMString base = SettingsKey();
    {
        _TK::ARegistry store(_TK::rrCurrentUser, base.CStr(), _TK::reSjis);
        // The stored path is passed through ExistingParent before it is kept; a missing value
        // reaches it as the empty default.
        FilePath = ExistingParent(AFileName(store.ReadString(kGlobal, "file path", ""))).Text();
        // Each default here equals the field's initializer in the class, so a missing value leaves
        // the field as it was built.
        FilterIndex = store.ReadInteger(kGlobal, "filter index", 1);
        UsePictureDialog = store.ReadBool(kGlobal, "dialog", false);
        UndoInfinite = store.ReadBool(kGlobal, "undo infinite", false);
        // No range check is done here; callers go through UndoDepth and BackgroundColor.
        UndoBuffer = store.ReadInteger(kGlobal, "undo buffer", 5);
        MemoryType = store.ReadInteger(kGlobal, "memory type", 0);
        AllowMultiOpen = store.ReadBool(kGlobal, "allow multi open", true);
        BgColor = store.ReadInteger(kGlobal, "bgcolor", 0x808080);
        SelDx = store.ReadInteger(kGlobal, "sel dx", 100);
        SelDy = store.ReadInteger(kGlobal, "sel dy", 100);
        ColorFullDialog = store.ReadBool(kGlobal, "color full dialog", true);
    }
    {
        _TK::ARegistry store(_TK::rrCurrentUser, sizeMatchingKey(base).CStr(), _TK::reSjis);
        // Each fallback is the element's current built-in value, so a missing column keeps its
        // default width. The count 18 must match both the array size and the loop in Save.
        for (int i = 0; i < 18; ++i)
            SizeMatchColumns[i] = store.ReadInteger(kColumns, columnName(i).CStr(), SizeMatchColumns[i]);
        SizeMatchMethod = store.ReadInteger(kCombos, "method", 0);
        SizeMatchWidth = AMString(store.ReadString(kCombos, "width", ""));
        SizeMatchHeight = AMString(store.ReadString(kCombos, "height", ""));
        SizeMatchSize = store.ReadInteger(kCombos, "size", 0);
    }
}

void APreference::Save() const
{
    const AMString base = SettingsKey();
    {
        _TK::ARegistry store(_TK::rrCurrentUser, base.CStr(), _TK::reSjis);
        // Every value is written whether or not it changed during the run.
        store.WriteString(kGlobal, "file path", FilePath.CStr());
        store.WriteInteger(kGlobal, "filter index", FilterIndex);
        store.WriteBool(kGlobal, "dialog", UsePictureDialog);
        store.WriteBool(kGlobal, "undo infinite", UndoInfinite);
        store.WriteInteger(kGlobal, "undo buffer", UndoBuffer);
        store.WriteInteger(kGlobal, "memory type", MemoryType);
        store.WriteBool(kGlobal, "allow multi open", AllowMultiOpen);
        store.WriteInteger(kGlobal, "bgcolor", BgColor);
        store.WriteInteger(kGlobal, "sel dx", SelDx);
        store.WriteInteger(kGlobal, "sel dy", SelDy);
        store.WriteBool(kGlobal, "color full dialog", ColorFullDialog);
    }
    {
        // The size-matching values get their own store on the joined key, just as Load reads them.
        _TK::ARegistry store(_TK::rrCurrentUser, sizeMatchingKey(base).CStr(), _TK::reSjis);
        for (int i = 0; i < 18; ++i)
            store.WriteInteger(kColumns, columnName(i).CStr(), SizeMatchColumns[i]);
        store.WriteInteger(kCombos, "method", SizeMatchMethod);
        store.WriteString(kCombos, "width", SizeMatchWidth.CStr());
        store.WriteString(kCombos, "height", SizeMatchHeight.CStr());
        store.WriteInteger(kCombos, "size", SizeMatchSize);
    }
}
