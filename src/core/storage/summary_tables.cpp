// Summary tables: the tables and indexes behind the statistics queries.
//
// The period figures of the dashboard, the analytics page and the reports sum
// a whole year of sessions; summing the raw rows costs several hundred
// milliseconds per call. Instead, a few summary tables keep, per date (the
// date on which a session ended) and per key, the number of sessions and
// their seconds. Triggers on `activities` keep them exact through every
// write: the buffered inserts, corrections, idle splits, category renames,
// retention and manual deletion, and any other program that writes the file.
//
// Whenever a summary table or trigger is missing or differs from the
// definition below (a file of an older version, or a definition changed
// here), all of them are dropped, made anew and refilled from `activities`
// inside the schema transaction.
//
// Triggers cannot see every write: an INSERT OR REPLACE from another program
// deletes the old row without firing the delete trigger (unless that
// program turned recursive triggers on), and a program may write a summary
// table itself. So each start compares the sessions with the summaries' own
// totals, in two steps. Before the window: the trigger set, and the number of
// sessions of the newest days of the history (where another program's writes
// land: a replaced row counts once more in the summaries, a removed one once
// less), read from the date index alone, so it costs well under a
// millisecond at any size. After the window, on a thread of its own
// (verify_all): the newest days' seconds and punch-card rows, then the whole
// table in one pass. Either refills the summaries when they differ.
#include "core/storage/summary_tables.h"
#include "core/stored_texts.h"

#include <QDate>

#include <spdlog/spdlog.h>

#include <optional>

#include <string>
#include <vector>

namespace {

// One summary: its key columns, each with the expression over a session row
// (written with "{r}" for the row: NEW, OLD or the table itself), the
// condition a row must meet to count, and the session columns it depends on.
struct Summary
{
    const char *table;
    std::vector<std::pair<const char *, const char *>> keys;
    std::string filter; // empty: every row counts
    std::vector<const char *> watched;
};

// A productive session whose start the punch card can read: a date,
// optionally followed by the time of day.
const std::string kProductiveReadableStart =
    "{r}.productive = '" TEMPOVIA_TEXT_YES "' AND ({r}.start_time GLOB '[0-9][0-9][0-9][0-9]-[0-1][0-9]-[0-3][0-9]' OR "
    "{r}.start_time GLOB '[0-9][0-9][0-9][0-9]-[0-1][0-9]-[0-3][0-9][T ][0-2][0-9]:[0-5][0-9]*')";

const std::vector<Summary> &summaries()
{
    static const std::vector<Summary> list = {
        // Totals of a day by productive mark and category: period totals,
        // category statistics, the daily and weekly figures.
        {"stats_day_category",
         {{"date_str", "{r}.date_str"}, {"productive", "{r}.productive"}, {"category", "{r}.category"}},
         "",
         {"date_str", "productive", "category", "duration"}},
        {"stats_day_app", {{"date_str", "{r}.date_str"}, {"app_name", "{r}.app_name"}}, "",
         {"date_str", "app_name", "duration"}},
        {"stats_day_project", {{"date_str", "{r}.date_str"}, {"project", "{r}.project"}}, "",
         {"date_str", "project", "duration"}},
        // Productive seconds by the day and hour in which the sessions began.
        {"stats_day_punch",
         {{"date_str", "{r}.date_str"},
          {"start_day", "substr({r}.start_time, 1, 10)"},
          {"start_hour", "CASE WHEN length({r}.start_time) = 10 THEN '00' ELSE substr({r}.start_time, 12, 2) END"}},
         kProductiveReadableStart,
         {"date_str", "productive", "start_time", "duration"}},
        // All-time totals by category and project: the deep-work total.
        {"stats_category_project", {{"category", "{r}.category"}, {"project", "{r}.project"}}, "",
         {"category", "project", "duration"}},
    };
    return list;
}

std::string with_row(std::string text, const std::string &row)
{
    for (std::size_t pos = text.find("{r}"); pos != std::string::npos; pos = text.find("{r}", pos + row.size()))
        text.replace(pos, 3, row);
    return text;
}

std::string filter_of(const Summary &s, const std::string &row)
{
    return with_row(s.filter, row);
}

// "k1 IS <expr1> AND k2 IS <expr2> ..." for the row.
std::string key_match(const Summary &s, const std::string &row)
{
    std::string out;
    for (const auto &[column, expr] : s.keys) {
        if (!out.empty())
            out += " AND ";
        out += std::string(column) + " IS " + with_row(expr, row);
    }
    return out;
}

std::string key_columns(const Summary &s)
{
    std::string out;
    for (const auto &[column, expr] : s.keys)
        out += std::string(column) + ", ";
    return out;
}

std::string key_values(const Summary &s, const std::string &row)
{
    std::string out;
    for (const auto &[column, expr] : s.keys)
        out += with_row(expr, row) + ", ";
    return out;
}

std::string where(const std::string &filter, const std::string &rest)
{
    return " WHERE " + (filter.empty() ? rest : "(" + filter + ") AND " + rest);
}

// Statements of a trigger body that count the row NEW in.
std::string add_row(const Summary &s)
{
    const std::string f = filter_of(s, "NEW");
    return "INSERT INTO " + std::string(s.table) + " (" + key_columns(s) + "sessions, total_sec) SELECT "
           + key_values(s, "NEW") + "0, 0"
           + where(f, std::string("NOT EXISTS (SELECT 1 FROM ") + s.table + " WHERE " + key_match(s, "NEW") + ")") + "; "
           + "UPDATE " + s.table + " SET sessions = sessions + 1, total_sec = total_sec + COALESCE(NEW.duration, 0)"
           + where(f, key_match(s, "NEW")) + "; ";
}

// Statements of a trigger body that count the row OLD out.
std::string remove_row(const Summary &s)
{
    const std::string f = filter_of(s, "OLD");
    return "UPDATE " + std::string(s.table)
           + " SET sessions = sessions - 1, total_sec = total_sec - COALESCE(OLD.duration, 0)"
           + where(f, key_match(s, "OLD")) + "; " + "DELETE FROM " + s.table
           + where(f, key_match(s, "OLD") + " AND sessions <= 0") + "; ";
}

struct SchemaObject
{
    std::string type;
    std::string name;
    std::string sql; // as stored in sqlite_master
};

std::vector<SchemaObject> summary_objects()
{
    std::vector<SchemaObject> out;
    for (const Summary &s : summaries()) {
        std::string columns;
        std::string index_columns;
        for (const auto &[column, expr] : s.keys) {
            columns += std::string(column) + " TEXT, ";
            index_columns += std::string(column) + ", ";
        }
        out.push_back({"table", s.table,
                       "CREATE TABLE " + std::string(s.table) + " (" + columns
                           + "sessions INTEGER NOT NULL DEFAULT 0, total_sec INTEGER NOT NULL DEFAULT 0)"});
        // The index covers the queries: keys, then the seconds.
        out.push_back({"index", "idx_" + std::string(s.table),
                       "CREATE INDEX idx_" + std::string(s.table) + " ON " + s.table + " (" + index_columns
                           + "total_sec)"});
    }

    std::string insert_body;
    std::string delete_body;
    for (const Summary &s : summaries()) {
        insert_body += add_row(s);
        delete_body += remove_row(s);
    }
    out.push_back({"trigger", "trg_stats_insert",
                   "CREATE TRIGGER trg_stats_insert AFTER INSERT ON activities BEGIN " + insert_body + "END"});
    out.push_back({"trigger", "trg_stats_delete",
                   "CREATE TRIGGER trg_stats_delete AFTER DELETE ON activities BEGIN " + delete_body + "END"});
    for (const Summary &s : summaries()) {
        std::string of;
        std::string changed;
        for (const char *column : s.watched) {
            if (!of.empty()) {
                of += ", ";
                changed += " OR ";
            }
            of += column;
            changed += std::string("OLD.") + column + " IS NOT NEW." + column;
        }
        const std::string name = "trg_" + std::string(s.table) + "_update";
        out.push_back({"trigger", name,
                       "CREATE TRIGGER " + name + " AFTER UPDATE OF " + of + " ON activities WHEN " + changed
                           + " BEGIN " + remove_row(s) + add_row(s) + "END"});
    }
    return out;
}

std::string fill_statement(const Summary &s)
{
    const std::string f = filter_of(s, "activities");
    std::string group;
    for (std::size_t i = 1; i <= s.keys.size(); ++i)
        group += (i > 1 ? ", " : "") + std::to_string(i);
    return "INSERT INTO " + std::string(s.table) + " (" + key_columns(s) + "sessions, total_sec) SELECT "
           + key_values(s, "activities") + "COUNT(*), COALESCE(SUM(COALESCE(duration, 0)), 0) FROM activities"
           + (f.empty() ? "" : " WHERE " + f) + " GROUP BY " + group;
}

// One query that answers 1 when every summary that counts all sessions holds
// as many sessions and seconds in all as `activities` does, else 0: one pass
// over the sessions' durations, about the cost of one SUM(duration). The
// punch card's summary, the one with a condition on its rows, is not compared
// (its condition would make the pass several times dearer); a write that
// slips past the triggers changes the others as well, and all of them are
// refilled together.
std::string consistency_query()
{
    std::string checks;
    for (const Summary &s : summaries()) {
        if (!s.filter.empty())
            continue;
        checks += std::string(checks.empty() ? "" : " AND ") + "(SELECT COALESCE(SUM(sessions), 0) FROM " + s.table
                  + ") = a.n AND (SELECT COALESCE(SUM(total_sec), 0) FROM " + s.table + ") = a.sec";
    }
    return "SELECT " + checks
           + " FROM (SELECT COUNT(*) AS n, COALESCE(SUM(COALESCE(duration, 0)), 0) AS sec FROM activities) AS a";
}

// How many of the newest days (up to the newest stored date) the start
// compares before the window.
constexpr int kNewestDays = 7;

// Which part of the newest days is compared: the number of sessions only,
// from the date index (before the window), or the sessions, their seconds
// and the punch card's rows, from the rows themselves (after it).
enum class Depth { sessions, rows };

// One query that answers 1 when every summary that counts all sessions per
// date holds as many sessions from date ?1 on as `activities` does, else 0.
// COUNT(*) of a date range is read from the date index alone: the table's
// rows are not read.
std::string newest_days_sessions_query()
{
    std::string checks;
    for (const Summary &s : summaries()) {
        bool by_date = false;
        for (const auto &[column, expr] : s.keys)
            by_date = by_date || (std::string(column) == "date_str" && std::string(expr) == "{r}.date_str");
        if (!by_date || !s.filter.empty())
            continue;
        checks += std::string(checks.empty() ? "" : " AND ") + "(SELECT COALESCE(SUM(sessions), 0) FROM " + s.table
                  + " WHERE date_str >= ?1) = a.n";
    }
    return "SELECT " + checks + " FROM (SELECT COUNT(*) AS n FROM activities WHERE date_str >= ?1) AS a";
}

// One query that answers 1 when every summary kept per date holds as many
// sessions and seconds from date ?1 on as `activities` does, else 0. One pass
// over those days' rows (the date index), which also counts the rows that
// meet a summary's condition (the punch card's): its condition stays out of
// the WHERE clause, where the planner would take the productive mark's index
// and read every productive session of the history.
std::string newest_days_query()
{
    std::string checks;
    std::string sums = "COUNT(*) AS n, COALESCE(SUM(COALESCE(duration, 0)), 0) AS sec";
    int filtered = 0;
    for (const Summary &s : summaries()) {
        bool by_date = false;
        for (const auto &[column, expr] : s.keys)
            by_date = by_date || (std::string(column) == "date_str" && std::string(expr) == "{r}.date_str");
        if (!by_date)
            continue;
        std::string n = "a.n";
        std::string sec = "a.sec";
        if (!s.filter.empty()) {
            const std::string f = filter_of(s, "activities");
            const std::string k = std::to_string(++filtered);
            sums += ", COALESCE(SUM(CASE WHEN " + f + " THEN 1 ELSE 0 END), 0) AS n" + k
                    + ", COALESCE(SUM(CASE WHEN " + f + " THEN COALESCE(duration, 0) ELSE 0 END), 0) AS sec" + k;
            n = "a.n" + k;
            sec = "a.sec" + k;
        }
        checks += std::string(checks.empty() ? "" : " AND ") + "(SELECT COALESCE(SUM(sessions), 0) FROM " + s.table
                  + " WHERE date_str >= ?1) = " + n + " AND (SELECT COALESCE(SUM(total_sec), 0) FROM " + s.table
                  + " WHERE date_str >= ?1) = " + sec;
    }
    return "SELECT " + checks + " FROM (SELECT " + sums + " FROM activities WHERE date_str >= ?1) AS a";
}

// The first of the newest days: kNewestDays back from the newest stored
// date (that date itself when it is no date); none without sessions.
std::optional<QString> newest_days_start(db::Connection &conn)
{
    const std::optional<QString> newest = conn.query_text("SELECT MAX(date_str) FROM activities");
    if (!newest || newest->isEmpty())
        return std::nullopt;
    const QDate last = QDate::fromString(*newest, QStringLiteral("yyyy-MM-dd"));
    if (!last.isValid())
        return newest;
    return last.addDays(-(kNewestDays - 1)).toString(QStringLiteral("yyyy-MM-dd"));
}

bool newest_days_consistent(db::Connection &conn, Depth depth)
{
    const std::optional<QString> first = newest_days_start(conn);
    if (!first) {
        // No sessions: no summary may hold any.
        std::string empty;
        for (const Summary &s : summaries())
            empty += std::string(empty.empty() ? "SELECT " : " AND ") + "NOT EXISTS (SELECT 1 FROM " + s.table + ")";
        return conn.query_int(empty).value_or(0) == 1;
    }
    db::Statement st = conn.prepare(depth == Depth::sessions ? newest_days_sessions_query() : newest_days_query());
    st.bind_all(*first);
    return st.step() && st.int64(0) == 1;
}

void refill(db::Connection &conn)
{
    for (const Summary &s : summaries()) {
        conn.exec("DELETE FROM " + std::string(s.table));
        conn.exec(fill_statement(s));
    }
}

const char *const kDriftWarning = "⚠️ Сводные таблицы статистики разошлись с сохранёнными сессиями: пересчитываются заново";

std::optional<QString> stored_sql(db::Connection &conn, const SchemaObject &o)
{
    return conn.query_text("SELECT sql FROM sqlite_master WHERE type = ? AND name = ?", o.type, o.name);
}

} // namespace

void summary_tables::init_schema(db::Connection &conn)
{
    // The journal picks the newest rows of a period from this index alone.
    conn.exec("CREATE INDEX IF NOT EXISTS idx_date_timestamp ON activities(date_str, timestamp)");

    const std::vector<SchemaObject> objects = summary_objects();
    bool current = true;
    for (const SchemaObject &o : objects) {
        const auto sql = stored_sql(conn, o);
        if (!sql || sql->toStdString() != o.sql) {
            current = false;
            break;
        }
    }
    if (current) {
        // The seconds, the punch card and the whole table are compared
        // after the window (verify_all).
        if (newest_days_consistent(conn, Depth::sessions))
            return;
        spdlog::warn(kDriftWarning);
        refill(conn);
        return;
    }

    for (const SchemaObject &o : objects)
        if (o.type == "trigger")
            conn.exec("DROP TRIGGER IF EXISTS " + o.name);
    for (const SchemaObject &o : objects)
        if (o.type == "table")
            conn.exec("DROP TABLE IF EXISTS " + o.name); // drops its index too
    for (const SchemaObject &o : objects)
        if (o.type != "trigger")
            conn.exec(o.sql);
    for (const Summary &s : summaries())
        conn.exec(fill_statement(s));
    for (const SchemaObject &o : objects)
        if (o.type == "trigger")
            conn.exec(o.sql);
}

bool summary_tables::verify_all(db::Connection &conn)
{
    // The newest days row by row (seconds and punch card included), then the
    // totals of the whole table.
    const auto consistent = [&conn] {
        return newest_days_consistent(conn, Depth::rows) && conn.query_int(consistency_query()).value_or(0) == 1;
    };
    // A read of one snapshot: writers go on meanwhile.
    if (consistent())
        return false;
    // Compared again inside the write transaction: what is refilled is what
    // differs now.
    db::Transaction tx(conn);
    if (consistent())
        return false;
    spdlog::warn(kDriftWarning);
    refill(conn);
    tx.commit();
    return true;
}

int summary_tables::rename_category_rows(db::Connection &conn, const QString &old_name, const QString &new_name)
{
    // Row by row, the update triggers of the summaries keyed by category
    // would run eight statements per renamed session; a large category has
    // tens of thousands. They are set aside for this one update (inside the
    // transaction: nobody else sees them missing), and the totals of the old
    // name are added to those of the new name, key by key.
    const std::vector<SchemaObject> objects = summary_objects();
    std::vector<const Summary *> keyed;
    std::vector<const SchemaObject *> set_aside;
    for (const Summary &s : summaries()) {
        bool key = false;
        for (const auto &[column, expr] : s.keys)
            key = key || (std::string(column) == "category" && std::string(expr) == "{r}.category");
        if (!key)
            continue;
        const std::string name = "trg_" + std::string(s.table) + "_update";
        for (const SchemaObject &o : objects)
            if (o.name == name)
                set_aside.push_back(&o);
        keyed.push_back(&s);
    }
    for (const SchemaObject *o : set_aside)
        conn.exec("DROP TRIGGER IF EXISTS " + o->name);
    // The sessions of a large category lie on most pages of the table: room
    // for all of them in the cache, so none is written out twice.
    conn.exec("PRAGMA cache_size = -65536");
    conn.leave_pool(); // not reused with that cache

    conn.run("UPDATE activities SET category = ?2 WHERE category = ?1", old_name, new_name);
    const int renamed = conn.changes();

    for (const Summary *s : keyed) {
        const std::string table = s->table;
        // The other keys of a row of the old name and of its row under the new one.
        auto same_key = [&](const std::string &a, const std::string &b) {
            std::string out = "1";
            for (const auto &[column, expr] : s->keys)
                if (std::string(column) != "category")
                    out += " AND " + a + "." + column + " IS " + b + "." + column;
            return out;
        };
        const std::string of_old = "(SELECT o.%1 FROM " + table + " o WHERE o.category IS ?1 AND "
                                   + same_key("o", table) + ")";
        auto sum_of = [&](const char *column) {
            std::string text = of_old;
            text.replace(text.find("%1"), 2, column);
            return std::string(column) + " = " + column + " + COALESCE(" + text + ", 0)";
        };
        conn.run("UPDATE " + table + " SET " + sum_of("sessions") + ", " + sum_of("total_sec")
                     + " WHERE category IS ?2",
                 old_name, new_name);
        conn.run("DELETE FROM " + table + " WHERE category IS ?1 AND EXISTS (SELECT 1 FROM " + table
                     + " n WHERE n.category IS ?2 AND " + same_key("n", table) + ")",
                 old_name, new_name);
        conn.run("UPDATE " + table + " SET category = ?2 WHERE category IS ?1", old_name, new_name);
    }

    for (const SchemaObject *o : set_aside)
        conn.exec(o->sql);
    return renamed;
}
