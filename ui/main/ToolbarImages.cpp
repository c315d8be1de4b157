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

QPixmap DrawActionImage(const char* command)
{
    return Load(QStringLiteral(":/toolbar/%1.png").arg(QLatin1String(command)));
}

std::vector<QIcon> MakeActionImages(const std::vector<const char*>& commands)
{
    std::vector<QIcon> images;
    images.reserve(commands.size());
    for (const char* command : commands)
        images.emplace_back(DrawActionImage(command));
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
