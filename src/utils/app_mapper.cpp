#include "utils/app_mapper.h"

#include "utils/app_names.h"

#include <QHash>

namespace {

// Executable file name as Windows reports it -> shown name. Looked up by the
// normalised name (see app_names.h), so "chrome" on Linux finds "chrome.exe".
const QHash<QString, QString> &app_names()
{
    static const QHash<QString, QString> table = [] {
        static const std::pair<const char *, const char *> entries[] = {
            {"explorer.exe", "Проводник Windows"},
            {"chrome.exe", "Google Chrome"},
            {"msedge.exe", "Microsoft Edge"},
            {"firefox.exe", "Mozilla Firefox"},
            {"opera.exe", "Opera Browser"},
            {"browser.exe", "Yandex Browser"},
            {"code.exe", "VS Code"},
            {"pycharm64.exe", "PyCharm"},
            {"pycharm.exe", "PyCharm"},
            {"idea64.exe", "IntelliJ IDEA"},
            {"webstorm64.exe", "WebStorm"},
            {"devenv.exe", "Visual Studio"},
            {"excel.exe", "Microsoft Excel"},
            {"winword.exe", "Microsoft Word"},
            {"powerpnt.exe", "Microsoft PowerPoint"},
            {"outlook.exe", "Microsoft Outlook"},
            {"msaccess.exe", "Microsoft Access"},
            {"telegram.exe", "Telegram"},
            {"discord.exe", "Discord"},
            {"slack.exe", "Slack"},
            {"zoom.exe", "Zoom"},
            {"teams.exe", "Microsoft Teams"},
            {"vlc.exe", "VLC Media Player"},
            {"spotify.exe", "Spotify"},
            {"taskmgr.exe", "Диспетчер задач"},
            {"systemsettings.exe", "Настройки Windows"},
            {"notepad.exe", "Блокнот"},
            {"mspaint.exe", "Paint"},
            {"calc.exe", "Калькулятор"},
            {"obs64.exe", "OBS Studio"},
            {"steam.exe", "Steam"},
            {"epicgameslauncher.exe", "Epic Games"},
            {"acrord32.exe", "Adobe Acrobat"},
            {"foxitreader.exe", "Foxit Reader"},
            {"figma.exe", "Figma"},
        };
        QHash<QString, QString> t;
        for (const auto &[exe, shown] : entries)
            t.insert(normalize_app_name(QString::fromUtf8(exe)), QString::fromUtf8(shown));
        return t;
    }();
    return table;
}

// A character has case when it is an upper, lower or title-case letter, or has
// a case mapping of its own (Roman numerals, circled letters).
bool has_case(char32_t c)
{
    switch (QChar::category(c)) {
    case QChar::Letter_Uppercase:
    case QChar::Letter_Lowercase:
    case QChar::Letter_Titlecase:
        return true;
    default:
        return QChar::toLower(c) != c || QChar::toUpper(c) != c;
    }
}

} // namespace

QString title_case(const QString &text)
{
    const QList<uint> chars = text.toUcs4();
    QString out;
    out.reserve(text.size());
    bool previous_has_case = false;
    for (const uint u : chars) {
        const char32_t c = u;
        if (previous_has_case) {
            out += QString::fromUcs4(&c, 1).toLower();
        } else {
            const char32_t t = QChar::toTitleCase(c);
            out += QString::fromUcs4(&t, 1);
        }
        previous_has_case = has_case(c);
    }
    return out;
}

QString get_friendly_app_name(const QString &exe_name)
{
    if (exe_name.isEmpty())
        return QStringLiteral("Неизвестно");
    const auto it = app_names().constFind(normalize_app_name(exe_name));
    if (it != app_names().constEnd())
        return it.value();
    if (exe_name.toLower().endsWith(QStringLiteral(".exe")))
        return title_case(exe_name.chopped(4));
    return title_case(exe_name);
}
