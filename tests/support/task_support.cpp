#include "support/task_support.h"

#include "core/data_manager.h"
#include "support/storage_test_access.h"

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
