#include "support/task_support.h"

#include "core/data_manager.h"
#include "support/storage_test_access.h"
#include "utils/local_time.h"

#include <algorithm>
#include <atomic>
#include <string_view>

RawRow raw_task(DataManager &dm, std::int64_t id)
{
    RawRow row;
    db::Connection conn = raw_connection(dm);
    db::Statement st = conn.prepare("SELECT * FROM tasks WHERE id = ?");
    st.bind(1, id);
    if (!st.step())
        return row;
    for (int c = 0; c < st.column_count(); ++c)
        row[st.column_name(c).toStdString()] = st.value(c);
    return row;
}

QString describe(const db::Value &value)
{
    if (std::holds_alternative<std::monostate>(value))
        return QStringLiteral("NULL");
    if (const auto *i = std::get_if<std::int64_t>(&value))
        return QStringLiteral("int:%1").arg(*i);
    if (const auto *d = std::get_if<double>(&value))
        return QStringLiteral("real:%1").arg(*d);
    if (const auto *t = std::get_if<QString>(&value))
        return QStringLiteral("text:") + *t;
    return QStringLiteral("blob:") + QString::fromUtf8(std::get<QByteArray>(value));
}

void insert_task_session(DataManager &dm, std::int64_t task_id, std::int64_t duration, const QString &productive,
                         const QString &timestamp, const QString &title)
{
    db::Connection conn = raw_connection(dm);
    conn.run("INSERT INTO activities (timestamp, date_str, time_str, app_name, window_title, duration, category, "
             "productive, task_id) VALUES (?, ?, ?, 'code.exe', ?, ?, 'разработка', ?, ?)",
             timestamp, timestamp.left(10), timestamp.mid(11, 8), title, duration, productive, task_id);
}

std::vector<SeedTask> board_seed()
{
    const QString tick = QStringLiteral(R"({"text": "%1", "checked": true})");
    const QString open = QStringLiteral(R"({"text": "%1", "checked": false})");
    const auto list = [](const QStringList &items) { return QStringLiteral("[") + items.join(", ") + "]"; };
    return {
        {"Подготовить отчёт за квартал", "Tempovia", "отчёт", "todo", "high", R"(["urgent"])",
         list({tick.arg("Собрать цифры"), open.arg("Графики"), open.arg("Вывод")}), 4 * 3600, 70 * 60, 0.2},
        {"Макет главной страницы", "Сайт", "figma", "todo", "medium", R"(["idea", "research"])", "[]", 2 * 3600, 0,
         1.5},
        {"Обновить зависимости", "Tempovia", "deps", "todo", "low", R"(["routine"])", "[]", 0, 0, 5.2},
        {"Исправить падение при экспорте", "Tempovia", "export-crash", "in_progress", "high", R"(["bug", "urgent"])",
         list({tick.arg("Воспроизвести"), tick.arg("Тест")}), 3 * 3600, 160 * 60, 0.5},
        {"Ревью пулл-реквестов", "Tempovia", "review", "in_progress", "medium", R"(["routine"])", "[]", 3600, 75 * 60,
         2.1},
        {"Тексты для лендинга", "Сайт", "landing", "in_progress", "low", "[]", "[]", 0, 25 * 60, 2.5},
        {"Настроить сборку в CI", "", "", "in_progress", "medium", R"(["blocked"])",
         list({tick.arg("Раннер"), open.arg("Кэш"), open.arg("Артефакты"), open.arg("Отчёты")}), 2 * 3600, 30 * 60, 3.5},
        {"Релиз 1.2", "Tempovia", "release", "done", "high", "[]", "[]", 5 * 3600, 290 * 60, 6},
        {"Исследовать шифрование базы", "Tempovia", "sqlcipher", "done", "medium", R"(["research"])", "[]", 3 * 3600,
         210 * 60, 8},
    };
}

std::vector<SeedTask> matrix_seed()
{
    const QString tick = QStringLiteral(R"({"text": "%1", "checked": true})");
    const QString open = QStringLiteral(R"({"text": "%1", "checked": false})");
    const auto list = [](const QStringList &items) { return QStringLiteral("[") + items.join(", ") + "]"; };
    std::vector<SeedTask> tasks = {
        {"Исправить падение при экспорте", "Tempovia", "export-crash", "in_progress", "high", R"(["bug", "urgent"])",
         list({tick.arg("Воспроизвести"), open.arg("Тест")}), 3 * 3600, 95 * 60, 0.5, 5, ""},
        {"Подготовить отчёт за квартал", "Tempovia", "отчёт", "todo", "high", "[]",
         list({tick.arg("Собрать цифры"), open.arg("Графики"), open.arg("Вывод")}), 4 * 3600, 70 * 60, 1.2, 0, "18:00"},
        {"Спланировать релиз 1.3", "Tempovia", "release", "todo", "high", R"(["research"])", "[]", 2 * 3600, 0, 2, 7,
         ""},
        {"Перейти на Qt 6.5", "Tempovia", "qt6", "todo", "high", "[]", "[]", 16 * 3600, 45 * 60, 6, 14, "12:00"},
        {"Ответить на письма поддержки", "", "support", "todo", "medium", R"(["routine"])", "[]", 3600, 20 * 60, 0.3, 0,
         ""},
        {"Оплатить хостинг", "Сайт", "hosting", "todo", "low", "[]", "[]", 0, 0, 4, -2, ""},
        {"Ревью пулл-реквестов", "Tempovia", "review", "in_progress", "medium", R"(["routine"])", "[]", 3600, 75 * 60,
         2.1, 1, "10:00"},
        {"Макет главной страницы", "Сайт", "figma", "todo", "medium", R"(["idea", "research"])", "[]", 2 * 3600, 0, 1.5,
         10, ""},
        {"Обновить зависимости", "Tempovia", "deps", "todo", "low", R"(["routine"])", "[]", 0, 0, 5.2, 20, ""},
        {"Тексты для лендинга", "Сайт", "landing", "todo", "low", "[]", "[]", 0, 25 * 60, 2.5, 3, ""},
        {"Релиз 1.2", "Tempovia", "release-1.2", "done", "high", R"(["urgent"])", "[]", 5 * 3600, 290 * 60, 6, -1, ""},
    };
    tasks.push_back(
        {"Идеи для блога", "Сайт", "blog", "todo", "low", R"(["idea"])", "[]", 0, 0, 9, std::nullopt, "", true});
    return tasks;
}

std::vector<std::int64_t> store_seed(DataManager &dm, const std::vector<SeedTask> &tasks, const LocalDateTime &now)
{
    std::vector<std::int64_t> ids;
    for (const SeedTask &t : tasks) {
        std::optional<QString> end;
        if (t.due_in_days) {
            end = now.date().addDays(*t.due_in_days).toString(QStringLiteral("yyyy-MM-dd"));
            if (!t.due_time.isEmpty())
                *end += QLatin1Char(' ') + t.due_time;
        }
        // With a deadline: started today, or a week before a deadline already past.
        const std::optional<QString> start =
            end ? std::optional<QString>(end->left(10) < now.date_str()
                                             ? now.date().addDays(*t.due_in_days - 7).toString("yyyy-MM-dd")
                                             : now.date_str())
                : std::nullopt;
        const std::int64_t id = dm.add_task(t.title, t.project, t.keyword, t.estimate_sec, QString(), start, end, {},
                                            t.priority, t.checklist, t.tags);
        ids.push_back(id);
        db::Connection conn = raw_connection(dm);
        conn.run("UPDATE tasks SET status = ?, created_at = ?, completed_at = ? WHERE id = ?", t.status,
                 now.add_secs(-t.age_days * 86400).to_iso(),
                 t.status == QLatin1String("done") ? std::optional<QString>(now.add_days(-1).to_iso()) : std::nullopt,
                 id);
        if (t.without_dates)
            conn.run("UPDATE tasks SET start_date = NULL, end_date = NULL WHERE id = ?", id);
        // The time in sessions of at most 25 minutes, ending an hour apart.
        std::int64_t left = t.spent_sec;
        for (int k = 1; left > 0; ++k) {
            const std::int64_t d = std::min<std::int64_t>(left, 25 * 60);
            insert_task_session(dm, id, d, QStringLiteral("Да"), now.add_secs(-3600.0 * k).to_iso(),
                                QStringLiteral("%1 — %2").arg(t.title, k % 2 ? QStringLiteral("main.cpp")
                                                                             : QStringLiteral("заметки.md")));
            left -= d;
        }
    }
    return ids;
}

namespace {

std::atomic<int> g_listings{0};
std::atomic<int> g_histories{0};

void count_task_reads(std::string_view sql)
{
    if (sql.find("FROM activities a WHERE a.task_id = t.id") != std::string_view::npos)
        ++g_listings;
    else if (sql.find("FROM activities") != std::string_view::npos && sql.find("task_id = ?") != std::string_view::npos
             && sql.find("ORDER BY") != std::string_view::npos)
        ++g_histories;
}

} // namespace

TaskReadCounter::TaskReadCounter()
{
    g_listings = 0;
    g_histories = 0;
    db::set_statement_observer(count_task_reads);
}

TaskReadCounter::~TaskReadCounter()
{
    db::set_statement_observer(nullptr);
}

int TaskReadCounter::listings() const
{
    return g_listings.load();
}

int TaskReadCounter::histories() const
{
    return g_histories.load();
}
