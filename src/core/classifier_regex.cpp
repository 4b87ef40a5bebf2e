#include "core/classifier_regex.h"

#include <spdlog/spdlog.h>

std::shared_ptr<const PcreRegex> compile_rule_pattern(const QString &pattern, QString *error)
{
    return PcreRegex::compile(pattern, PcreRegex::CaseInsensitive, error);
}

namespace {

bool literal_char(QChar c)
{
    if (c.isSurrogate())
        return false;
    if (c.isLetterOrNumber())
        return true;
    return QStringView(u" -:,;'\"!@%&=<>~/_#").contains(c);
}

// Skips a bracket set starting at p[i] == '['; the index after it, or -1.
qsizetype skip_set(const QString &p, qsizetype i)
{
    qsizetype j = i + 1;
    if (j < p.size() && p[j] == u'^')
        ++j;
    if (j < p.size() && p[j] == u']')
        ++j;
    while (j < p.size() && p[j] != u']') {
        if (p[j] == u'\\')
            j += 2;
        else if (p[j] == u'[' && j + 1 < p.size() && (p[j + 1] == u':' || p[j + 1] == u'.' || p[j + 1] == u'='))
            return -1; // POSIX classes: not worth reading
        else
            ++j;
    }
    return j < p.size() ? j + 1 : -1;
}

// Skips a group starting at p[i] == '('; the index after it, or -1.
qsizetype skip_group(const QString &p, qsizetype i)
{
    int depth = 0;
    qsizetype j = i;
    while (j < p.size()) {
        const QChar c = p[j];
        if (c == u'\\') {
            j += 2;
        } else if (c == u'[') {
            j = skip_set(p, j);
            if (j < 0)
                return -1;
        } else {
            if (c == u'(')
                ++depth;
            else if (c == u')' && --depth == 0)
                return j + 1;
            ++j;
        }
    }
    return -1;
}

} // namespace

namespace {

// Length of the opening of a group whose content must match as written
// ("(", "(?:", "(?P<name>", "(?<name>", "(?'name'"), or 0 for other groups
// (look-arounds, flags, conditions...).
qsizetype plain_group_opening(const QString &p, qsizetype i)
{
    if (i + 1 >= p.size() || p[i + 1] != u'?')
        return 1;
    if (i + 2 < p.size() && p[i + 2] == u':')
        return 3;
    qsizetype j = i + 2;
    if (j < p.size() && p[j] == u'P')
        ++j;
    if (j < p.size() && (p[j] == u'<' || p[j] == u'\'')) {
        const QChar close = p[j] == u'<' ? QChar(u'>') : QChar(u'\'');
        qsizetype k = j + 1;
        if (k < p.size() && (p[k] == u'=' || p[k] == u'!'))
            return 0; // look-behind
        while (k < p.size() && (p[k].isLetterOrNumber() || p[k] == u'_'))
            ++k;
        if (k < p.size() && p[k] == close && k > j + 1)
            return k + 1 - i;
    }
    return 0;
}

// The longest run of plain characters that every match of p[begin, end)
// contains. False when the pattern uses something this reading does not
// know for sure.
bool scan_required(const QString &p, qsizetype begin, qsizetype end, QString &out)
{
    QString best, run;
    auto end_run = [&] {
        if (run.size() > best.size())
            best = run;
        run.clear();
    };
    // An alternative may do without any of the text: nothing is required
    // at this level, though the pattern itself is still fine.
    bool alternation = false;
    qsizetype i = begin;
    while (i < end) {
        const QChar c = p[i];
        if (c == u'\\') {
            if (i + 1 >= end)
                return false;
            const QChar d = p[i + 1];
            if (d.unicode() < 128 && d.isLetterOrNumber()) {
                if (!QStringView(u"dwsDWSbB").contains(d))
                    return false; // \p{..}, \x{..}, back-references...: do not guess
                end_run();
            } else if (d.unicode() >= 0x20 && d.unicode() < 0x7f) {
                run += d; // escaped ASCII punctuation stands for itself
            } else {
                end_run();
            }
            i += 2;
        } else if (c == u'[') {
            end_run();
            i = skip_set(p, i);
            if (i < 0 || i > end)
                return false;
        } else if (c == u'(') {
            end_run();
            const qsizetype after = skip_group(p, i);
            if (after < 0 || after > end)
                return false;
            const qsizetype opening = plain_group_opening(p, i);
            const bool optional = after < end && (p[after] == u'?' || p[after] == u'*' || p[after] == u'{');
            QString inner;
            if (opening > 0) {
                if (!scan_required(p, i + opening, after - 1, inner))
                    return false;
                if (!optional && inner.size() > best.size())
                    best = inner;
            }
            i = after;
        } else if (c == u'|') {
            end_run();
            alternation = true;
            ++i;
        } else if (c == u'?' || c == u'*' || c == u'+' || c == u'{') {
            // The character before a quantifier may be missing or repeated.
            if (!run.isEmpty())
                run.chop(1);
            end_run();
            if (c == u'{') {
                const qsizetype close = p.indexOf(u'}', i);
                if (close < 0 || close >= end)
                    return false;
                i = close + 1;
            } else {
                ++i;
            }
        } else if (literal_char(c)) {
            run += c;
            ++i;
        } else {
            end_run();
            ++i;
        }
    }
    end_run();
    out = alternation ? QString() : best;
    return true;
}

} // namespace

QString required_literal(const QString &p)
{
    // Extended mode, comments, verbs and quoting change what plain text means.
    if (p.contains(u"(*") || p.contains(u"\\Q") || p.contains(u"\\E"))
        return {};
    for (qsizetype at = p.indexOf(u"(?"); at >= 0; at = p.indexOf(u"(?", at + 2)) {
        for (qsizetype j = at + 2; j < p.size(); ++j) {
            const QChar c = p[j];
            if (c == u'x' || c == u'#')
                return {};
            if (!(c.isLetter() || c == u'-' || c == u'^'))
                break;
        }
    }
    QString best;
    if (!scan_required(p, 0, p.size(), best))
        return {};
    return best.size() >= 2 ? best.toCaseFolded() : QString();
}

std::shared_ptr<const PcreRegex> RegexCache::get(const QString &pattern_str, QString *error)
{
    {
        std::lock_guard lock(_mutex);
        const auto it = _cache.constFind(pattern_str);
        if (it != _cache.constEnd())
            return it.value();
    }
    QString description;
    auto compiled = compile_rule_pattern(pattern_str, &description);
    if (!compiled) {
        spdlog::warn("RegexCache: неверный паттерн '{}': {}", pattern_str.toStdString(), description.toStdString());
        if (error)
            *error = description;
        return nullptr;
    }
    std::lock_guard lock(_mutex);
    // Another thread may have compiled the same text meanwhile: keep the first.
    const auto it = _cache.constFind(pattern_str);
    if (it != _cache.constEnd())
        return it.value();
    _cache.insert(pattern_str, compiled);
    return compiled;
}

void RegexCache::invalidate(const QString &pattern_str)
{
    std::lock_guard lock(_mutex);
    _cache.remove(pattern_str);
}

qsizetype RegexCache::size() const
{
    std::lock_guard lock(_mutex);
    return _cache.size();
}

RegexCache &regex_cache()
{
    static RegexCache cache;
    return cache;
}

QString regex_error_message(const QString &pattern, const QString &description)
{
    return QStringLiteral("Ошибка в паттерне «") + pattern + QStringLiteral("»:\n") + description;
}

std::pair<bool, QString> validate_regex(const QStringList &patterns)
{
    for (const QString &p : patterns) {
        if (p.trimmed().isEmpty())
            continue;
        QString description;
        if (!compile_rule_pattern(p, &description))
            return {false, regex_error_message(p, description)};
    }
    return {true, QString()};
}

const QList<RegexExample> REGEX_EXAMPLES = {
    {QStringLiteral("Имя файла .py → проект"), QStringLiteral(R"((?P<project>\w+)\.py\s*[-–])"),
     QStringLiteral("Ищет слово перед расширением .py и записывает его как Проект.\n"
                    "Пример: 'parser.py - VS Code' ➔ Проект: 'parser'")},
    {QStringLiteral("Номер Jira/Linear задачи"), QStringLiteral(R"((?P<task>[A-Z]+-\d+))"),
     QStringLiteral("Ищет стандартные номера задач (Буквы-Цифры).\n"
                    "Пример: 'FRONT-404: Поправить верстку' ➔ Задача: 'FRONT-404'")},
    {QStringLiteral("VS Code: проект из пути"), QStringLiteral(R"((?P<project>[^/\\]+)\s*[-–]\s*Visual Studio Code)"),
     QStringLiteral("Берет имя папки перед тире в заголовке VS Code.\n"
                    "Пример: 'main.py - новый_сайт - Visual Studio Code' ➔ Проект: 'новый_сайт'")},
    {QStringLiteral("Встреча в Teams/Zoom"), QStringLiteral(R"((?i)(?:встреча|созвон|call)\s+(?:с\s+)?(?P<task>.+))"),
     QStringLiteral("Захватывает всё после слов 'встреча/созвон' как название задачи.\n"
                    "Пример: 'Созвон с отделом продаж' ➔ Задача: 'отделом продаж'")},
    {QStringLiteral("Любой файл с расширением"), QStringLiteral(R"((?P<task>[^/\\]+\.\w{2,5})\s*[-–])"),
     QStringLiteral("Захватывает имя любого файла с расширением от 2 до 5 букв.\n"
                    "Пример: 'отчет_за_май.xlsx - Excel' ➔ Задача: 'отчет_за_май.xlsx'")},
    {QStringLiteral("Figma: имя проекта"), QStringLiteral(R"((?P<project>[^–]+)\s*[–-]\s*Figma)"),
     QStringLiteral("Берет текст до тире перед словом Figma.\n"
                    "Пример: 'Редизайн админки – Figma' ➔ Проект: 'Редизайн админки'")},
    {QStringLiteral("Notion: имя страницы"), QStringLiteral(R"(^(?P<task>.+?)\s*[|–-]\s*Notion)"),
     QStringLiteral("Берет текст от начала строки до разделителя перед словом Notion.\n"
                    "Пример: 'План на 3 квартал | Notion' ➔ Задача: 'План на 3 квартал'")},
    {QStringLiteral("GitHub/GitLab PR номер"), QStringLiteral(R"(#(?P<task>\d+))"),
     QStringLiteral("Ищет символ решетки и цифры после него.\n"
                    "Пример: 'Исправление ошибки входа #42' ➔ Задача: '42'")},
};
