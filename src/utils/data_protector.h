#pragma once

#include "utils/pcre_regex.h"

#include <QString>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

// Masks personal data in what is stored: the user's login name, e-mail
// addresses, card and phone numbers, and in paths the usual user folders.
// Immutable after construction; any thread may use it.
class DataProtector
{
public:
    // Uses the account name of the user running the program (utils/login_name).
    DataProtector();
    // Uses the given name; none or empty masks no name.
    explicit DataProtector(const std::optional<QString> &username);

    QString protect_text(const QString &text) const;
    QString protect_path(const QString &path) const;

    const std::optional<QString> &username() const { return _username; }

    // The account name of the user running the program, or none (login_name()).
    static std::optional<QString> system_username();

private:
    std::optional<QString> _username;
    std::shared_ptr<const PcreRegex> _username_re; // the name as a whole word, any case
    std::vector<std::pair<std::shared_ptr<const PcreRegex>, QString>> sensitive_patterns;
};
