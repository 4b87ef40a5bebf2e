#pragma once

#include <QString>

#include <cstdint>
#include <utility>
#include <vector>

class QWidget;
struct ColorTable;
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

// --- The day's and the period's figures ---------------------------------------
// Today's view and the week and month view share these rules; each passes its
// own wording where the two differ.

// A text and the style sheet it is shown in.
struct Styled
{
    QString text;
    QString style;
    bool operator==(const Styled &) const = default;
};

// (name, seconds) in the order of its record.
using Totals = std::vector<std::pair<QString, double>>;

// A number with one decimal, ties to even on its exact value ("12.5", "-0.5").
QString one_decimal(double value);

// The change of productive time against the earlier period: "▲ +50.0" or
// "▼ -33.3" (an unchanged value falls) followed by `ending`, in `success` or
// `error`; `no_data` in `text_dim` when the earlier period had none.
Styled trend(double current, double previous, const QString &ending, const QString &no_data, const ColorTable &c);

// The efficiency ring's colour of a whole percentage: `success` from 75,
// `error` below 40, `accent` between.
QString efficiency_colour(std::int64_t efficiency, const ColorTable &c);
// The goal ring's percentage: the productive share of the goal, cut, at most
// 100; without a goal 100 once anything was productive.
std::int64_t goal_percent(double productive_sec, double goal_sec);
// "#f59e0b" at 100 %, `success` below.
QString goal_colour(std::int64_t percent, const ColorTable &c);
// What is left of the goal: `no_goal` (green, 18px) without one, the rest in
// `text_main` (20px), or "Цель достигнута! 🎉" (green, 16px).
Styled time_to_goal(double goal_sec, double productive_sec, const QString &no_goal, const ColorTable &c);
// The unproductive time with the switches: "1ч 2м (21 раз)", coloured by
// the switches (`error` above 50, `warning` above 20, else `success`), 24px.
Styled unproductive_time(double unproductive_sec, std::int64_t switches, const ColorTable &c);
// The average focus in whole minutes: "12 мин", `success` from 25, `accent`
// from 10, else `error`, 26px.
Styled average_focus(std::int64_t minutes, const ColorTable &c);

// Whole hours and minutes of the rest: "2ч 5м" (the same as _fmt_time).
QString hours_minutes(double seconds);
// The entry with the most seconds, the first of equals; none for an empty list.
const std::pair<QString, double> *top_entry(const Totals &totals);
// "<b>" + title + "</b><br>" and a line "• name: 2ч 5м<br>" for each of the
// three entries with the most seconds (a stable sort: equals keep their order).
// Names are escaped.
QString top_three_tooltip(const QString &title, const Totals &entries);
// The top project's card: its first 15 characters, and the tooltip of its
// whole (escaped) name with the time after `spent_label`.
struct TopProject
{
    QString text;
    QString tooltip;
    bool operator==(const TopProject &) const = default;
};
TopProject top_project(const Totals &project_stats, const QString &spent_label);
// Puts `style` on `widget` unless it already has it: a new sheet re-polishes
// the widget, which the once-a-second pass would pay for every label.
void apply_style(QWidget *widget, const QString &style);

// The insights as the label shows them: one outer span in `text_main`.
QString insights_html(const QString &insight_text, const ColorTable &c);

} // namespace dashboard_texts

// The insights' HTML in the look of `colors`: every span and every inline
// colour removed (bold and line breaks kept), the whole in one span of the
// main text colour.
QString recolour_insights(const QString &html, const ColorTable &colors);
