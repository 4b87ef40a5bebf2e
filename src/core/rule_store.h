#pragma once

#include "core/rule_table.h"
#include "core/snapshot_slot.h"
#include "utils/listeners.h"

#include <QString>

#include <memory>
#include <mutex>
#include <utility>
#include <vector>

// The rules file and the rule table in force. Readers on any thread take the
// current table with table(); every change builds a new table, writes the
// rules file (temp file + rename) and only then publishes the table, so the
// file and memory never disagree and a failed write changes nothing.
class RuleStore
{
public:
    // Reads `rules_file`, or creates it with the defaults (see load_or_create_rules).
    explicit RuleStore(QString rules_file);

    std::shared_ptr<const RuleTable> table() const { return table_.load(); }
    const QString &rules_file() const { return rules_file_; }

    using ChangeListeners = ListenerList<>;
    ChangeListeners &change_listeners() { return listeners_; }

    // Adds or changes a rule; with `old_category_name` naming another rule it
    // renames that rule. False (nothing changed) for an empty name, a rejected
    // pattern or a failed write; `error` then says why.
    bool add_custom_rule(const QString &category, const QString &keywords_str, const QString &apps_str,
                         bool is_productive, const QString &old_category_name = {},
                         const QString &regex_str = {}, QString *error = nullptr);
    // True when the rule existed and the table without it was written.
    bool delete_rule(const QString &category_name, QString *error = nullptr);
    std::pair<bool, QString> export_rules(const QString &filepath) const;
    // Merges the file's rules into the table (replacing rules of the same
    // names in their places), or replaces the table by them; a replacement by
    // a file without rules is refused. Nothing changes on failure.
    std::pair<bool, QString> import_rules(const QString &filepath, bool merge = false);

private:
    std::shared_ptr<const RuleTable> load_or_create_rules();
    // Writes `table` to the rules file; false (logged) on failure.
    bool save_rules_to_disk(const RuleTable &table, QString *error = nullptr) const;
    // The one way a change takes effect: builds the table of `entries`, writes
    // it, puts it in force, releases `lock` (the writer's) and announces the
    // change. False (nothing changed, `lock` still held) when the write failed.
    bool publish_table(std::unique_lock<std::mutex> &lock, std::vector<RuleTable::Entry> entries,
                       QString *error = nullptr);

    QString rules_file_;
    std::mutex write_mutex_; // one writer at a time; readers never wait
    SnapshotSlot<RuleTable> table_;
    ChangeListeners listeners_;
};
