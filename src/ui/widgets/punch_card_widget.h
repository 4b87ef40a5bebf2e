#pragma once

#include "core/storage_stats.h"

#include <QColor>
#include <QStringList>
#include <QWidget>

#include <cstdint>

// Productive time by weekday (rows, Monday on top) and hour (24 columns): each
// cell a small rounded square whose opacity grows with its share of the
// largest cell. Hovering a cell names the weekday and hour and gives its
// productive minutes. At least 200 px high, as wide as its layout allows.
class PunchCardWidget : public QWidget
{
    Q_OBJECT
public:
    explicit PunchCardWidget(QWidget *parent = nullptr);

    void update_colors(bool is_dark);
    // Keeps a copy of the matrix; its largest cell (at least 1) becomes the top
    // of the opacity scale.
    void set_data(const PunchCardMatrix &matrix);

    const PunchCardMatrix &data_matrix() const { return data_matrix_; }
    std::int64_t max_val() const { return max_val_; }
    const QStringList &days() const { return days_; }
    QColor text_color() const { return text_color_; }
    QColor empty_color() const { return empty_color_; }
    QColor base_color() const { return base_color_; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    PunchCardMatrix data_matrix_{};
    std::int64_t max_val_ = 1;
    QStringList days_;
    QColor text_color_;
    QColor empty_color_;
    QColor base_color_;
};
