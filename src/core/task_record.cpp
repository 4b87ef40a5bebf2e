#include "core/task_record.h"

#include <nlohmann/json.hpp>

#include <cmath>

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
