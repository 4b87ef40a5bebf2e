#pragma once

#include <QString>

#include <memory>
#include <optional>

struct pcre2_real_code_16;

// A compiled PCRE2 pattern matched against QString (UTF-16) text. Matching is
// Unicode-aware (\w, \d, \s and \b take letters, digits and spaces of any
// script) and bounded: a search that would backtrack without end is cut off
// after a fixed amount of work and reported as aborted, so one bad pattern can
// never freeze the program. Objects are immutable and safe to share between
// threads.
class PcreRegex
{
public:
    enum Option : unsigned {
        NoOption = 0,
        CaseInsensitive = 1, // Unicode simple case folding
    };

    // Compiles `pattern`; nullptr with a readable description in `error` when
    // the pattern is rejected.
    static std::shared_ptr<const PcreRegex> compile(const QString &pattern, unsigned options,
                                                    QString *error = nullptr);

    ~PcreRegex();
    PcreRegex(const PcreRegex &) = delete;
    PcreRegex &operator=(const PcreRegex &) = delete;

    struct Span
    {
        qsizetype start = -1;
        qsizetype length = 0;
        bool valid() const { return start >= 0; }
    };

    struct Match
    {
        bool matched = false;
        bool aborted = false; // the work limit was reached; counts as no match
        Span whole;
        // Spans of the named groups asked for; invalid when the group did not
        // take part in the match.
        Span group_a;
        Span group_b;
    };

    // Leftmost match at or after `offset`. `group_a`/`group_b` are group numbers
    // from group_number() (or -1).
    Match search(const QString &subject, qsizetype offset = 0, int group_a = -1, int group_b = -1) const;

    // Number of the named group, -1 when the pattern has no group of that name.
    int group_number(const char *name) const;

    const QString &pattern() const { return pattern_; }

    // Replaces every match, left to right and without overlapping, by
    // `replacement` (inserted literally). Sets `*aborted` when a search hit
    // the work limit; the text from there on is left as it was.
    QString replace_all(const QString &subject, const QString &replacement, bool *aborted = nullptr) const;

    // The amount of backtracking a single search may do.
    static constexpr unsigned kMatchLimit = 1000000;

private:
    PcreRegex() = default;

    pcre2_real_code_16 *code_ = nullptr;
    QString pattern_;
    unsigned captures_ = 0;
    bool jit_ = false;
};
