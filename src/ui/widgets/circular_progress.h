#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

// A ring gauge for a percentage: a full track ring, an arc running clockwise
// from 12 o'clock in proportion to the value, the whole percentage in the
// centre and a caption below it. Fixed size policy, 130 to 150 px square.
//
// Like every custom-painted chart here it keeps its own palette (dark at
// construction, switched by update_colors), paints nothing behind its shapes,
// and its setters store their value and schedule a repaint.
class CircularProgress : public QWidget
{
    Q_OBJECT
public:
    explicit CircularProgress(const QString &title = QStringLiteral("Efficiency"), QWidget *parent = nullptr);

    // Track, percentage and caption colours of the dark or the light look;
    // the arc colour stays whatever set_color made it.
    void update_colors(bool is_dark);
    // Clamped to 0..100, not rounded; a value that is not a number counts as 0.
    void set_value(double value);
    // "#rrggbb".
    void set_color(const QString &hex_color);
    void set_title(const QString &title);

    double value() const { return value_; }
    QString title() const { return title_; }
    QColor track_color() const { return track_color_; }
    QColor progress_color() const { return progress_color_; }
    QColor text_color() const { return text_color_; }
    QColor subtext_color() const { return subtext_color_; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    double value_ = 0.0;
    QString title_;
    QColor track_color_;
    QColor progress_color_;
    QColor text_color_;
    QColor subtext_color_;
};
