#include "support/task_support.h"

#include "core/data_manager.h"
#include "support/storage_test_access.h"
#include "utils/local_time.h"

#include <algorithm>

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

std::vector<std::int64_t> store_seed(DataManager &dm, const std::vector<SeedTask> &tasks, const LocalDateTime &now)
{
    std::vector<std::int64_t> ids;
    for (const SeedTask &t : tasks) {
        const std::int64_t id = dm.add_task(t.title, t.project, t.keyword, t.estimate_sec, QString(), std::nullopt,
                                            std::nullopt, {}, t.priority, t.checklist, t.tags);
        ids.push_back(id);
        db::Connection conn = raw_connection(dm);
        conn.run("UPDATE tasks SET status = ?, created_at = ?, completed_at = ? WHERE id = ?", t.status,
                 now.add_secs(-t.age_days * 86400).to_iso(),
                 t.status == QLatin1String("done") ? std::optional<QString>(now.add_days(-1).to_iso()) : std::nullopt,
                 id);
        // The time in sessions of at most 25 minutes, ending an hour apart.
        std::int64_t left = t.spent_sec;
        for (int k = 1; left > 0; ++k) {
            const std::int64_t d = std::min<std::int64_t>(left, 25 * 60);
            insert_task_session(dm, id, d, QStringLiteral("Да"), now.add_secs(-3600.0 * k).to_iso());
            left -= d;
        }
    }
    return ids;
}
