// Dependency links on the chart: the arrow's two forms and its head, the
// dashed curve while a link is drawn with the mouse, what a release reports,
// and arrows that follow a dragged bar.
#include "support/gantt_fixture.h"
#include "ui/gantt/connector_point.h"
#include "ui/gantt/gantt_dependency_arrow.h"
#include "ui/gantt/gantt_signals.h"
#include "ui/gantt/gantt_task_bar.h"

#include <QGraphicsPathItem>
#include <QGraphicsPolygonItem>
#include <QGraphicsScene>
#include <QGraphicsTextItem>
#include <QGraphicsView>
#include <QPainterPath>
#include <QScrollBar>
#include <QSignalSpy>
#include <QtTest>

namespace {

// The points of a path: its start, then each segment's control points and end.
QList<QPointF> points_of(const QPainterPath &path)
{
    QList<QPointF> out;
    for (int i = 0; i < path.elementCount(); ++i)
        out << QPointF(path.elementAt(i));
    return out;
}

QList<QPainterPath::ElementType> kinds_of(const QPainterPath &path)
{
    QList<QPainterPath::ElementType> out;
    for (int i = 0; i < path.elementCount(); ++i)
        out << path.elementAt(i).type;
    return out;
}

const QList<QPainterPath::ElementType> kForward = {QPainterPath::MoveToElement, QPainterPath::CurveToElement,
                                                   QPainterPath::CurveToDataElement,
                                                   QPainterPath::CurveToDataElement};
const QList<QPainterPath::ElementType> kLoop = {
    QPainterPath::MoveToElement,      QPainterPath::CurveToElement, QPainterPath::CurveToDataElement,
    QPainterPath::CurveToDataElement, QPainterPath::LineToElement,  QPainterPath::CurveToElement,
    QPainterPath::CurveToDataElement, QPainterPath::CurveToDataElement};

// The expected curve from S to E: the forward S-curve with `forward` px
// of control offset, or the loop with its vertical offset.
QList<QPointF> forward_curve(QPointF s, QPointF e, double offset)
{
    return {s, {s.x() + offset, s.y()}, {e.x() - offset, e.y()}, e};
}

QList<QPointF> loop_curve(QPointF s, QPointF e, double y_offset)
{
    return {s,
            {s.x() + 30, s.y()},
            {s.x() + 30, s.y() + y_offset},
            {s.x(), s.y() + y_offset},
            {e.x() - 30, s.y() + y_offset},
            {e.x() - 30, e.y()},
            {e.x() - 30, e.y()},
            e};
}

} // namespace

class TestGanttLinks : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void arrow_forms_data();
    void arrow_forms();
    void curve_while_drawing_data();
    void curve_while_drawing();
    void release_reports_the_bar_under_it_data();
    void release_reports_the_bar_under_it();
    void arrows_follow_a_dragged_bar();
};

void TestGanttLinks::arrow_forms_data()
{
    QTest::addColumn<double>("dest_left");
    QTest::addColumn<int>("dest_row"); // the source is in row 2
    QTest::addColumn<QString>("form");
    QTest::addColumn<double>("offset"); // forward: control offset; loop: vertical offset
    QTest::newRow("10 px after: loop") << 110.0 << 3 << "loop" << 20.0;
    QTest::newRow("10.5 px after: forward") << 110.5 << 3 << "forward" << 20.0;
    QTest::newRow("200 px after: half the distance") << 300.0 << 4 << "forward" << 100.0;
    QTest::newRow("to the left, same row: downwards") << 40.0 << 2 << "loop" << 20.0;
    QTest::newRow("to the left, a row above: upwards") << 40.0 << 1 << "loop" << -20.0;
    QTest::newRow("to the left, below") << 20.0 << 5 << "loop" << 20.0;
}

void TestGanttLinks::arrow_forms()
{
    QFETCH(double, dest_left);
    QFETCH(int, dest_row);
    QFETCH(QString, form);
    QFETCH(double, offset);
    QGraphicsScene scene;
    // The source's right edge at x 100.
    auto *source = new GanttTaskBar(1, QStringLiteral("A"), 60, 2 * ROW_HEIGHT, 40, QStringLiteral("#6366f1"), 40);
    auto *dest = new GanttTaskBar(2, QStringLiteral("B"), dest_left, dest_row * ROW_HEIGHT, 80,
                                  QStringLiteral("#6366f1"), 40);
    scene.addItem(source);
    scene.addItem(dest);
    auto *arrow = new GanttDependencyArrow(source, dest, QStringLiteral("#94a3b8"));
    scene.addItem(arrow);

    const QPointF s(100, 2 * ROW_HEIGHT + 5 + 15);
    const QPointF e(dest_left, dest_row * ROW_HEIGHT + 5 + 15);
    const QPainterPath path = arrow->path();
    if (form == QLatin1String("forward")) {
        QCOMPARE(kinds_of(path), kForward);
        QCOMPARE(points_of(path), forward_curve(s, e, offset));
    } else {
        QCOMPARE(kinds_of(path), kLoop);
        QCOMPARE(points_of(path), loop_curve(s, e, offset));
    }
    // The head: tip on the destination's left edge at its middle, pointing right.
    QCOMPARE(arrow->arrow_head()->polygon(), QPolygonF({e, e - QPointF(8, 4), e - QPointF(8, -4)}));
    QCOMPARE(arrow->arrow_head()->parentItem(), static_cast<QGraphicsItem *>(arrow));
    QCOMPARE(arrow->arrow_head()->brush().color().name(), QStringLiteral("#94a3b8"));
    QCOMPARE(arrow->arrow_head()->pen().style(), Qt::NoPen);
    // Under the bars, never filled, round caps.
    QCOMPARE(arrow->zValue(), -1.0);
    QCOMPARE(arrow->brush().style(), Qt::NoBrush);
    QCOMPARE(arrow->pen().color().name(), QStringLiteral("#94a3b8"));
    QCOMPARE(arrow->pen().widthF(), 2.0);
    QCOMPARE(arrow->pen().capStyle(), Qt::RoundCap);
    QCOMPARE(arrow->pos(), QPointF(0, 0));
    QVERIFY(source->arrows_out().isEmpty()); // its creator registers it
}

void TestGanttLinks::curve_while_drawing_data()
{
    QTest::addColumn<int>("dx"); // of the pointer from the source's right edge
    QTest::addColumn<int>("dy");
    QTest::addColumn<QString>("form");
    QTest::addColumn<double>("offset");
    QTest::newRow("at the edge: loop") << 0 << 0 << "loop" << 30.0;
    QTest::newRow("one pixel right: forward") << 1 << 0 << "forward" << 20.0;
    QTest::newRow("far right") << 300 << 80 << "forward" << 150.0;
    QTest::newRow("left and above: loop upwards") << -120 << -40 << "loop" << -30.0;
    QTest::newRow("left and below") << -120 << 40 << "loop" << 30.0;
}

void TestGanttLinks::curve_while_drawing()
{
    QFETCH(int, dx);
    QFETCH(int, dy);
    QFETCH(QString, form);
    QFETCH(double, offset);
    GanttChart g;
    g.hbar()->setValue(0);
    GanttTaskBar *source = g.add_bar(1, 2, 4, 2);
    const QRectF own = source->sceneBoundingRect();
    const QPointF s(own.right(), own.center().y());

    // The press on the handle's centre starts the curve in its loop form at once.
    g.hover(g.at(own.center()));
    const QPoint handle = g.at(s);
    QCOMPARE(g.view()->mapToScene(handle), s);
    QTest::mousePress(g.viewport(), Qt::LeftButton, {}, handle);
    QGraphicsPathItem *curve = source->temp_path();
    QVERIFY(curve);
    QCOMPARE(curve->scene(), g.chart->scene);
    QCOMPARE(curve->pen().style(), Qt::DashLine);
    QCOMPARE(curve->pen().color().name(), QStringLiteral("#6366f1"));
    QCOMPARE(curve->pen().widthF(), 2.0);
    QCOMPARE(curve->zValue(), 100.0);
    QCOMPARE(kinds_of(curve->path()), kLoop);

    const QPointF p = s + QPointF(dx, dy);
    QTest::mouseMove(g.viewport(), g.at(p));
    QCOMPARE(source->temp_path(), curve);
    if (form == QLatin1String("forward")) {
        QCOMPARE(kinds_of(curve->path()), kForward);
        QCOMPARE(points_of(curve->path()), forward_curve(s, p, offset));
    } else {
        QCOMPARE(kinds_of(curve->path()), kLoop);
        QCOMPARE(points_of(curve->path()), loop_curve(s, p, offset));
    }
    // The bar under the handle did not move.
    QCOMPARE(source->sceneBoundingRect(), own);
    QTest::mouseRelease(g.viewport(), Qt::LeftButton, {}, g.at(p));
    QVERIFY(!source->temp_path());
}

void TestGanttLinks::release_reports_the_bar_under_it_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<int>("linked"); // the task id reported, 0 for none
    QTest::newRow("another task") << "task" << 2;
    QTest::newRow("a task in the same row, to the left") << "left task" << 4;
    QTest::newRow("a milestone") << "milestone" << 3;
    QTest::newRow("its own bar") << "own" << 0;
    QTest::newRow("empty chart") << "empty" << 0;
    QTest::newRow("a milestone's label beyond its bar") << "label" << 0;
}

void TestGanttLinks::release_reports_the_bar_under_it()
{
    QFETCH(QString, target);
    QFETCH(int, linked);
    GanttChart g;
    g.hbar()->setValue(0);
    GanttTaskBar *source = g.add_bar(1, 3, 3, 1);
    GanttTaskBar *task = g.add_bar(2, 8, 3, 3);
    GanttTaskBar *milestone = g.add_bar(3, 10, 1, 5, QStringLiteral("#10b981"), true, QStringLiteral("Релиз"));
    GanttTaskBar *left = g.add_bar(4, 0, 2, 1);
    QSignalSpy links(source->signals(), &GanttSignals::dependency_created);
    const int paths_before = [&g] {
        int n = 0;
        for (QGraphicsItem *item : g.chart->scene->items())
            n += qgraphicsitem_cast<QGraphicsPathItem *>(item) != nullptr;
        return n;
    }();

    QPointF drop;
    if (target == QLatin1String("task"))
        drop = task->sceneBoundingRect().center();
    else if (target == QLatin1String("left task"))
        drop = left->sceneBoundingRect().center();
    else if (target == QLatin1String("milestone"))
        drop = milestone->sceneBoundingRect().topLeft() + QPointF(4, 3); // inside the bar, off the diamond
    else if (target == QLatin1String("own"))
        drop = source->sceneBoundingRect().center();
    else if (target == QLatin1String("empty"))
        drop = QPointF(6 * 40, 7.5 * ROW_HEIGHT);
    else
        drop = milestone->text_item()->sceneBoundingRect().center();

    const QRectF own = source->sceneBoundingRect();
    g.hover(g.at(own.center()));
    const QPoint handle = g.at(QPointF(own.right(), own.center().y()));
    g.drag(handle, {handle + QPoint(10, 10), g.at(drop)});

    QCOMPARE(links.size(), linked ? 1 : 0);
    if (linked)
        QCOMPARE(links[0], QVariantList({1, linked}));
    // The dashed curve is gone, whatever the release landed on; no bar moved.
    QVERIFY(!source->temp_path());
    int paths_after = 0;
    for (QGraphicsItem *item : g.chart->scene->items())
        paths_after += qgraphicsitem_cast<QGraphicsPathItem *>(item) != nullptr;
    QCOMPARE(paths_after, paths_before);
    QCOMPARE(source->sceneBoundingRect(), own);
}

void TestGanttLinks::arrows_follow_a_dragged_bar()
{
    GanttChart g;
    g.hbar()->setValue(0);
    GanttTaskBar *before = g.add_bar(1, 0, 2, 0);
    GanttTaskBar *moved = g.add_bar(2, 4, 3, 2);
    GanttTaskBar *after = g.add_bar(3, 9, 2, 4);
    GanttTaskBar *other = g.add_bar(4, 1, 2, 5);
    GanttTaskBar *other_next = g.add_bar(5, 5, 2, 6);
    GanttDependencyArrow *in = g.link(before, moved);
    GanttDependencyArrow *out = g.link(moved, after);
    GanttDependencyArrow *unrelated = g.link(other, other_next);
    const QPainterPath unrelated_path = unrelated->path();

    const QPoint grip = g.at(moved->sceneBoundingRect().center() - QPointF(20, 8));
    g.hover(grip);
    QTest::mousePress(g.viewport(), Qt::LeftButton, {}, grip);
    for (const int dx : {15, 37, 52}) {
        QTest::mouseMove(g.viewport(), grip + QPoint(dx, 0));
        // At each step both ends follow the bar.
        const QRectF now = moved->sceneBoundingRect();
        QCOMPARE(points_of(in->path()).last(), QPointF(now.left(), now.center().y()));
        QCOMPARE(points_of(out->path()).first(), QPointF(now.right(), now.center().y()));
        QCOMPARE(in->arrow_head()->polygon().first(), QPointF(now.left(), now.center().y()));
        QCOMPARE(unrelated->path(), unrelated_path);
    }
    QTest::mouseRelease(g.viewport(), Qt::LeftButton, {}, grip + QPoint(52, 0));
    // Snapped to day 5 (4 + 52/40 = 5.3 days: x 200), the arrows with it.
    QCOMPARE(moved->pos().x(), 200.0);
    QCOMPARE(points_of(in->path()).last(), QPointF(200, moved->sceneBoundingRect().center().y()));
    QCOMPARE(points_of(out->path()).first(), QPointF(320, moved->sceneBoundingRect().center().y()));
}

QTEST_MAIN(TestGanttLinks)
#include "test_gantt_links.moc"
