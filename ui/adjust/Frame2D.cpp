/*
 * Draws the plots of the graph frame on an image child that SetBounds and resizeEvent keep at the
 * widget's size. One shared routine fills the background and turns one value per column into a
 * row. The two drawing methods differ only in how a column's value is obtained: a discrete graph
 * is asked by column index, and a continuous one at an x stepped evenly across the width.
 */
#include "ui/adjust/Frame2D.h"

#include <algorithm>
#include <cmath>

TFrame2DGraph::TFrame2DGraph(QWidget* owner) : QWidget(owner)
{
    setObjectName("Frame2DGraph");
    Image = new Vcl::TImage(this);
    Image->setObjectName("Image");
    SetBounds(0, 0, 320, 240);
}

void TFrame2DGraph::SetBounds(int left, int top, int width, int height)
{
    setGeometry(left, top, width, height);
    Image->SetBounds(0, 0, width, height);
}

void TFrame2DGraph::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    Image->SetBounds(0, 0, width(), height());
}

void TFrame2DGraph::SetBackColor(TColor color)
{
    // FillRect in plot paints with this brush, so the colour shows from the next drawing.
    Image->Canvas()->BrushColor = static_cast<std::uint32_t>(color);
}

template <class ValueAt>
void TFrame2DGraph::plot(bool pointMode, TColor color, double yMin, double yMax, bool columns, ValueAt valueAt)
{
    const int w = Image->Width();
    const int h = Image->Height();
    Graphics::TBitmap& picture = Image->Picture();
    if (picture.Width() != w || picture.Height() != h)
        picture.SetSize(w, h);
    Graphics::TCanvas* canvas = Image->Canvas();
    // Point mode sets pixels in the colour itself, so only bars need the pen.
    if (!pointMode)
        canvas->PenColor = static_cast<std::uint32_t>(color);
    canvas->FillRect(RECT{0, 0, w, h});
    // Equal limits make this infinite or NaN, and the isfinite test then skips every column.
    const double ky = (h - 1) / (yMax - yMin);
    if (w > 0 && h > 0 && columns && std::isfinite(ky)) {
        for (int i = 0; i < w; ++i) {
            // Example: h = 100 on 0 .. 0.05, value 0.025: 0.025 x 1980 + 0.5 = 50, so y = 50 and
            // row 49.
            const double scaled = std::floor((valueAt(i) - yMin) * ky + 0.5);
            if (!std::isfinite(scaled))
                continue;
            // Clamped while still a double, so that a value far outside the range converts safely.
            const int y = static_cast<int>(std::fmin(std::fmax(scaled, -1.0), static_cast<double>(h)));
            if (pointMode) {
                // A value clamped to -1 or h gives row h or -1, so points outside the range draw
                // nothing.
                const int row = h - 1 - y;
                if (row >= 0 && row < h)
                    canvas->SetPixel(i, row, static_cast<std::uint32_t>(color));
                continue;
            }
            canvas->MoveTo(i, h - 1 - std::min(std::max(y, 0), h - 1));
            canvas->LineTo(i, h);
        }
    }
    Image->repaint();
}

void TFrame2DGraph::DrawContinuous(const ABaseContinuous2DGraph& graph)
{
    const int w = Image->Width();
    const double xMin = graph.GetXMin();
    // Under two columns dx is NaN, which clears the columns flag; with w = 256 on 0 .. 255, dx = 1
    // and column i samples x = i.
    const double dx = w >= 2 ? (graph.GetXMax() - xMin) / (w - 1) : NAN;
    plot(graph.IsPointMode(), graph.GetColor(), graph.GetYMin(), graph.GetYMax(), std::isfinite(dx),
         [&](int i) { return graph.GetValue(xMin + i * dx); });
}

void TFrame2DGraph::DrawDiscrete(const ABaseDiscrete2DGraph& graph)
{
    plot(graph.IsPointMode(), graph.GetColor(), graph.GetYMin(), graph.GetYMax(), true,
         [&](int i) { return graph.GetValue(i); });
}
