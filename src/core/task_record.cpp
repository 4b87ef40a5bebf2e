#include "core/task_record.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>

std::optional<std::vector<std::int64_t>> parse_task_dependencies(const TaskDependsOn &value)
{
    if (std::holds_alternative<std::monostate>(value))
        return std::vector<std::int64_t>{};
    if (const auto *id = std::get_if<std::int64_t>(&value)) {
        if (*id == 0)
            return std::vector<std::int64_t>{};
        return std::vector<std::int64_t>{*id};
    }
    const QString &text = std::get<QString>(value);
    if (text.isEmpty())
        return std::vector<std::int64_t>{};
    if (text.startsWith(QLatin1Char('['))) {
        const nlohmann::json parsed = nlohmann::json::parse(text.toStdString(), nullptr, false);
        if (parsed.is_discarded() || !parsed.is_array())
            return std::nullopt;
        std::vector<std::int64_t> ids;
        ids.reserve(parsed.size());
        for (const auto &element : parsed) {
            if (element.is_number_integer()) {
                ids.push_back(element.get<std::int64_t>());
            } else if (element.is_number_float()) {
                const double d = element.get<double>();
                if (!std::isfinite(d) || d != std::floor(d) || std::fabs(d) > 9.0e15)
                    return std::nullopt;
                ids.push_back(static_cast<std::int64_t>(d));
            } else {
                return std::nullopt;
            }
        }
        return ids;
    }
    bool ok = false;
    const qlonglong id = text.trimmed().toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    if (id == 0)
        return std::vector<std::int64_t>{};
    return std::vector<std::int64_t>{id};
}

std::vector<std::int64_t> task_dependency_ids(const TaskDependsOn &value)
{
    if (const auto *id = std::get_if<std::int64_t>(&value))
        return {*id};
    const auto *text = std::get_if<QString>(&value);
    if (!text || text->isEmpty())
        return {};
    const bool digits_only = std::all_of(text->begin(), text->end(), [](QChar c) {
        return c >= QLatin1Char('0') && c <= QLatin1Char('9');
    });
    if (digits_only) {
        bool ok = false;
        const qlonglong id = text->toLongLong(&ok);
        if (!ok)
            return {};
        return {id};
    }
    const nlohmann::json parsed = nlohmann::json::parse(text->toStdString(), nullptr, false);
    if (parsed.is_discarded() || !parsed.is_array())
        return {};
    std::vector<std::int64_t> ids;
    for (const auto &element : parsed) {
        // Booleans are no ids; a whole number beyond 64 bits reads as unsigned
        // or as a fraction and links nothing.
        if (element.is_number_integer() && !element.is_number_unsigned())
            ids.push_back(element.get<std::int64_t>());
        else if (element.is_number_unsigned() && element.get<std::uint64_t>() <= std::uint64_t(INT64_MAX))
            ids.push_back(static_cast<std::int64_t>(element.get<std::uint64_t>()));
    }
    return ids;
}

QString format_task_dependencies(const std::vector<std::int64_t> &ids)
{
    QString out = QStringLiteral("[");
    for (std::size_t i = 0; i < ids.size(); ++i) {
        if (i)
            out += QStringLiteral(", ");
        out += QString::number(ids[i]);
    }
    out += QLatin1Char(']');
    return out;
}
