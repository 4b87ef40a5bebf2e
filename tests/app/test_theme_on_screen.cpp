// The theme button of the real program on a private X display with openbox:
// clicked with xdotool, the stored look read back from config.json, every
// page of the window seen in both looks, and a restart that opens in the
// stored one. Set TEMPOVIA_SHOTS_DIR to keep the screenshots.
#include "core/data_manager.h"
#include "support/program_on_screen.h"
#include "support/storage_support.h"
#include "support/temp_appdata.h"
#include "support/xvfb_session.h"
#include "ui/theme.h"
#include "utils/local_time.h"

#include <nlohmann/json.hpp>

#include <QImage>
#include <QtTest>

namespace {

using json = nlohmann::ordered_json;
using Node = AccessibleTree::Node;

struct PageEntry
{
    const char *button; // the sidebar's text
    const char *title;  // the header's title for it
    const char *file;   // screenshot name
};

const PageEntry PAGES[] = {
    {"Дашборд", "Обзор", "dashboard"},       {"Аналитика", "Аналитика", "analytics"},
    {"Цели", "Мои Цели", "goals"},           {"Правила", "Правила", "rules"},
    {"Проекты", "Проекты", "projects"},      {"Задачи", "Задачи", "tasks"},
    {"Матрица", "Матрица Эйзенхауэра", "matrix"}, {"Гант", "Диаграмма Ганта", "gantt"},
};

// A working week of sessions in a few categories and two projects, so that
// the pages show figures, charts and tables.
void seed(const TempAppData &env)
{
    write_quiet_config(env,
                       {{"projects", json{{"Tempovia", json{{"keywords", json::array({"tempovia"})}, {"budget", 40}}},
                                          {"Сайт", json{{"keywords", json::array({"site"})}, {"budget", 10}}}}}});
    DataManager dm(QStringLiteral("activity_data.db"), 10, std::nullopt);
    const QStringList categories = {QStringLiteral("разработка"), QStringLiteral("общение"),
                                    QStringLiteral("документация"), QStringLiteral("развлечения")};
    const QStringList titles = {QStringLiteral("tempovia — main.cpp"), QStringLiteral("Чат команды"),
                                QStringLiteral("site — docs"), QStringLiteral("Видео")};
    const LocalDateTime now = LocalDateTime::now();
    // Today: sessions that ended in the last hours (on today's date).
    for (int i = 0; i < 12; ++i) {
        const LocalDateTime end = now.add_secs(-(i + 1) * 20 * 60);
        if (end.date_str() != now.date_str())
            break;
        const int k = i % categories.size();
        SessionRecord r = make_session_record(end.to_iso(), 15 * 60, categories[k]);
        r.window_title = titles[k];
        dm.add_session_data(r);
    }
    for (int day = 1; day < 7; ++day) {
        for (int i = 0; i < 12; ++i) {
            const int k = (i + day) % categories.size();
            const QString end = now.add_days(-day).date_str()
                                + QStringLiteral("T%1:%2:00").arg(7 + i / 2, 2, 10, QLatin1Char('0'))
                                      .arg((i % 2) * 30 + 25, 2, 10, QLatin1Char('0'));
            SessionRecord r = make_session_record(end, 25 * 60, categories[k]);
            r.window_title = titles[k];
            dm.add_session_data(r);
        }
    }
    dm.flush();
}

QString at(const QImage &img, QPoint p) { return img.pixelColor(p).name(); }

// The share of the image's pixels inside `r` that have exactly `colour`.
double share_of(const QImage &img, const QRect &r, const QString &colour)
{
    const QColor c(colour);
    qint64 hits = 0, all = 0;
    for (int y = r.top(); y <= r.bottom(); y += 2)
        for (int x = r.left(); x <= r.right(); x += 2, ++all)
            hits += img.pixelColor(x, y) == c;
    return all ? double(hits) / double(all) : 0.0;
}

} // namespace

class TestThemeOnScreen : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void theme_button_stores_the_look_and_restyles_every_page();

private:
    // Opens every page in turn and checks its look; the screenshots are
    // kept as <look>_<page>.png.
    void check_pages(ProgramScreen &screen, const ColorTable &colors, const QString &look);
    // The window's picture once the sidebar and the page's empty parts show
    // the look's own colours.
    QImage grab_in_look(ProgramScreen &screen, const ColorTable &colors, QString *why);
    bool click_theme_button(ProgramScreen &screen);

    ScreenTestDisplay display_;
};

void TestThemeOnScreen::initTestCase()
{
    display_.start();
    XVFB_SESSION_OR_SKIP(*display_.x);
}

QImage TestThemeOnScreen::grab_in_look(ProgramScreen &screen, const ColorTable &colors, QString *why)
{
    const QList<unsigned long> windows = display_.x->visible_windows_named(QStringLiteral("^Tempovia$"));
    if (windows.isEmpty()) {
        *why = QStringLiteral("no main window");
        return {};
    }
    const QRect window = screen.window_rect();
    QImage img;
    // The sidebar's bottom (below its last button), the header's middle
    // (between the title and the buttons) and the page's area below the
    // header, which shows the page background in its margins and gaps.
    const bool in_look = XvfbSession::wait_for(
        [&] {
            img = display_.x->grab_window(windows.first());
            if (img.isNull())
                return false;
            const auto sidebar = screen.wait_for(
                [&](const Node &n) { return screen.tree.name(n) == QStringLiteral("Поддержка"); }, 5000);
            if (!sidebar)
                return false;
            const QRect support = screen.tree.extents(*sidebar).translated(-window.topLeft());
            const QPoint below_sidebar(support.center().x(), img.height() - 20);
            const QRect page(support.right() + 10, 80, img.width() - support.right() - 20, img.height() - 90);
            *why = QStringLiteral("sidebar %1, page background share %2")
                       .arg(at(img, below_sidebar))
                       .arg(share_of(img, page, colors.bg_app));
            return at(img, below_sidebar) == colors.bg_sidebar && share_of(img, page, colors.bg_app) > 0.05
                   && share_of(img, page, colors.bg_app) + share_of(img, page, colors.bg_card) > 0.4;
        },
        20000);
    return in_look ? img : QImage();
}

void TestThemeOnScreen::check_pages(ProgramScreen &screen, const ColorTable &colors, const QString &look)
{
    for (const PageEntry &page : PAGES) {
        QVERIFY2(screen.open_page(QString::fromUtf8(page.button), QString::fromUtf8(page.title)),
                 qPrintable(QStringLiteral("page ") + QString::fromUtf8(page.button)));
        QString why;
        const QImage img = display_.keep(grab_in_look(screen, colors, &why),
                                         look + QLatin1Char('_') + QString::fromUtf8(page.file));
        QVERIFY2(!img.isNull(), qPrintable(look + QLatin1Char(' ') + QString::fromUtf8(page.file) + ": " + why));
    }
}

void TestThemeOnScreen::theme_button_stores_the_look_and_restyles_every_page()
{
    TempAppData env;
    seed(env);
    {
        ProgramOnScreen run(*display_.x, env, QStringLiteral(TEMPOVIA_BINARY));
        const QString failed = run.wait_started();
        QVERIFY2(failed.isEmpty(), qPrintable(failed));
        ProgramScreen &screen = run.screen;
        // The first start opens dark.
        check_pages(screen, ThemeColors::DARK, QStringLiteral("dark"));

        QVERIFY2(click_theme_button(screen), "no theme button");
        QVERIFY2(XvfbSession::wait_for([&] { return config_on_disk(env).value("is_dark_theme", true) == false; }, 10000),
                 "the light look was not stored");
        check_pages(screen, ThemeColors::LIGHT, QStringLiteral("light"));
        run.program.process.terminate();
        QVERIFY(run.program.process.waitForFinished(30000));
        QCOMPARE(run.program.process.exitCode(), 0);
    }
    QCOMPARE(config_on_disk(env).value("is_dark_theme", true), false);

    // The next start opens in the stored light look; switched back, every
    // page built in the light look shows the dark one.
    ProgramOnScreen run(*display_.x, env, QStringLiteral(TEMPOVIA_BINARY));
    const QString failed = run.wait_started();
    QVERIFY2(failed.isEmpty(), qPrintable(failed));
    ProgramScreen &screen = run.screen;
    check_pages(screen, ThemeColors::LIGHT, QStringLiteral("restart_light"));
    QVERIFY2(click_theme_button(screen), "no theme button");
    QVERIFY2(XvfbSession::wait_for([&] { return config_on_disk(env).value("is_dark_theme", false) == true; }, 10000),
             "the dark look was not stored");
    check_pages(screen, ThemeColors::DARK, QStringLiteral("restart_dark"));
}

bool TestThemeOnScreen::click_theme_button(ProgramScreen &screen)
{
    // The header's round button shows an icon only; it is named for screen readers.
    const auto theme = screen.wait_for(AccessibleTree::push_button, QStringLiteral("Сменить тему"));
    return theme && screen.click(*theme);
}

QTEST_GUILESS_MAIN(TestThemeOnScreen)
#include "test_theme_on_screen.moc"
