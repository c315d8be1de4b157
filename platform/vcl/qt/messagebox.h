// The message box of the Qt desktop: a QMessageBox laid out as the Windows box of the same flags
// (Japanese button texts, icon, default and Escape buttons).
#pragma once

#include "platform/win32/gui.h"

#include <QMessageBox>

#include <map>
#include <memory>

class QAbstractButton;

struct AMessageBoxLayout {
    std::unique_ptr<QMessageBox> box;
    std::map<QAbstractButton*, int> answers; // the answer code of each button
    int defaultAnswer = IDOK;
};

// Builds the box without showing it (tests look at it; MessageBoxA shows it).
AMessageBoxLayout BuildMessageBox(QWidget* parent, const QString& text, const QString& caption, UINT flags);

// Shows the box modally and returns the answer code of the button pressed (Escape and the close box give
// the Escape button's code).
int ExecMessageBox(AMessageBoxLayout& layout);

// Loads the icons the boxes show. Qt reads the icon theme on first use, a burst of small allocations that
// a box shown when the memory is spent may not get; InstallQtDesktop has it done after the start.
void LoadMessageBoxIcons();
