// The Gantt page of the real window as X shows it (Qt on xcb, on a private
// Xvfb with openbox): at the day and the hour zoom, in the dark and the light
// look, with task bars, a milestone and links placed as the chart's build
// places them, checked for a few pixels; and every control of the page used
// with the real pointer: the zoom buttons, the shift switch, each entry of a
// bar's menu and of the empty area's menu. Set TEMPOVIA_SHOTS_DIR to keep the
// pictures (gantt_<zoom>_<look>.png).
#include "support/engine_fakes.h"
#include "support/scripted_prompter.h"
#include "support/shell_window.h"
#include "support/widget_lookup.h"
#include "support/xvfb_session.h"
#include "ui/app_context.h"
#include "ui/gantt/gantt_dependency_arrow.h"
#include "ui/gantt/gantt_signals.h"
#include "ui/gantt/gantt_task_bar.h"
#include "ui/gantt/gantt_widget.h"
#include "ui/main_window.h"
#include "ui/theme.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QDir>
#include <QGraphicsLineItem>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTimer>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

XvfbSession *g_session = nullptr;

// Wednesday noon: the chart starts on Sunday 09.03.
const LocalDateTime kNow(QDate(2025, 3, 12), QTime(12, 0), 0);

struct Task
{
    int id;
    int row;
    const char *title;
    const char *status;
    double start_hours; // from the chart's first day at midnight
    double hours;
    const char *color;
    bool milestone;
    std::int64_t spent;
    std::int64_t estimate;
};

// Two projects, as the build lays them out: a header row, then the tasks.
const Task kTasks[] = {
    {1, 1, "Дизайн интерфейса", "В работе", 24 + 9, 2 * 24 + 2, "#6366f1", false, 6 * 3600, 10 * 3600},
    {2, 2, "Сборка релиза", "Сделать", 3 * 24 + 11, 6, "#3b82f6", false, 0, 0},
    {3, 3, "Релиз 1.0", "Сделать", 3 * 24 + 14, 0, "#8b5cf6", true, 0, 0},
    {4, 5, "Лендинг", "Готово", 0, 2 * 24, "#10b981", false, 0, 0},
    {5, 6, "Исправить баги формы", "Сделать", 3 * 24 + 14, 2 * 24 + 4, "#ef4444", false, 3600, 7200},
};

struct Shot
{
    QImage image;
    QPoint origin; // the view's viewport in the picture
};

} // namespace

class TestGanttOnScreen : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void page_in_both_looks_at_two_zooms();
    void zoom_buttons_and_shift_switch();
    void bar_menu_entries_data();
    void bar_menu_entries();
    void empty_area_menu_entries();

private:
    XvfbSession &x() { return *g_session; }
    int xdotool(const QStringList &args) { return x().run(QStringList{QStringLiteral("xdotool")} + args); }
    void click(QWidget *w, const QPoint &local, int button = 1);
    // Chooses entry `index` (separators not counted) of the next real menu
    // that opens, with the pointer; records its entries.
    void choose_from_next_menu(int index, QStringList *entries);
    // Runs `action`, waits for the chart's rebuild that follows it and puts
    // the tasks on the chart as its build would.
    void rebuild_after(const std::function<void()> &action);
    void place_tasks();
    Shot grab_chart();
    QString look() const { return w->context->is_dark() ? QStringLiteral("dark") : QStringLiteral("light"); }

    FakeClock clock{kNow};
    std::unique_ptr<ShellWindow> w;
    GanttWidget *chart = nullptr;
    std::map<int, GanttTaskBar *> bars;
};

void TestGanttOnScreen::initTestCase()
{
    QVERIFY(g_session);
    XVFB_SESSION_OR_SKIP(*g_session);
    w = std::make_unique<ShellWindow>();
    w->context->set_clock(&clock);
    w->window->resize(1360, 820);
    w->window->move(0, 0);
    w->window->show();
    QVERIFY(QTest::qWaitForWindowExposed(w->window.get()));
    QCOMPARE(xdotool({"windowactivate", "--sync", QString::number(w->window->winId())}), 0);
    chart = w->window->findChild<GanttWidget *>(QStringLiteral("gantt_chart"));
    QVERIFY(chart);
    // To the Gantt page by its sidebar button (the chart was built with the window).
    click(w->menu_group()->button(MainWindow::PAGE_GANTT), QPoint(40, 15));
    QVERIFY(XvfbSession::wait_for([this] { return chart->isVisible(); }));
}

void TestGanttOnScreen::cleanupTestCase()
{
    if (w) {
        w->window->hide();
        w->context->set_clock(nullptr);
    }
    w.reset();
}

void TestGanttOnScreen::click(QWidget *widget, const QPoint &local, int button)
{
    const QPoint global = widget->mapToGlobal(local);
    QCOMPARE(xdotool({"mousemove", "--sync", QString::number(global.x()), QString::number(global.y()), "click",
                      QString::number(button)}),
             0);
}

void TestGanttOnScreen::choose_from_next_menu(int index, QStringList *entries)
{
    // The menu runs its own event loop: this acts from inside it.
    auto *user = new QTimer(this);
    connect(user, &QTimer::timeout, this, [this, user, index, entries] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (!menu || !menu->isVisible())
            return;
        user->stop();
        user->deleteLater();
        QList<QAction *> actions;
        for (QAction *action : menu->actions())
            if (!action->isSeparator())
                actions << action;
        if (entries)
            for (QAction *action : actions)
                *entries << action->text();
        QTest::qWait(150); // the menu is mapped and takes the pointer
        if (index < 0 || index >= actions.size()) {
            xdotool({"key", "Escape"});
            return;
        }
        const QPoint global = menu->mapToGlobal(menu->actionGeometry(actions[index]).center());
        xdotool({"mousemove", "--sync", QString::number(global.x()), QString::number(global.y())});
        QTest::qWait(50);
        xdotool({"click", "1"});
    });
    user->start(30);
}

void TestGanttOnScreen::rebuild_after(const std::function<void()> &action)
{
    // A mark on the scene that only a rebuild takes away.
    QGraphicsItem *mark = chart->scene->addRect(0, 0, 1, 1);
    mark->setData(0, QStringLiteral("mark"));
    action();
    QVERIFY(XvfbSession::wait_for([this] {
        for (QGraphicsItem *item : chart->scene->items())
            if (item->data(0).toString() == QLatin1String("mark"))
                return false;
        return true;
    }));
    QTest::qWait(200); // and the scroll to the current time
    place_tasks();
}

void TestGanttOnScreen::place_tasks()
{
    QVERIFY(chart->today_line);
    const ColorTable &colors = w->context->colors();
    auto *table = chart->findChild<QTableWidget *>(QStringLiteral("gantt_table"));
    table->setRowCount(7);
    const auto header = [&](int row, const QString &name) {
        auto *item = new QTableWidgetItem(QStringLiteral("▼ ") + name);
        QFont bold = item->font();
        bold.setBold(true);
        item->setFont(bold);
        table->setItem(row, 0, item);
        auto *status = new QTableWidgetItem;
        status->setBackground(QColor(colors.bg_hover));
        status->setFlags(Qt::NoItemFlags);
        table->setItem(row, 1, status);
    };
    header(0, QStringLiteral("Tempovia"));
    header(4, QStringLiteral("Сайт"));
    bars.clear();
    const int dw = chart->day_width;
    for (const Task &task : kTasks) {
        table->setItem(task.row, 0, new QTableWidgetItem(QStringLiteral("   ") + QString::fromUtf8(task.title)));
        table->setItem(task.row, 1, new QTableWidgetItem(QString::fromUtf8(task.status)));
        const double days = task.milestone ? 1.0 : task.hours / 24.0;
        auto *bar = new GanttTaskBar(task.id, QString::fromUtf8(task.title), task.start_hours / 24.0 * dw,
                                     (task.row + 1) * ROW_HEIGHT, days * dw, QString::fromUtf8(task.color), dw,
                                     task.spent, task.estimate, task.milestone,
                                     task.id == 5 ? QStringLiteral("high") : QStringLiteral("medium"));
        chart->scene->addItem(bar);
        chart->task_bars[task.id] = bar;
        bars[task.id] = bar;
    }
    for (const auto &[from, to] : std::initializer_list<std::pair<int, int>>{{1, 2}, {2, 3}, {4, 5}}) {
        auto *arrow = new GanttDependencyArrow(bars[from], bars[to], colors.text_dim);
        bars[from]->add_arrow_out(arrow);
        bars[to]->add_arrow_in(arrow);
        chart->scene->addItem(arrow);
        chart->dependency_arrows << arrow;
    }
    QCoreApplication::processEvents();
}

Shot TestGanttOnScreen::grab_chart()
{
    QTest::qWait(300); // painted
    QCoreApplication::processEvents();
    Shot shot;
    shot.image = x().grab_window(static_cast<unsigned long>(w->window->winId()));
    auto *view = chart->findChild<QGraphicsView *>(QStringLiteral("gantt_view"));
    shot.origin = view->viewport()->mapTo(w->window.get(), QPoint(0, 0));
    const QString dir = qEnvironmentVariable("TEMPOVIA_SHOTS_DIR");
    if (!dir.isEmpty() && !shot.image.isNull()) {
        QDir().mkpath(dir);
        shot.image.save(QDir(dir).filePath(QStringLiteral("gantt_%1_%2.png")
                                               .arg(chart->day_width == 480 ? QStringLiteral("hour")
                                                                            : QStringLiteral("day"),
                                                    look())));
    }
    return shot;
}

void TestGanttOnScreen::page_in_both_looks_at_two_zooms()
{
    auto *view = chart->findChild<QGraphicsView *>(QStringLiteral("gantt_view"));
    for (int pass = 0; pass < 2; ++pass) {
        const ColorTable &colors = w->context->colors();
        for (const QString &zoom : {QStringLiteral("День"), QStringLiteral("Час")}) {
            rebuild_after([&] { click(button_with_text(chart, zoom), QPoint(20, 10)); });
            const Shot shot = grab_chart();
            QVERIFY(!shot.image.isNull());
            const auto pixel = [&](const QPointF &scene_pos) {
                return shot.image.pixelColor(shot.origin + view->mapFromScene(scene_pos));
            };
            // The view's background and a bar's own colour.
            const QRectF release = bars[2]->sceneBoundingRect();
            QCOMPARE(pixel(QPointF(release.center().x(), release.bottom() - 3)).name(), QStringLiteral("#3b82f6"));
            // Its progress, darker than the bar, on the left.
            const QRectF design = bars[1]->sceneBoundingRect();
            const QPointF visible_part = view->mapToScene(view->viewport()->rect().center());
            const double design_x = std::clamp(visible_part.x(), design.left() + 3, design.right() - 3);
            const QColor design_pixel = pixel(QPointF(design_x, design.bottom() - 2));
            QVERIFY2(design_pixel.name() == QColor("#6366f1").darker(130).name() ||
                         design_pixel.name() == QStringLiteral("#6366f1"),
                     qPrintable(design_pixel.name()));
            // The milestone's diamond, nothing at its corner.
            const QRectF milestone = bars[3]->sceneBoundingRect();
            const QPointF in_diamond(milestone.left() + milestone.width() / 4, milestone.center().y());
            QCOMPARE(pixel(in_diamond).name(), QStringLiteral("#8b5cf6"));
            QVERIFY(pixel(milestone.topLeft() + QPointF(2, 2)).name() != QStringLiteral("#8b5cf6"));
            // The current-time line in the accent.
            QCOMPARE(pixel(QPointF(chart->today_line->line().x1(), 8.5 * ROW_HEIGHT)).name(), colors.accent);
            // The link's head into the release, in the dimmed text colour.
            const QPointF head(release.left() - 4, release.center().y());
            QCOMPARE(pixel(head).name(), colors.text_dim);
            // An empty cell of a weekday shows the page's background, a
            // weekend's its shade.
            const double step = chart->day_width == 480 ? 20 : chart->day_width;
            double cell_x = view->mapToScene(QPoint(view->viewport()->width() - 60, 0)).x();
            cell_x = std::floor(cell_x / step) * step + step / 2;
            const QColor cell = pixel(QPointF(cell_x, 9.5 * ROW_HEIGHT));
            if (chart->start_date.addDays(static_cast<int>(cell_x / chart->day_width)).dayOfWeek() < 6)
                QCOMPARE(cell.name(), colors.bg_app);
            else
                QVERIFY(cell.name() != colors.bg_app);
        }
        if (pass == 0) {
            // To the light look by the header's button.
            rebuild_after([this] { click(w->header_button(QStringLiteral("btn_theme")), QPoint(10, 10)); });
            QVERIFY(!w->context->is_dark());
        }
    }
    rebuild_after([this] { click(w->header_button(QStringLiteral("btn_theme")), QPoint(10, 10)); });
    QVERIFY(w->context->is_dark());
    rebuild_after([this] { click(button_with_text(chart, QStringLiteral("День")), QPoint(20, 10)); });
}

void TestGanttOnScreen::zoom_buttons_and_shift_switch()
{
    const std::pair<const char *, int> zooms[] = {{"Неделя", 15}, {"Месяц", 5}, {"Час", 480}, {"День", 40}};
    for (const auto &[text, width] : zooms) {
        rebuild_after([&] { click(button_with_text(chart, QString::fromUtf8(text)), QPoint(20, 10)); });
        QCOMPARE(chart->day_width, width);
        QVERIFY(button_with_text(chart, QString::fromUtf8(text))->isChecked());
    }
    auto *shift = chart->findChild<QCheckBox *>(QStringLiteral("chk_auto_shift"));
    QVERIFY(shift->isChecked());
    click(shift, QPoint(8, shift->height() / 2));
    QVERIFY(XvfbSession::wait_for([shift] { return !shift->isChecked(); }));
    click(shift, QPoint(8, shift->height() / 2));
    QVERIFY(XvfbSession::wait_for([shift] { return shift->isChecked(); }));
}

void TestGanttOnScreen::bar_menu_entries_data()
{
    QTest::addColumn<int>("entry");
    QTest::addColumn<QString>("signal");
    const char *const signal_of[] = {"create_requested",  "create_milestone_requested", "duplicate_requested",
                                     "edit_requested",    "tracking_started",           "move_requested",
                                     "move_requested",    "status_changed",             "status_changed",
                                     "status_changed",    "links_cleared",              "task_deleted"};
    for (int i = 0; i < 12; ++i)
        QTest::newRow(qPrintable(GanttTaskBar::menu_entries().at(i))) << i << QString::fromLatin1(signal_of[i]);
}

void TestGanttOnScreen::bar_menu_entries()
{
    QFETCH(int, entry);
    QFETCH(QString, signal);
    GanttTaskBar *bar = bars.at(2);
    const QMetaObject &meta = GanttSignals::staticMetaObject;
    QMetaMethod method;
    for (int i = meta.methodOffset(); i < meta.methodCount(); ++i)
        if (QString::fromLatin1(meta.method(i).name()) == signal)
            method = meta.method(i);
    QSignalSpy spy(bar->signals(), method);
    QStringList entries;
    choose_from_next_menu(entry, &entries);
    auto *view = chart->findChild<QGraphicsView *>(QStringLiteral("gantt_view"));
    click(view->viewport(), view->mapFromScene(bar->sceneBoundingRect().center() - QPointF(0, 9)), 3);
    QVERIFY(XvfbSession::wait_for([&spy] { return spy.size() == 1; }, 20000));
    QCOMPARE(entries, GanttTaskBar::menu_entries());
    if (entry >= 2)
        QCOMPARE(spy[0].at(0).toInt(), 2);
    QVERIFY(!QApplication::activePopupWidget());
}

void TestGanttOnScreen::empty_area_menu_entries()
{
    auto *view = chart->findChild<QGraphicsView *>(QStringLiteral("gantt_view"));
    const QPoint empty(view->viewport()->width() - 60, static_cast<int>(9.5 * ROW_HEIGHT));
    for (int entry = 0; entry < 2; ++entry) {
        QStringList entries;
        choose_from_next_menu(entry, &entries);
        click(view->viewport(), empty, 3);
        QVERIFY(XvfbSession::wait_for([&entries] { return !entries.isEmpty() && !QApplication::activePopupWidget(); },
                                      20000));
        QCOMPARE(entries, QStringList({QStringLiteral("➕ Создать задачу здесь"), QStringLiteral("♦ Создать веху здесь")}));
    }
}

int main(int argc, char **argv)
{
    // The display exists before the application, which then runs on it.
    XvfbSession::Options options;
    options.width = 1400;
    options.height = 900;
    XvfbSession session(options);
    if (session.ok())
        session.apply_to_process(true);
    g_session = &session;
    QApplication app(argc, argv);
    TestGanttOnScreen test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_gantt_on_screen.moc"
