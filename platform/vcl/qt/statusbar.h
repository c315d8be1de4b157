// A status bar of the toolkit layer: a row of panels of fixed widths, each with its own alignment and
// text, the last panel taking what room is left.
#pragma once

#include <QString>
#include <QWidget>

#include <vector>

class QLabel;

namespace Vcl {

enum TAlignment { taLeftJustify, taRightJustify, taCenter };

class TStatusBar : public QWidget {
public:
    explicit TStatusBar(QWidget* parent);

    // Appends a panel.
    void AddPanel(int width, TAlignment alignment);
    int PanelCount() const { return static_cast<int>(panels_.size()); }
    int PanelWidth(int index) const;
    QString PanelText(int index) const;
    void SetPanelText(int index, const QString& text);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void layoutPanels();

    struct APanel {
        int width;
        QLabel* label;
    };
    std::vector<APanel> panels_;
};

} // namespace Vcl
