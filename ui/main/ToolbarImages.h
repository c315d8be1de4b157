// The pictures of the main window's actions (its image list): 35 small images of 16 x 16 pixels, drawn
// here with plain shapes on a transparent background, addressed by the actions' image indexes.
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
