#include "ui/main/ToolbarImages.h"

#include "ui/main/MainForm.h"

#include <QDir>
#include <QIcon>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

namespace {

// The images are those of the commands that the table gives one, named after them: one missing or left
// over fails here. Each is drawn (enough opaque pixels, more than one colour), and no two are alike, so
// that no button shows another's picture or none.
TEST(ToolbarImages, EveryCommandWithAnImageHasOneOfItsOwn)
{
    const std::vector<const char*> commands = ActionImageNames();
    std::vector<std::string> expected;
    for (const char* command : commands)
        expected.push_back(std::string(command) + ".png");
    std::sort(expected.begin(), expected.end());
    std::vector<std::string> files;
    for (const QString& file : QDir(QStringLiteral(":/toolbar")).entryList(QDir::Files))
        files.push_back(file.toStdString());
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, expected);

    std::set<QByteArray> seen;
    // A sheet of every image in index order, four times enlarged, kept for looking at when
    // GP_SCREENSHOT_DIR is set.
    const int rows = (static_cast<int>(commands.size()) + 8) / 9;
    QImage sheet(9 * 72, rows * 72, QImage::Format_RGB32);
    sheet.fill(QColor(0xD4, 0xD0, 0xC8));
    for (size_t i = 0; i < commands.size(); ++i) {
        SCOPED_TRACE(commands[i]);
        const QImage image = DrawActionImage(commands[i]).toImage().convertToFormat(QImage::Format_ARGB32);
        ASSERT_EQ(image.size(), QSize(ActionImageSize, ActionImageSize));
        int opaque = 0;
        std::set<QRgb> colours;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (qAlpha(image.pixel(x, y)) > 128) {
                    ++opaque;
                    colours.insert(image.pixel(x, y));
                }
        EXPECT_GE(opaque, 30);
        EXPECT_GE(colours.size(), 2u);
        EXPECT_TRUE(seen.insert(QByteArray(reinterpret_cast<const char*>(image.constBits()), image.sizeInBytes())).second)
            << "the same picture as an earlier command";
        const int at = static_cast<int>(i);
        QPainter(&sheet).drawImage(QRect(at % 9 * 72 + 4, at / 9 * 72 + 4, 64, 64), image);
    }
    if (const char* keep = std::getenv("GP_SCREENSHOT_DIR"); keep && *keep)
        sheet.save(QString("%1/toolbar-images.png").arg(keep));
    EXPECT_EQ(MakeActionImages(commands).size(), commands.size());
}

// The program's icon is drawn for every size a desktop asks for, filling most of its square with more
// than a few colours, and is none of the action images.
TEST(ProgramIcon, DrawnAtEverySize)
{
    const QIcon icon = MakeProgramIcon();
    const QList<QSize> sizes = icon.availableSizes();
    for (int size : {16, 24, 32, 48, 64}) {
        SCOPED_TRACE(size);
        EXPECT_TRUE(sizes.contains(QSize(size, size)));
        const QImage image = DrawProgramIcon(size).toImage().convertToFormat(QImage::Format_ARGB32);
        ASSERT_EQ(image.size(), QSize(size, size));
        int opaque = 0;
        std::set<QRgb> colours;
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x)
                if (qAlpha(image.pixel(x, y)) > 128) {
                    ++opaque;
                    colours.insert(image.pixel(x, y));
                }
        EXPECT_GE(opaque, size * size / 2);
        EXPECT_GE(colours.size(), 5u);
        if (const char* keep = std::getenv("GP_SCREENSHOT_DIR"); keep && *keep)
            image.save(QString("%1/program-icon-%2.png").arg(keep).arg(size));
        if (size == ActionImageSize) {
            for (const char* command : ActionImageNames())
                EXPECT_NE(image, DrawActionImage(command).toImage().convertToFormat(QImage::Format_ARGB32))
                    << command;
        }
    }
}

} // namespace
