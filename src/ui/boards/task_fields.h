#pragma once

#include "utils/local_time.h"

#include <QString>
#include <QStringList>

#include <array>
#include <optional>
#include <vector>

// The task fields as every task view shows and writes them: the tag and the
// priority tables, durations, the stored task dates and the JSON texts of
// tags and checklists. Shared by the cards, the boards, the task dialogs and
// the Gantt chart, so that each of them reads a field the same way.
namespace task_fields {

// --- Tags ----------------------------------------------------------------------

// One tag: its stored key, the colour of its strip on a card and of a Gantt
// bar (the same in both looks), and its label in the task dialogs.
struct Tag
{
    QString key;
    QString colour; // "#rrggbb"
    QString label;
};

// The six tags in their fixed order: urgent, bug, idea, blocked, research,
// routine. A `tags` list is always written in this order.
const std::array<Tag, 6> &tags();
// The tag of that key; none for any other text.
const Tag *find_tag(const QString &key);

// --- Priorities ------------------------------------------------------------------

struct Priority
{
    QString key;   // "high", "medium", "low"
    QString icon;  // "🚩", "🔹", "💤"
    QString label; // "Высокий", "Средний", "Низкий"
};

// The three priorities, high first (the order of the dialogs' choice).
const std::array<Priority, 3> &priorities();
// "medium": an absent or empty priority is this one.
inline const QString kDefaultPriority = QStringLiteral("medium");
// The icon of a stored priority: any text but the three keys shows as "🔹".
QString priority_icon(const QString &priority);

// --- Durations ---------------------------------------------------------------------

// A duration in seconds as hours and minutes: "0м" for 0 or less (and for a
// value that is not finite), "59м", "1ч 0м", "25ч 1м". Seconds left over are
// dropped; hours never become days.
QString format_time(double seconds);

// --- Task dates ---------------------------------------------------------------------

// A stored planned date: "yyyy-MM-dd HH:mm" (with a time of day) or
// "yyyy-MM-dd" (a date alone). The form is told by the length: a text
// longer than ten characters must be date and time, any other a date alone.
struct TaskDate
{
    LocalDateTime value; // midnight for a date alone
    bool has_time = false;
};

// Reads a stored task date strictly: zero-padded fields, one blank between
// date and time, nothing before or after; "2025-03-05T09:00", "2025-03-05 9:00"
// and "2025-03-05 09:00:00" are unreadable. No zone is involved, so a time
// inside a daylight-saving gap reads as written. Nothing when unreadable.
std::optional<TaskDate> read_task_date(const QString &text);
// Writes `date` in its own form ("yyyy-MM-dd HH:mm" or "yyyy-MM-dd").
QString write_task_date(const TaskDate &date);
// Writes a moment as date and time, "yyyy-MM-dd HH:mm" (seconds dropped).
QString write_task_date_time(const LocalDateTime &moment);

// --- JSON texts ------------------------------------------------------------------------

// The elements of a stored `tags` text in their order; an element that is
// not a text gives an empty key (which names no tag). An empty text, a text
// that is not JSON and JSON that is not a list give no elements.
QStringList read_tags(const QString &text);
// The stored form of a tag list: ["urgent", "bug"], "[]" when empty.
QString write_tags(const QStringList &keys);

struct ChecklistItem
{
    QString text;
    bool checked = false;
};

// The items of a stored `checklist` text: a JSON list of objects, each with
// its "text" and "checked" (an item without "checked", or with a value other
// than true, is open). An empty text is an empty list; none when the text is
// no JSON list of objects.
std::optional<std::vector<ChecklistItem>> read_checklist(const QString &text);
// The stored form: [{"text": "a", "checked": true}], "[]" when empty;
// characters outside ASCII are written as themselves.
QString write_checklist(const std::vector<ChecklistItem> &items);
// The items of a stored `checklist` text as the edit form loads them: in
// order up to the first element that is no object with a text "text" and a
// "checked" (which counts by its truth: true, a number other than 0, a
// non-empty text, list or object). An empty text, a text that is not JSON
// and JSON that is not a list give no items.
std::vector<ChecklistItem> read_checklist_leading(const QString &text);

} // namespace task_fields
