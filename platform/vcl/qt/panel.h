// The panel of the toolkit layer: a plain container with a colour of its own and up to two bevels, an
// outer and an inner one, each raised or lowered and BevelWidth wide, with a border of BorderWidth in the
// panel's colour between them, as the class library draws a panel. Children placed by layouts keep to the
// rectangle inside bevels and border.
#pragma once

#include "platform/vcl/qt/bevel.h"

#include <QWidget>

#include <cstdint>

namespace Vcl {

class TPanel : public QWidget {
public:
    // The class library's default: a raised outer bevel of 1 pixel, no inner bevel, no border.
    explicit TPanel(QWidget* parent, TBevelCut outer = bvRaised, TBevelCut inner = bvNone);

    void SetBevels(TBevelCut outer, TBevelCut inner);
    TBevelCut BevelOuter() const { return outer_; }
    TBevelCut BevelInner() const { return inner_; }
    void SetBevelWidth(int width);
    int BevelWidth() const { return bevelWidth_; }
    void SetBorderWidth(int width);
    int BorderWidth() const { return border_; }

    // The colour as 0x00BBGGRR; only the three low bytes are shown (a colour code with a high byte has
    // no meaning here).
    std::int32_t Color() const { return color_; }
    void SetColor(std::int32_t color);
    // The colour of the panel's text and of child labels that do not set their own.
    void SetFontColor(std::int32_t color);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int frameWidth() const;
    void updateMargins();

    TBevelCut outer_;
    TBevelCut inner_;
    int bevelWidth_ = 1;
    int border_ = 0;
    std::int32_t color_;
};

} // namespace Vcl
