// The graph frame of the colour dialogs: one image on which a plot is drawn, one value per pixel column.
// A discrete graph gives the value of each column itself (the histograms); a continuous graph is a
// function y = f(x) sampled once per column between its x limits (the transfer curves). The frame only
// draws: it keeps no data and raises no events.
#pragma once

#include "platform/vcl/qt/image.h"
#include "ui/picture/frame/PainterFrame.h"

#include <QWidget>

// What a discrete plot gives. A graph object answers the same throughout one drawing. Graphs are local
// objects passed by reference; nobody deletes one through this interface.
class ABaseDiscrete2DGraph {
public:
    // True: one pixel per column at the value's height; false: a bar from there down to the bottom edge.
    virtual bool IsPointMode() const = 0;
    virtual TColor GetColor() const = 0;
    virtual double GetYMin() const = 0; // the value of the bottom row
    virtual double GetYMax() const = 0; // the value of the top row
    virtual double GetValue(int column) const = 0;

protected:
    ~ABaseDiscrete2DGraph() = default;
};

class ABaseContinuous2DGraph {
public:
    virtual bool IsPointMode() const = 0;
    virtual TColor GetColor() const = 0;
    virtual double GetXMin() const = 0; // x of the leftmost column
    virtual double GetXMax() const = 0; // x of the rightmost column
    virtual double GetYMin() const = 0;
    virtual double GetYMax() const = 0;
    virtual double GetValue(double x) const = 0;

protected:
    ~ABaseContinuous2DGraph() = default;
};

class TFrame2DGraph : public QWidget {
public:
    explicit TFrame2DGraph(QWidget* owner);

    // Fills the frame; the plot is drawn on its bitmap, made at the image's size when a drawing starts.
    Vcl::TImage* Image;

    // Bounds in the parent's client coordinates; the image follows at once, shown or not.
    void SetBounds(int left, int top, int width, int height);

    // The background of the next drawings; nothing is drawn now.
    void SetBackColor(TColor color);
    // Each fills the whole image with the background, plots the graph and repaints at once. The value
    // of a column is floor((v - YMin) (H - 1) / (YMax - YMin) + 0.5) rows above the bottom row. A value
    // that is not a number draws nothing, and so does every column where the limits give no scale
    // (YMax equal to YMin, or a continuous graph on an image narrower than two columns).
    void DrawContinuous(const ABaseContinuous2DGraph& graph);
    void DrawDiscrete(const ABaseDiscrete2DGraph& graph);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    // Sizes the bitmap to the image, sets the pen for bars, fills the background and, where the columns
    // have values (columns) and the limits give a scale, plots valueAt(i) for every column i.
    template <class ValueAt>
    void plot(bool pointMode, TColor color, double yMin, double yMax, bool columns, ValueAt valueAt);
};
