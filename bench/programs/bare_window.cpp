// The baselines of the start-up benchmark, each shown at once and running
// until it is told to end:
//   bare_window W H          a plain QWidget of that size;
//   bare_window W H widgets  a QMainWindow of that size with a few widgets:
//                            a list, a heading, a line edit, a button and a
//                            status line, so it lays out and draws text.
#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QPushButton>
#include <QStatusBar>
#include <QVBoxLayout>
#include <QWidget>

namespace {

QWidget *few_widgets()
{
    auto *window = new QMainWindow;
    auto *central = new QWidget(window);
    auto *row = new QHBoxLayout(central);
    auto *list = new QListWidget(central);
    list->addItems({QStringLiteral("Dashboard"), QStringLiteral("Analytics"), QStringLiteral("Tasks"),
                    QStringLiteral("Reports"), QStringLiteral("Settings")});
    list->setFixedWidth(200);
    row->addWidget(list);
    auto *column = new QVBoxLayout;
    auto *heading = new QLabel(QStringLiteral("Today"), central);
    QFont big = heading->font();
    big.setPointSize(big.pointSize() * 2);
    heading->setFont(big);
    column->addWidget(heading);
    auto *edit = new QLineEdit(central);
    edit->setPlaceholderText(QStringLiteral("Search"));
    column->addWidget(edit);
    column->addWidget(new QPushButton(QStringLiteral("Start"), central));
    column->addStretch();
    row->addLayout(column);
    window->setCentralWidget(central);
    window->statusBar()->showMessage(QStringLiteral("Ready"));
    return window;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    QWidget *window = args.size() > 3 && args[3] == QLatin1String("widgets") ? few_widgets() : new QWidget;
    window->setWindowTitle(QStringLiteral("Tempovia"));
    window->resize(args.size() > 2 ? args[1].toInt() : 1200, args.size() > 2 ? args[2].toInt() : 850);
    window->show();
    const int code = app.exec();
    delete window;
    return code;
}
