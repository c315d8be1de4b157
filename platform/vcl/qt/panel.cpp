#include "platform/vcl/qt/panel.h"

#include <QPainter>

#include <algorithm>

namespace Vcl {

TPanel::TPanel(QWidget* parent, TBevelCut outer, TBevelCut inner)
    : QWidget(parent), outer_(outer), inner_(inner), color_(clBtnFace)
{
    setAutoFillBackground(true);
    SetColor(clBtnFace);
    updateMargins();
}

void TPanel::SetBevels(TBevelCut outer, TBevelCut inner)
{
    outer_ = outer;
    inner_ = inner;
    updateMargins();
    update();
}

void TPanel::SetBevelWidth(int width)
{
    bevelWidth_ = std::max(width, 0);
    updateMargins();
    update();
}

void TPanel::SetBorderWidth(int width)
{
    border_ = std::max(width, 0);
    updateMargins();
    update();
}

void TPanel::SetColor(std::int32_t color)
{
    color_ = color;
    QPalette p = palette();
    p.setColor(QPalette::Window, QColorOfTColor(color));
    setPalette(p);
}

void TPanel::SetFontColor(std::int32_t color)
{
    QPalette p = palette();
    p.setColor(QPalette::WindowText, QColorOfTColor(color));
    setPalette(p);
}

int TPanel::frameWidth() const
{
    return ((outer_ != bvNone) + (inner_ != bvNone)) * bevelWidth_ + border_;
}

void TPanel::updateMargins()
{
    const int m = frameWidth();
    setContentsMargins(m, m, m, m);
}

void TPanel::paintEvent(QPaintEvent*)
{
    // The border between the bevels has the panel's colour, which the background already gave it.
    QPainter p(this);
    QRect r = rect();
    DrawBevel(p, r, outer_, bevelWidth_);
    r.adjust(border_, border_, -border_, -border_);
    DrawBevel(p, r, inner_, bevelWidth_);
}

} // namespace Vcl
