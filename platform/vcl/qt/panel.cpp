#include "platform/vcl/qt/panel.h"

#include <QHBoxLayout>
#include <QPainter>

#include <algorithm>

namespace Vcl {

namespace {

constexpr std::int32_t clBtnFace = 0xF0F0F0;

// One bevel of a given width along the rectangle's edges: raised is light at the top and left and dark
// at the bottom and right, lowered the other way round.
void drawBevel(QPainter& p, QRect& r, TBevelCut cut, int width)
{
    if (cut == bvNone)
        return;
    const QColor light(0xFF, 0xFF, 0xFF);
    const QColor dark(0xA0, 0xA0, 0xA0);
    const QColor& topLeft = cut == bvRaised ? light : dark;
    const QColor& bottomRight = cut == bvRaised ? dark : light;
    for (int i = 0; i < width && r.width() > 1 && r.height() > 1; ++i) {
        p.setPen(topLeft);
        p.drawLine(r.left(), r.top(), r.right(), r.top());
        p.drawLine(r.left(), r.top(), r.left(), r.bottom());
        p.setPen(bottomRight);
        p.drawLine(r.left(), r.bottom(), r.right(), r.bottom());
        p.drawLine(r.right(), r.top(), r.right(), r.bottom());
        r.adjust(1, 1, -1, -1);
    }
}

} // namespace

std::tuple<TPanel*, TPanel*, TPanel*> MakeButtonRow(QWidget* parent, int height, int borderWidth, int rightWidth)
{
    auto* row = new TPanel(parent, bvNone);
    row->SetBorderWidth(borderWidth);
    row->setFixedHeight(height);
    auto* client = new TPanel(row, bvNone);
    auto* right = new TPanel(row, bvNone);
    right->setFixedWidth(rightWidth);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(client, 1);
    layout->addWidget(right);
    return {row, client, right};
}

QColor QColorOfTColor(std::int32_t color)
{
    return QColor(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF);
}

TPanel::TPanel(QWidget* parent, TBevelCut outer, TBevelCut inner)
    : QWidget(parent), outer_(outer), inner_(inner), color_(clBtnFace)
{
    setAutoFillBackground(true);
    SetColor(clBtnFace);
    updateMargins();
}

TPanel* NewPanel(QWidget* parent, const char* name, TBevelCut outer, TBevelCut inner)
{
    auto* panel = new TPanel(parent, outer, inner);
    panel->setObjectName(name);
    return panel;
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
    QPainter p(this);
    QRect r = rect();
    drawBevel(p, r, outer_, bevelWidth_);
    drawBevel(p, r, inner_, bevelWidth_);
}

} // namespace Vcl
