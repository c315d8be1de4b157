#include "ui/main/MainForm.h"

#include "lib/Files.h"
#include "lib/Messagebox.h"
#include "picture/Picturefile.h"
#include "platform/win32/gui.h"
#include "ui/services/Messagetext.h"
#include "ui/services/Preference.h"
#include "ui/picture/Picturefilename.h"

#include <cstdlib>
#include <memory>

namespace {

// The file's path with every link and "." or ".." resolved, empty when it cannot be resolved.
std::string RealPath(const AFileName& name)
{
    const std::string path = PicturePath(name);
    if (path.empty())
        return {};
    std::unique_ptr<char, decltype(&std::free)> real(realpath(path.c_str(), nullptr), &std::free);
    return real ? std::string(real.get()) : std::string();
}

// Whether an open window's file is the named one. The file system tells names apart by case, so two
// names are the same file when their real paths are equal (a link and its target too); a file that no
// longer resolves is the same only under exactly the same name.
bool SameFile(const AFileName& shown, const std::string& wantedPath, const AFileName& wanted)
{
    const std::string shownPath = RealPath(shown);
    if (shownPath.empty() || wantedPath.empty())
        return std::string_view(shown.CStr(), shown.Length()) == std::string_view(wanted.CStr(), wanted.Length());
    return shownPath == wantedPath;
}

} // namespace

bool TFormQuorvane::CheckPictureFile(const AFileName& name, AFileName& path)
{
    path = name;
    // A name without a drive is taken in the program's own folder, never in the current one.
    if (!HasDriveLetter(path))
        path = AFileName::Combine(AFileName::ModuleDirectory(nullptr), path);
    if (!IsFile(path)) {
        ShowMessageBox(Handle(), FormatArg(MessageText(miOpenNoAccess), path.Text()), mkWarning);
        return false;
    }
    if (!IsPictureFileName(path)) {
        ShowMessageBox(Handle(), FormatArg(MessageText(miOpenUnknownFormat), path.Text()), mkWarning);
        return false;
    }
    if (!APreference::Instance()->AllowMultiOpen) {
        const std::string wantedPath = RealPath(path);
        for (TFormPainter* p : Painters) {
            if (SameFile(p->Manager->FileName, wantedPath, path)) {
                p->SetFocus();
                path = AFileName();
                return true;
            }
        }
    }
    return true;
}

bool TFormQuorvane::LoadPictureFile(const AFileName& path, const QPointer<TFormPainter>& painter)
{
    // A window that fails to open has shown why and is closed again.
    bool opened = false;
    FillPainter(painter, [&](TFormPainter* p) { return opened = p->OpenFile(path); });
    return opened;
}

bool TFormQuorvane::OpenStep(const AFileName& name, const std::function<bool()>& step)
{
    try {
        return step();
    } catch (...) {
        ShowMessageBox(Handle(), FormatArg(MessageText(miOpenFailed), name.Text()), mkWarning);
        return false;
    }
}

bool TFormQuorvane::OpenPictureFile(const AFileName& name)
{
    return OpenStep(name, [&] {
        AFileName path;
        return CheckPictureFile(name, path) && (path.Empty() || LoadPictureFile(path, NewPainter()));
    });
}

bool TFormQuorvane::ListGoesOnAfter(bool openedIt, bool last, bool& opened)
{
    if (openedIt) {
        opened = true;
        return true;
    }
    return !last && !AskStopBatch(Handle(), 29);
}

bool TFormQuorvane::OpenPictureFiles(const AFileNames& names)
{
    bool opened = false;
    size_t left = names.size();
    for (const AFileName& name : names)
        if (!ListGoesOnAfter(OpenPictureFile(name), --left == 0, opened))
            break;
    return opened;
}
