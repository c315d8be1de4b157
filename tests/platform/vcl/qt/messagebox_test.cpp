#include "platform/vcl/qt/messagebox.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QLayout>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

void Pump()
{
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

std::string Text(const QRect& r)
{
    return std::to_string(r.width()) + "x" + std::to_string(r.height()) + "+" + std::to_string(r.x()) + "+" +
           std::to_string(r.y());
}

// The box is whole: as wide as its caption in a bold title bar, its size fixed at what its layout needs
// there, and its text and every button inside it at no less than their own height.
void ExpectWhole(const QMessageBox& box)
{
    QFont title = QApplication::font("QMdiSubWindowTitleBar");
    title.setBold(true);
    EXPECT_GT(box.width(), QFontMetrics(title).horizontalAdvance(box.windowTitle()));
    EXPECT_EQ(box.minimumSize(), box.size());
    EXPECT_EQ(box.maximumSize(), box.size());
    const QLayout* grid = box.layout();
    ASSERT_NE(grid, nullptr);
    EXPECT_GE(box.height(), grid->hasHeightForWidth() ? grid->totalHeightForWidth(box.width())
                                                      : grid->totalMinimumSize().height());
    std::vector<const QWidget*> parts;
    for (const QLabel* label : box.findChildren<QLabel*>())
        if (label->text() == box.text())
            parts.push_back(label);
    ASSERT_EQ(parts.size(), 1u);
    for (const QAbstractButton* button : box.buttons())
        parts.push_back(button);
    for (const QWidget* part : parts) {
        const QRect at(part->mapTo(&box, QPoint()), part->size());
        EXPECT_TRUE(part->isVisible()) << part->metaObject()->className();
        EXPECT_TRUE(box.rect().contains(at)) << Text(at) << " in " << Text(box.rect());
        EXPECT_GE(at.height(), part->minimumSizeHint().height()) << Text(at);
    }
}

TEST(MessageBox, ABoxIsWholeWhicheverOfCaptionAndTextIsWider)
{
    QWidget owner;
    owner.show();
    const struct {
        const char* name;
        QString text;
        QString caption;
    } boxes[] = {
        {"a caption wider than the text", QStringLiteral(u"はい?"),
         QStringLiteral(u"確認 [画像編集プログラム グリマープレス 版 1.0 試用版のお知らせ]")},
        {"a text wider than the caption",
         QStringLiteral(u"<簡易印刷>\n開かれている全画像を印刷します。\n設定にかかわらず、部数単位での印刷はできません。\n継続"
                        u"しますか?"),
         QStringLiteral(u"確認 [Glimmerpress]")},
    };
    const struct {
        const char* name;
        std::function<void(QMessageBox&)> then;
    } orders[] = {
        {"shown", [](QMessageBox&) {}},
        // A window manager reports the size the window was made with, from before the box was laid out
        // and sized, and then the box is laid out again or shown again.
        {"the size it was made with reported, then laid out again",
         [](QMessageBox& box) {
             box.windowHandle()->resize(100, 30);
             Pump();
             QCoreApplication::postEvent(&box, new QEvent(QEvent::LayoutRequest));
             Pump();
         }},
        {"the size it was made with reported, then shown again by the window system",
         [](QMessageBox& box) {
             box.windowHandle()->resize(100, 30);
             Pump();
             box.setWindowState(Qt::WindowMinimized);
             Pump();
             box.setWindowState(Qt::WindowNoState);
             Pump();
         }},
    };
    for (const auto& b : boxes)
        for (const auto& order : orders)
            for (UINT flags : {MB_YESNO | MB_ICONQUESTION, MB_OK}) {
                SCOPED_TRACE(std::string(b.name) + ", " + order.name + ", flags " + std::to_string(flags));
                AMessageBoxLayout layout = BuildMessageBox(&owner, b.text, b.caption, flags);
                QMessageBox& box = *layout.box;
                box.show();
                Pump();
                order.then(box);
                ExpectWhole(box);
            }
}

} // namespace
