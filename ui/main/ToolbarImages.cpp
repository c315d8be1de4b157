#include "ui/main/ToolbarImages.h"

#include <QImage>
#include <QString>

#include <iterator>

// The images live in a static library, so its resources are registered by hand before the first use; at
// file scope, because the macro declares the registration function where it stands.
static bool RegisterImagesResource()
{
    Q_INIT_RESOURCE(images);
    return true;
}

namespace {

constexpr int kIconSizes[] = {16, 24, 32, 48, 64};

void RegisterImages()
{
    static const bool registered = RegisterImagesResource();
    (void)registered;
}

QPixmap Load(const QString& path)
{
    RegisterImages();
    return QPixmap::fromImage(QImage(path));
}

} // namespace

QPixmap DrawActionImage(int index)
{
    if (index < 0 || index >= ActionImageCount) {
        QPixmap empty(ActionImageSize, ActionImageSize);
        empty.fill(Qt::transparent);
        return empty;
    }
    return Load(QStringLiteral(":/toolbar/action-%1.png").arg(index, 2, 10, QLatin1Char('0')));
}

std::vector<QIcon> MakeActionImages()
{
    std::vector<QIcon> images;
    images.reserve(ActionImageCount);
    for (int i = 0; i < ActionImageCount; ++i)
        images.emplace_back(DrawActionImage(i));
    return images;
}

QPixmap DrawProgramIcon(int size)
{
    for (int made : kIconSizes)
        if (made == size)
            return Load(QStringLiteral(":/icon/program-%1.png").arg(size));
    return DrawProgramIcon(kIconSizes[std::size(kIconSizes) - 1])
        .scaled(size, size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

QIcon MakeProgramIcon()
{
    QIcon icon;
    for (int size : kIconSizes)
        icon.addPixmap(DrawProgramIcon(size));
    return icon;
}
