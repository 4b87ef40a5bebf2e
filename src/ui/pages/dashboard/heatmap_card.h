#pragma once

#include "core/storage_stats.h"

#include <QFrame>
#include <QList>
#include <QString>

#include <vector>

class HeatmapCell;
struct ColorTable;

// The dashboard's heat map ("ДИНАМИКА (14 ДНЕЙ)"): fourteen day cells, the
// oldest on the left, coloured by productive hours, each with its tooltip;
// a press on a day asks for its journal (`day_pressed`).
class HeatmapCard : public QFrame
{
    Q_OBJECT
public:
    HeatmapCard(const ColorTable &colors, QWidget *parent);

    // `days` as storage gives them (oldest first); `today` names today's cell.
    // The cells are drawn again only when the days or the look changed
    // since the last call (`days_changed` tells the days changed).
    void show_days(const std::vector<DailyStatsEntry> &days, bool days_changed, const QString &today,
                   const ColorTable &colors);

Q_SIGNALS:
    void day_pressed(const QString &date_str);

private:
    QList<HeatmapCell *> day_widgets; // left (oldest) to right (today)
    QString drawn_look_;
    bool drawn_ = false;
};
