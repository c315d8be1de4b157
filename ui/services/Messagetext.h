// The program's message table: operation titles in angle brackets (the first line of an error
// message), error messages, questions, information labels, colour-mode and colour-space names and the
// help texts of the setup dialog, each addressed by its fixed number.
//
// Texts are Shift-JIS. "\n" inside a message is a line feed; "%s" is left for FormatArg. The help
// texts (118 to 121) break lines with CR LF and leave an empty line between paragraphs, as a memo
// shows them.
#pragma once

#include "lib/Mstring.h"

constexpr int MessageTextCount = 122;

// The entries the program uses, by what they say.
enum MessageIndex : int {
    // Operation titles, the first line of a command's messages.
    miPrintSimpleTitle = 0,
    miPrintPreciseTitle = 1,
    miUndoTitle = 2,
    miUndoAllTitle = 3,
    miRedoTitle = 4,
    miRedoAllTitle = 5,
    miShowS0100AllTitle = 6,
    miShowAdjustAllTitle = 7,
    miDisplaySizeTitle = 8,
    miCopyToBufferTitle = 9,
    miCopyToClipboardTitle = 10,
    miPasteFromBufferTitle = 11,
    miPasteFromClipboardTitle = 12,
    miTrimTitle = 13,
    miRotateTitle = 14,
    miResizeTitle = 15,
    miColorModeTitle = 16,
    miColorTitle = 17,
    miSharpTitle = 18,
    miSharpEdgeTitle = 19,
    miSmoothTitle = 20,
    miSmoothEdgeTitle = 21,
    miNoiseClear1Title = 22,
    miNoiseClear2Title = 23,
    miNegaPosiTitle = 24,
    miAnalysisTitle = 25,
    miColorMatch1Title = 26,
    miColorMatch2Title = 27,
    miLoadTitle = 29,
    miSaveTitle = 30,
    miPrinterSetupTitle = 31,
    // Failures and refusals.
    miNoMemory = 32,
    miNoResource = 33,
    miKrdFailure = 34,
    miNoPrinter = 35,
    miPrinterUnfit = 36,
    miDisplayChanged = 37,
    miSavedLowerQuality = 38,
    miUnknownFormatChosen = 39,
    miUnknownFormat = 40,
    miTooSmall = 41,
    miSaved256ColorsAsFull = 42,
    miSaved2GreysAs256 = 43,
    miNoHelpFile = 44,
    miPrintFailed = 45,
    miOpenFailed = 46,
    miOpenNoAccess = 47,
    miOpenUnknownFormat = 48,
    miLoadNoAccess = 49,
    miLoadBadData = 50,
    miPasteBadData = 51,
    miClipboardOpenFailed = 52,
    miSaveNoAccess = 53,
    miSaveCompressionFailed = 54,
    miSaveUnknownFormat = 55,
    // Questions.
    miPrintPreciseQuestion = 56,
    miPrintAllQuestion = 57,
    miPrintPreciseAllQuestion = 58,
    miSaveChangedQuestion = 59,
    miSaveAsJpegQuestion = 60,
    miSaveAsBitmapQuestion = 61,
    miOverwriteQuestion = 62,
    miStopQuestion = 63,
    miPresetOverwriteQuestion = 64,
    miPresetDeleteQuestion = 65,
    // Labels of the picture information.
    miInfoNumber = 66,
    miInfoName = 67,
    miInfoSize = 68,
    miInfoPixels = 69,
    miInfoPixelCount = 70,
    miInfoColors = 71,
    miInfoColorCount = 72,
    miInfoMode = 73,
    // The colour-mode names (ColorModeMessage) and the unknown mode.
    miModeFullColor = 76,
    miModeUnknown = 83,
    // Words of the strength dialog.
    miStrengthCurrent = 85,
    miStrengthMedium = 86,
    miSharpStrengthCaption = 87,
    miSmoothStrengthCaption = 88,
    miStrong = 89,
    miWeak = 90,
    // Colour-space names, then the channel names of RGB (96 to 98) and CMY (99 to 101).
    miRGBColor = 91,
    miHLSColor = 92,
    miCMYColor = 93,
    miYIQColor = 94,
    miYCrCbColor = 95,
    miRed = 96,
    miCyan = 99,
    // Words of the colour-adjustment dialogs: the preset name, then shift, scale, gamma and rotation.
    miPresetName = 107,
    miShiftWord = 108,
    // Words of the resize and size-matching dialogs.
    miWidth = 112,
    miHeight = 113,
    miPixelUnit = 114,
    miPortrait = 115,
    miLandscape = 116,
    miSquare = 117,
    // Help texts of the setup dialog.
    miHelpUndoBuffer = 118,
    miHelpPictureDialog = 119,
    miHelpMemoryType = 120,
    miHelpColorInfo = 121,
};

// Entry `index` of the program's message table, as Shift-JIS; an index outside 0..121 gives the empty
// text. The table is converted once, on first use; the reference stays valid for the program's life.
const AMString& MessageText(int index);

// The number of the message that names a colour mode (TColorMode 1 to 7), -1 for any other value.
int ColorModeMessage(int mode);
