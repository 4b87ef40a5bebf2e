#include "support/ml_synthetic.h"

#include "core/ml/rng.h"

#include <QStringList>

namespace {

struct Category
{
    const char *name;
    QStringList apps;
    QStringList words;
};

const std::vector<Category> &categories()
{
    static const std::vector<Category> c{
        {"разработка", {"code.exe", "pycharm.exe", "devenv.exe"}, {"main", "py", "cpp", "debug", "git", "commit", "refactor", "tests", "build", "module"}},
        {"работа_офис", {"excel.exe", "winword.exe", "powerpnt.exe"}, {"отчет", "таблица", "budget", "xlsx", "docx", "квартал", "презентация", "план", "slides", "invoice"}},
        {"браузер_работа", {"chrome.exe", "firefox.exe"}, {"jira", "confluence", "notion", "trello", "board", "sprint", "ticket", "wiki", "gmail", "calendar"}},
        {"браузер_исследования", {"chrome.exe", "msedge.exe"}, {"stack", "overflow", "documentation", "reference", "api", "github", "issue", "answer", "howto", "guide"}},
        {"видео_обучение", {"chrome.exe"}, {"курс", "лекция", "tutorial", "coursera", "udemy", "lesson", "урок", "webinar", "learning", "chapter"}},
        {"видео_развлечения", {"chrome.exe", "vlc.exe"}, {"netflix", "twitch", "сериал", "фильм", "серия", "trailer", "stream", "clip", "movie", "episode"}},
        {"общение_работа", {"teams.exe", "slack.exe", "zoom.exe"}, {"meeting", "standup", "встреча", "звонок", "channel", "thread", "sync", "review", "call", "huddle"}},
        {"общение_личное", {"telegram.exe", "whatsapp.exe"}, {"чат", "мама", "друзья", "group", "voice", "photo", "сообщение", "family", "sticker", "личное"}},
        {"музыка", {"spotify.exe"}, {"playlist", "album", "трек", "radio", "mix", "artist", "song", "podcast", "альбом", "queue"}},
        {"игры", {"steam.exe", "epicgameslauncher.exe"}, {"steam", "library", "match", "lobby", "level", "quest", "arena", "store", "achievement", "server"}},
        {"соцсети", {"chrome.exe", "vk.exe"}, {"лента", "feed", "reddit", "новости", "post", "comments", "profile", "story", "twitter", "likes"}},
        {"система", {"explorer.exe", "taskmgr.exe", "systemsettings.exe"}, {"проводник", "downloads", "settings", "диск", "folder", "properties", "update", "device", "network", "display"}},
    };
    return c;
}

} // namespace

std::vector<MLTrainingRow> synthetic_training_rows(std::size_t rows, std::uint64_t seed)
{
    Rng rng(seed);
    const auto &cats = categories();
    std::vector<MLTrainingRow> out;
    out.reserve(rows);
    for (std::size_t i = 0; i < rows; ++i) {
        // Uneven category sizes, as in real use.
        const std::size_t c = rng.below(4) == 0 ? rng.below(cats.size()) : rng.below(cats.size() / 2 + 1);
        const Category &cat = cats[c];
        QStringList title;
        const int n_words = 2 + static_cast<int>(rng.below(4));
        for (int w = 0; w < n_words; ++w) {
            if (rng.below(3) == 0) {
                const Category &other = cats[rng.below(cats.size())];
                title << other.words[static_cast<qsizetype>(rng.below(other.words.size()))];
            } else {
                title << cat.words[static_cast<qsizetype>(rng.below(cat.words.size()))];
            }
        }
        title << QStringLiteral("file%1").arg(rng.below(3000));
        MLTrainingRow r;
        r.app_name = cat.apps[static_cast<qsizetype>(rng.below(cat.apps.size()))];
        r.window_title = title.join(QLatin1Char(' '));
        r.timestamp = QStringLiteral("2024-%1-%2T%3:%4:%5.%6")
                          .arg(1 + rng.below(12), 2, 10, QLatin1Char('0'))
                          .arg(1 + rng.below(28), 2, 10, QLatin1Char('0'))
                          .arg(rng.below(24), 2, 10, QLatin1Char('0'))
                          .arg(rng.below(60), 2, 10, QLatin1Char('0'))
                          .arg(rng.below(60), 2, 10, QLatin1Char('0'))
                          .arg(rng.below(1'000'000), 6, 10, QLatin1Char('0'));
        r.category = QString::fromUtf8(cat.name);
        out.push_back(std::move(r));
    }
    return out;
}
