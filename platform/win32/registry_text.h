// The store's text form. A header line, then for each key that holds values or has no sub-keys a line
// "[path]" (its full path, parts joined by "\") followed by its values as "name"=type:"bytes". A key
// with sub-keys and no values has no line of its own: the first sub-key's line makes it, in the same
// place. Bytes outside printable ASCII, "\" and '"' are escaped.
#pragma once

#include "platform/win32/registry_tree.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace w32::reg {

// Splits a key path at its single-byte "\" separators into at most kMaxKeyDepth - depthAbove parts of at
// most kMaxKeyNameChars characters; false for an empty part or beyond those bounds. "" gives no parts.
bool SplitPath(std::string_view path, std::vector<std::string>& parts, size_t depthAbove = 0);

// Takes the text form in pieces, in order; false stops the writing.
using ATextSink = std::function<bool(std::string_view)>;

// Hands the text form of the tree below top (the header included) to the sink in pieces of some 64 KiB,
// so that no copy of a whole large store is made; false when the sink stopped it.
bool Serialise(const AKey& top, const ATextSink& sink);

// Appends the text form to out.
void Serialise(const AKey& top, std::string& out);

// Reads a whole text form into top, which starts empty; false when the text is damaged in any way.
bool Parse(std::string_view text, AKey& top);

} // namespace w32::reg
