// The pictures of the main window's actions (its image list): small images of 16 x 16 pixels on a
// transparent background, one for each command that has one, named after the command
// (resources/toolbar/FileOpen.png for ActionFileOpen); and the program's own icon, made for each size a
// desktop asks for. Both are image files compiled into the program (resources/toolbar and resources/icon),
// so they can be looked at and changed in any picture editor.
#pragma once

#include <QIcon>
#include <QPixmap>

#include <vector>

constexpr int ActionImageSize = 16;

// The image of one command, by its name; a null pixmap when there is no image of that name.
QPixmap DrawActionImage(const char* command);

// The images of the commands, in their order.
std::vector<QIcon> MakeActionImages(const std::vector<const char*>& commands);

// The program's icon: a framed landscape with a glint of light at its corner, at 16, 24, 32, 48 and 64
// pixels (each drawn for its size, not scaled from another).
QIcon MakeProgramIcon();

// The program's icon at one of those sizes (square, transparent around it); another size is scaled from
// the largest.
QPixmap DrawProgramIcon(int size);
