// A task bar on the chart: how it is drawn (progress, diamond, title and its
// elision), its cursors, moves and end drags with their snapping and report,
// its context menu, and a right click that leaves no mouse grab behind.
#include "support/gantt_fixture.h"
#include "support/scripted_prompter.h"
#include "ui/gantt/connector_point.h"
#include "ui/gantt/gantt_signals.h"
#include "ui/gantt/gantt_task_bar.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGraphicsPolygonItem>
#include <QGraphicsScene>
#include <QGraphicsTextItem>
#include <QGraphicsView>
#include <QMenu>
#include <QMetaMethod>
#include <QMouseEvent>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

#include <map>
#include <memory>

namespace {

constexpr double kHeight = ROW_HEIGHT - 10;

const QString kLongTitle = QStringLiteral("Подготовить квартальный отчёт для совета директоров");

// Every signal of a bar, recorded.
struct BarSpies
{
    explicit BarSpies(GanttSignals *signals)
    {
        const QMetaObject &meta = GanttSignals::staticMetaObject;
        for (int i = meta.methodOffset(); i < meta.methodCount(); ++i) {
            const QMetaMethod method = meta.method(i);
            if (method.methodType() == QMetaMethod::Signal)
                spies[QString::fromLatin1(method.name())] = std::make_unique<QSignalSpy>(signals, method);
        }
    }
    // The names of the signals emitted, each as often as it was.
    QStringList emitted() const
    {
        QStringList out;
        for (const auto &[name, spy] : spies)
            for (qsizetype i = 0; i < spy->size(); ++i)
                out << name;
        return out;
    }
    QSignalSpy &operator[](const QString &name) { return *spies.at(name); }
    std::map<QString, std::unique_ptr<QSignalSpy>> spies;
};

// A mouse event straight to the view, with the buttons held as given.
void send(GanttChart &g, QEvent::Type type, const QPoint &p, Qt::MouseButton button, Qt::MouseButtons buttons)
{
    QMouseEvent event(type, QPointF(p), QPointF(g.viewport()->mapToGlobal(p)), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(g.viewport(), &event);
}

} // namespace

class TestGanttTaskBar : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void construction_data();
    void construction();
    void cursors_data();
    void cursors();
    void release_snaps_what_the_gesture_changed_data();
    void release_snaps_what_the_gesture_changed();
    void click_and_still_drags_report_nothing();
    void progress_keeps_its_share_while_resized();
    void menu_entries_emit_their_signals_data();
    void menu_entries_emit_their_signals();
    void right_click_leaves_no_grab_data();
    void right_click_leaves_no_grab();
    void gesture_whose_release_was_lost_ends_at_the_next_press();
};

void TestGanttTaskBar::construction_data()
{
    QTest::addColumn<double>("width");
    QTest::addColumn<bool>("milestone");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("priority");
    QTest::addColumn<qint64>("spent");
    QTest::addColumn<qint64>("estimate");
    QTest::addColumn<double>("progress"); // -1: no progress fill
    QTest::addColumn<QString>("shown");   // "whole", "cut", "hidden"
    QTest::newRow("task, fits") << 200.0 << false << "Отчёт" << "high" << qint64(0) << qint64(3600) << -1.0 << "whole";
    QTest::newRow("three quarters done") << 200.0 << false << "Отчёт" << "medium" << qint64(5400) << qint64(7200)
                                         << 0.75 << "whole";
    QTest::newRow("over the estimate") << 200.0 << false << "Отчёт" << "low" << qint64(9000) << qint64(3600) << 1.0
                                       << "whole";
    QTest::newRow("spent, no estimate") << 200.0 << false << "Отчёт" << "medium" << qint64(300) << qint64(0) << -1.0
                                        << "whole";
    QTest::newRow("49 px, too long") << 49.0 << false << kLongTitle << "medium" << qint64(0) << qint64(0) << -1.0
                                     << "hidden";
    QTest::newRow("50 px, too long") << 50.0 << false << kLongTitle << "unknown" << qint64(0) << qint64(0) << -1.0
                                     << "cut";
    QTest::newRow("wide, too long") << 180.5 << false << kLongTitle << "high" << qint64(0) << qint64(0) << -1.0
                                    << "cut";
    QTest::newRow("milestone") << 40.0 << true << kLongTitle << "low" << qint64(3000) << qint64(3600) << -1.0
                               << "whole";
}

void TestGanttTaskBar::construction()
{
    QFETCH(double, width);
    QFETCH(bool, milestone);
    QFETCH(QString, title);
    QFETCH(QString, priority);
    QFETCH(qint64, spent);
    QFETCH(qint64, estimate);
    QFETCH(double, progress);
    QFETCH(QString, shown);
    GanttTaskBar bar(7, title, 130, 2 * ROW_HEIGHT, width, QStringLiteral("#3b82f6"), 40, spent, estimate, milestone,
                     priority);
    QCOMPARE(bar.task_id(), 7);
    QCOMPARE(bar.snap_step(), 40);
    QCOMPARE(bar.pos(), QPointF(130, 2 * ROW_HEIGHT + 5));
    QCOMPARE(bar.rect(), QRectF(0, 0, width, kHeight));
    QCOMPARE(bar.zValue(), 0.0);
    QVERIFY(bar.flags() & QGraphicsItem::ItemIsSelectable);
    QVERIFY(bar.flags() & QGraphicsItem::ItemIsMovable);
    QVERIFY(bar.acceptHoverEvents());
    QVERIFY(bar.toolTip().isEmpty());
    QVERIFY(bar.arrows_in().isEmpty() && bar.arrows_out().isEmpty() && !bar.temp_path());

    // The handle: hidden, on the middle of the right end.
    QVERIFY(bar.connector());
    QVERIFY(!bar.connector()->isVisible());
    QCOMPARE(bar.connector()->pos(), QPointF(width, kHeight / 2));
    QCOMPARE(bar.connector()->rect(), QRectF(-6, -6, 12, 12));
    QCOMPARE(bar.connector()->brush().color().name(), QStringLiteral("#6366f1"));
    QCOMPARE(bar.connector()->pen().color().name(), QStringLiteral("#ffffff"));
    QCOMPARE(bar.connector()->pen().widthF(), 2.0);
    QCOMPARE(bar.connector()->cursor().shape(), Qt::CrossCursor);

    if (milestone) {
        QCOMPARE(bar.brush().style(), Qt::NoBrush);
        QCOMPARE(bar.pen().style(), Qt::NoPen);
        QVERIFY(bar.diamond());
        QCOMPARE(bar.diamond()->polygon(), QPolygonF({QPointF(width / 2, 0), QPointF(width, kHeight / 2),
                                                      QPointF(width / 2, kHeight), QPointF(0, kHeight / 2)}));
        QCOMPARE(bar.diamond()->brush().color().name(), QStringLiteral("#3b82f6"));
        QCOMPARE(bar.diamond()->pen().style(), Qt::NoPen);
    } else {
        QCOMPARE(bar.brush().color().name(), QStringLiteral("#3b82f6"));
        QCOMPARE(bar.pen().style(), Qt::NoPen);
        QVERIFY(!bar.diamond());
    }
    if (progress < 0) {
        QVERIFY(!bar.progress_rect());
        QCOMPARE(bar.progress_pct(), 0.0);
    } else {
        QCOMPARE(bar.progress_pct(), progress);
        QVERIFY(bar.progress_rect());
        QCOMPARE(bar.progress_rect()->rect(), QRectF(0, 0, width * progress, kHeight));
        QCOMPARE(bar.progress_rect()->brush().color(), QColor(QStringLiteral("#3b82f6")).darker(130));
        QCOMPARE(bar.progress_rect()->pen().style(), Qt::NoPen);
        QCOMPARE(bar.progress_rect()->zValue(), -0.5);
    }

    // The title: the priority's mark, then the title, bold, centred in height.
    QGraphicsTextItem *text = bar.text_item();
    const QString full = GanttTaskBar::priority_mark(priority) + QLatin1Char(' ') + title;
    QCOMPARE(GanttTaskBar::priority_mark(priority),
             priority == QLatin1String("high") ? QStringLiteral("🚩")
             : priority == QLatin1String("low") ? QStringLiteral("💤")
                                                 : QStringLiteral("🔹"));
    QCOMPARE(text->font().family(), QStringLiteral("Segoe UI"));
    QCOMPARE(text->font().pointSize(), 9);
    QVERIFY(text->font().bold());
    QCOMPARE(text->pos().y(), (kHeight - text->boundingRect().height()) / 2);
    QCOMPARE(text->defaultTextColor().name(), milestone ? QStringLiteral("#94a3b8") : QStringLiteral("#ffffff"));
    QCOMPARE(text->pos().x(), milestone ? width + 5 : 5.0);
    if (shown == QLatin1String("whole")) {
        QVERIFY(text->isVisible());
        QCOMPARE(text->toPlainText(), full);
    } else if (shown == QLatin1String("hidden")) {
        QVERIFY(!text->isVisible());
    } else {
        // Cut at the right with an ellipsis to the bar's width less 10, as
        // the title's own font measures it.
        QVERIFY(text->isVisible());
        const QString cut = text->toPlainText();
        QVERIFY2(cut.endsWith(QChar(0x2026)), qPrintable(cut));
        QVERIFY(full.startsWith(cut.chopped(1)));
        QVERIFY(QFontMetrics(text->font()).horizontalAdvance(cut) <= static_cast<int>(width - 10));
        QVERIFY(cut.size() > 1);
    }
}

void TestGanttTaskBar::cursors_data()
{
    QTest::addColumn<int>("day_width");
    QTest::addColumn<double>("width");
    QTest::addColumn<bool>("milestone");
    QTest::addColumn<double>("px"); // pointer x in the bar
    QTest::addColumn<int>("cursor");
    QTest::newRow("left end") << 40 << 120.0 << false << 2.0 << int(Qt::SizeHorCursor);
    QTest::newRow("middle") << 40 << 120.0 << false << 60.0 << int(Qt::OpenHandCursor);
    QTest::newRow("just inside the left zone") << 40 << 120.0 << false << 4.0 << int(Qt::SizeHorCursor);
    QTest::newRow("just outside it") << 40 << 120.0 << false << 6.0 << int(Qt::OpenHandCursor);
    QTest::newRow("right end") << 40 << 120.0 << false << 117.0 << int(Qt::SizeHorCursor);
    QTest::newRow("milestone's end") << 40 << 40.0 << true << 2.0 << int(Qt::OpenHandCursor);
    QTest::newRow("8 px bar, middle") << 5 << 8.0 << false << 4.0 << int(Qt::SizeHorCursor);
}

void TestGanttTaskBar::cursors()
{
    QFETCH(int, day_width);
    QFETCH(double, width);
    QFETCH(bool, milestone);
    QFETCH(double, px);
    QFETCH(int, cursor);
    GanttChart g;
    g.hbar()->setValue(0);
    auto *bar = new GanttTaskBar(1, QStringLiteral("A"), 100, ROW_HEIGHT, width, QStringLiteral("#6366f1"), day_width,
                                 0, 0, milestone);
    g.chart->scene->addItem(bar);
    // Above the handle's height, so the pointer is on the bar itself.
    const QPoint spot = g.at(bar->mapToScene(QPointF(px, 3)));
    g.hover(spot + QPoint(0, 60));
    g.hover(spot);
    QVERIFY(bar->connector()->isVisible());
    QCOMPARE(int(bar->cursor().shape()), cursor);
    if (cursor == Qt::OpenHandCursor) {
        // Pressed it shows the closed hand; released, the open hand again.
        QTest::mousePress(g.viewport(), Qt::LeftButton, {}, spot);
        QCOMPARE(bar->cursor().shape(), Qt::ClosedHandCursor);
        QTest::mouseRelease(g.viewport(), Qt::LeftButton, {}, spot);
        QCOMPARE(bar->cursor().shape(), Qt::OpenHandCursor);
        QVERIFY(bar->isSelected());
    }
    // Leaving the bar hides the handle.
    g.hover(spot + QPoint(0, 60));
    QVERIFY(!bar->connector()->isVisible());
}

void TestGanttTaskBar::release_snaps_what_the_gesture_changed_data()
{
    QTest::addColumn<int>("day_width");
    QTest::addColumn<double>("x");
    QTest::addColumn<double>("width");
    QTest::addColumn<bool>("milestone");
    QTest::addColumn<QString>("grip"); // "middle", "left", "right": where the press lands
    QTest::addColumn<QList<int>>("steps"); // the pointer's x travel, event by event
    QTest::addColumn<double>("snapped_x");
    QTest::addColumn<double>("snapped_width");

    // A move snaps the start to the nearest step, a tie to the even one, and keeps the width.
    QTest::newRow("day, 2.5 steps") << 40 << 0.0 << 80.0 << false << "middle" << QList<int>{50, 50} << 80.0 << 80.0;
    QTest::newRow("day, 3.5 steps") << 40 << 0.0 << 80.0 << false << "middle" << QList<int>{140} << 160.0 << 80.0;
    QTest::newRow("day, 0.5 steps") << 40 << 0.0 << 80.0 << false << "middle" << QList<int>{20} << 0.0 << 80.0;
    QTest::newRow("day, 10:16 nudged by a pixel") << 40 << 17.125 << 40.0 << false << "middle" << QList<int>{1} << 0.0 << 40.0;
    QTest::newRow("hour, 1.5 steps") << 480 << 0.0 << 200.0 << false << "middle" << QList<int>{30} << 40.0 << 200.0;
    QTest::newRow("hour, 2.5 steps") << 480 << 0.0 << 200.0 << false << "middle" << QList<int>{50} << 40.0 << 200.0;
    QTest::newRow("week, 1.5 steps") << 15 << 0.5 << 30.0 << false << "middle" << QList<int>{22} << 30.0 << 30.0;
    QTest::newRow("week, 0.5 steps") << 15 << 0.5 << 30.0 << false << "middle" << QList<int>{7} << 0.0 << 30.0;
    QTest::newRow("month, 1.5 steps") << 5 << 0.5 << 20.0 << false << "middle" << QList<int>{7} << 10.0 << 20.0;
    QTest::newRow("month, 0.5 steps") << 5 << 0.5 << 20.0 << false << "middle" << QList<int>{2} << 0.0 << 20.0;
    QTest::newRow("past the left edge") << 40 << 60.0 << 80.0 << false << "middle" << QList<int>{-150} << 0.0 << 80.0;
    QTest::newRow("0.4 steps wide, moved") << 40 << 80.0 << 16.0 << false << "middle" << QList<int>{45} << 120.0
                                           << 16.0;
    QTest::newRow("milestone by its end") << 40 << 80.0 << 40.0 << true << "left" << QList<int>{35} << 120.0 << 40.0;

    // A right-end drag snaps the end and keeps the start (09:00 at the day zoom).
    QTest::newRow("widen a 09:00 task") << 40 << 15.0 << 40.0 << false << "right" << QList<int>{20, 20} << 15.0
                                        << 65.0;
    QTest::newRow("right end, tie to even") << 40 << 0.0 << 40.0 << false << "right" << QList<int>{60} << 0.0 << 80.0;
    QTest::newRow("right end pulled in to one step") << 40 << 0.0 << 120.0 << false << "right"
                                                     << QList<int>{-50, -100, -200} << 0.0 << 40.0;
    QTest::newRow("right end, least width off the grid") << 40 << 15.0 << 80.0 << false << "right"
                                                         << QList<int>{-60} << 15.0 << 25.0;
    QTest::newRow("right end, hour zoom") << 480 << 30.0 << 100.0 << false << "right" << QList<int>{33} << 30.0
                                          << 130.0;
    // A left-end drag snaps the start and keeps the end.
    QTest::newRow("left end of a 09:00 task") << 40 << 15.0 << 40.0 << false << "left" << QList<int>{-10} << 0.0
                                              << 55.0;
    QTest::newRow("left end stops above one step") << 40 << 0.0 << 120.0 << false << "left" << QList<int>{70, 30}
                                                   << 80.0 << 40.0;
    QTest::newRow("left end past the chart's start") << 40 << 45.0 << 40.0 << false << "left" << QList<int>{-60}
                                                     << 0.0 << 85.0;
    QTest::newRow("8 px bar at the month zoom: its left end") << 5 << 20.0 << 8.0 << false << "middle"
                                                              << QList<int>{-6} << 15.0 << 13.0;
}

void TestGanttTaskBar::release_snaps_what_the_gesture_changed()
{
    QFETCH(int, day_width);
    QFETCH(double, x);
    QFETCH(double, width);
    QFETCH(bool, milestone);
    QFETCH(QString, grip);
    QFETCH(QList<int>, steps);
    QFETCH(double, snapped_x);
    QFETCH(double, snapped_width);
    GanttChart g;
    g.hbar()->setValue(0);
    QCOMPARE(g.hbar()->value(), 0);
    auto *bar = new GanttTaskBar(4, QStringLiteral("A"), x, 3 * ROW_HEIGHT, width, QStringLiteral("#6366f1"),
                                 day_width, 600, 1200, milestone);
    g.chart->scene->addItem(bar);
    const double row_y = bar->pos().y();
    BarSpies spies(bar->signals());

    // Above the handle: the press lands on the bar itself.
    const double px = grip == QLatin1String("left") ? 2 : grip == QLatin1String("right") ? width - 2 : width / 2;
    const QPointF press_scene = bar->mapToScene(QPointF(px, 3));
    const QPoint press = g.at(press_scene);
    QList<QPoint> through;
    int travel = 0;
    for (const int step : steps) {
        travel += step;
        through << press + QPoint(travel, 7); // a little down too: the bar keeps its row
    }
    g.drag(press, through);

    QCOMPARE(bar->pos(), QPointF(snapped_x, row_y));
    QCOMPARE(bar->rect(), QRectF(0, 0, snapped_width, kHeight));
    QCOMPARE(bar->connector()->pos(), QPointF(snapped_width, kHeight / 2));
    if (bar->progress_rect())
        QCOMPARE(bar->progress_rect()->rect().width(), snapped_width * 0.5);
    QCOMPARE(spies.emitted(), QStringList{QStringLiteral("date_changed")});
    const QList<QVariant> report = spies[QStringLiteral("date_changed")].at(0);
    QCOMPARE(report.at(0).toInt(), 4);
    QCOMPARE(report.at(1).toDouble(), snapped_x / day_width);
    QCOMPARE(report.at(2).toDouble(), snapped_width / day_width);
}

void TestGanttTaskBar::click_and_still_drags_report_nothing()
{
    GanttChart g;
    g.hbar()->setValue(0);
    auto *bar = new GanttTaskBar(4, QStringLiteral("A"), 95, ROW_HEIGHT, 120, QStringLiteral("#6366f1"), 40);
    g.chart->scene->addItem(bar);
    BarSpies spies(bar->signals());
    for (const double px : {60.0, 2.0, 118.0}) {
        // A press in the middle, at the left end, at the right end; released
        // where it was, or after going away and coming back.
        const QPoint spot = g.at(bar->mapToScene(QPointF(px, 3)));
        g.drag(spot, {});
        g.drag(spot, {spot + QPoint(30, 0), spot});
        QCOMPARE(bar->pos(), QPointF(95, ROW_HEIGHT + 5));
        QCOMPARE(bar->rect().width(), 120.0);
    }
    QVERIFY(spies.emitted().isEmpty());
    QVERIFY(bar->isSelected());
}

void TestGanttTaskBar::progress_keeps_its_share_while_resized()
{
    GanttChart g;
    g.hbar()->setValue(0);
    auto *bar = new GanttTaskBar(4, QStringLiteral("A"), 40, ROW_HEIGHT, 80, QStringLiteral("#6366f1"), 40, 2700,
                                 3600);
    g.chart->scene->addItem(bar);
    const QPoint right_end = g.at(bar->mapToScene(QPointF(78, 3)));
    g.hover(right_end);
    QTest::mousePress(g.viewport(), Qt::LeftButton, {}, right_end);
    QTest::mouseMove(g.viewport(), right_end + QPoint(45, 0));
    // During the drag: 125 px wide, three quarters filled.
    QCOMPARE(bar->rect().width(), 125.0);
    QCOMPARE(bar->progress_rect()->rect().width(), 125.0 * 0.75);
    QTest::mouseRelease(g.viewport(), Qt::LeftButton, {}, right_end + QPoint(45, 0));
    QCOMPARE(bar->rect().width(), 120.0);
    QCOMPARE(bar->progress_rect()->rect().width(), 90.0);
}

void TestGanttTaskBar::menu_entries_emit_their_signals_data()
{
    QTest::addColumn<int>("entry");
    QTest::addColumn<QString>("signal");
    QTest::addColumn<QVariantList>("values");
    QTest::newRow("create") << 0 << "create_requested" << QVariantList{};
    QTest::newRow("create milestone") << 1 << "create_milestone_requested" << QVariantList{};
    QTest::newRow("duplicate") << 2 << "duplicate_requested" << QVariantList{9};
    QTest::newRow("open card") << 3 << "edit_requested" << QVariantList{9};
    QTest::newRow("start tracking") << 4 << "tracking_started" << QVariantList{9};
    QTest::newRow("up") << 5 << "move_requested" << QVariantList{9, QStringLiteral("up")};
    QTest::newRow("down") << 6 << "move_requested" << QVariantList{9, QStringLiteral("down")};
    QTest::newRow("to do") << 7 << "status_changed" << QVariantList{9, QStringLiteral("todo")};
    QTest::newRow("in progress") << 8 << "status_changed" << QVariantList{9, QStringLiteral("in_progress")};
    QTest::newRow("done") << 9 << "status_changed" << QVariantList{9, QStringLiteral("done")};
    QTest::newRow("clear links") << 10 << "links_cleared" << QVariantList{9};
    QTest::newRow("delete") << 11 << "task_deleted" << QVariantList{9};
    QTest::newRow("closed without a choice") << -1 << "" << QVariantList{};
}

void TestGanttTaskBar::menu_entries_emit_their_signals()
{
    QFETCH(int, entry);
    QFETCH(QString, signal);
    QFETCH(QVariantList, values);
    GanttChart g;
    GanttTaskBar *bar = g.add_bar(9, 5, 2, 1, QStringLiteral("#10b981"), entry == 4);
    BarSpies spies(bar->signals());
    g.script->answer_menu(entry < 0 ? std::nullopt : std::optional<int>(entry));
    g.right_click(g.at(bar->sceneBoundingRect().center() - QPointF(0, 10)));

    const auto menus = g.script->asked_of(QStringLiteral("menu"));
    QCOMPARE(menus.size(), std::size_t(1));
    // The same twelve entries for every bar, separated after the 4th, 5th, 7th and 10th.
    QCOMPARE(menus[0].choices,
             QStringList({"➕ Создать задачу", "♦ Создать веху", "📋 Дублировать", "✎ Открыть карточку",
                          "▶️ Начать трекинг", "⬆️ Поднять выше", "⬇️ Опустить ниже", "⏳ В 'Сделать'",
                          "▶️ В 'В работе'", "✅ В 'Готово'", "🔗 Удалить все связи", "🗑 Удалить задачу"}));
    QCOMPARE(g.script->menu_separators.back(), QList<int>({3, 4, 6, 9}));
    QCOMPARE(menus[0].current, -1);
    QVERIFY(menus[0].parent == nullptr);

    if (signal.isEmpty()) {
        QVERIFY(spies.emitted().isEmpty());
        return;
    }
    QCOMPARE(spies.emitted(), QStringList{signal});
    QCOMPARE(spies[signal].at(0), values);
    QVERIFY(g.chart->creations.empty());
}

void TestGanttTaskBar::right_click_leaves_no_grab_data()
{
    QTest::addColumn<bool>("on_handle");
    QTest::newRow("on the bar") << false;
    QTest::newRow("on its link handle") << true;
}

void TestGanttTaskBar::right_click_leaves_no_grab()
{
    QFETCH(bool, on_handle);
    // Qt's own menu this time, as the user sees it.
    GanttChart g(true);
    g.hbar()->setValue(0);
    GanttTaskBar *bar = g.add_bar(3, 2, 3, 1);
    const QPointF bar_pos = bar->pos();
    const QRectF bar_rect = bar->rect();
    BarSpies spies(bar->signals());
    const QPoint spot = on_handle ? g.at(bar->connector()->mapToScene(QPointF(2, 0)))
                                  : g.at(bar->mapToScene(QPointF(2, 3))); // in the left end's zone
    g.hover(g.at(bar->sceneBoundingRect().center()));
    g.hover(spot);
    QVERIFY(bar->connector()->isVisible());
    QCOMPARE(g.chart->scene->itemAt(g.view()->mapToScene(spot), QTransform()),
             on_handle ? static_cast<QGraphicsItem *>(bar->connector()) : bar);

    // The menu opens on the press, so the button is let go over the menu and
    // the chart never sees the release; the user closes the menu.
    QStringList entries;
    QList<int> separators;
    auto *user = new QTimer(this);
    connect(user, &QTimer::timeout, this, [&entries, &separators, user] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (!menu)
            return;
        user->stop();
        for (QAction *action : menu->actions()) {
            if (action->isSeparator())
                separators << int(entries.size()) - 1;
            else
                entries << action->text();
        }
        QVERIFY(menu->styleSheet().contains(QStringLiteral("#1e293b")));
        QTest::mouseRelease(menu->windowHandle(), Qt::RightButton, {}, QPoint(3, 3));
        QTest::keyClick(menu, Qt::Key_Escape);
    });
    user->start(20);
    QTest::mousePress(g.chart->windowHandle(), Qt::RightButton, {}, g.viewport()->mapTo(g.chart.get(), spot));
    delete user;
    QVERIFY(!QApplication::activePopupWidget());
    QCOMPARE(entries, GanttTaskBar::menu_entries());
    QCOMPARE(separators, QList<int>({3, 4, 6, 9}));

    // The next left press comes elsewhere on the chart before any move (as
    // the click that closes a menu does), and drags on from there.
    const QPoint elsewhere = g.at(QPointF(bar->sceneBoundingRect().right() + 150, 6 * ROW_HEIGHT + 20));
    send(g, QEvent::MouseButtonPress, elsewhere, Qt::LeftButton, Qt::LeftButton);
    send(g, QEvent::MouseMove, elsewhere + QPoint(60, 0), Qt::NoButton, Qt::LeftButton);
    send(g, QEvent::MouseMove, elsewhere + QPoint(120, 0), Qt::NoButton, Qt::LeftButton);
    send(g, QEvent::MouseButtonRelease, elsewhere + QPoint(120, 0), Qt::LeftButton, Qt::NoButton);

    // Neither the bar nor its handle took that drag.
    QCOMPARE(bar->pos(), bar_pos);
    QCOMPARE(bar->rect(), bar_rect);
    QVERIFY(!bar->temp_path());
    QVERIFY(spies.emitted().isEmpty());
    QVERIFY(!g.chart->scene->mouseGrabberItem());
}

void TestGanttTaskBar::gesture_whose_release_was_lost_ends_at_the_next_press()
{
    GanttChart g;
    g.hbar()->setValue(0);
    GanttTaskBar *bar = g.add_bar(3, 2, 3, 1); // 80 to 200
    BarSpies spies(bar->signals());
    // A drag of the right end whose release went to a menu that opened meanwhile.
    const QPoint right_end = g.at(bar->mapToScene(QPointF(118, 3)));
    send(g, QEvent::MouseMove, right_end, Qt::NoButton, Qt::NoButton);
    send(g, QEvent::MouseButtonPress, right_end, Qt::LeftButton, Qt::LeftButton);
    send(g, QEvent::MouseMove, right_end + QPoint(40, 0), Qt::NoButton, Qt::LeftButton);
    QCOMPARE(bar->rect().width(), 160.0);
    send(g, QEvent::MouseMove, right_end + QPoint(300, 200), Qt::NoButton, Qt::NoButton);
    QVERIFY(spies.emitted().isEmpty());

    // The next press in the middle moves the bar, whose width stays.
    const QPoint middle = g.at(bar->mapToScene(QPointF(60, 3)));
    g.drag(middle, {middle + QPoint(40, 0)});
    QCOMPARE(bar->pos().x(), 120.0);
    QCOMPARE(bar->rect().width(), 160.0);
    QCOMPARE(spies.emitted(), QStringList{QStringLiteral("date_changed")});
}

QTEST_MAIN(TestGanttTaskBar)
#include "test_gantt_task_bar.moc"
