#include "support/export_fixture.h"

#include "core/data_manager.h"
#include "support/test_files.h"
#include "support/storage_test_access.h"

#include <QDir>
#include <QFileInfo>

namespace {

db::Value text_or_null(const QString &text)
{
    if (text.isNull())
        return std::monostate{};
    return text;
}

} // namespace

std::int64_t insert_activity(DataManager &dm, const ActivityRow &r)
{
    db::Connection conn = raw_connection(dm);
    db::Statement st = conn.prepare(
        "INSERT INTO activities (timestamp, date_str, time_str, app_name, window_title, app_path, duration, "
        "category, productive, start_time, end_time, session_id, window_id, confidence, classifier_type, project, "
        "task_hint, task_id) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    st.bind_all(text_or_null(r.timestamp), text_or_null(r.date_str), text_or_null(r.time_str),
                text_or_null(r.app_name), text_or_null(r.window_title), text_or_null(r.app_path), r.duration,
                text_or_null(r.category), text_or_null(r.productive), text_or_null(r.start_time),
                text_or_null(r.end_time), text_or_null(r.session_id), text_or_null(r.window_id),
                text_or_null(r.confidence), text_or_null(r.classifier_type), text_or_null(r.project),
                text_or_null(r.task_hint), r.task_id);
    st.run();
    return conn.last_insert_rowid();
}

std::int64_t seed_export_sessions(DataManager &dm)
{
    const std::int64_t release = dm.add_task(QStringLiteral("Релиз"), QStringLiteral("Tempovia"), QString(), 0);
    const std::int64_t gone = dm.add_task(QStringLiteral("Удалена"), QString(), QString(), 0);
    dm.delete_task(gone);

    const auto row = [](const QString &end, std::int64_t duration) {
        ActivityRow r;
        r.timestamp = end;
        r.date_str = end.left(10);
        r.time_str = end.mid(11, 8);
        r.end_time = end;
        r.duration = duration;
        r.app_name = QStringLiteral("code.exe");
        r.window_title = QStringLiteral("main.cpp");
        r.app_path = QStringLiteral("C:\\Program Files\\VS Code\\code.exe");
        r.category = QStringLiteral("разработка");
        r.productive = QStringLiteral("Да");
        r.session_id = QStringLiteral("sess_") + end.left(19);
        r.window_id = QStringLiteral("code.exe|main.cpp|42");
        r.confidence = QStringLiteral("0.850");
        r.classifier_type = QStringLiteral("Правила");
        r.project = QStringLiteral("");
        return r;
    };

    // Before the range.
    ActivityRow before = row(QStringLiteral("2025-03-09T23:59:00"), 300);
    before.start_time = QStringLiteral("2025-03-09T23:54:00");
    insert_activity(dm, before);

    ActivityRow quoted = row(QStringLiteral("2025-03-10T09:10:00.123456"), 600);
    quoted.start_time = QStringLiteral("2025-03-10T09:00:00");
    quoted.app_name = QStringLiteral("chrome.exe");
    quoted.window_title = QStringLiteral("Отчёт; квартал \"Q1\", черновик");
    quoted.app_path = QStringLiteral("C:\\Program Files\\Google\\chrome.exe");
    quoted.category = QStringLiteral("работа");
    quoted.project = QStringLiteral("Tempovia");
    quoted.task_id = release;
    quoted.confidence = QStringLiteral("0.857");
    quoted.classifier_type = QStringLiteral("ML");
    insert_activity(dm, quoted);

    // A page title that a spreadsheet would run as a formula; a deleted task.
    ActivityRow formula = row(QStringLiteral("2025-03-10T09:11:00"), 59);
    formula.start_time = QStringLiteral("2025-03-10T09:10:01");
    formula.app_name = QStringLiteral("myapp.exe");
    formula.window_title = QStringLiteral("=HYPERLINK(\"http://example.com\";\"x\")");
    formula.app_path = QString();
    formula.productive = QStringLiteral("Нет");
    formula.category = QStringLiteral("Разное");
    formula.project = QString();
    formula.task_id = gone;
    formula.task_hint = QStringLiteral("[Удалена]");
    insert_activity(dm, formula);

    ActivityRow idle = row(QStringLiteral("2025-03-10T10:12:00"), 60);
    idle.start_time = QStringLiteral("2025-03-10T10:11:00");
    idle.app_name = QStringLiteral("System Idle");
    idle.window_title = QStringLiteral("Строка 1\nСтрока 2\r\nСтрока 3");
    idle.app_path = QStringLiteral("");
    idle.category = QStringLiteral("бездействие");
    idle.productive = QStringLiteral("Нет");
    idle.window_id = QStringLiteral("idle_session");
    idle.confidence = QStringLiteral("1.0");
    idle.classifier_type = QStringLiteral("Система");
    insert_activity(dm, idle);

    ActivityRow hint = row(QStringLiteral("2025-03-11T08:02:05"), 3725);
    hint.start_time = QStringLiteral("2025-03-11T07:00:00");
    hint.window_title = QStringLiteral("@SUM(A1:A2) -1 +2 C:\\Users\\***\\notes.txt");
    hint.task_hint = QStringLiteral("Документация");
    hint.category = QStringLiteral("чтение, учёба");
    insert_activity(dm, hint);

    ActivityRow longer = row(QStringLiteral("2025-03-11T09:30:00"), 120);
    longer.start_time = QStringLiteral("2025-03-11T09:28:00");
    longer.app_name = QStringLiteral("telegram.exe");
    longer.window_title = QStringLiteral("-Обсуждение плана релиза и распределения задач между участниками команды");
    longer.project = QStringLiteral("Tempovia");
    insert_activity(dm, longer);

    // An unreadable start time: the calendar leaves it out.
    ActivityRow broken = row(QStringLiteral("2025-03-11T10:00:00"), 120);
    broken.start_time = QStringLiteral("вчера");
    broken.window_title = QStringLiteral("\tотступ");
    broken.confidence = QStringLiteral("+0.5");
    insert_activity(dm, broken);

    // After the range.
    ActivityRow after = row(QStringLiteral("2025-03-12T00:00:30"), 90);
    after.start_time = QStringLiteral("2025-03-11T23:59:00");
    insert_activity(dm, after);
    return release;
}

QString golden_path(const QString &name)
{
    return QStringLiteral(TEMPOVIA_TEST_DATA_DIR "/exports/") + name;
}

QString prepare_export_failure(DataManager &dm, const QString &folder, const QString &file_name,
                               ExportFailure failure, const QByteArray &earlier)
{
    const QDir dir(folder);
    switch (failure) {
    case ExportFailure::MissingFolder:
        return dir.filePath(QStringLiteral("no/such/folder/out.") + QFileInfo(file_name).suffix());
    case ExportFailure::PathIsFolder:
        return dir.mkdir(file_name) ? dir.filePath(file_name) : QString();
    case ExportFailure::BrokenDatabase: {
        const QString path = dir.filePath(file_name);
        if (!write_bytes(path, earlier))
            return QString();
        db::Connection conn = raw_connection(dm);
        conn.exec("ALTER TABLE activities RENAME TO activities_hidden");
        return path;
    }
    }
    return QString();
}

namespace {

void add_timesheet_row(DataManager &dm, const QString &date, const QString &time, const QString &project, std::int64_t duration,
         bool productive, const QString &category = QStringLiteral("работа"),
         const QString &app = QStringLiteral("code.exe"), const QString &title = QStringLiteral("main.cpp"))
{
    ActivityRow r;
    r.timestamp = date + "T" + time;
    r.date_str = date;
    r.time_str = time;
    r.duration = duration;
    r.project = project;
    r.productive = productive ? QStringLiteral("Да") : QStringLiteral("Нет");
    r.category = category;
    r.app_name = app;
    r.window_title = title;
    insert_activity(dm, r);
}

} // namespace

void seed_timesheet_sessions(DataManager &dm)
{
    // Two projects on one day, one of them with an idle and an unproductive session.
    add_timesheet_row(dm, "2025-05-05", "09:00:00", "Альфа", 450, true);
    add_timesheet_row(dm, "2025-05-05", "10:00:00", "Альфа", 600, false, "бездействие", "System Idle", "Перерыв");
    add_timesheet_row(dm, "2025-05-05", "11:00:00", "Альфа", 59, false, "Разное", "myapp.exe", "=x; \"y\"");
    add_timesheet_row(dm, "2025-05-05", "08:00:00", "Бета", 1350, true);
    add_timesheet_row(dm, "2025-05-05", "12:00:00", "Бета", 60, false, "Разное", "chrome.exe", "Новости");
    // Never in a timesheet: no project, an empty project, a project not ticked, outside the range.
    add_timesheet_row(dm, "2025-05-05", "13:00:00", QString(), 500, true);
    add_timesheet_row(dm, "2025-05-05", "13:30:00", "", 500, true);
    add_timesheet_row(dm, "2025-05-05", "14:00:00", "Гамма", 500, true);
    add_timesheet_row(dm, "2025-05-04", "23:59:59", "Альфа", 500, true);
    add_timesheet_row(dm, "2025-05-12", "00:00:01", "Альфа", 500, true);
    // Totals and hours to bill at their edges.
    add_timesheet_row(dm, "2025-05-06", "10:00:00", "Альфа", 3599, true);
    add_timesheet_row(dm, "2025-05-07", "10:00:00", "Альфа", 3600, true);
    add_timesheet_row(dm, "2025-05-08", "10:00:00", "Альфа", 360000, true);
    add_timesheet_row(dm, "2025-05-09", "10:00:00", "Альфа", 5400, true);
    add_timesheet_row(dm, "2025-05-10", "10:00:00", "Альфа", 54, true);
    add_timesheet_row(dm, "2025-05-11", "10:00:00", "Альфа", 90, true);
}
