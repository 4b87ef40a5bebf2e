#include "ui/boards/task_fields.h"

#include "api/json_text.h"

#include <nlohmann/json.hpp>

#include <cmath>

namespace task_fields {

const std::array<Tag, 6> &tags()
{
    static const std::array<Tag, 6> table = {{
        {QStringLiteral("urgent"), QStringLiteral("#ef4444"), QStringLiteral("🔴 Срочно")},
        {QStringLiteral("bug"), QStringLiteral("#3b82f6"), QStringLiteral("🔵 Баг")},
        {QStringLiteral("idea"), QStringLiteral("#10b981"), QStringLiteral("🟢 Идея")},
        {QStringLiteral("blocked"), QStringLiteral("#f59e0b"), QStringLiteral("⏳ Ожидание")},
        {QStringLiteral("research"), QStringLiteral("#8b5cf6"), QStringLiteral("🟣 Изучение")},
        {QStringLiteral("routine"), QStringLiteral("#94a3b8"), QStringLiteral("⚪ Рутина")},
    }};
    return table;
}

const Tag *find_tag(const QString &key)
{
    for (const Tag &tag : tags())
        if (tag.key == key)
            return &tag;
    return nullptr;
}

const std::array<Priority, 3> &priorities()
{
    static const std::array<Priority, 3> table = {{
        {QStringLiteral("high"), QStringLiteral("🚩"), QStringLiteral("Высокий")},
        {QStringLiteral("medium"), QStringLiteral("🔹"), QStringLiteral("Средний")},
        {QStringLiteral("low"), QStringLiteral("💤"), QStringLiteral("Низкий")},
    }};
    return table;
}

QString priority_icon(const QString &priority)
{
    for (const Priority &p : priorities())
        if (p.key == priority)
            return p.icon;
    return priorities()[1].icon;
}

QString format_time(double seconds)
{
    if (!std::isfinite(seconds) || seconds <= 0)
        return QStringLiteral("0м");
    const double hours = std::floor(seconds / 3600.0);
    const double minutes = std::floor(std::fmod(seconds, 3600.0) / 60.0);
    const QString m = QString::number(static_cast<qlonglong>(minutes)) + QStringLiteral("м");
    if (hours > 0)
        return QString::number(hours, 'f', 0) + QStringLiteral("ч ") + m;
    return m;
}

namespace {

const QString kDateForm = QStringLiteral("yyyy-MM-dd");
const QString kTimeForm = QStringLiteral("HH:mm");

bool is_ascii_digit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// "yyyy-MM-dd" with every field zero-padded (Qt alone would take "2025-3-5").
std::optional<QDate> read_date(QStringView text)
{
    if (text.size() != 10 || text[4] != QLatin1Char('-') || text[7] != QLatin1Char('-'))
        return std::nullopt;
    for (int i : {0, 1, 2, 3, 5, 6, 8, 9})
        if (!is_ascii_digit(text[i]))
            return std::nullopt;
    const QDate date = QDate::fromString(text.toString(), kDateForm);
    if (!date.isValid())
        return std::nullopt;
    return date;
}

} // namespace

std::optional<TaskDate> read_task_date(const QString &text)
{
    if (text.size() <= 10) {
        const std::optional<QDate> date = read_date(text);
        if (!date)
            return std::nullopt;
        return TaskDate{LocalDateTime(*date, QTime(0, 0), 0), false};
    }
    // Date and time as two naive fields: a local QDateTime would move a time
    // inside a daylight-saving gap.
    if (text.size() != 16 || text[10] != QLatin1Char(' ') || text[13] != QLatin1Char(':'))
        return std::nullopt;
    const std::optional<QDate> date = read_date(QStringView(text).left(10));
    for (int i : {11, 12, 14, 15})
        if (!is_ascii_digit(text[i]))
            return std::nullopt;
    const QTime time = QTime::fromString(text.mid(11), kTimeForm);
    if (!date || !time.isValid())
        return std::nullopt;
    return TaskDate{LocalDateTime(*date, time, 0), true};
}

QString write_task_date(const TaskDate &date)
{
    if (!date.has_time)
        return date.value.date().toString(kDateForm);
    return write_task_date_time(date.value);
}

QString write_task_date_time(const LocalDateTime &moment)
{
    return moment.date().toString(kDateForm) + QLatin1Char(' ') + moment.time().toString(kTimeForm);
}

namespace {

std::optional<nlohmann::json> parse_list(const QString &text)
{
    nlohmann::json parsed = nlohmann::json::parse(text.toStdString(), nullptr, false);
    if (parsed.is_discarded() || !parsed.is_array())
        return std::nullopt;
    return parsed;
}

} // namespace

QStringList read_tags(const QString &text)
{
    QStringList keys;
    if (text.isEmpty())
        return keys;
    const std::optional<nlohmann::json> list = parse_list(text);
    if (!list)
        return keys;
    for (const auto &element : *list)
        keys << (element.is_string() ? QString::fromStdString(element.get<std::string>()) : QString());
    return keys;
}

QString write_tags(const QStringList &keys)
{
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const QString &key : keys)
        list.push_back(key.toStdString());
    return QString::fromStdString(local_api::json_text(list));
}

std::optional<std::vector<ChecklistItem>> read_checklist(const QString &text)
{
    std::vector<ChecklistItem> items;
    if (text.isEmpty())
        return items;
    const std::optional<nlohmann::json> list = parse_list(text);
    if (!list)
        return std::nullopt;
    for (const auto &element : *list) {
        if (!element.is_object())
            return std::nullopt;
        ChecklistItem item;
        const auto text_it = element.find("text");
        if (text_it != element.end() && text_it->is_string())
            item.text = QString::fromStdString(text_it->get<std::string>());
        const auto checked_it = element.find("checked");
        item.checked = checked_it != element.end() && checked_it->is_boolean() && checked_it->get<bool>();
        items.push_back(std::move(item));
    }
    return items;
}

QString write_checklist(const std::vector<ChecklistItem> &items)
{
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const ChecklistItem &item : items)
        list.push_back({{"text", item.text.toStdString()}, {"checked", item.checked}});
    return QString::fromStdString(local_api::json_text(list));
}

std::vector<ChecklistItem> read_checklist_leading(const QString &text)
{
    std::vector<ChecklistItem> items;
    if (text.isEmpty())
        return items;
    const std::optional<nlohmann::json> list = parse_list(text);
    if (!list)
        return items;
    for (const auto &element : *list) {
        if (!element.is_object())
            break;
        const auto text_it = element.find("text");
        const auto checked_it = element.find("checked");
        if (text_it == element.end() || !text_it->is_string() || checked_it == element.end())
            break;
        const nlohmann::json &checked = *checked_it;
        bool truth = false;
        if (checked.is_boolean())
            truth = checked.get<bool>();
        else if (checked.is_number())
            truth = checked.get<double>() != 0.0;
        else if (checked.is_string())
            truth = !checked.get<std::string>().empty();
        else if (checked.is_array() || checked.is_object())
            truth = !checked.empty();
        items.push_back({QString::fromStdString(text_it->get<std::string>()), truth});
    }
    return items;
}

} // namespace task_fields
