#pragma once

#include <QString>

#include <cstdint>

struct CurrentStats;
struct RunningSession;

// The texts of the dashboard's live card and heat map, worked out from one
// statistics record without any widget: the pass and its tests share them.
namespace dashboard_texts {

// Whole hours + "ч " + whole minutes of the rest + "м": 3725 s is "1ч 2м",
// 59 s "0ч 0м". Seconds are dropped and nothing is padded.
QString _fmt_time(double seconds);

// "HH:MM:SS" of whole seconds, each at least two digits (100 h: "100:00:00").
QString timer_text(std::int64_t seconds);
// "MM:SS" of the minutes and seconds of the duration, the hours left out.
QString overlay_timer_text(std::int64_t seconds);

// The category in upper case, with " (AI: <whole per cent>%)" after it when
// the learnt classifier gave it or the confidence is above 0.
QString category_text(const RunningSession &session);

// The two name lines of the card: the task (or the project, or the
// application's friendly name) above, the window title under it.
struct NameLines
{
    QString app_line;
    QString title_line;
};
NameLines name_lines(const CurrentStats &stats, const RunningSession &session);

// The heat map's colour of a day with this many productive seconds (the
// theme's `bg_app` below 360 s).
QString heat_colour(std::int64_t productive_sec, const QString &bg_app);
// The day cell's tooltip: the date line ("Сегодня" for today), the productive
// time, the total hours with the share of productive time, the hint.
QString heat_tooltip(const QString &date_line, std::int64_t productive_sec, std::int64_t total_sec);

} // namespace dashboard_texts
