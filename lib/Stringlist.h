// A list of byte strings cut from one text at a separator, and joined back.
#pragma once

#include "lib/Containers.h"
#include "lib/Mstring.h"

namespace _TK {

class AStringList : public _CLi<AMString> {
public:
    AStringList() = default;
    AStringList(const AMString& text, const AMString& separator);
    ~AStringList() override;

    // Empties the list, then appends the pieces of `text` between separators (n separators give
    // n + 1 pieces, empty ones included). The search steps over double-byte characters.
    void Split(const AMString& text, const AMString& separator);
    AMString Join(const AMString& separator) const;
    void TrimAll();
    void RemoveEmpty();
};

} // namespace _TK

using AMStringList = _TK::AStringList;
