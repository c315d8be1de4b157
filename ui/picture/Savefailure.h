// Why a save wrote nothing, as the line its failure box adds under the message: the reasons that the
// picture file layer tells apart (picture/Picturefile.h).
#pragma once

#include "lib/Mstring.h"

#include <exception>

// The line for the failure, as Shift-JIS; null for a failure without a reason of its own. A line that
// names a file is valid until the next call.
const AMString* SaveFailureReason(const std::exception_ptr& failure) noexcept;
