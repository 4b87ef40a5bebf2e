#include "core/rule_scoring.h"

#include "core/rule_table.h"
#include "utils/app_names.h"

#include <spdlog/spdlog.h>

#include <array>
#include <cstdint>
#include <vector>

namespace {

template <std::size_t N>
bool contains_any(const QString &text, const std::array<QStringView, N> &words)
{
    for (QStringView w : words)
        if (text.contains(w))
            return true;
    return false;
}

constexpr std::array<QStringView, 6> kLearningWords = {u"курс", u"tutorial", u"learning", u"education", u"урок", u"лекция"};
constexpr std::array<QStringView, 3> kAdjustmentBrowsers = {u"chrome", u"firefox", u"edge"};
constexpr std::array<QStringView, 4> kDocumentWords = {u"docs", u"document", u"таблица", u"презентация"};
constexpr std::array<QStringView, 4> kResearchWords = {u"stack", u"github", u"wikipedia", u"research"};
constexpr std::array<QStringView, 4> kFallbackBrowsers = {u"chrome", u"firefox", u"edge", u"opera"};
constexpr std::array<QStringView, 3> kDevelopmentTools = {u"vscode", u"pycharm", u"intellij"};
constexpr std::array<QStringView, 3> kOfficeApps = {u"excel", u"word", u"powerpoint"};
constexpr std::array<QStringView, 7> kProductiveCategories = {
    u"браузер_исследования", u"браузер_работа", u"видео_обучение", u"общение_работа",
    u"работа_офис", u"разработка", u"чтение"};

struct Fallback
{
    QStringView category;
    double confidence;
};

Fallback pick_fallback(const QString &app, const QString &title)
{
    if (title.contains(u"youtube"))
        return {u"видео_развлечения", 0.7};
    if (contains_any(app, kFallbackBrowsers))
        return {u"браузер_исследования", 0.6};
    if (contains_any(app, kDevelopmentTools))
        return {u"разработка", 0.8};
    if (contains_any(app, kOfficeApps))
        return {u"работа_офис", 0.9};
    return {u"утилиты", 0.5};
}

} // namespace

QString Classification::regex_project() const
{
    const auto it = regex_meta.constFind(category);
    return it != regex_meta.constEnd() && it->project ? *it->project : QString();
}

QString Classification::regex_task() const
{
    const auto it = regex_meta.constFind(category);
    return it != regex_meta.constEnd() && it->task ? *it->task : QString();
}

Classification predict_with_rules(const ClassifierInput &window, const RuleTable &rules)
{
    const QString app = window.app_name.toLower();
    const QString app_key = app_name_match_key(window.app_name);
    const QString title = window.window_title.toLower();

    RegexScores regex = apply_regex_rules(window.window_title, rules);

    Classification result;
    result.regex_meta = std::move(regex.groups);

    const RuleScoringIndex &index = rules.scoring_index();
    thread_local std::vector<std::uint8_t> keyword_found, app_found;
    index.keywords.find_all(title, keyword_found);
    index.apps.find_all(app_key, app_found);

    const RuleTable::Entry *best = nullptr;
    double best_score = 0.0;
    const auto &entries = rules.entries();
    for (std::size_t r = 0; r < entries.size(); ++r) {
        const RuleTable::Entry &entry = entries[r];
        const RuleRecord &rule = entry.second;
        double score = 0.0;
        int hits = 0;
        for (std::uint32_t id : index.rule_keywords[r])
            hits += keyword_found[id];
        if (hits > 0)
            score += hits * 0.2 * rule.weight;
        for (std::uint32_t id : index.rule_apps[r]) {
            if (app_found[id]) {
                score += hits > 0 ? rule.weight * 0.6 : rule.weight * 0.2;
                break;
            }
        }
        if (!regex.scores.isEmpty()) {
            const auto it = regex.scores.constFind(entry.first);
            if (it != regex.scores.constEnd())
                score += it.value();
        }
        if (!best || score > best_score) {
            best = &entry;
            best_score = score;
        }
    }

    if (best && best_score > 0.3) {
        result.category = best->first;
        result.confidence = best_score < 1.0 ? best_score : 1.0;
        return result;
    }
    const Fallback fb = pick_fallback(app, title);
    const QString category = fb.category.toString();
    if (rules.contains(category)) {
        result.category = category;
        result.confidence = fb.confidence;
    } else {
        result.category = kMiscCategory;
        result.confidence = 0.1;
    }
    return result;
}

QString adjust_category_by_context(const QString &category, const ClassifierInput &window)
{
    const QString app = window.app_name.toLower();
    const QString title = window.window_title.toLower();
    if (app.contains(u"chrome") && title.contains(u"youtube"))
        return contains_any(title, kLearningWords) ? QStringLiteral("видео_обучение")
                                                   : QStringLiteral("видео_развлечения");
    if (contains_any(app, kAdjustmentBrowsers)) {
        if (contains_any(title, kDocumentWords))
            return QStringLiteral("браузер_работа");
        if (contains_any(title, kResearchWords))
            return QStringLiteral("браузер_исследования");
    }
    return category;
}

bool is_productive_category(const QString &category, const RuleTable &rules)
{
    if (const RuleRecord *rule = rules.find(category))
        return rule->productive;
    for (QStringView c : kProductiveCategories)
        if (c == category)
            return true;
    return false;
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
    const RuleScoringIndex &index = category_patterns.scoring_index();
    std::vector<std::uint8_t> has_literal;
    if (index.literals.size())
        index.literals.find_all(window_title.toCaseFolded(), has_literal);
    const auto &entries = category_patterns.entries();
    for (std::size_t r = 0; r < entries.size(); ++r) {
        const auto &[name, rule] = entries[r];
        if (rule.patterns.empty())
            continue;
        double score = 0.0;
        RegexGroups groups;
        for (std::size_t k = 0; k < rule.patterns.size(); ++k) {
            const RuleRecord::Pattern &p = rule.patterns[k];
            const std::int32_t literal = index.rule_literals[r][k];
            if (literal >= 0 && !has_literal[static_cast<std::size_t>(literal)])
                continue; // cannot match: the title lacks text every match has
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
