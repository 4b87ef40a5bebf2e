#include "core/classifier_regex.h"

#include "core/rule_table.h"

#include <spdlog/spdlog.h>

std::shared_ptr<const PcreRegex> compile_rule_pattern(const QString &pattern, QString *error)
{
    return PcreRegex::compile(pattern, PcreRegex::CaseInsensitive, error);
}

std::shared_ptr<const PcreRegex> RegexCache::get(const QString &pattern_str, QString *error)
{
    {
        std::lock_guard lock(mutex_);
        const auto it = _cache.constFind(pattern_str);
        if (it != _cache.constEnd())
            return it.value();
    }
    QString description;
    auto compiled = compile_rule_pattern(pattern_str, &description);
    if (!compiled) {
        spdlog::warn("RegexCache: неверный паттерн '{}': {}", pattern_str.toStdString(), description.toStdString());
        if (error)
            *error = description;
        return nullptr;
    }
    std::lock_guard lock(mutex_);
    // Another thread may have compiled the same text meanwhile: keep the first.
    const auto it = _cache.constFind(pattern_str);
    if (it != _cache.constEnd())
        return it.value();
    _cache.insert(pattern_str, compiled);
    return compiled;
}

void RegexCache::invalidate(const QString &pattern_str)
{
    std::lock_guard lock(mutex_);
    _cache.remove(pattern_str);
}

qsizetype RegexCache::size() const
{
    std::lock_guard lock(mutex_);
    return _cache.size();
}

RegexCache &regex_cache()
{
    static RegexCache cache;
    return cache;
}

namespace {

QString group_text(const QString &title, const PcreRegex::Span &span)
{
    return title.mid(span.start, span.length).trimmed();
}

} // namespace

RegexScores apply_regex_rules(const QString &window_title, const RuleTable &category_patterns)
{
    RegexScores out;
    for (const auto &[name, rule] : category_patterns.entries()) {
        if (rule.patterns.empty())
            continue;
        double score = 0.0;
        RegexGroups groups;
        for (const RuleRecord::Pattern &p : rule.patterns) {
            const PcreRegex::Match m = p.re->search(window_title, 0, p.project_group, p.task_group);
            if (m.aborted)
                spdlog::warn("Паттерн '{}' прерван: слишком долгий перебор", p.re->pattern().toStdString());
            if (!m.matched)
                continue;
            score += 0.5 * rule.weight;
            if (m.group_a.valid() && m.group_a.length > 0)
                groups.project = group_text(window_title, m.group_a);
            if (m.group_b.valid() && m.group_b.length > 0)
                groups.task = group_text(window_title, m.group_b);
            if (p.long_text)
                score += 0.1 * rule.weight;
        }
        if (score > 0) {
            out.scores.insert(name, score);
            if (!groups.empty())
                out.groups.insert(name, groups);
        }
    }
    return out;
}

QString regex_error_message(const QString &pattern, const QString &description)
{
    return QStringLiteral("Ошибка в паттерне «") + pattern + QStringLiteral("»:\n") + description;
}

std::pair<bool, QString> validate_regex(const QStringList &patterns)
{
    for (const QString &p : patterns) {
        if (p.trimmed().isEmpty())
            continue;
        QString description;
        if (!compile_rule_pattern(p, &description))
            return {false, regex_error_message(p, description)};
    }
    return {true, QString()};
}

const QList<RegexExample> REGEX_EXAMPLES = {
    {QStringLiteral("Имя файла .py → проект"), QStringLiteral(R"((?P<project>\w+)\.py\s*[-–])"),
     QStringLiteral("Ищет слово перед расширением .py и записывает его как Проект.\n"
                    "Пример: 'parser.py - VS Code' ➔ Проект: 'parser'")},
    {QStringLiteral("Номер Jira/Linear задачи"), QStringLiteral(R"((?P<task>[A-Z]+-\d+))"),
     QStringLiteral("Ищет стандартные номера задач (Буквы-Цифры).\n"
                    "Пример: 'FRONT-404: Поправить верстку' ➔ Задача: 'FRONT-404'")},
    {QStringLiteral("VS Code: проект из пути"), QStringLiteral(R"((?P<project>[^/\\]+)\s*[-–]\s*Visual Studio Code)"),
     QStringLiteral("Берет имя папки перед тире в заголовке VS Code.\n"
                    "Пример: 'main.py - новый_сайт - Visual Studio Code' ➔ Проект: 'новый_сайт'")},
    {QStringLiteral("Встреча в Teams/Zoom"), QStringLiteral(R"((?i)(?:встреча|созвон|call)\s+(?:с\s+)?(?P<task>.+))"),
     QStringLiteral("Захватывает всё после слов 'встреча/созвон' как название задачи.\n"
                    "Пример: 'Созвон с отделом продаж' ➔ Задача: 'отделом продаж'")},
    {QStringLiteral("Любой файл с расширением"), QStringLiteral(R"((?P<task>[^/\\]+\.\w{2,5})\s*[-–])"),
     QStringLiteral("Захватывает имя любого файла с расширением от 2 до 5 букв.\n"
                    "Пример: 'отчет_за_май.xlsx - Excel' ➔ Задача: 'отчет_за_май.xlsx'")},
    {QStringLiteral("Figma: имя проекта"), QStringLiteral(R"((?P<project>[^–]+)\s*[–-]\s*Figma)"),
     QStringLiteral("Берет текст до тире перед словом Figma.\n"
                    "Пример: 'Редизайн админки – Figma' ➔ Проект: 'Редизайн админки'")},
    {QStringLiteral("Notion: имя страницы"), QStringLiteral(R"(^(?P<task>.+?)\s*[|–-]\s*Notion)"),
     QStringLiteral("Берет текст от начала строки до разделителя перед словом Notion.\n"
                    "Пример: 'План на 3 квартал | Notion' ➔ Задача: 'План на 3 квартал'")},
    {QStringLiteral("GitHub/GitLab PR номер"), QStringLiteral(R"(#(?P<task>\d+))"),
     QStringLiteral("Ищет символ решетки и цифры после него.\n"
                    "Пример: 'Исправление ошибки входа #42' ➔ Задача: '42'")},
};
