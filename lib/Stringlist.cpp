/*
 * Splits a text into pieces at a separator, joins pieces back with a separator, trims every piece
 * and drops empty ones. With a non-empty separator, Join with the separator used in Split gives
 * back the original text.
 */
#include "lib/Stringlist.h"

namespace _TK {

AStringList::AStringList(const AMString& text, const AMString& separator)
{
    Split(text, separator);
}

AStringList::~AStringList()
{
    clear();
}

void AStringList::Split(const AMString& text, const AMString& separator)
{
    clear();
    size_t position = 0;
    // An empty separator would be found at every position without moving on: the text stays whole.
    if (!separator.Empty()) {
        for (;;) {
            size_t found = text.FindString(position, separator);
            if (found == AMString::npos)
                break;
            push_back(AMString(text.CStr() + position, found - position));
            // The search resumes just past the separator. With text "a,,b" and separator "," the
            // pieces are "a", "" and "b".
            position = found + separator.Length();
        }
    }
    // The piece after the last separator is always added, so an empty text gives one empty piece.
    push_back(AMString(text.CStr() + position, text.Length() - position));
}

AMString AStringList::Join(const AMString& separator) const
{
    AMString out("");
    // No separator goes before the first item: items a, b, c joined with "," give "a,b,c", and an
    // empty list gives an empty string.
    bool first = true;
    for (const AMString& item : *this) {
        if (!first)
            out += separator;
        out += item;
        first = false;
    }
    return out;
}

void AStringList::TrimAll()
{
    for (AMString& item : *this)
        item = TrimText(item);
}

void AStringList::RemoveEmpty()
{
    for (iterator it = begin(); it != end();) {
        // The successor is taken before the element may be erased, so the walk never steps on from
        // an erased element.
        iterator next = it;
        ++next;
        if (it->Length() == 0)
            Erase(it);
        it = next;
    }
}

} // namespace _TK
