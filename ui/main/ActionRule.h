// What a main-window action's enabled state and check mark follow: one rule per row of the action table,
// read by the idle update.
#pragma once

#include <cstdint>

// When an action is enabled. Every rule but Untouched, Always and ClipboardBitmap also needs a front
// picture: with none, the action is disabled. A new rule is a value here and its case in Enabled
// (MainForm_Update.cpp); without the case the build stops.
enum class AEnable : std::uint8_t {
    Untouched,       // the update leaves it as the form made it (open, exit, tool-bar toggles, setup, help)
    Always,          // even with no picture open (the printer setup)
    ClipboardBitmap, // the clipboard holds a bitmap, with or without a picture
    Picture,         // any picture open
    TwoPictures,     // two or more pictures open
    CanSave,         // the front picture can be saved under its name
    CanSaveAs,       // the front picture can be saved under a new name
    Undo,            // the front picture can undo
    Redo,            // the front picture can redo
    AnyUndo,         // some picture can undo
    AnyRedo,         // some picture can redo
    Selection,       // the front picture is selecting
    SelectionArea,   // the front picture is selecting and its region has a width and a height
    FullOrGrey,      // the front picture is full colour or 256 grey levels
    FullColour,      // the front picture is full colour
    AnyFullOrGrey,   // some picture is full colour or 256 grey levels
    TwoFullColour,   // two or more pictures open, and two or more of them full colour
};

// Whether an action shows a check mark and what sets it.
enum class ACheck : std::uint8_t {
    None,
    Toggle,    // its own command sets it (the tool-bar toggles)
    Zoom,      // the front view's display size is the rule's value
    Selection, // the front picture's selection state is the rule's value
};

struct AActionRule {
    AEnable enable;
    ACheck check;
    std::uint8_t checkValue; // the display size or selection state that checks it
};
