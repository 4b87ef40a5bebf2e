#include "utils/login_name.h"

#include "platform/account_name.h"

std::optional<QString> system_account_name()
{
    if (const std::optional<std::string> name = platform::account_name())
        return QString::fromStdString(*name);
    return std::nullopt;
}

std::optional<QString> resolve_login_name(const std::optional<QString> &system_answer)
{
    if (system_answer && !system_answer->isEmpty())
        return system_answer;
    for (const char *var : {"USERNAME", "USER"}) {
        const QString value = qEnvironmentVariable(var);
        if (!value.isEmpty())
            return value;
    }
    return std::nullopt;
}

std::optional<QString> login_name()
{
    return resolve_login_name(system_account_name());
}
