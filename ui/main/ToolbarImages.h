// The pictures of the main window's actions (its image list): 35 small images of 16 x 16 pixels, drawn
// here with plain shapes on a transparent background, addressed by the actions' image indexes; and the
// program's own icon, drawn the same way at the sizes a desktop asks for.
#pragma once

#include <QIcon>
#include <QPixmap>

#include <vector>

constexpr int ActionImageCount = 35;
constexpr int ActionImageSize = 16;

// The image of one index (0 to ActionImageCount - 1); an index outside gives an empty, transparent image.
QPixmap DrawActionImage(int index);

// Every image, in index order.
std::vector<QIcon> MakeActionImages();

// The program's icon: a framed landscape with a glint of light at its corner, drawn at 16, 24, 32, 48 and
// 64 pixels (each drawn for its size, not scaled from another).
QIcon MakeProgramIcon();

// The program's icon at one size (square, transparent around it).
QPixmap DrawProgramIcon(int size);
