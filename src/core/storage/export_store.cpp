// ExportStore: the CSV, timesheet workbook and calendar exports of a date
// range. Each writes the session buffer out first, so the sessions finished
// last are in the file, reads what it needs with one connection, closes it,
// and only then writes the file (through a temporary file beside it).
#include "core/storage/export_store.h"
#include "core/storage/session_store.h"

#include "core/db/sqlite_api.h"
#include "core/export/csv_writer.h"
#include "core/export/export_file.h"
#include "core/export/ics_writer.h"
#include "core/export/xlsx_workbook.h"
#include "core/idle_category.h"
#include "utils/app_mapper.h"
#include "utils/pymath.h"
#include "core/stored_texts.h"

#include <spdlog/spdlog.h>

#include <QDateTime>
#include <QHash>

#include <cstring>

namespace {


QString error_text(const std::exception &e)
{
    if (const auto *access = dynamic_cast<const DatabaseAccessError *>(&e))
        return access->message();
    return QString::fromUtf8(e.what());
}

// "project IN (?, ?, ...)" with one parameter per name.
std::string in_list(const char *column, qsizetype count)
{
    std::string sql = std::string(column) + " IN (";
    for (qsizetype i = 0; i < count; ++i)
        sql += i ? ", ?" : "?";
    return sql + ")";
}

// Hours and minutes of `seconds`, "HH:MM" (more digits past 99 hours); the
// leftover seconds are dropped.
QString hours_minutes(std::int64_t seconds)
{
    const std::int64_t hours = pymath::floor_div(seconds, 3600);
    const std::int64_t minutes = pymath::floor_div(pymath::floor_mod(seconds, 3600), 60);
    return QStringLiteral("%1:%2").arg(hours, 2, 10, QLatin1Char('0')).arg(minutes, 2, 10, QLatin1Char('0'));
}

// "62м 5с", or "45с" under a minute.
QString minutes_seconds(std::int64_t seconds)
{
    const std::int64_t minutes = pymath::floor_div(seconds, 60);
    const std::int64_t rest = pymath::floor_mod(seconds, 60);
    if (minutes > 0)
        return QStringLiteral("%1м %2с").arg(minutes).arg(rest);
    return QStringLiteral("%1с").arg(rest);
}

// The friendly application name of a stored process name, as UTF-8; a year of
// sessions holds few distinct names, so each is looked up once.
class FriendlyNames
{
public:
    const QByteArray &utf8(const char *raw, int size)
    {
        const QByteArray key = raw ? QByteArray(raw, size) : QByteArray();
        auto it = cache_.constFind(key);
        if (it == cache_.constEnd())
            it = cache_.insert(key, get_friendly_app_name(QString::fromUtf8(key)).toUtf8());
        return it.value();
    }
    QString text(const QString &raw)
    {
        const QByteArray key = raw.toUtf8();
        return QString::fromUtf8(utf8(key.constData(), static_cast<int>(key.size())));
    }

private:
    QHash<QByteArray, QByteArray> cache_;
};

} // namespace

std::pair<bool, QString> ExportStore::export_to_csv_range(const QString &start_date_str, const QString &end_date_str,
                                                          const QString &filepath)
{
    try {
        sessions_.flush();
        static const char *const kHeaders[] = {
            "Время_записи", "Дата", "Время", "Имя_процесса", "Заголовок_окна", "Путь_к_исполняемому_файлу",
            "Длительность_секунды", "Категория", "Проект", "Задача", "Продуктивность", "Время_начала",
            "Время_окончания", "Уникальный_ID_сессии", "Уникальный_ID_окна", "Уверенность_категории",
            "Классификатор"};
        constexpr int kAppColumn = 3;
        constexpr int kDurationColumn = 6;

        QByteArray out("\xEF\xBB\xBF");
        CsvWriter csv(out);
        for (const char *header : kHeaders)
            csv.text_field(header, std::strlen(header));
        csv.end_record();

        std::int64_t count = 0;
        {
            db::Connection conn = _connect();
            db::Statement st = conn.prepare(
                "SELECT a.timestamp, a.date_str, a.time_str, a.app_name, a.window_title, a.app_path, a.duration, "
                "a.category, a.project, COALESCE(t.title, a.task_hint), a.productive, a.start_time, a.end_time, "
                "a.session_id, a.window_id, a.confidence, a.classifier_type "
                "FROM activities a LEFT JOIN tasks t ON t.id = a.task_id "
                "WHERE a.date_str BETWEEN ? AND ? ORDER BY a.timestamp DESC, a.id DESC");
            st.bind_all(start_date_str, end_date_str);
            sqlite3_stmt *raw = st.handle();
            FriendlyNames names;
            while (st.step()) {
                for (int col = 0; col < 17; ++col) {
                    const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(raw, col));
                    const int size = sqlite3_column_bytes(raw, col);
                    if (col == kAppColumn)
                        csv.text_field(names.utf8(text, size));
                    else if (col == kDurationColumn)
                        csv.plain_field(text ? text : "", static_cast<std::size_t>(size));
                    else
                        csv.text_field(text ? text : "", static_cast<std::size_t>(size));
                }
                csv.end_record();
                ++count;
            }
        }

        QString why;
        if (!write_export_file(filepath, out, &why))
            return {false, why};
        return {true, QStringLiteral("Экспортировано %1 строк").arg(count)};
    } catch (const std::exception &e) {
        return {false, error_text(e)};
    }
}

std::pair<bool, QString> ExportStore::export_timesheet_excel(const QString &start_date_str,
                                                             const QString &end_date_str, const QString &filepath,
                                                             const QStringList &selected_projects)
{
    if (selected_projects.isEmpty())
        return {false, QStringLiteral("Не выбраны проекты для экспорта.")};

    try {
        sessions_.flush();
        QStringList projects = selected_projects;
        projects.removeDuplicates();
        // Sessions without a project never belong to a timesheet, even when an
        // empty name was ticked.
        const std::string selection =
            "date_str BETWEEN ? AND ? AND " + in_list("project", projects.size()) + " AND project != ''";
        const auto bind_selection = [&](db::Statement &st) {
            int index = 1;
            st.bind(index++, start_date_str);
            st.bind(index++, end_date_str);
            for (const QString &project : projects)
                st.bind(index++, project);
            return index;
        };

        std::vector<std::vector<XlsxWorkbook::Cell>> summary;
        std::vector<std::vector<XlsxWorkbook::Cell>> details;
        {
            db::Connection conn = _connect();
            db::Statement st = conn.prepare(
                "SELECT date_str, project, MIN(time_str), MAX(time_str), COALESCE(SUM(duration), 0), "
                "COALESCE(SUM(CASE WHEN productive = '" TEMPOVIA_TEXT_YES "' THEN duration ELSE 0 END), 0) FROM activities WHERE "
                + selection + " GROUP BY date_str, project ORDER BY date_str, project");
            bind_selection(st);
            while (st.step()) {
                const std::int64_t total = st.int64(4);
                const std::int64_t productive = st.int64(5);
                summary.push_back({st.text(0), st.text(1), st.text(2), st.text(3), hours_minutes(total),
                                   hours_minutes(productive),
                                   pymath::round(static_cast<double>(productive) / 3600.0, 2)});
            }
            st = conn.prepare("SELECT date_str, time_str, project, app_name, window_title, duration, productive "
                              "FROM activities WHERE "
                              + selection + " AND COALESCE(category, '') != ? ORDER BY date_str, time_str, id");
            const int next = bind_selection(st);
            st.bind(next, kIdleCategory);
            FriendlyNames names;
            while (st.step()) {
                details.push_back({st.text(0), st.text(1), st.text(2), names.text(st.text(3)), st.text(4),
                                   minutes_seconds(st.is_null(5) ? 0 : st.int64(5)), st.text(6)});
            }
        }

        XlsxWorkbook book(filepath, 0x4F46E5);
        book.add_sheet(QStringLiteral("Сводка (Summary)"));
        book.append_header({QStringLiteral("Дата"), QStringLiteral("Проект"), QStringLiteral("Начало"),
                            QStringLiteral("Окончание"), QStringLiteral("Всего (ЧЧ:ММ)"),
                            QStringLiteral("Продуктивно (ЧЧ:ММ)"), QStringLiteral("К оплате (Часы)")});
        for (int col = 0; col < 7; ++col)
            book.set_column_width(col, 18);
        for (const auto &row : summary)
            book.append_row(row);

        book.add_sheet(QStringLiteral("Детализация (Proof of Work)"));
        book.append_header({QStringLiteral("Дата"), QStringLiteral("Время"), QStringLiteral("Проект"),
                            QStringLiteral("Приложение"), QStringLiteral("Заголовок окна (Задача)"),
                            QStringLiteral("Длительность"), QStringLiteral("Продуктивно")});
        const double widths[] = {12, 10, 20, 25, 60, 15, 15};
        for (int col = 0; col < 7; ++col)
            book.set_column_width(col, widths[col]);
        for (const auto &row : details)
            book.append_row(row);
        book.save();

        return {true, QStringLiteral("Таймшит выгружен в Excel.\nСводка: %1 дн.\nДетали: %2 записей.")
                          .arg(summary.size())
                          .arg(details.size())};
    } catch (const std::exception &e) {
        const QString text = error_text(e);
        spdlog::error("Ошибка экспорта Excel: {}", text.toStdString());
        return {false, text};
    }
}

std::pair<bool, QString> ExportStore::export_to_ics_range(const QString &start_date_str, const QString &end_date_str,
                                                          const QString &filepath)
{
    try {
        sessions_.flush();
        struct Event
        {
            std::int64_t id;
            QString start, end, category, app_name, title;
        };
        std::vector<Event> events;
        {
            db::Connection conn = _connect();
            db::Statement st = conn.prepare(
                "SELECT id, start_time, end_time, category, app_name, window_title FROM activities "
                "WHERE date_str BETWEEN ? AND ? AND duration >= 60 ORDER BY start_time, id");
            st.bind_all(start_date_str, end_date_str);
            while (st.step())
                events.push_back({st.int64(0), st.text(1), st.text(2), st.text(3), st.text(4), st.text(5)});
        }
        if (events.empty())
            return {false, QStringLiteral("Нет данных для экспорта за этот период (сессии > 1 мин).")};

        // Every event carries the time of this export (UTC) and an identity
        // that stays the same from one export to the next.
        const QString stamp = QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'"));
        QByteArray out;
        for (const char *line : {"BEGIN:VCALENDAR", "VERSION:2.0", "PRODID:-//Tempovia//RU", "CALSCALE:GREGORIAN",
                                 "METHOD:PUBLISH"})
            append_ics_line(out, QByteArray(line));
        FriendlyNames names;
        std::int64_t count = 0;
        for (const Event &ev : events) {
            const QString start = format_ics_time(ev.start);
            const QString end = format_ics_time(ev.end);
            if (start.isEmpty() || end.isEmpty())
                continue;
            const QString summary = ev.category + QStringLiteral(" (") + names.text(ev.app_name) + QStringLiteral(")");
            append_ics_line(out, QByteArray("BEGIN:VEVENT"));
            append_ics_line(out, QStringLiteral("UID:activity-%1@tempovia").arg(ev.id));
            append_ics_line(out, QStringLiteral("DTSTAMP:") + stamp);
            append_ics_line(out, QStringLiteral("DTSTART:") + start);
            append_ics_line(out, QStringLiteral("DTEND:") + end);
            append_ics_line(out, QStringLiteral("SUMMARY:") + escape_ics_text(summary));
            append_ics_line(out, QStringLiteral("DESCRIPTION:Окно: ") + escape_ics_text(ev.title));
            append_ics_line(out, QByteArray("STATUS:CONFIRMED"));
            append_ics_line(out, QByteArray("END:VEVENT"));
            ++count;
        }
        append_ics_line(out, QByteArray("END:VCALENDAR"));

        QString why;
        if (!write_export_file(filepath, out, &why))
            return {false, QStringLiteral("Ошибка генерации ICS: ") + why};
        return {true, QStringLiteral("Экспортировано %1 событий в календарь.").arg(count)};
    } catch (const std::exception &e) {
        return {false, QStringLiteral("Ошибка генерации ICS: ") + error_text(e)};
    }
}
