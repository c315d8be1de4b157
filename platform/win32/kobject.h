// The named objects of this part of the layer (mutexes and file mappings) are kernel objects: a handle
// is a pointer to one, and CloseHandle ends it. The handle type is our own so that it never mixes with
// the file handles of the layer.
#pragma once

#include "platform/win32/wintypes.h"

namespace w32 {

class KernelObject {
public:
    virtual ~KernelObject() = default;
};

} // namespace w32

using HKOBJECT = w32::KernelObject*;

constexpr DWORD INFINITE = 0xFFFFFFFF;
constexpr DWORD WAIT_OBJECT_0 = 0;
constexpr DWORD WAIT_TIMEOUT = 258;
constexpr DWORD WAIT_FAILED = 0xFFFFFFFF;

// Ends the object's handle: a mutex still owned through it is released, a mapping whose last handle
// this was vanishes. Mapped views stay valid until unmapped.
BOOL CloseHandle(HKOBJECT object);
