#include "utils/data_protector.h"

#include "utils/login_name.h"

#include <spdlog/spdlog.h>

namespace {

// The name as PCRE2 text that matches it literally.
QString quote_literal(const QString &text)
{
    QString out;
    out.reserve(text.size() * 2);
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        const bool plain = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u >= 0x80;
        if (!plain)
            out += QLatin1Char('\\');
        out += c;
    }
    return out;
}

std::shared_ptr<const PcreRegex> fixed_pattern(const char16_t *pattern)
{
    QString error;
    auto re = PcreRegex::compile(QString::fromUtf16(pattern), PcreRegex::NoOption, &error);
    if (!re)
        spdlog::error("DataProtector: паттерн не компилируется: {}", error.toStdString());
    return re;
}

} // namespace

std::optional<QString> DataProtector::system_username()
{
    return login_name();
}

DataProtector::DataProtector() : DataProtector(system_username()) {}

DataProtector::DataProtector(const std::optional<QString> &username) : _username(username)
{
    if (_username && !_username->isEmpty()) {
        // Only the name as a whole word: a short login such as "a" must not
        // eat the letters of every word that contains it.
        QString error;
        _username_re = PcreRegex::compile(QStringLiteral("(?<!\\w)") + quote_literal(*_username)
                                              + QStringLiteral("(?!\\w)"),
                                          PcreRegex::CaseInsensitive, &error);
        if (!_username_re)
            spdlog::error("DataProtector: имя пользователя не удалось подготовить: {}", error.toStdString());
    }
    const std::pair<const char16_t *, const char *> patterns[] = {
        {uR"([A-Za-z0-9._%+-]+@[A-Za-z0-9.-]+\.[A-Z|a-z]{2,})", "[EMAIL]"},
        {uR"(\b\d{4}[- ]?\d{4}[- ]?\d{4}[- ]?\d{4}\b)", "[CARD]"},
        {uR"(\b\d{3}[- ]?\d{3}[- ]?\d{4}\b)", "[PHONE]"},
    };
    for (const auto &[pattern, replacement] : patterns)
        if (auto re = fixed_pattern(pattern))
            sensitive_patterns.emplace_back(std::move(re), QString::fromLatin1(replacement));
}

QString DataProtector::protect_text(const QString &text) const
{
    if (text.isEmpty())
        return text;
    QString out = text;
    bool aborted = false;
    if (_username_re)
        out = _username_re->replace_all(out, QStringLiteral("[USER]"), &aborted);
    for (const auto &[re, replacement] : sensitive_patterns) {
        bool cut = false;
        out = re->replace_all(out, replacement, &cut);
        aborted = aborted || cut;
    }
    if (aborted)
        spdlog::warn("DataProtector: текст длиной {} проверен не полностью", text.size());
    return out;
}

QString DataProtector::protect_path(const QString &path) const
{
    if (path.isEmpty())
        return path;
    QString out = protect_text(path);
    out.replace(QStringLiteral("Users"), QStringLiteral("[USERS]"));
    out.replace(QStringLiteral("home"), QStringLiteral("[HOME]"));
    out.replace(QStringLiteral("Documents"), QStringLiteral("[DOCUMENTS]"));
    out.replace(QStringLiteral("Desktop"), QStringLiteral("[DESKTOP]"));
    return out;
}
