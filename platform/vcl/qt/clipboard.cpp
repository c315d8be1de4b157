#include "platform/vcl/qt/clipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QPointer>

#include <cstring>
#include <new>

bool TQtClipboard::HasBitmap()
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    const QMimeData* data = clipboard ? clipboard->mimeData() : nullptr;
    return data && data->hasImage();
}

bool TQtClipboard::GetBitmap(Graphics::TBitmap& bitmap)
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard)
        return false;
    const QImage image = clipboard->image();
    if (image.isNull())
        return false;
    // Format_RGB32 lies in memory as blue, green, red, 0xFF; un-premultiplied colours, alpha dropped.
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    if (rgb.isNull())
        throw std::bad_alloc();
    bitmap.SetSize(0, 0);
    bitmap.SetSize(rgb.width(), rgb.height());
    const std::size_t bytes = std::size_t(rgb.width()) * 4;
    for (int y = 0; y < rgb.height(); ++y)
        std::memcpy(bitmap.ScanLine(y), rgb.constScanLine(y), bytes);
    bitmap.SetHandleType(Graphics::bmDIB);
    bitmap.SetPixelFormat(Graphics::pf32bit);
    return true;
}

bool TQtClipboard::SetBitmap(const Graphics::TBitmap& bitmap)
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard || bitmap.Width() <= 0 || bitmap.Height() <= 0)
        return false;
    QImage image(bitmap.Width(), bitmap.Height(), QImage::Format_RGB32);
    if (image.isNull())
        return false;
    for (int y = 0; y < bitmap.Height(); ++y) {
        const auto* src = static_cast<const unsigned char*>(bitmap.ScanLine(y));
        auto* dst = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < bitmap.Width(); ++x, src += 4)
            dst[x] = qRgb(src[2], src[1], src[0]);
    }
    clipboard->setImage(image, QClipboard::Clipboard);
    return true;
}

void InstallQtClipboard()
{
    static TQtClipboard clipboard;
    // Qt reports every change of the clipboard, also another program's copy (under X it follows the
    // server's notices of a new owner): the state is taken then, not each time the commands are enabled.
    // Watched once for each application's clipboard.
    static QPointer<QClipboard> watched;
    QClipboard* system = QGuiApplication::clipboard();
    if (system && system != watched) {
        QObject::connect(system, &QClipboard::dataChanged, system, [] { Vcl::ClipboardChanged(); });
        watched = system;
    }
    Vcl::SetClipboardBackend(&clipboard);
}
