// The library's failure classes. They carry no text and no data: the class alone tells the catcher
// what went wrong, and the caller picks the message it shows.
#pragma once

#include <exception>

namespace _TK {

// Data the system cannot handle (unknown picture structure or format, pictures under 8 x 8 pixels, ...).
class ALogicError : public std::exception {};

// A byte block too short for the fixed-width header field being read from it.
class ADomainError : public ALogicError {};

// An encoding step that fails for the given picture (JPEG compression at every quality).
class ARuntimeError : public std::exception {};

// A failed system call (version block, shared memory).
class ASystemError : public std::exception {};

// A failed read or write of a file.
class AIOError : public ASystemError {};

} // namespace _TK
