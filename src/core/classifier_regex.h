#pragma once

#include "utils/pcre_regex.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <mutex>
#include <utility>

// Rule patterns are searched case-insensitively and Unicode-aware, with a
// bounded amount of backtracking per search (see PcreRegex).
std::shared_ptr<const PcreRegex> compile_rule_pattern(const QString &pattern, QString *error = nullptr);

// A case-folded text that every match of `pattern` contains, found by a
// cautious reading of the pattern (empty when none can be told for sure).
// Titles without it are not searched at all.
QString required_literal(const QString &pattern);

// Compiled rule patterns by their text. Only patterns that compiled are kept;
// an entry leaves only through invalidate(). Safe to use from any thread.
class RegexCache
{
public:
    RegexCache() = default;
    // The compiled pattern, or nullptr (with a warning logged) when rejected.
    std::shared_ptr<const PcreRegex> get(const QString &pattern_str, QString *error = nullptr);
    void invalidate(const QString &pattern_str);
    qsizetype size() const;

private:
    mutable std::mutex _mutex;
    QHash<QString, std::shared_ptr<const PcreRegex>> _cache;
};

// The one cache of the process.
RegexCache &regex_cache();

// Checks the editor's pattern lines: (true, "") or (false, message naming the
// first rejected pattern). Blank entries are skipped.
std::pair<bool, QString> validate_regex(const QStringList &patterns);

// The message for a rejected pattern, as validate_regex gives it.
QString regex_error_message(const QString &pattern, const QString &description);

struct RegexExample
{
    QString name;
    QString pattern;
    QString help; // two lines
};

// Ready-made patterns offered by the rules editor.
extern const QList<RegexExample> REGEX_EXAMPLES;
