#include "lib/Filename.h"

#include "platform/win32/module.h"

namespace _TK {

#define GP_TEMPLATE template <size_t Limit, char Separator, char ExtensionMark, int Reserved>
#define GP_NAME ABasicFileName<Limit, Separator, ExtensionMark, Reserved>

GP_TEMPLATE GP_NAME::ABasicFileName(const char* text)
{
    Normalise(text, StringLength(text));
}

GP_TEMPLATE GP_NAME::ABasicFileName(const AMString& text)
{
    Normalise(text.CStr(), text.Length());
}

GP_TEMPLATE GP_NAME::ABasicFileName(const char* text, size_t count)
{
    Normalise(text, count);
}

GP_TEMPLATE void GP_NAME::Normalise(const char* p, size_t n)
{
    if (n == 0)
        return;
    if (p[0] == Separator) {
        while (n > 1 && p[1] == Separator) {
            ++p;
            --n;
        }
    }
    while (n > 1) {
        const char* last = ReverseFindByte(p, n, Separator);
        if (last != p + n - 1)
            break;
        --n;
    }
    if (n == 0 || n >= Limit)
        return;
    text_ = AMString(p, n);
}

GP_TEMPLATE GP_NAME GP_NAME::ModuleFileName(HMODULE module)
{
    _CVec<char> buffer(MAX_PATH, 0);
    GetModuleFileNameA(module, buffer.data(), MAX_PATH);
    buffer[MAX_PATH - 1] = 0;
    return ABasicFileName(buffer.data());
}

GP_TEMPLATE GP_NAME GP_NAME::ModuleDirectory(HMODULE module)
{
    return ModuleFileName(module).Directory();
}

GP_TEMPLATE GP_NAME GP_NAME::Head() const
{
    if (text_.Length() < 2)
        return *this;
    const size_t i = text_.FindChar(Separator);
    if (i == npos)
        return *this;
    if (i == 0)
        return ABasicFileName(text_.CStr(), 1);
    return ABasicFileName(text_.CStr(), i);
}

GP_TEMPLATE GP_NAME GP_NAME::Tail() const
{
    if (text_.Length() < 2)
        return ABasicFileName();
    const size_t i = text_.FindChar(Separator);
    if (i == npos)
        return ABasicFileName();
    return ABasicFileName(text_.CStr() + i + 1, text_.Length() - i - 1);
}

GP_TEMPLATE GP_NAME GP_NAME::Directory() const
{
    if (text_.Length() < 2)
        return ABasicFileName();
    const size_t i = text_.ReverseFindChar(Separator);
    if (i == npos)
        return ABasicFileName();
    return ABasicFileName(text_.CStr(), i == 0 ? 1 : i);
}

GP_TEMPLATE GP_NAME GP_NAME::Name() const
{
    if (text_.Length() < 2)
        return *this;
    const size_t i = text_.ReverseFindChar(Separator);
    if (i == npos)
        return *this;
    return ABasicFileName(text_.CStr() + i + 1, text_.Length() - i - 1);
}

GP_TEMPLATE GP_NAME GP_NAME::Combine(const ABasicFileName& folderIn, const ABasicFileName& relativeIn)
{
    if (folderIn.Empty())
        return relativeIn;
    static const ABasicFileName up(".."), here(".");
    ABasicFileName folder(folderIn), relative(relativeIn);
    while (!folder.Empty()) {
        const ABasicFileName head = relative.Head();
        if (head == up) {
            folder = folder.Directory();
            relative = relative.Tail();
        } else if (head == here) {
            relative = relative.Tail();
        } else {
            break;
        }
    }
    AMString joined;
    if (!folder.Empty()) {
        if (folder.Length() == 1 && folder.CStr()[0] == Separator) {
            joined += Separator;
        } else {
            joined = folder.text_;
            joined += Separator;
        }
        joined += relative.text_;
    } else {
        joined = relative.text_;
    }
    return ABasicFileName(joined.CStr(), joined.Length());
}

GP_TEMPLATE bool GP_NAME::operator==(const ABasicFileName& other) const
{
    return text_.Length() == other.text_.Length() &&
           CompareNoCaseN(text_.CStr(), text_.Length(), other.text_.CStr(), other.text_.Length()) == 0;
}

#undef GP_NAME
#undef GP_TEMPLATE

template class ABasicFileName<259, 92, 46, 0>;

} // namespace _TK

int ComparePathNames(const AFileName& a, const AFileName& b)
{
    AFileName ha = a.Head(), hb = b.Head();
    AFileName ra = a.Tail(), rb = b.Tail();
    for (;;) {
        if (ha.Empty() || hb.Empty())
            return int(ha.Length()) - int(hb.Length());
        const int r = CompareNoCaseN(ha.CStr(), ha.Length(), hb.CStr(), hb.Length());
        if (r != 0) {
            if (ra.Empty() && !rb.Empty())
                return -1;
            if (!ra.Empty() && rb.Empty())
                return 1;
            return r;
        }
        ha = ra.Head();
        ra = ra.Tail();
        hb = rb.Head();
        rb = rb.Tail();
    }
}
