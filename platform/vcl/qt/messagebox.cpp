#include "platform/vcl/qt/messagebox.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEvent>
#include <QLayout>
#include <QPushButton>
#include <QScreen>
#include <QStyle>

#include <algorithm>
#include <vector>

namespace {

// A box at least as wide as its caption needs in a window manager's title bar. Qt sizes a box to its
// title with room for a few pixels of frame only, and a manager that draws the caption in bold beside an
// icon and three buttons cuts it short in a narrow box.
class ATitledMessageBox : public QMessageBox {
public:
    using QMessageBox::QMessageBox;

protected:
    void showEvent(QShowEvent* event) override
    {
        QMessageBox::showEvent(event);
        fitSize();
    }
    bool event(QEvent* event) override
    {
        // Qt sizes the box again when its layout changes.
        const bool done = QMessageBox::event(event);
        if (event->type() == QEvent::LayoutRequest)
            fitSize();
        return done;
    }

private:
    // Fixes the size from the width Qt has just fixed and from the layout, never from the window's
    // current size: a window manager can report the size the window was made with (100 x 30) after the
    // box was sized, and Qt's own sizing leaves that size alone when the fixed size it sets is the one
    // already set.
    void fitSize()
    {
        QLayout* grid = layout();
        if (!isVisible() || !grid)
            return;
        QFont font = QApplication::font("QMdiSubWindowTitleBar");
        font.setBold(true);
        const QFontMetrics metrics(font);
        // The caption, and beside it the icon and three buttons, each about a line high and square, with
        // the manager's spacing and its own font's wider letters: eight lines' height in all.
        int wanted = metrics.horizontalAdvance(windowTitle()) + 8 * metrics.height();
        if (const QScreen* s = screen())
            wanted = std::min(wanted, s->availableGeometry().width());
        const int across = std::max(minimumWidth(), wanted);
        grid->activate();
        const int down =
            grid->hasHeightForWidth() ? grid->totalHeightForWidth(across) : grid->totalMinimumSize().height();
        setFixedSize(across, down);
        resize(across, down);
    }
};

struct AButtonSpec {
    const char16_t* text;
    int answer;
    QMessageBox::ButtonRole role;
};

std::vector<AButtonSpec> buttonsFor(UINT flags)
{
    const AButtonSpec ok{u"OK", IDOK, QMessageBox::AcceptRole};
    const AButtonSpec cancel{u"キャンセル", IDCANCEL, QMessageBox::RejectRole};
    const AButtonSpec yes{u"はい(&Y)", IDYES, QMessageBox::YesRole};
    const AButtonSpec no{u"いいえ(&N)", IDNO, QMessageBox::NoRole};
    switch (flags & MB_TYPEMASK) {
    case MB_OKCANCEL:
        return {ok, cancel};
    case MB_YESNO:
        return {yes, no};
    case MB_YESNOCANCEL:
        return {yes, no, cancel};
    default:
        return {ok};
    }
}

QMessageBox::Icon iconFor(UINT flags)
{
    switch (flags & MB_ICONMASK) {
    case MB_ICONHAND:
        return QMessageBox::Critical;
    case MB_ICONQUESTION:
        return QMessageBox::Question;
    case MB_ICONEXCLAMATION:
        return QMessageBox::Warning;
    case MB_ICONASTERISK:
        return QMessageBox::Information;
    default:
        return QMessageBox::NoIcon;
    }
}

} // namespace

AMessageBoxLayout BuildMessageBox(QWidget* parent, const QString& text, const QString& caption, UINT flags)
{
    AMessageBoxLayout layout;
    layout.box = std::make_unique<ATitledMessageBox>(parent);
    QMessageBox& box = *layout.box;
    box.setWindowTitle(caption);
    box.setText(text);
    box.setIcon(iconFor(flags));
    // Application-modal even with an owner: while a box waits for its answer no other window of the
    // program can be closed under the command that asked.
    box.setWindowModality(Qt::ApplicationModal);

    std::vector<QPushButton*> buttons;
    for (const AButtonSpec& button : buttonsFor(flags)) {
        QPushButton* b = box.addButton(QString::fromUtf16(button.text), button.role);
        layout.answers[b] = button.answer;
        buttons.push_back(b);
    }
    int defaultAnswer = DefaultMessageBoxAnswer(flags);
    layout.defaultAnswer = defaultAnswer;
    QPushButton* escape = nullptr;
    for (QPushButton* b : buttons) {
        if (layout.answers[b] == defaultAnswer)
            box.setDefaultButton(b);
        if (layout.answers[b] == IDCANCEL)
            escape = b;
    }
    // As on Windows: Escape means Cancel where there is one, OK in a lone OK box, nothing for Yes/No.
    if (!escape && buttons.size() == 1)
        escape = buttons.front();
    if (escape) {
        box.setEscapeButton(escape);
    } else {
        box.setEscapeButton(static_cast<QAbstractButton*>(nullptr));
        box.setWindowFlag(Qt::WindowCloseButtonHint, false);
    }
    return layout;
}

int ExecMessageBox(AMessageBoxLayout& layout)
{
    QMessageBox& box = *layout.box;
    box.exec();
    QAbstractButton* clicked = box.clickedButton();
    if (!clicked)
        clicked = box.escapeButton();
    auto it = layout.answers.find(clicked);
    if (it != layout.answers.end())
        return it->second;
    // A Yes/No box closed by the window manager: no button, so the default answer.
    return layout.defaultAnswer;
}

void LoadMessageBoxIcons()
{
    for (QStyle::StandardPixmap icon : {QStyle::SP_MessageBoxCritical, QStyle::SP_MessageBoxQuestion,
                                        QStyle::SP_MessageBoxWarning, QStyle::SP_MessageBoxInformation})
        QApplication::style()->standardIcon(icon);
}
