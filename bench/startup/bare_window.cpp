// The yardstick of the start-up measurement: a bare Qt program that only shows an empty main window.
#include <QApplication>
#include <QMainWindow>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QMainWindow window;
    window.resize(640, 120);
    window.setWindowTitle(QStringLiteral("bare window"));
    window.show();
    return app.exec();
}
