#include "ui/main/ToolbarImages.h"

#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

#include <cmath>
#include <utility>

namespace {

const QColor kInk(0x20, 0x28, 0x48);
const QColor kBlue(0x30, 0x68, 0xC8);
const QColor kLightBlue(0xA8, 0xC8, 0xF0);
const QColor kWhite(0xFF, 0xFF, 0xFF);
const QColor kPaper(0xF8, 0xF8, 0xF0);
const QColor kYellow(0xE8, 0xC0, 0x50);
const QColor kLightYellow(0xF8, 0xE4, 0x98);
const QColor kBrown(0x80, 0x60, 0x20);
const QColor kRed(0xD0, 0x28, 0x20);
const QColor kGreen(0x20, 0x90, 0x40);
const QColor kGrey(0xA0, 0xA0, 0xA0);

// Digits 3 pixels wide and 5 high, one row of three bits each, and ":" as one column.
const char* const kDigits[10] = {"111101101101111", "010110010010111", "111001111100111", "111001111001111",
                                 "101101111001001", "111100111001111", "111100111101111", "111001001001001",
                                 "111101111101111", "111101111001111"};

// Draws a text of digits and ":" in the small pixel font with its top left at (x, y); gives its width.
int PixelText(QPainter& p, int x, int y, const char* text, const QColor& colour)
{
    const int start = x;
    for (const char* c = text; *c; ++c) {
        if (*c == ':') {
            p.fillRect(x, y + 1, 1, 1, colour);
            p.fillRect(x, y + 3, 1, 1, colour);
            x += 2;
            continue;
        }
        const char* bits = kDigits[*c - '0'];
        for (int row = 0; row < 5; ++row)
            for (int column = 0; column < 3; ++column)
                if (bits[row * 3 + column] == '1')
                    p.fillRect(x + column, y + row, 1, 1, colour);
        x += 4;
    }
    return x - start - 1;
}

int PixelTextWidth(const char* text)
{
    int width = 0;
    for (const char* c = text; *c; ++c)
        width += *c == ':' ? 2 : 4;
    return width - 1;
}

// A rectangle's outline and filling, both edges inside the rectangle given by its corners.
void Box(QPainter& p, int left, int top, int right, int bottom, const QColor& fill, const QColor& line = kInk)
{
    p.fillRect(left, top, right - left + 1, bottom - top + 1, fill);
    p.setPen(line);
    p.drawRect(left, top, right - left, bottom - top);
}

// A window: a frame with a title bar.
void Window(QPainter& p, int left, int top, int right, int bottom)
{
    Box(p, left, top, right, bottom, kWhite);
    p.fillRect(left + 1, top + 1, right - left - 1, 2, kBlue);
}

// The picture that a rotation or a mirror acts on: a small landscape with a sun.
void Scene(QPainter& p, int left, int top, int right, int bottom)
{
    Box(p, left, top, right, bottom, kLightBlue);
    p.fillRect(left + 1, bottom - 2, right - left - 1, 2, kGreen);
    p.fillRect(left + 2, top + 2, 2, 2, kYellow);
}

void Triangle(QPainter& p, QPointF a, QPointF b, QPointF c, const QColor& colour)
{
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawPolygon(QPolygonF({a, b, c}));
    p.setBrush(Qt::NoBrush);
}

// A curved arrow on a circle around (cx, cy): from the start angle through the sweep (degrees,
// counter-clockwise positive), its head at the end pointing along the curve.
void ArcArrow(QPainter& p, double cx, double cy, double radius, double start, double sweep, const QColor& colour)
{
    p.setRenderHint(QPainter::Antialiasing, true);
    QPainterPath path;
    const QRectF circle(cx - radius, cy - radius, 2 * radius, 2 * radius);
    path.arcMoveTo(circle, start);
    path.arcTo(circle, start, sweep);
    p.setPen(QPen(colour, 2, Qt::SolidLine, Qt::FlatCap));
    p.drawPath(path);
    // The head: the tangent at the end, in the direction of travel.
    const double end = (start + sweep) * M_PI / 180;
    const QPointF tip(cx + radius * std::cos(end), cy - radius * std::sin(end));
    const double sign = sweep > 0 ? 1 : -1;
    const QPointF along(-std::sin(end) * sign, -std::cos(end) * sign);
    const QPointF across(along.y(), -along.x());
    Triangle(p, tip + along * 3.5, tip - along * 1.0 + across * 3.5, tip - along * 1.0 - across * 3.5, colour);
    p.setRenderHint(QPainter::Antialiasing, false);
}

// A straight arrow with its head at `to`.
void Arrow(QPainter& p, QPointF from, QPointF to, const QColor& colour, double head = 3)
{
    p.setRenderHint(QPainter::Antialiasing, true);
    const QPointF d = to - from;
    const double length = std::hypot(d.x(), d.y());
    const QPointF along = d / length;
    const QPointF across(along.y(), -along.x());
    p.setPen(QPen(colour, 1.5, Qt::SolidLine, Qt::FlatCap));
    p.drawLine(from, to - along * head);
    Triangle(p, to, to - along * head + across * head, to - along * head - across * head, colour);
    p.setRenderHint(QPainter::Antialiasing, false);
}

// The undo or redo arrow: a half circle with its head pointing down on the left (undo) or the right.
void HistoryArrow(QPainter& p, bool undo, int dy = 0)
{
    if (undo)
        ArcArrow(p, 8.5, 9.5 + dy, 5, 0, 160, kBlue);
    else
        ArcArrow(p, 7.5, 9.5 + dy, 5, 180, -160, kBlue);
}

// The sign of a command for every picture: a stack of two small pages in the bottom right corner.
void AllBadge(QPainter& p)
{
    Box(p, 9, 8, 14, 13, kPaper);
    Box(p, 11, 10, 15, 15, kPaper);
}

// The selection: a dashed frame (by default the image less a margin of 2), with the edges of the state
// marked.
void Selection(QPainter& p, bool left, bool top, bool right, bool bottom, int l = 2, int t = 2, int r = 13, int b = 13)
{
    p.fillRect(l, t, r - l + 1, b - t + 1, QColor(0xE8, 0xF0, 0xFF));
    p.setPen(QPen(kInk, 1, Qt::DashLine));
    p.drawRect(l, t, r - l, b - t);
    p.setPen(Qt::NoPen);
    if (left)
        p.fillRect(l - 1, t - 1, 3, b - t + 3, kRed);
    if (top)
        p.fillRect(l - 1, t - 1, r - l + 3, 3, kRed);
    if (right)
        p.fillRect(r - 1, t - 1, 3, b - t + 3, kRed);
    if (bottom)
        p.fillRect(l - 1, b - 1, r - l + 3, 3, kRed);
}

// A corner of the selection: its two edges, each half as long.
void SelectionCorner(QPainter& p, bool top, bool left)
{
    Selection(p, false, false, false, false);
    const int x = left ? 1 : 8, y = top ? 1 : 8;
    const int edgeX = left ? 1 : 12, edgeY = top ? 1 : 12;
    p.fillRect(x, edgeY, 7, 3, kRed);
    p.fillRect(edgeX, y, 3, 7, kRed);
}

// The magnifying glass of the display sizes with the size in digits under it.
void Zoom(QPainter& p, const char* digits)
{
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(QPen(kInk, 1.5));
    p.setBrush(kLightBlue);
    p.drawEllipse(QRectF(3.5, 0.75, 6.5, 6.5));
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(kBrown, 2, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(9.5, 7), QPointF(12.5, 9.5));
    p.setRenderHint(QPainter::Antialiasing, false);
    PixelText(p, (16 - PixelTextWidth(digits)) / 2, 11, digits, kInk);
}

// A picture filling its frame, with arrows out to the frame's corners.
void Fit(QPainter& p, int left, int top, int right, int bottom)
{
    Box(p, left, top, right, bottom, kLightBlue);
    const QPointF centre((left + right + 1) / 2.0, (top + bottom + 1) / 2.0);
    const double inset = 2.5;
    Arrow(p, centre, QPointF(left + inset, top + inset), kInk, 2.5);
    Arrow(p, centre, QPointF(right + 1 - inset, bottom + 1 - inset), kInk, 2.5);
}

void Floppy(QPainter& p)
{
    Box(p, 1, 1, 14, 14, kBlue);
    Box(p, 4, 1, 11, 6, kWhite);
    p.fillRect(9, 2, 2, 4, kInk);
    Box(p, 4, 9, 11, 14, kGrey);
}

void RedCross(QPainter& p, int left, int top, int size)
{
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(QPen(kRed, 2, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(left, top), QPointF(left + size, top + size));
    p.drawLine(QPointF(left + size, top), QPointF(left, top + size));
    p.setRenderHint(QPainter::Antialiasing, false);
}

void Draw(QPainter& p, int index)
{
    switch (index) {
    case 0: // open: an open folder
        p.setPen(kBrown);
        p.setBrush(kYellow);
        p.drawPolygon(QPolygon({QPoint(1, 3), QPoint(6, 3), QPoint(7, 4), QPoint(13, 4), QPoint(13, 13), QPoint(1, 13)}));
        p.setBrush(kLightYellow);
        p.drawPolygon(QPolygon({QPoint(4, 7), QPoint(15, 7), QPoint(13, 13), QPoint(1, 13)}));
        p.setBrush(Qt::NoBrush);
        break;
    case 1: // save
        Floppy(p);
        break;
    case 2: // picture information: an "i" in a circle
        p.setRenderHint(QPainter::Antialiasing, true);
        p.setPen(kInk);
        p.setBrush(kBlue);
        p.drawEllipse(QRectF(0.5, 0.5, 15, 15));
        p.setBrush(Qt::NoBrush);
        p.setRenderHint(QPainter::Antialiasing, false);
        p.fillRect(7, 3, 2, 2, kWhite);
        p.fillRect(7, 6, 2, 7, kWhite);
        p.fillRect(6, 6, 1, 1, kWhite);
        p.fillRect(6, 12, 4, 1, kWhite);
        break;
    case 3: // undo
        HistoryArrow(p, true);
        break;
    case 4: // redo
        HistoryArrow(p, false);
        break;
    case 5:
        Zoom(p, "25");
        break;
    case 6:
        Zoom(p, "50");
        break;
    case 7:
        Zoom(p, "100");
        break;
    case 8:
        Zoom(p, "200");
        break;
    case 9:
        Zoom(p, "400");
        break;
    case 10: // fitted to the window
        Fit(p, 0, 1, 15, 14);
        break;
    case 11: // a quarter turn counter-clockwise: from the right up to the top
        Scene(p, 5, 6, 10, 11);
        ArcArrow(p, 7.5, 8.5, 6, -10, 95, kGreen);
        break;
    case 12: // a half turn: from the right over the top down to the left
        Scene(p, 5, 6, 10, 11);
        ArcArrow(p, 7.5, 8.5, 6, -10, 170, kGreen);
        break;
    case 13: // a quarter turn clockwise: from the left up to the top
        Scene(p, 5, 6, 10, 11);
        ArcArrow(p, 7.5, 8.5, 6, 190, -95, kGreen);
        break;
    case 14: { // mirrored left to right: a shape and its mirror image across a dashed axis
        Triangle(p, QPointF(1, 8), QPointF(6.5, 2), QPointF(6.5, 14), kBlue);
        p.setPen(kBlue);
        p.drawPolygon(QPolygon({QPoint(9, 2), QPoint(14, 8), QPoint(9, 14)}));
        p.setPen(QPen(kInk, 1, Qt::DashLine));
        p.drawLine(7, 0, 7, 15);
        p.drawLine(8, 0, 8, 15);
        break;
    }
    case 15: // the selection's left edge
        Selection(p, true, false, false, false);
        break;
    case 16: // top edge
        Selection(p, false, true, false, false);
        break;
    case 17: // right edge
        Selection(p, false, false, true, false);
        break;
    case 18: // bottom edge
        Selection(p, false, false, false, true);
        break;
    case 19: // top left corner
        SelectionCorner(p, true, true);
        break;
    case 20: // top right corner
        SelectionCorner(p, true, false);
        break;
    case 21: // bottom right corner
        SelectionCorner(p, false, false);
        break;
    case 22: // bottom left corner
        SelectionCorner(p, false, true);
        break;
    case 23: // save as: the disk and a pencil
        Floppy(p);
        p.setRenderHint(QPainter::Antialiasing, true);
        p.setPen(QPen(kInk, 1));
        p.setBrush(kYellow);
        p.drawPolygon(QPolygonF({QPointF(14.5, 6), QPointF(16, 7.5), QPointF(9, 14.5), QPointF(7, 15), QPointF(7.5, 13)}));
        p.setBrush(Qt::NoBrush);
        p.setRenderHint(QPainter::Antialiasing, false);
        break;
    case 24: // undo for every picture
        HistoryArrow(p, true, -3);
        AllBadge(p);
        break;
    case 25: // redo for every picture
        HistoryArrow(p, false, -3);
        AllBadge(p);
        break;
    case 26: // every picture at 100 %
        Box(p, 3, 0, 15, 11, kPaper);
        Box(p, 0, 3, 12, 15, kPaper);
        PixelText(p, 2, 7, "1:1", kBlue);
        break;
    case 27: // every picture fitted
        Box(p, 4, 0, 15, 10, kPaper);
        Fit(p, 0, 4, 11, 15);
        break;
    case 28: // side by side
        Window(p, 0, 1, 7, 14);
        Window(p, 8, 1, 15, 14);
        break;
    case 29: // one above the other
        Window(p, 0, 0, 15, 7);
        Window(p, 0, 8, 15, 15);
        break;
    case 30: // every window minimised: two title bars at the bottom, an arrow down to them
        Arrow(p, QPointF(8, 0.5), QPointF(8, 9.5), kInk, 3.5);
        Box(p, 0, 11, 7, 14, kBlue);
        Box(p, 8, 11, 15, 14, kBlue);
        break;
    case 31: // close
        Window(p, 0, 1, 15, 14);
        RedCross(p, 4, 5, 7);
        break;
    case 32: // close every picture
        Window(p, 4, 0, 15, 10);
        Window(p, 0, 4, 11, 15);
        RedCross(p, 3, 8, 5);
        break;
    case 33: // the whole selection moved: a cross of arrows out to the four sides
        Selection(p, false, false, false, false);
        for (QPointF to : {QPointF(8, 1), QPointF(8, 15), QPointF(1, 8), QPointF(15, 8)})
            Arrow(p, QPointF(8, 8), to, kRed, 3);
        break;
    case 34: // the selection's size recorded: its measures beside two edges
        Selection(p, false, false, false, false, 1, 1, 10, 10);
        for (auto [from, to] : {std::pair{QPointF(1, 14), QPointF(11, 14)}, std::pair{QPointF(11, 14), QPointF(1, 14)},
                                std::pair{QPointF(14, 1), QPointF(14, 11)}, std::pair{QPointF(14, 11), QPointF(14, 1)}})
            Arrow(p, from, to, kGreen, 3);
        break;
    default:
        break;
    }
}

} // namespace

QPixmap DrawActionImage(int index)
{
    QImage image(ActionImageSize, ActionImageSize, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter p(&image);
        Draw(p, index);
    }
    return QPixmap::fromImage(image);
}

std::vector<QIcon> MakeActionImages()
{
    std::vector<QIcon> images;
    images.reserve(ActionImageCount);
    for (int i = 0; i < ActionImageCount; ++i)
        images.emplace_back(DrawActionImage(i));
    return images;
}
