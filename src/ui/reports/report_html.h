#pragma once

#include "core/storage_stats.h"

#include <QString>

#include <cstddef>
#include <cstdint>

// The building blocks the day and the week report write their documents
// from: the preview's cards and sections, and the PDF's pictures, key
// figures, focus grade, deep-work table and time tables. Names from the data
// are escaped here; figures come already written.
namespace report_html {

// Whole minutes in `seconds`, rounded down.
std::int64_t whole_minutes(double seconds);

// ----- The preview's document ------------------------------------------------

// The style of the second row of summary cards.
extern const QString kSecondRow;
// A summary card: "<td class="card"...><div class="card-title">title</div>
// <div value_attributes>value</div></td>".
QString card(const QString &title, const QString &value_attributes, const QString &value,
             const QString &cell_attributes = QString());
// A section: its heading, then a data table with the header cells and rows.
QString section(const QString &heading, const QString &header_cells, const QString &rows);

// ----- The PDF's document --------------------------------------------------------

// "<img src='data:image/png;base64,...' width='width'>".
QString image(const QString &base64, int width);
// The picture, or nothing for the empty text.
QString image_or_nothing(const QString &base64, int width);

// The focus grade by the average focus in whole minutes.
struct FocusGrade
{
    const char *grade;
    QString word;
    const char *colour;
};
FocusGrade focus_grade(std::int64_t avg_focus_m);
// The focus box: the grade, then `line_text`, the minutes and " мин.".
QString focus_box(std::int64_t avg_focus_m, const QString &line_text);

// The key figures: total, productive (followed by `trend_html`),
// distraction hours and the efficiency, in four cells of one row.
QString key_figures(double total_h, double prod_h, double unprod_h, double eff, const QString &trend_html);
// "<br><span ...>+12.5% <suffix></span>" for the change from `previous_h` to
// `current_h` productive hours; empty when there is nothing to compare with.
QString trend_note(double current_h, double previous_h, const QString &suffix);
// Deep-work hours, average focus and switches as a table of three rows.
QString deep_work_table(double dw_h, std::int64_t avg_focus_m, std::int64_t switches);

// Time table rows "<tr><td>name</td><td align='right'><b>2ч 5м</b></td></tr>":
// at most `at_most` of `totals`, sorted by seconds first when `sorted`
// (equal seconds keep their order), names shown through `shown`.
enum class RowLook { plain, project };
QString time_rows(const NamedTotals &totals, std::size_t at_most, bool sorted, RowLook look,
                  QString (*shown)(const QString &));
QString as_is(const QString &name);
// A bordered table with its header cells and rows.
QString bordered_table(const QString &header_cells, const QString &rows);
// The row of an empty two-column table.
extern const QString kNoData;

} // namespace report_html
