#include "core/rule_table.h"

#include "core/classifier_regex.h"

#include <atomic>
#include <cmath>
#include <string_view>

namespace {

std::atomic<std::uint64_t> g_next_version{1};

QString field_name(const char *name)
{
    return QStringLiteral("«") + QString::fromUtf8(name) + QStringLiteral("»");
}

bool read_string_list(const nlohmann::ordered_json &value, QStringList &out)
{
    if (!value.is_array())
        return false;
    out.clear();
    for (const auto &item : value) {
        if (!item.is_string())
            return false;
        out.append(QString::fromStdString(item.get<std::string>()));
    }
    return true;
}

bool fail(QString *error, const QString &reason)
{
    if (error)
        *error = reason;
    return false;
}

// Code points, as the length of a pattern text is counted.
qsizetype char_count(const QString &s)
{
    qsizetype n = 0;
    for (qsizetype i = 0; i < s.size(); ++i)
        if (!s.at(i).isLowSurrogate() || i == 0 || !s.at(i - 1).isHighSurrogate())
            ++n;
    return n;
}

} // namespace

std::optional<RuleRecord> RuleRecord::from_json(const nlohmann::ordered_json &value, QString *error)
{
    if (!value.is_object()) {
        fail(error, QStringLiteral("правило должно быть объектом JSON"));
        return std::nullopt;
    }
    RuleRecord r;
    for (const char *name : {"keywords", "apps"}) {
        const auto it = value.find(name);
        if (it == value.end()) {
            fail(error, QStringLiteral("нет поля ") + field_name(name));
            return std::nullopt;
        }
        if (!read_string_list(*it, std::string_view(name) == "keywords" ? r.keywords : r.apps)) {
            fail(error, QStringLiteral("поле ") + field_name(name) + QStringLiteral(" должно быть списком строк"));
            return std::nullopt;
        }
    }
    if (const auto it = value.find("weight"); it != value.end()) {
        if (!it->is_number() || !std::isfinite(it->get<double>())) {
            fail(error, QStringLiteral("поле «weight» должно быть числом"));
            return std::nullopt;
        }
        r.weight = it->get<double>();
        r.has_weight = true;
    }
    if (const auto it = value.find("productive"); it != value.end()) {
        if (!it->is_boolean()) {
            fail(error, QStringLiteral("поле «productive» должно быть true или false"));
            return std::nullopt;
        }
        r.productive = it->get<bool>();
    }
    if (const auto it = value.find("regex"); it != value.end()) {
        QStringList patterns;
        if (!read_string_list(*it, patterns)) {
            fail(error, QStringLiteral("поле «regex» должно быть списком строк"));
            return std::nullopt;
        }
        for (const QString &p : patterns) {
            QString description;
            auto re = regex_cache().get(p, &description);
            if (!re) {
                fail(error, regex_error_message(p, description));
                return std::nullopt;
            }
            Pattern compiled;
            compiled.re = std::move(re);
            compiled.project_group = compiled.re->group_number("project");
            compiled.task_group = compiled.re->group_number("task");
            compiled.long_text = char_count(p) > 10;
            compiled.literal = required_literal(p);
            r.patterns.push_back(std::move(compiled));
        }
        r.regex = std::move(patterns);
    }
    // Titles are lower-cased before the keyword tests, so keywords are too;
    // application names are compared as on Windows, without case.
    r.keywords_lower.reserve(r.keywords.size());
    for (const QString &k : r.keywords)
        r.keywords_lower.append(k.toLower());
    r.app_needles.reserve(r.apps.size());
    for (const QString &a : r.apps)
        r.app_needles.append(a.trimmed().toLower());
    r.json = value;
    return r;
}

RuleTable::RuleTable() : version_(g_next_version.fetch_add(1))
{
    build_index();
}

RuleTable::RuleTable(std::vector<Entry> entries) : version_(g_next_version.fetch_add(1))
{
    // A name given twice keeps its first place and its last record, as a JSON
    // object read into an ordered map does.
    for (auto &e : entries) {
        const auto it = index_.constFind(e.first);
        if (it != index_.constEnd()) {
            entries_[static_cast<std::size_t>(it.value())].second = std::move(e.second);
            continue;
        }
        index_.insert(e.first, static_cast<qsizetype>(entries_.size()));
        entries_.push_back(std::move(e));
    }
    build_index();
}

void RuleTable::build_index()
{
    auto idx = std::make_shared<RuleScoringIndex>();
    struct Ids
    {
        std::vector<QString> needles;
        QHash<QString, std::uint32_t> ids;
        std::uint32_t id(const QString &s)
        {
            const auto it = ids.constFind(s);
            if (it != ids.constEnd())
                return it.value();
            needles.push_back(s);
            return ids[s] = static_cast<std::uint32_t>(needles.size() - 1);
        }
    } keywords, apps, literals;
    for (const auto &[name, rule] : entries_) {
        auto &k = idx->rule_keywords.emplace_back();
        for (const QString &kw : rule.keywords_lower)
            k.push_back(keywords.id(kw));
        auto &a = idx->rule_apps.emplace_back();
        for (const QString &app : rule.app_needles)
            a.push_back(apps.id(app));
        auto &l = idx->rule_literals.emplace_back();
        for (const RuleRecord::Pattern &p : rule.patterns)
            l.push_back(p.literal.isEmpty() ? -1 : static_cast<std::int32_t>(literals.id(p.literal)));
    }
    idx->keywords = SubstringSet(keywords.needles);
    idx->apps = SubstringSet(apps.needles);
    idx->literals = SubstringSet(literals.needles);
    index_data_ = std::move(idx);
}

RuleTable RuleTable::from_json(const nlohmann::ordered_json &object,
                               std::vector<std::pair<QString, QString>> *rejected)
{
    std::vector<Entry> entries;
    if (object.is_object()) {
        for (auto it = object.begin(); it != object.end(); ++it) {
            const QString name = QString::fromStdString(it.key());
            QString reason;
            if (name.trimmed().isEmpty()) {
                if (rejected)
                    rejected->emplace_back(name, QStringLiteral("пустое имя категории"));
                continue;
            }
            auto record = RuleRecord::from_json(it.value(), &reason);
            if (!record) {
                if (rejected)
                    rejected->emplace_back(name, reason);
                continue;
            }
            entries.emplace_back(name, std::move(*record));
        }
    }
    return RuleTable(std::move(entries));
}

const RuleRecord *RuleTable::find(const QString &name) const
{
    const auto it = index_.constFind(name);
    return it == index_.constEnd() ? nullptr : &entries_[static_cast<std::size_t>(it.value())].second;
}

QStringList RuleTable::names() const
{
    QStringList out;
    out.reserve(size());
    for (const auto &e : entries_)
        out.append(e.first);
    return out;
}

nlohmann::ordered_json RuleTable::to_json() const
{
    nlohmann::ordered_json out = nlohmann::ordered_json::object();
    for (const auto &[name, record] : entries_)
        out[name.toStdString()] = record.json;
    return out;
}

QByteArray RuleTable::to_file_bytes() const
{
    const std::string text = to_json().dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::strict);
    return QByteArray::fromStdString(text);
}

QString rule_error_message(const QString &name, const QString &reason)
{
    return QStringLiteral("Ошибка в правиле «") + name + QStringLiteral("»: ") + reason;
}
