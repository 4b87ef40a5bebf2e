#pragma once

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class AppContext;
class RuleTable;

// Another category for the running session, chosen by hand (the dashboard's
// "Изменить" and the floating overlay's menu): the rule categories offered,
// then the choice handed to the engine with its rule's productive flag.
namespace session_relabel {

struct Choices
{
    std::shared_ptr<const RuleTable> rules;
    QStringList names; // the rule categories in the table's order
    QString current;   // the running session's category
};

// None without a running session or a classifier.
std::optional<Choices> choices(AppContext &context);

// The running session takes `category`, productive when its rule says so.
// The flag it was given; none when the session ended meanwhile (nothing changed).
std::optional<bool> relabel(AppContext &context, const Choices &choices, const QString &category);

} // namespace session_relabel
