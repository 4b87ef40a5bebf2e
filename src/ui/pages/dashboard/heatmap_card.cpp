#include "ui/pages/dashboard/heatmap_card.h"

#include "ui/pages/card.h"
#include "ui/pages/dashboard_texts.h"
#include "ui/theme.h"
#include "ui/widgets/heatmap_cell.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>

HeatmapCard::HeatmapCard(const ColorTable &c, QWidget *parent) : QFrame(parent)
{
    style_as_card(this);
    auto *heat = new QVBoxLayout(this);
    heat->setContentsMargins(20, 15, 20, 20);
    heat->addWidget(make_card_title(QStringLiteral("ДИНАМИКА (14 ДНЕЙ)"), this));
    auto *heatmap_grid = new QHBoxLayout();
    heatmap_grid->setObjectName(QStringLiteral("heatmap_grid"));
    heatmap_grid->setSpacing(6);
    const QString plain = QStringLiteral("background-color:") + c.bg_app
                          + QStringLiteral(";border-radius:4px;border:1px solid ") + c.border + QStringLiteral(";");
    for (int i = 0; i < 14; ++i) {
        auto *cell = new HeatmapCell(this);
        cell->setObjectName(QStringLiteral("heatmap_day_%1").arg(i));
        cell->setFixedSize(24, 24);
        cell->setStyleSheet(plain);
        connect(cell, &HeatmapCell::day_pressed, this, &HeatmapCard::day_pressed);
        heatmap_grid->addWidget(cell);
        day_widgets.append(cell);
    }
    heatmap_grid->addStretch();
    heat->addLayout(heatmap_grid);
    // The row stays under its caption when the tabs beside it are taller.
    heat->addStretch();
}

void HeatmapCard::show_days(const std::vector<DailyStatsEntry> &days, bool days_changed, const QString &today,
                            const ColorTable &colors)
{
    if (days_changed)
        drawn_ = false;
    const QString look = colors.bg_app + colors.border;
    if (drawn_ && look == drawn_look_)
        return;
    drawn_ = true;
    drawn_look_ = look;

    const auto count = std::min<qsizetype>(day_widgets.size(), static_cast<qsizetype>(days.size()));
    for (qsizetype i = 0; i < count; ++i) {
        const DailyStatsEntry &day = days[static_cast<std::size_t>(i)];
        HeatmapCell *cell = day_widgets[i];
        const QString style = QStringLiteral("background-color:")
                              + dashboard_texts::heat_colour(day.productive_sec, colors.bg_app)
                              + QStringLiteral(";border-radius:4px;border:1px solid ") + colors.border
                              + QStringLiteral(";");
        // Putting a style sheet on costs a re-polish of the cell; the same
        // sheet again would change nothing.
        if (cell->styleSheet() != style)
            cell->setStyleSheet(style);
        const QString date_line = day.date == today ? QStringLiteral("Сегодня") : day.date;
        cell->setToolTip(dashboard_texts::heat_tooltip(date_line, day.productive_sec, day.total_sec));
        if (cell->cursor().shape() != Qt::PointingHandCursor)
            cell->setCursor(Qt::PointingHandCursor);
        cell->set_target_date(day.date);
    }
}
