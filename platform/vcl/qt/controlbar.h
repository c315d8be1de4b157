// The class library's control bar: tool bars as bands in rows, each band a control with a grip to its
// left that the user drags to move the band along its row or to another row. A band's place is its
// control's Left and Top in the bar; the band's frame adds the insets around the control (the grip on the
// left). Rows come from the bands' tops; empty rows close up. Within a row the bands keep their order by
// Left and never overlap: a band is pushed right past the one before it, and left where it would reach past
// the bar's right edge (unless the bands before it leave no room). Once a drag ends, every band stands
// where it is shown, so a band dropped next is ordered by what the user sees. The bar sizes its height to
// its rows, and every band is as wide as its control wants, unless OnBandInfo gives another width.
#pragma once

#include <QRect>
#include <QWidget>

#include <functional>
#include <vector>

namespace Vcl {

class TControlBar : public QWidget {
    Q_OBJECT
public:
    // The frame around a band's control: the grip on the left, a margin on the other sides.
    static constexpr int InsetLeft = 11;
    static constexpr int InsetTop = 2;
    static constexpr int InsetRight = 2;
    static constexpr int InsetBottom = 2;

    explicit TControlBar(QWidget* parent);

    // Adds a control (a tool bar) as a band at its place, shown or hidden.
    void AddBand(QWidget* control, int left, int top, bool visible);

    // The place of the band's control (for a hidden band: the place it keeps for when it is shown).
    int BandLeft(const QWidget* control) const;
    int BandTop(const QWidget* control) const;
    bool BandVisible(const QWidget* control) const;
    // Each setter lays the bar out again.
    void SetBandLeft(QWidget* control, int left);
    void SetBandTop(QWidget* control, int top);
    void SetBandVisible(QWidget* control, bool visible);

    // The bands in the order they were added.
    std::vector<QWidget*> Bands() const;

    // Asked for every visible band at each layout, row by row from the left, with its insets (left, top,
    // right, bottom as a rectangle's edges) and its control's own width; the handler may change that
    // width. The control then stands at its place in the row, the bands after it at their own widths.
    std::function<void(QWidget* control, const QRect& insets, int& preferredWidth)> OnBandInfo;

    // Places the bands and sizes the bar's height; Resized follows when the height changed.
    void Relayout();
    // The height of every row: the highest control with its insets.
    int RowHeight() const { return rowHeight(); }

signals:
    void Resized();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    // A band's left as asked (by the program or a drag) orders the bands in their row; where the layout
    // put its control is what BandLeft reports, and what every band asks for once a drag ends. The top is
    // the row's, once the rows have closed up.
    struct ABand {
        QWidget* control;
        int left;
        int top;
        bool visible;
    };
    ABand* find(const QWidget* control);
    const ABand* find(const QWidget* control) const;
    // The index of the band whose grip is under the point, -1 when none.
    int bandAtGrip(const QPoint& point) const;
    // Every row is as high as the highest control with its insets.
    int rowHeight() const;
    // Places the controls of a row's bands (in order of their asked lefts) at their current widths.
    void placeRow(const std::vector<size_t>& members);

    std::vector<ABand> bands_;
    bool layingOut_ = false;
    int dragged_ = -1;
    int dragOffset_ = 0;
    bool dragMoved_ = false;
};

} // namespace Vcl
