#include "core/default_rules.h"

#include <initializer_list>
#include <string>
#include <vector>

namespace {

using json = nlohmann::ordered_json;
using Words = std::vector<std::string>;

const Words &browsers()
{
    static const Words list = {"chrome.exe", "firefox.exe", "msedge.exe", "vlc.exe",
                               "browser.exe", "opera.exe", "brave.exe", "iexplore.exe"};
    return list;
}

json rule(const Words &keywords, const Words &apps, double weight, bool productive)
{
    json r = json::object();
    r["keywords"] = keywords;
    r["apps"] = apps;
    r["weight"] = weight;
    r["productive"] = productive;
    return r;
}

Words concat(Words a, const Words &b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

} // namespace

json default_rules_json()
{
    json rules = json::object();
    rules["работа_офис"] = rule(
        {"excel", "word", "powerpoint", "outlook", "access", "office", "microsoft", "документ", "таблица",
         "презентация", "отчет", "база данных", "doc", "xlsx", "ppt"},
        {"excel.exe", "winword.exe", "powerpnt.exe", "outlook.exe", "msaccess.exe"}, 1.0, true);
    rules["разработка"] = rule(
        {"vscode", "pycharm", "visual studio", "python", "javascript", "code", "github", "git",
         "программирование", "код", "отладка", "debug", "programming"},
        {"code.exe", "pycharm.exe", "devenv.exe", "webstorm.exe", "cmd.exe"}, 1.0, true);
    rules["браузер_работа"] = rule(
        {"google docs", "google sheets", "notion", "trello", "jira", "confluence", "figma", "почта", "email",
         "gmail", "outlook", "календарь", "документы", "таблицы"},
        browsers(), 0.9, true);
    rules["браузер_исследования"] = rule(
        {"stack overflow", "github", "gitlab", "docs", "documentation", "wikipedia", "research", "study",
         "learning", "tutorial", "курс", "урок", "api", "reference"},
        browsers(), 0.8, true);
    rules["видео_обучение"] = rule(
        {"youtube - образовательное", "курс", "tutorial", "learning", "education", "обучение", "урок", "лекция",
         "seminar", "webinar", "edx", "coursera", "udemy"},
        browsers(), 0.7, true);
    rules["видео_развлечения"] = rule(
        {"youtube - развлекательное", "netflix", "twitch", "tiktok", "video", "movie", "film", "series", "видео",
         "фильм", "сериал", "развлечение", "entertainment", "клип", "музыка", "хит", "прикол", "юмор"},
        browsers(), 0.2, false);
    rules["общение_работа"] = rule(
        {"teams", "slack", "discord", "zoom", "meet", "conference", "meeting", "call", "встреча", "звонок",
         "конференция", "коллаборация"},
        {"teams.exe", "slack.exe", "discord.exe", "zoom.exe"}, 0.8, true);
    rules["общение_личное"] = rule(
        {"whatsapp", "telegram", "skype", "viber", "message", "chat", "messenger", "сообщение", "чат",
         "переписка"},
        {"whatsapp.exe", "telegram.exe", "skype.exe", "viber.exe"}, 0.4, false);
    rules["музыка"] = rule(
        {"spotify", "youtube music", "apple music", "soundcloud", "music", "audio", "музыка", "песня", "трек",
         "альбом", "плейлист"},
        {"spotify.exe", "music.exe", "itunes.exe"}, 0.3, false);
    rules["игры"] = rule(
        {"steam", "epic games", "origin", "battle.net", "game", "gaming", "play", "игра", "гейминг", "игровой"},
        {"steam.exe", "epicgameslauncher.exe", "origin.exe"}, 0.1, false);
    rules["соцсети"] = rule(
        {"facebook", "instagram", "twitter", "linkedin", "vk", "reddit", "pinterest", "social media", "лента",
         "новости", "feed", "пост"},
        concat({"instagram.exe", "facebook.exe", "twitter.exe", "vk.exe"}, browsers()), 0.3, false);
    rules["чтение"] = rule(
        {"pdf", "ebook", "book", "reader", "статья", "книга", "reading", "read", "литература", "материал",
         "documentation", "documents"},
        {"acrord32.exe", "foxitreader.exe", "sumatrapdf.exe"}, 0.7, true);
    rules["система"] = rule(
        {"explorer", "settings", "control panel", "task manager", "system", "windows", "проводник", "настройки",
         "диспетчер"},
        {"explorer.exe", "systemsettings.exe", "taskmgr.exe"}, 0.1, false);
    rules["бездействие"] = rule({}, {}, 0.0, false);
    rules["утилиты_полезные"] = rule(
        {"calculator", "paint", "notepad", "editor", "viewer", "reader", "tool", "калькулятор", "блокнот",
         "редактор", "просмотр", "python"},
        {"notepad.exe", "calc.exe", "mspaint.exe", "python.exe"}, 0.5, true);
    return rules;
}
