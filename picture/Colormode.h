// The colour mode of a picture: what its file holds, kept with every picture state.
#pragma once

using TColorMode = unsigned char;
constexpr TColorMode mdFullColor = 1;
constexpr TColorMode md256Colors = 2;
constexpr TColorMode md256Greys = 3;
constexpr TColorMode md16Colors = 4;
constexpr TColorMode md16Greys = 5;
constexpr TColorMode md2Colors = 6;
constexpr TColorMode md2Greys = 7;
constexpr TColorMode mdUnknown = 8;
