// The page control of the toolkit layer in the class library's two button styles: a row of page
// selectors drawn as buttons (tsButtons: raised, the active one pressed) or as flat buttons
// (tsFlatButtons: flat with a separator between them, the active one pressed), over the pages, of which
// the active one shows. The row is one tab stop; its keys are the class library's: Left and Right on the
// focused row choose the neighbouring page, Ctrl+Tab and Ctrl+Shift+Tab the next and previous page (round
// the end) wherever the focus is in the control's window (a window has one page control).
#pragma once

#include <QWidget>

#include <functional>
#include <vector>

class QStackedWidget;

namespace Vcl {

enum TTabStyle { tsButtons, tsFlatButtons };

class TPageSelectors;

class TPageControl : public QWidget {
public:
    TPageControl(QWidget* parent, TTabStyle style);

    // A new page at the end with its selector; the page is the returned sheet, which fills the area below
    // the selectors. The first page added becomes the active one.
    QWidget* AddPage(const QString& caption);

    TTabStyle Style() const { return style_; }
    int PageCount() const { return static_cast<int>(captions_.size()); }
    QWidget* Page(int index) const;
    QString PageCaption(int index) const { return captions_.at(index); }
    int ActivePageIndex() const { return active_; }
    QWidget* ActivePage() const { return Page(active_); }
    // Changing the page from code does not run OnChange, as in the class library.
    void SetActivePage(QWidget* sheet);
    void SetActivePageIndex(int index);
    // Moves to the next page (or the previous one), round the end; runs OnChange.
    void SelectNextPage(bool forward);

    // The row of selectors and one selector's rectangle in it.
    QWidget* Selectors() const;
    QRect SelectorRect(int index) const;

    // Run after the user chose another page.
    std::function<void()> OnChange;

private:
    friend class TPageSelectors;
    void choose(int index);

    TTabStyle style_;
    std::vector<QString> captions_;
    int active_ = -1;
    TPageSelectors* selectors_;
    QStackedWidget* stack_;
};

} // namespace Vcl
