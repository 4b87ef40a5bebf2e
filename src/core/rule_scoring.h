#pragma once

#include "core/classifier_input.h"

#include <QHash>
#include <QString>

#include <optional>

class RuleTable;

// The named groups `project` and `task` of the patterns of one rule that
// matched a title; a field is set only when a match supplied it.
struct RegexGroups
{
    std::optional<QString> project;
    std::optional<QString> task;
    bool empty() const { return !project && !task; }
    bool operator==(const RegexGroups &) const = default;
};

// Category → groups, only for categories that scored above 0 and found a group.
using RegexGroupsMap = QHash<QString, RegexGroups>;

struct RegexScores
{
    QHash<QString, double> scores; // category → score, only above 0
    RegexGroupsMap groups;
};

// Searches every rule's patterns in the (unchanged) title: each matching
// pattern adds 0.5 × weight, and 0.1 × weight more when its text is longer
// than 10 characters.
RegexScores apply_regex_rules(const QString &window_title, const RuleTable &category_patterns);

// The outcome of classifying one window. The pattern groups travel with the
// result, so concurrent classifications never see each other's groups.
struct Classification
{
    enum class Source { Rules, Learnt };

    QString category;
    double confidence = 0.0;
    bool productive = false;          // is_productive(category) on the same rule table
    Source source = Source::Rules;    // who decided the category (before the context adjustment)
    RegexGroupsMap regex_meta;        // groups of the patterns that matched this window, by category

    // The groups found for the answered category (empty text when none).
    QString regex_project() const;
    QString regex_task() const;
};

// Scores every rule (keywords, applications, patterns) and answers the best
// category above 0.3, else a built-in fallback; source is Rules, productive is
// left false (the caller fills it).
Classification predict_with_rules(const ClassifierInput &window, const RuleTable &rules);

// The fixed last word for browsers and YouTube.
QString adjust_category_by_context(const QString &category, const ClassifierInput &window);

// The rule's mark for a category of the table, else the built-in productive list.
bool is_productive_category(const QString &category, const RuleTable &rules);

// The fall-back category when nothing else applies.
inline const QString kMiscCategory = QStringLiteral("Разное");
