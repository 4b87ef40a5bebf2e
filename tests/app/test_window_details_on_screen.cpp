// The real program under Xvfb and openbox on a seeded month, used as a new
// user would, through its accessibility tree and xdotool: the deep-work
// button, a category renamed in the rules editor as the goals page shows it,
// the mouse wheel over a combo box of a scrolling page, a long window title
// on the live card, the deletion question with Qt's own buttons in Russian,
// and the project timeline of a start in the stored light look. Set TEMPOVIA_SHOTS_DIR to keep the
// screenshots (dashboard with a long title, goals page, settings card,
// question box, in both looks).
#include "core/data_manager.h"
#include "support/fixture_windows.h"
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

// AT-SPI roles beyond the tree's own list.
constexpr unsigned kComboBox = 11;
constexpr unsigned kPageTab = 37;
constexpr unsigned kTableCell = 56;

// (Latin letters: the fixture client names its windows in Latin-1.)
const QString kLongTitle = QStringLiteral(
    "Thesis | Xterm - main.cpp - tempovia - Visual Studio Code - a window title longer than any card of the page");
const QString kDeepWorkTitle = QStringLiteral("Настройка Глубокой работы (Deep Work)");
const QString kDeleteTitle = QStringLiteral("Внимание! Безвозвратное удаление");

// A month of sessions in a few categories, a limit on "разработка", and the
// window's place on the screen.
void seed(const TempAppData &env, bool dark, bool tracking)
{
    write_quiet_config(env, {
        {"is_dark_theme", dark},
        {"auto_start_enabled", tracking},
        // Narrow enough that a long title cannot have the room it asks for.
        {"window_geometry", {{"x", 0}, {"y", 0}, {"w", 1100}, {"h", 820}}},
        {"projects", {{"Диплом", {{"keywords", json::array({"диплом"})}, {"budget", 40}}}}},
        {"category_limits",
         {{"разработка",
           {{"limit_min", 45}, {"days", {0, 1, 2, 3, 4}}, {"all_day", false}, {"start_time", "10:00"},
            {"end_time", "17:30"}}}}}});
    DataManager dm(QStringLiteral("activity_data.db"), 10, std::nullopt);
    const QStringList categories = {QStringLiteral("разработка"), QStringLiteral("соцсети"),
                                    QStringLiteral("общение"), QStringLiteral("чтение")};
    const LocalDateTime now = LocalDateTime::now();
    for (int day = 1; day <= 30; ++day)
        for (int i = 0; i < 8; ++i) {
            const QString end = now.add_days(-day).date_str()
                                + QStringLiteral("T%1:30:00").arg(8 + i, 2, 10, QLatin1Char('0'));
            SessionRecord r = make_session_record(end, 40 * 60, categories[(i + day) % categories.size()]);
            r.window_title = QStringLiteral("Окно %1").arg(i);
            dm.add_session_data(r);
        }
    // Today: three sessions of the project that ended before now. Early in
    // the day they share the time since midnight, so the day has them at any
    // hour (the first half minute after midnight is waited out).
    LocalDateTime today = LocalDateTime::now();
    while (today.time().msecsSinceStartOfDay() < 30 * 1000) {
        QTest::qWait(1000);
        today = LocalDateTime::now();
    }
    const int since_midnight = today.time().msecsSinceStartOfDay() / 1000;
    const int step = std::min(40 * 60, (since_midnight - 2) / 4); // the first starts today too
    const int length = std::min(30 * 60, step * 3 / 4);
    for (int i = 3; i >= 1; --i) {
        const LocalDateTime end = today.add_secs(-i * step);
        SessionRecord r = make_session_record(end.to_iso(), length, QStringLiteral("разработка"));
        r.window_title = QStringLiteral("диплом — глава %1").arg(i);
        r.project = QStringLiteral("Диплом");
        dm.add_session_data(r);
    }
    dm.flush();
}

// Exact pixels of `colour` inside `area`.
int count_of(const QImage &img, const QRect &area, const QColor &colour)
{
    int n = 0;
    for (int y = area.top(); y <= area.bottom() && y < img.height(); ++y)
        for (int x = area.left(); x <= area.right() && x < img.width(); ++x)
            n += img.pixelColor(x, y) == colour;
    return n;
}

QString at(const QImage &img, QPoint p) { return img.pixelColor(p).name(); }

// The table cell `text` of the card titled `title` (the cells of a page
// not shown count as showing too: the card tells the tables apart),
// waited for `timeout_ms`.
std::optional<Node> cell_of_card(ProgramScreen &screen, const QString &title, const QString &text,
                                 int timeout_ms = 20000)
{
    AccessibleTree &tree = screen.tree;
    std::optional<Node> cell;
    XvfbSession::wait_for(
        [&] {
            const std::optional<Node> app = screen.application(1000);
            if (!app)
                return false;
            const std::optional<Node> card = tree.find(*app, [&](const Node &n) {
                if (tree.role(n) != AccessibleTree::frame)
                    return false;
                for (const Node &child : tree.children(n))
                    if (tree.role(child) == AccessibleTree::label && tree.name(child) == title)
                        return true;
                return false;
            });
            if (card)
                cell = tree.find(*card, [&](const Node &n) { return tree.role(n) == kTableCell && tree.name(n) == text; });
            return cell.has_value();
        },
        timeout_ms);
    return cell;
}

} // namespace

class TestWindowDetailsOnScreen : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void dark_window_as_a_new_user_tries_it();
    void light_window_starts_in_its_look();

private:
    unsigned long main_window() const
    {
        const QList<unsigned long> w = display_.x->visible_windows_named(QStringLiteral("^Tempovia$"));
        return w.isEmpty() ? 0 : w.first();
    }
    void keep(const QImage &img, const QString &name) const { display_.keep(img, name); }
    // Moves the pointer off the window (no hover look in a picture).
    void pointer_away() const
    {
        display_.x->run({"xdotool", "mousemove", "--sync", "1590", "990"});
        display_.x->run({"xdotool", "mousemove", "--sync", "1595", "995"});
    }

    // The main window at `w` × `h` (the start's default is 1200 × 850; the
    // seeded one is narrower, for the long title).
    void resize_window(int w, int h) const
    {
        display_.x->run({"xdotool", "windowsize", "--sync", QString::number(main_window()), QString::number(w),
                 QString::number(h)});
        QTest::qWait(300);
    }

    // The checks, each a step of the two runs.
    // With `front` (a fixture window) brought in front once the dashboard shows.
    void live_card_elides_a_long_title(ProgramScreen &screen, const ColorTable &colors, const QString &look,
                                       const QString &front);
    void deep_work_button_opens_the_dialog(ProgramScreen &screen);
    void settings_card_and_deletion_question(ProgramScreen &screen, const QString &look);
    void goals_page_picture(ProgramScreen &screen, const QString &look);

    ScreenTestDisplay display_;
};

void TestWindowDetailsOnScreen::initTestCase()
{
    display_.start();
    XVFB_SESSION_OR_SKIP(*display_.x);
}

void TestWindowDetailsOnScreen::live_card_elides_a_long_title(ProgramScreen &screen, const ColorTable &colors,
                                                              const QString &look, const QString &front)
{
    resize_window(1100, 820);
    QVERIFY(screen.open_page(QStringLiteral("Дашборд"), QStringLiteral("Обзор")));
    // The click made the program's own window the one in front: the
    // fixture comes in front again.
    QCOMPARE(display_.x->run({"xdotool", "windowactivate", "--sync", front}), 0);
    // The card's second line holds the whole title (a screen reader reads
    // it); the picture shows it cut to the card. The pointer moves now and
    // then: a user who gives no input is idle, and idle time starts no session.
    std::optional<Node> subtitle;
    XvfbSession::wait_for(
        [&] {
            pointer_away();
            subtitle = screen.wait_for(
                [&](const Node &n) {
                    return screen.tree.role(n) == AccessibleTree::label
                           && screen.tree.name(n).contains(kLongTitle.left(40));
                },
                2000);
            return subtitle.has_value();
        },
        60000);
    QVERIFY2(subtitle, "the live card never showed the window in front");
    const QRect window = screen.window_rect();
    const auto correct = screen.wait_for(AccessibleTree::push_button, QStringLiteral("Изменить"));
    QVERIFY(correct);
    screen.scroll_into_view(*correct);
    pointer_away();
    QTest::qWait(300);
    const QImage img = display_.x->grab_window(main_window());
    keep(img, look + QStringLiteral("_dashboard_long_title"));
    QVERIFY(!img.isNull());
    // The card's last button and the card keep the page's right margin:
    // the page background shows between the card and the window's edge.
    const QRect button = screen.tree.extents(*correct).translated(-window.topLeft());
    QVERIFY2(button.right() < img.width() - 30,
             qPrintable(QStringLiteral("the card's button ends at %1 of %2 px").arg(button.right()).arg(img.width())));
    QCOMPARE(at(img, QPoint(img.width() - 20, button.center().y())), colors.bg_app);
    // The label is no wider than the card leaves it.
    const QRect label = screen.tree.extents(*subtitle).translated(-window.topLeft());
    QVERIFY(label.right() < button.left());
}

void TestWindowDetailsOnScreen::deep_work_button_opens_the_dialog(ProgramScreen &screen)
{
    QVERIFY(screen.open_page(QStringLiteral("Правила"), QStringLiteral("Правила")));
    const auto button = screen.wait_for(AccessibleTree::push_button, QStringLiteral("Настроить Deep Work"));
    QVERIFY(button);
    QVERIFY(screen.click(*button));
    QVERIFY2(XvfbSession::wait_for([&] { return screen.top_window(kDeepWorkTitle).has_value(); }, 20000),
             "the deep-work dialog did not open");
    // (Its title is no pattern for a window search: the dialog has the focus.)
    QCOMPARE(display_.x->run({"xdotool", "key", "Escape"}), 0);
    QVERIFY(XvfbSession::wait_for([&] { return !screen.top_window(kDeepWorkTitle); }, 20000));
}

void TestWindowDetailsOnScreen::settings_card_and_deletion_question(ProgramScreen &screen, const QString &look)
{
    resize_window(1200, 850);
    QVERIFY(screen.open_page(QStringLiteral("Правила"), QStringLiteral("Правила")));
    const auto title = screen.wait_for(AccessibleTree::label, QStringLiteral("НАСТРОЙКИ"));
    QVERIFY(title);
    // The card at the top of the page: its title just below the header.
    const QRect window = screen.window_rect();
    const auto app = screen.application();
    QList<Node> bars = screen.tree.find_all(*app, [&](const Node &n) {
        const QRect b = screen.tree.extents(n);
        return screen.tree.role(n) == AccessibleTree::scroll_bar && b.height() > 400 && window.contains(b.center());
    });
    QVERIFY(!bars.isEmpty());
    const double shift = screen.tree.extents(*title).top() - (window.top() + 90);
    screen.tree.set_value(bars.first(), screen.tree.value(bars.first()).value_or(0) + shift);
    QVERIFY(XvfbSession::wait_for([&] { return std::abs(screen.tree.extents(*title).top() - window.top() - 90) < 40; },
                                  5000));
    pointer_away();
    QTest::qWait(300);
    keep(display_.x->grab_window(main_window()), look + QStringLiteral("_settings_card"));

    // "Удалить период" asks in a warning box: its markup drawn, Qt's buttons in Russian.
    const auto remove = screen.wait_for(AccessibleTree::push_button, QStringLiteral("Удалить период"));
    QVERIFY(remove);
    QVERIFY(screen.click(*remove));
    std::optional<Node> box;
    QVERIFY2(XvfbSession::wait_for([&] { return (box = screen.top_window(kDeleteTitle)).has_value(); }, 20000),
             "no deletion question");
    const auto yes = screen.wait_for(AccessibleTree::push_button, QStringLiteral("Да"));
    const auto cancel = screen.wait_for(AccessibleTree::push_button, QStringLiteral("Отмена"));
    QVERIFY2(yes && cancel, qPrintable(screen.tree.dump(*box)));
    const auto text = screen.tree.find(*box, [&](const Node &n) {
        return screen.tree.role(n) == AccessibleTree::label && screen.tree.name(n).contains(QStringLiteral("ВСЮ историю"));
    });
    QVERIFY2(text, qPrintable(screen.tree.dump(*box)));
    QVERIFY2(!screen.tree.name(*text).contains(QLatin1Char('<')), qPrintable(screen.tree.name(*text)));
    pointer_away();
    QTest::qWait(300);
    const QList<unsigned long> boxes = display_.x->visible_windows_named(QLatin1Char('^') + kDeleteTitle + QLatin1Char('$'));
    QVERIFY(!boxes.isEmpty());
    keep(display_.x->grab_window(boxes.first()), look + QStringLiteral("_question_box"));
    QVERIFY(screen.click(*cancel));
    QVERIFY(XvfbSession::wait_for([&] { return !screen.top_window(kDeleteTitle); }, 20000));
}

void TestWindowDetailsOnScreen::goals_page_picture(ProgramScreen &screen, const QString &look)
{
    resize_window(1200, 850);
    QVERIFY(screen.open_page(QStringLiteral("Цели"), QStringLiteral("Мои Цели")));
    pointer_away();
    QTest::qWait(300);
    keep(display_.x->grab_window(main_window()), look + QStringLiteral("_goals"));
}

void TestWindowDetailsOnScreen::dark_window_as_a_new_user_tries_it()
{
    TempAppData env;
    seed(env, true, true);
    // Any locale: Qt's standard texts are Russian all the same.
    ProgramOnScreen run(*display_.x, env, QStringLiteral(TEMPOVIA_BINARY));
    const QString failed = run.wait_started();
    QVERIFY2(failed.isEmpty(), qPrintable(failed));
    ProgramScreen &screen = run.screen;
    QVERIFY(XvfbSession::wait_for([&] { return main_window() != 0; }, 30000));

    // A window with a long title in front, beside the main window.
    FixtureWindows fixture;
    QVERIFY(fixture.start_titled(*display_.x, QStringLiteral(FIXTURE_WINDOW), {kLongTitle}));
    const QString front = QString::number(fixture.id(0));
    display_.x->run({"xdotool", "windowmove", "--sync", front, "1300", "100"});
    live_card_elides_a_long_title(screen, ThemeColors::DARK, QStringLiteral("dark"), front);

    deep_work_button_opens_the_dialog(screen);
    settings_card_and_deletion_question(screen, QStringLiteral("dark"));

    // A category renamed in the rules editor: the goals page lists its limit
    // under the new name at once.
    QVERIFY(screen.open_page(QStringLiteral("Правила"), QStringLiteral("Правила")));
    const auto cell = cell_of_card(screen, QStringLiteral("ПРАВИЛА"), QStringLiteral("разработка"));
    QVERIFY(cell);
    QVERIFY(screen.click(*cell));
    const auto name_field = screen.wait_for(
        [&](const Node &n) {
            return screen.tree.role(n) == AccessibleTree::text && screen.tree.text_of(n) == QStringLiteral("разработка");
        },
        20000);
    QVERIFY2(name_field, "the rule did not load into the editor");
    QVERIFY(screen.click(*name_field));
    display_.x->run({"xdotool", "key", "ctrl+a", "BackSpace"});
    display_.x->run({"xdotool", "type", "--delay", "30", "devwork"});
    QVERIFY(XvfbSession::wait_for([&] { return screen.tree.text_of(*name_field) == QStringLiteral("devwork"); }, 10000));
    const auto save = screen.wait_for(AccessibleTree::push_button, QStringLiteral("Сохранить"));
    QVERIFY(save);
    QVERIFY(screen.click(*save));
    QVERIFY2(XvfbSession::wait_for(
                 [&] { return config_on_disk(env)["category_limits"].contains("devwork"); }, 20000),
             "the rename did not reach the limits");
    QVERIFY(screen.open_page(QStringLiteral("Цели"), QStringLiteral("Мои Цели")));
    const QString limits = QStringLiteral("ЛИМИТЫ ВРЕМЕНИ (ACTIVITY GOALS)");
    QVERIFY2(cell_of_card(screen, limits, QStringLiteral("devwork")), "the limits table kept the old name");
    QVERIFY(!cell_of_card(screen, limits, QStringLiteral("разработка"), 0));
    goals_page_picture(screen, QStringLiteral("dark"));

    // The wheel over the journal's category filter scrolls the page; the
    // filter keeps its choice.
    QVERIFY(screen.open_page(QStringLiteral("Аналитика"), QStringLiteral("Аналитика")));
    const auto filter = screen.wait_for(kComboBox, QStringLiteral("📂 Все категории"));
    QVERIFY(filter);
    const QRect combo = screen.scroll_into_view(*filter);
    QVERIFY(!combo.isNull());
    const QRect window = screen.window_rect();
    const auto app = screen.application();
    const QList<Node> bars = screen.tree.find_all(*app, [&](const Node &n) {
        const QRect b = screen.tree.extents(n);
        return screen.tree.role(n) == AccessibleTree::scroll_bar && b.height() > b.width() && window.contains(b.center());
    });
    QVERIFY(!bars.isEmpty());
    double before = 0;
    for (const Node &bar : bars)
        before += screen.tree.value(bar).value_or(0);
    QCOMPARE(display_.x->run({"xdotool", "mousemove", "--sync", QString::number(combo.center().x()),
                      QString::number(combo.center().y()), "click", "5", "click", "5"}),
             0);
    QTest::qWait(500);
    double after = 0;
    for (const Node &bar : bars)
        after += screen.tree.value(bar).value_or(0);
    QCOMPARE(screen.tree.name(*filter), QStringLiteral("📂 Все категории"));
    QVERIFY2(after > before, qPrintable(QStringLiteral("scroll %1 -> %2").arg(before).arg(after)));

    run.program.process.terminate();
    QVERIFY(run.program.process.waitForFinished(30000));
}

void TestWindowDetailsOnScreen::light_window_starts_in_its_look()
{
    TempAppData env;
    seed(env, false, true);
    ProgramOnScreen run(*display_.x, env, QStringLiteral(TEMPOVIA_BINARY));
    const QString failed = run.wait_started();
    QVERIFY2(failed.isEmpty(), qPrintable(failed));
    ProgramScreen &screen = run.screen;
    QVERIFY(XvfbSession::wait_for([&] { return main_window() != 0; }, 30000));

    // The project timeline's panel as the start drew it, and after the look
    // was switched away and back: the same picture (a chart left in another
    // palette at the start would only now take the light one).
    const auto tab = screen.wait_for(kPageTab, QStringLiteral("Проекты"));
    QVERIFY(tab);
    const QRect window = screen.window_rect();
    const QRect tab_rect = screen.scroll_into_view(*tab, 124).translated(-window.topLeft());
    const QRect panel(tab_rect.left(), tab_rect.bottom() + 4, 300, 120);
    pointer_away();
    QImage first;
    // Drawn with the restored day: the project's row.
    QVERIFY(XvfbSession::wait_for(
        [&] {
            first = display_.x->grab_window(main_window());
            return !first.isNull() && count_of(first, panel, QColor(QStringLiteral("#6366f1"))) > 10;
        },
        30000));
    const auto theme = screen.wait_for(AccessibleTree::push_button, QStringLiteral("Сменить тему"));
    QVERIFY(theme);
    QVERIFY(screen.click(*theme));
    QVERIFY(XvfbSession::wait_for([&] { return config_on_disk(env).value("is_dark_theme", false); }, 10000));
    QVERIFY(screen.click(*theme));
    QVERIFY(XvfbSession::wait_for([&] { return !config_on_disk(env).value("is_dark_theme", true); }, 10000));
    pointer_away();
    QImage again;
    const bool same = XvfbSession::wait_for(
        [&] {
            again = display_.x->grab_window(main_window());
            return !again.isNull() && again.copy(panel) == first.copy(panel);
        },
        10000);
    keep(first, QStringLiteral("light_start"));
    keep(again, QStringLiteral("light_after_switching"));
    QVERIFY2(same, "the project timeline started in another look than the light one");
    screen.scroll_to_top();

    goals_page_picture(screen, QStringLiteral("light"));
    settings_card_and_deletion_question(screen, QStringLiteral("light"));

    // A window with a long title in front.
    FixtureWindows fixture;
    QVERIFY(fixture.start_titled(*display_.x, QStringLiteral(FIXTURE_WINDOW), {kLongTitle}));
    const QString front = QString::number(fixture.id(0));
    display_.x->run({"xdotool", "windowmove", "--sync", front, "1300", "100"});
    live_card_elides_a_long_title(screen, ThemeColors::LIGHT, QStringLiteral("light"), front);

    run.program.process.terminate();
    QVERIFY(run.program.process.waitForFinished(30000));
}

QTEST_MAIN(TestWindowDetailsOnScreen)
#include "test_window_details_on_screen.moc"
