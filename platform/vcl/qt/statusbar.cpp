#include "platform/vcl/qt/statusbar.h"

#include <QFrame>
#include <QLabel>

namespace Vcl {

TStatusBar::TStatusBar(QWidget* parent) : QWidget(parent)
{
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, QColor(0xF0, 0xF0, 0xF0));
    p.setColor(QPalette::WindowText, Qt::black);
    setPalette(p);
}

void TStatusBar::AddPanel(int width, TAlignment alignment)
{
    auto* label = new QLabel(this);
    label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    label->setAlignment(Qt::AlignVCenter |
                        (alignment == taCenter        ? Qt::AlignHCenter
                         : alignment == taRightJustify ? Qt::AlignRight
                                                       : Qt::AlignLeft));
    label->show();
    panels_.push_back({width, label});
    layoutPanels();
}

int TStatusBar::PanelWidth(int index) const
{
    return panels_.at(static_cast<size_t>(index)).width;
}

QString TStatusBar::PanelText(int index) const
{
    return panels_.at(static_cast<size_t>(index)).label->text();
}

void TStatusBar::SetPanelText(int index, const QString& text)
{
    panels_.at(static_cast<size_t>(index)).label->setText(text);
}

void TStatusBar::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layoutPanels();
}

void TStatusBar::layoutPanels()
{
    int x = 0;
    for (size_t i = 0; i < panels_.size(); ++i) {
        int w = i + 1 == panels_.size() ? std::max(panels_[i].width, width() - x) : panels_[i].width;
        panels_[i].label->setGeometry(x, 0, w, height());
        x += w;
    }
}

} // namespace Vcl
