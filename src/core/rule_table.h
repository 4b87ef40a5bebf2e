#pragma once

#include "core/substring_set.h"
#include "utils/pcre_regex.h"

#include <nlohmann/json.hpp>

#include <QHash>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

// One rule of the rule table: keywords looked for in the window title,
// application names looked for in the process name, a weight for all its
// scores, the productive mark and optional patterns. Built only through
// from_json(), which checks every field, so a record in a table is always
// usable by the scoring.
struct RuleRecord
{
    QStringList keywords;
    QStringList apps;
    double weight = 1.0; // 1.0 when the record has no weight
    bool has_weight = false;
    bool productive = false; // false when the record has no mark
    std::optional<QStringList> regex;

    // The record as stored, member order and number forms kept.
    nlohmann::ordered_json json;

    // Scoring data.
    struct Pattern
    {
        std::shared_ptr<const PcreRegex> re;
        int project_group = -1;
        int task_group = -1;
        bool long_text = false; // more than 10 characters
        QString literal;        // case-folded text every match contains (empty: none known)
    };
    QStringList keywords_lower;
    QStringList app_needles;
    std::vector<Pattern> patterns;

    // Checks and converts a stored record. On failure answers nothing and
    // describes the first problem in `error`.
    static std::optional<RuleRecord> from_json(const nlohmann::ordered_json &value, QString *error = nullptr);
};

// Everything the scoring looks for, gathered once per table so that one pass
// over the title finds every keyword, application and pattern literal.
struct RuleScoringIndex
{
    SubstringSet keywords;                            // over the lower-cased title
    std::vector<std::vector<std::uint32_t>> rule_keywords; // per rule, one id per keyword (repeats kept)
    SubstringSet apps;                                // over the application match key
    std::vector<std::vector<std::uint32_t>> rule_apps;
    SubstringSet literals;                            // over the case-folded title
    std::vector<std::vector<std::int32_t>> rule_literals; // per rule and pattern; -1: none
};

// The ordered rule table: category name (case-sensitive) → rule record, in the
// order of insertion, which is also the order of the rules file and the order
// that breaks ties in scoring. Immutable once built: writers build a new table
// and publish it, readers keep the one they took.
class RuleTable
{
public:
    using Entry = std::pair<QString, RuleRecord>;

    RuleTable();
    explicit RuleTable(std::vector<Entry> entries);

    // Builds a table from a rules-file object. Records that fail their checks
    // are left out and listed in `rejected` as (name, reason).
    static RuleTable from_json(const nlohmann::ordered_json &object,
                               std::vector<std::pair<QString, QString>> *rejected = nullptr);

    const std::vector<Entry> &entries() const { return entries_; }
    qsizetype size() const { return static_cast<qsizetype>(entries_.size()); }
    bool empty() const { return entries_.empty(); }
    bool contains(const QString &name) const { return index_.contains(name); }
    const RuleRecord *find(const QString &name) const;
    QStringList names() const;

    // The rules-file form: one member per rule, in table order.
    nlohmann::ordered_json to_json() const;
    // Indented two spaces, non-ASCII kept, no trailing newline.
    QByteArray to_file_bytes() const;

    // Distinct for every table built in this process.
    std::uint64_t version() const { return version_; }

    const RuleScoringIndex &scoring_index() const { return *index_data_; }

private:
    void build_index();

    std::vector<Entry> entries_;
    std::shared_ptr<const RuleScoringIndex> index_data_;
    QHash<QString, qsizetype> index_;
    std::uint64_t version_;
};

// Reason text for a record that failed its checks, with the rule's name.
QString rule_error_message(const QString &name, const QString &reason);
