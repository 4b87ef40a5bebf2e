// The baseline of the start-up benchmark: a bare Qt window of the given size
// (width height), shown at once; it runs until it is told to end.
#include <QApplication>
#include <QWidget>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Tempovia"));
    const QStringList args = QCoreApplication::arguments();
    window.resize(args.size() > 2 ? args[1].toInt() : 1200, args.size() > 2 ? args[2].toInt() : 850);
    window.show();
    return app.exec();
}
