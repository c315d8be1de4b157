// Another program on the test's display that copies: it puts a picture on the clipboard (or, given "text",
// a line of text) and holds it until it is ended.
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>

#include <cstring>

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    if (argc > 1 && std::strcmp(argv[1], "text") == 0) {
        QGuiApplication::clipboard()->setText(QStringLiteral("text, no picture"));
    } else {
        QImage picture(16, 16, QImage::Format_RGB32);
        picture.fill(qRgb(200, 40, 10));
        QGuiApplication::clipboard()->setImage(picture);
    }
    return app.exec();
}
