#pragma once

#include <QChartView>
#include <QColor>
#include <QPixmap>

// A chart view that keeps the picture of its last painting and shows it
// again while nothing on its scene changed: a chart that did not change is
// otherwise drawn anew each time its page is shown (several milliseconds for
// a pie with its legend, or a bar chart). The picture goes when the scene
// reports a change (a new chart, a new look, a layout) and whenever the
// view's size or device pixel ratio is not the picture's.
//
// The picture is drawn over `ground`, the opaque colour the view stands on
// (a card's), so that it holds what painting straight onto it gives, to the
// pixel.
//
// Shown or hidden with its page, a graphics view passes an activation of the
// window to its scene, and every chart item repaints for it although nothing
// on it changes. This view passes only its first showing on; the window's
// own activation changes still reach the scene.
class KeptChartView : public QChartView
{
    Q_OBJECT
public:
    explicit KeptChartView(QWidget *parent = nullptr);

    // The colour under the view; the picture goes.
    void set_ground(const QColor &ground);
    // Whether a picture is kept for the next painting.
    bool has_picture() const { return !picture_.isNull(); }

protected:
    void paintEvent(QPaintEvent *event) override;
    bool viewportEvent(QEvent *event) override;

private:
    QPixmap picture_;
    QColor ground_ = Qt::transparent;
    bool shown_once_ = false;
};
