#include "ui/adjust/Frame2D.h"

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
    Image->Canvas()->BrushColor = static_cast<std::uint32_t>(color);
}

bool TFrame2DGraph::begin(bool pointMode, TColor color)
{
    const int w = Image->Width();
    const int h = Image->Height();
    Graphics::TBitmap& picture = Image->Picture();
    if (picture.Width() != w || picture.Height() != h)
        picture.SetSize(w, h);
    Graphics::TCanvas* canvas = Image->Canvas();
    if (!pointMode)
        canvas->PenColor = static_cast<std::uint32_t>(color);
    canvas->FillRect(RECT{0, 0, w, h});
    return w > 0 && h > 0;
}

void TFrame2DGraph::plotColumn(int column, double value, double yMin, double ky, bool pointMode, TColor color)
{
    const int h = Image->Height();
    const double scaled = std::floor((value - yMin) * ky + 0.5);
    if (!std::isfinite(scaled))
        return;
    // Clamped while still a double, so that a value far outside the range converts safely.
    const int y = static_cast<int>(std::fmin(std::fmax(scaled, -1.0), static_cast<double>(h)));
    Graphics::TCanvas* canvas = Image->Canvas();
    if (pointMode) {
        const int row = h - 1 - y;
        if (row >= 0 && row < h)
            canvas->SetPixel(column, row, static_cast<std::uint32_t>(color));
        return;
    }
    const int row = h - 1 - std::min(std::max(y, 0), h - 1);
    canvas->MoveTo(column, row);
    canvas->LineTo(column, h);
}

void TFrame2DGraph::DrawContinuous(const ABaseContinuous2DGraph& graph)
{
    const bool pointMode = graph.IsPointMode();
    if (begin(pointMode, pointMode ? 0 : graph.GetColor())) {
        const int w = Image->Width();
        const int h = Image->Height();
        const double xMin = graph.GetXMin();
        const double dx = w >= 2 ? (graph.GetXMax() - xMin) / (w - 1) : NAN;
        const double yMin = graph.GetYMin();
        const double ky = (h - 1) / (graph.GetYMax() - yMin);
        if (std::isfinite(dx) && std::isfinite(ky))
            for (int i = 0; i < w; ++i)
                plotColumn(i, graph.GetValue(xMin + i * dx), yMin, ky, pointMode, pointMode ? graph.GetColor() : 0);
    }
    Image->repaint();
}

void TFrame2DGraph::DrawDiscrete(const ABaseDiscrete2DGraph& graph)
{
    const bool pointMode = graph.IsPointMode();
    if (begin(pointMode, pointMode ? 0 : graph.GetColor())) {
        const int w = Image->Width();
        const int h = Image->Height();
        const double yMin = graph.GetYMin();
        const double ky = (h - 1) / (graph.GetYMax() - yMin);
        if (std::isfinite(ky))
            for (int i = 0; i < w; ++i)
                plotColumn(i, graph.GetValue(i), yMin, ky, pointMode, pointMode ? graph.GetColor() : 0);
    }
    Image->repaint();
}
