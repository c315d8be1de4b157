// The class library's horizontal track bar over QSlider. Its change event is valueChanged: raised when the
// position changes, from code too, and never when it is set to the position it already has. The keys move
// it the Windows way, which is not Qt's: Left and Up lower the position, Right and Down raise it, Page Up
// lowers and Page Down raises it by a page, Home and End go to the ends; the wheel turned away from the
// user lowers it.
#pragma once

#include <QSlider>

namespace Vcl {

class TTrackBar : public QSlider {
public:
    explicit TTrackBar(QWidget* parent);

    int Min() const { return minimum(); }
    int Max() const { return maximum(); }
    int Position() const { return value(); }
    // Kept inside the range.
    void SetPosition(int position) { setValue(position); }
    void SetRange(int min, int max) { setRange(min, max); }
    // The step of Page Up and Page Down, and the distance between tick marks (drawn above the bar).
    void SetPageSize(int size) { setPageStep(size); }
    void SetFrequency(int frequency) { setTickInterval(frequency); }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
};

} // namespace Vcl
