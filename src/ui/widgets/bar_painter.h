#pragma once

#include <QColor>

class QPainter;

// True when `painter` maps the widget's pixels one to one onto its device (no
// scaling, whole-pixel offsets, a device pixel ratio of 1): a picture made
// beforehand then lands exactly where painting it directly would.
bool paints_one_to_one(const QPainter &painter);

// Paints the rounded session bars of one line (the strip's blocks, a
// timeline row's bars) in list order.
//
// A bar that begins inside the one before it, more than a pixel before its
// end, and has the same colour, is joined to it: the two are painted as one
// rounded bar from the first's start to the further end. That is the shape
// their union covers (up to sub-pixel notches where their corners meet), and
// a day of many short sessions, whose 2 px bars overlap, paints as a few
// shapes instead of thousands. Bars that only touch stay apart, so the notch
// between two sessions stays visible; a bar of another colour ends the run and
// paints over what came before, as it would on its own.
//
// Narrow bars are copied from the shared BarSprites when the painter maps the widget's
// pixels one to one (no scaling, whole-pixel offsets, a device pixel ratio of
// 1); anything else is painted directly.
//
// Bars run past the widget's right edge; what lies beyond it is never seen,
// so a bar is cut a little past the edge (far enough for its rounded corners
// to stay outside). That keeps a bar of a huge length within coordinates the
// rasteriser handles.
class BarPainter
{
public:
    // `top` and `height` in whole pixels.
    BarPainter(QPainter &painter, int top, int height, double radius, int widget_width);
    ~BarPainter() { flush(); }
    BarPainter(const BarPainter &) = delete;
    BarPainter &operator=(const BarPainter &) = delete;

    void add(double x, double width, const QColor &color);
    void flush();

private:
    QPainter &painter_;
    int top_;
    int height_;
    double radius_;
    double limit_; // right end of what is painted of any bar
    bool one_to_one_ = false;
    bool open_ = false;
    double left_ = 0.0;
    double right_ = 0.0;
    QColor color_;
};
