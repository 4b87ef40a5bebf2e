#include "ui/session_relabel.h"

#include "core/classifier.h"
#include "core/rule_table.h"
#include "core/tracker.h"
#include "core/tracker_services.h"
#include "ui/app_context.h"

namespace session_relabel {

std::optional<Choices> choices(AppContext &context)
{
    // A copy taken under the engine's lock: the tracker thread replaces the session.
    const std::optional<RunningSession> session = context.engine().current_session();
    if (!session)
        return std::nullopt;
    MLCategoryClassifier *classifier = context.classifier();
    if (!classifier)
        return std::nullopt;
    Choices out;
    // Built afresh on every question from the rules in force.
    out.rules = classifier->category_patterns();
    if (out.rules)
        out.names = out.rules->names();
    out.current = session->category;
    return out;
}

std::optional<bool> relabel(AppContext &context, const Choices &choices, const QString &category)
{
    const RuleRecord *rule = choices.rules ? choices.rules->find(category) : nullptr;
    const bool productive = rule && rule->productive;
    if (!context.engine().update_current_category(category, productive))
        return std::nullopt;
    return productive;
}

} // namespace session_relabel
