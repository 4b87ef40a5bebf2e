// The dashboard's widget tree as the window builds it, in both looks: first
// texts, object names, inline styles, sizes, the card frames and the
// connections of its buttons.
#include "support/scripted_prompter.h"
#include "support/shell_window.h"
#include "support/widget_lookup.h"
#include "ui/app_context.h"
#include "ui/main_window.h"
#include "ui/pages/dashboard/focus_card.h"
#include "ui/pages/dashboard/insights_card.h"
#include "ui/pages/dashboard/live_card.h"
#include "ui/pages/dashboard_page.h"
#include "ui/theme.h"
#include "ui/widgets/activity_timeline.h"
#include "ui/widgets/circular_progress.h"
#include "ui/widgets/heatmap_cell.h"
#include "ui/widgets/project_timeline_widget.h"
#include "ui/widgets/task_timeline_widget.h"
#include "utils/config_manager.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QFrame>
#include <QGraphicsDropShadowEffect>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QtTest>
#include <QHBoxLayout>

namespace {

ShellWindow::Options look(bool dark)
{
    ShellWindow::Options options;
    options.configure = [dark](ConfigManager &c) { c.set_is_dark_theme(dark); };
    return options;
}

// The frame with the object name "card" that holds `w`.
QFrame *card_of(QWidget *w)
{
    for (QWidget *p = w->parentWidget(); p; p = p->parentWidget())
        if (p->objectName() == QLatin1String("card"))
            return qobject_cast<QFrame *>(p);
    return nullptr;
}

QStringList captions_of(QWidget *card)
{
    QStringList texts;
    for (QLabel *label : card->findChildren<QLabel *>())
        if (label->objectName() == QLatin1String("card_title"))
            texts << label->text();
    return texts;
}

} // namespace

class TestDashboardPage : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void tree_in_each_look_data();
    void tree_in_each_look();
    void every_card_has_a_shadow_of_its_own();
    void period_buttons_are_exclusive_and_clickable_again();
    void long_window_title_is_clipped_at_400_px();
    void window_builds_the_page_into_a_scroll_area();
};

void TestDashboardPage::tree_in_each_look_data()
{
    QTest::addColumn<bool>("dark");
    QTest::newRow("dark") << true;
    QTest::newRow("light") << false;
}

void TestDashboardPage::tree_in_each_look()
{
    QFETCH(bool, dark);
    ShellWindow sw(look(dark));
    const ColorTable &c = dark ? ThemeColors::DARK : ThemeColors::LIGHT;
    auto *page = sw.window->findChild<DashboardPage *>();
    QVERIFY(page);
    sw.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(sw.window.get()));
    QVERIFY(!page->last_stats);
    QCOMPARE(page->_last_coach_hour, -1);
    QCOMPARE(page->_unprod_streak_sec, std::int64_t(0));
    QVERIFY(page->_icon_cache.isEmpty());

    // Live card.
    QCOMPARE(page->findChild<LiveCard *>()->objectName(), QStringLiteral("card"));
    QCOMPARE(page->findChild<LiveCard *>()->height(), 90);
    QCOMPARE(page->findChild<LiveCard *>()->minimumHeight(), 90);
    QCOMPARE(page->findChild<LiveCard *>()->maximumHeight(), 90);
    QCOMPARE(named<QLabel>(page, "lbl_icon")->size(), QSize(48, 48));
    QCOMPARE(named<QLabel>(page, "lbl_icon")->minimumSize(), QSize(48, 48));
    QCOMPARE(named<QLabel>(page, "lbl_icon")->maximumSize(), QSize(48, 48));
    QVERIFY(named<QLabel>(page, "lbl_icon")->pixmap().isNull());
    QCOMPARE(named<QLabel>(page, "lbl_icon")->alignment(), Qt::AlignCenter);
    QCOMPARE(named<QLabel>(page, "lbl_icon")->styleSheet(), "background-color:" + c.bg_app + ";border-radius:8px;");

    struct Text
    {
        QLabel *label;
        QString text;
        QString style;
    };
    const Text texts[] = {
        {named<QLabel>(page, "lbl_app_name"), "Нет активности",
         "font-size:16px;font-weight:700;color:" + c.text_main + ";"},
        {named<QLabel>(page, "lbl_window_title"), "Ожидание...", "font-size:12px;color:" + c.text_dim + ";"},
        {named<QLabel>(page, "lbl_category"), "IDLE",
         "color:" + c.text_dim + ";font-weight:700;font-size:11px;padding-right:15px;"},
        {named<QLabel>(page, "lbl_timer"), "00:00:00",
         "font-family:'Segoe UI',monospace;font-size:24px;font-weight:700;color:" + c.text_main + ";"},
        {named<QLabel>(page, "lbl_prod_time"), "0ч 0м", "color:" + c.success + ";font-size:28px;"},
        {named<QLabel>(page, "lbl_prod_trend"), "", ""},
        {named<QLabel>(page, "lbl_unprod_time"), "0ч 0м", "color:" + c.error + ";font-size:28px;"},
        {named<QLabel>(page, "lbl_top_project"), "Нет данных", "color:" + c.accent + ";font-size:20px;"},
        {named<QLabel>(page, "lbl_time_to_goal"), "0ч 0м", "color:" + c.text_main + ";font-size:20px;"},
        {named<QLabel>(page, "lbl_avg_focus"), "0 мин", ""},
        {named<QLabel>(page, "lbl_longest_focus"), "0ч 0м", ""},
        {named<QLabel>(page->findChild<InsightsCard *>(), "card_title"), "💡 ИНСАЙТЫ ДНЯ", ""},
        {named<QLabel>(page, "lbl_insights"), "Анализируем данные...", "font-size: 13px; line-height: 1.5;"},
    };
    for (const Text &t : texts) {
        QCOMPARE(t.label->text(), t.text);
        QCOMPARE(t.label->styleSheet(), t.style);
    }
    for (QLabel *stat : {named<QLabel>(page, "lbl_prod_time"), named<QLabel>(page, "lbl_unprod_time"),
                         named<QLabel>(page, "lbl_top_project"), named<QLabel>(page, "lbl_time_to_goal"),
                         named<QLabel>(page, "lbl_avg_focus"), named<QLabel>(page, "lbl_longest_focus")})
        QVERIFY2(stat->property("stat_value").toBool(), qPrintable(stat->objectName())); // the theme's figure look
    QCOMPARE(named<QLabel>(page->findChild<InsightsCard *>(), "card_title")->objectName(),
             QStringLiteral("card_title"));
    QCOMPARE(named<QLabel>(page, "lbl_window_title")->maximumWidth(), 400);
    QVERIFY(named<QLabel>(page, "lbl_insights")->wordWrap());
    QCOMPARE(named<QLabel>(page, "lbl_insights")->textFormat(), Qt::RichText);
    QCOMPARE(named<QLabel>(page, "lbl_insights")->alignment() & Qt::AlignVertical_Mask, Qt::AlignTop);

    QCOMPARE(named<QPushButton>(page, "btn_correct")->text(), QStringLiteral("Изменить"));
    QCOMPARE(named<QPushButton>(page, "btn_correct")->height(), 28);
    QCOMPARE(named<QPushButton>(page, "btn_correct")->cursor().shape(), Qt::PointingHandCursor);
    QVERIFY(named<QPushButton>(page, "btn_correct")->styleSheet().isEmpty());
    QCOMPARE(card_of(named<QPushButton>(page, "btn_correct")), page->findChild<LiveCard *>());

    // Period bar: the caption, three buttons and the badge strip at its right end.
    QFrame *bar = card_of(named<QButtonGroup>(page, "period_group")->button(0));
    QVERIFY(bar);
    QCOMPARE(bar->height(), 52);
    const auto period_caption = bar->findChildren<QLabel *>(Qt::FindDirectChildrenOnly);
    QCOMPARE(period_caption.size(), 1);
    QCOMPARE(period_caption[0]->text(), QStringLiteral("Период:"));
    QCOMPARE(period_caption[0]->styleSheet(), "color:" + c.text_dim + ";font-weight:600;");
    const QStringList period_texts = {"Сегодня", "Неделя", "Месяц"};
    QVERIFY(named<QButtonGroup>(page, "period_group")->exclusive());
    QCOMPARE(named<QButtonGroup>(page, "period_group")->buttons().size(), 3);
    for (int id = 0; id < 3; ++id) {
        QAbstractButton *b = named<QButtonGroup>(page, "period_group")->button(id);
        QCOMPARE(b->text(), period_texts[id]);
        QVERIFY(b->isCheckable());
        QCOMPARE(b->isChecked(), id == 0);
        QCOMPARE(b->height(), 32);
        QCOMPARE(b->cursor().shape(), Qt::PointingHandCursor);
        QVERIFY(b->styleSheet().isEmpty());
    }
    QCOMPARE(named<QButtonGroup>(page, "period_group")->checkedId(), 0);
    QCOMPARE(card_of(named<QWidget>(page, "achievements_container")), bar);
    QCOMPARE(named<QWidget>(page, "achievements_container")->layout()->parentWidget(),
             named<QWidget>(page, "achievements_container"));
    QCOMPARE(named<QWidget>(page, "achievements_container")->layout()->spacing(), 10);
    QCOMPARE(named<QWidget>(page, "achievements_container")->layout()->contentsMargins(), QMargins());
    QVERIFY(named<QWidget>(page, "achievements_container")->geometry().left()
            > named<QButtonGroup>(page, "period_group")->button(2)->geometry().right());

    // The statistics card with its captions and the two rings.
    QFrame *stats = card_of(named<QLabel>(page, "lbl_prod_time"));
    QCOMPARE(captions_of(stats),
             (QStringList{"ПРОДУКТИВНО", "ОТВЛЕЧЕНИЯ", "ГЛАВНЫЙ ПРОЕКТ", "ДО ЦЕЛИ ОСТАЛОСЬ"}));
    QCOMPARE(card_of(named<CircularProgress>(page, "circular_progress")), stats);
    QCOMPARE(named<CircularProgress>(page, "circular_progress")->title(), QStringLiteral("ЭФФЕКТИВНОСТЬ"));
    QCOMPARE(named<CircularProgress>(page, "circular_progress")->value(), 0.0);
    QCOMPARE(named<CircularProgress>(page, "goal_progress_circle")->title(), QStringLiteral("ЦЕЛЬ ДНЯ"));
    QCOMPARE(named<CircularProgress>(page, "goal_progress_circle")->value(), 0.0);
    int vlines = 0;
    for (QFrame *f : stats->findChildren<QFrame *>())
        if (f->frameShape() == QFrame::VLine) {
            ++vlines;
            QCOMPARE(f->styleSheet(), "color:" + c.border + ";");
        }
    QCOMPARE(vlines, 2);
    // The rings follow the look from the start.
    CircularProgress expected;
    expected.update_colors(dark);
    QCOMPARE(named<CircularProgress>(page, "circular_progress")->track_color(), expected.track_color());
    QCOMPARE(named<CircularProgress>(page, "goal_progress_circle")->text_color(), expected.text_color());

    // Deep work and insights share their row.
    QCOMPARE(page->findChild<FocusCard *>()->objectName(), QStringLiteral("card"));
    QVERIFY(page->findChild<FocusCard *>()->toolTip().isEmpty());
    QCOMPARE(captions_of(page->findChild<FocusCard *>()), (QStringList{"СРЕДНИЙ ФОКУС", "ГЛУБОКАЯ РАБОТА"}));
    QCOMPARE(page->findChild<InsightsCard *>()->objectName(), QStringLiteral("card"));
    QCOMPARE(card_of(named<QLabel>(page, "lbl_insights")), page->findChild<InsightsCard *>());
    QCOMPARE(named<QPushButton>(page, "btn_ai_suggest")->text(), QStringLiteral("✨ Что поделать?"));
    QCOMPARE(named<QPushButton>(page, "btn_ai_suggest")->cursor().shape(), Qt::PointingHandCursor);
    QCOMPARE(named<QPushButton>(page, "btn_ai_suggest")->styleSheet(),
             "background-color: transparent; color: " + c.accent + "; font-weight: bold; border: 1px solid " + c.accent
                 + "; border-radius: 6px; padding: 2px 8px; font-size: 11px;");
    QCOMPARE(page->findChild<FocusCard *>()->width(), page->findChild<InsightsCard *>()->width());

    // Bottom grid: the strip across, the heat map and the tabs below it.
    QFrame *strip = card_of(named<ActivityTimeline>(page, "timeline"));
    QCOMPARE(captions_of(strip), QStringList{"ХРОНОЛОГИЯ"});
    QVERIFY(named<ActivityTimeline>(page, "timeline")->events().empty());
    QFrame *heat = card_of(numbered<HeatmapCell>(page, QStringLiteral("heatmap_day_%1"), 14).first());
    QCOMPARE(captions_of(heat), QStringList{"ДИНАМИКА (14 ДНЕЙ)"});
    QCOMPARE(named<QHBoxLayout>(page, "heatmap_grid")->spacing(), 6);
    QCOMPARE(numbered<HeatmapCell>(page, QStringLiteral("heatmap_day_%1"), 14).size(), 14);
    const QString plain = "background-color:" + c.bg_app + ";border-radius:4px;border:1px solid " + c.border + ";";
    int last_x = -1;
    for (HeatmapCell *cell : numbered<HeatmapCell>(page, QStringLiteral("heatmap_day_%1"), 14)) {
        QCOMPARE(cell->size(), QSize(24, 24));
        QCOMPARE(cell->styleSheet(), plain);
        QVERIFY(cell->toolTip().isEmpty());
        QVERIFY(cell->target_date().isEmpty());
        QVERIFY(cell->geometry().x() > last_x);
        last_x = cell->geometry().x();
    }
    QCOMPARE(strip->width(), heat->width() + 20 + card_of(named<QTabWidget>(page, "timeline_tabs"))->width());
    QCOMPARE(named<QTabWidget>(page, "timeline_tabs")->styleSheet(),
             QStringLiteral("QTabWidget::pane { border: none; }"));
    QCOMPARE(named<QTabWidget>(page, "timeline_tabs")->count(), 2);
    QCOMPARE(named<QTabWidget>(page, "timeline_tabs")->tabText(0), QStringLiteral("Проекты"));
    QCOMPARE(named<QTabWidget>(page, "timeline_tabs")->tabText(1), QStringLiteral("Задачи"));
    QCOMPARE(named<QTabWidget>(page, "timeline_tabs")->currentIndex(), 0);
    QCOMPARE(named<ProjectTimelineWidget>(page, "project_timeline")->parentWidget(),
             named<QTabWidget>(page, "timeline_tabs")->widget(0));
    QCOMPARE(named<TaskTimelineWidget>(page, "task_timeline")->parentWidget(),
             named<QTabWidget>(page, "timeline_tabs")->widget(1));
    QVERIFY(captions_of(card_of(named<QTabWidget>(page, "timeline_tabs"))).isEmpty());

    // Top to bottom: card, period bar, figures, the focus row, the grid.
    QVERIFY(page->findChild<LiveCard *>()->y() < bar->y());
    QVERIFY(bar->y() < stats->y());
    QVERIFY(stats->y() < page->findChild<FocusCard *>()->mapTo(page, QPoint()).y());
    QVERIFY(page->findChild<FocusCard *>()->mapTo(page, QPoint()).y() < strip->y());
    QCOMPARE(page->layout()->spacing(), 20);
    QCOMPARE(page->layout()->contentsMargins(), QMargins(25, 25, 25, 25));
}

void TestDashboardPage::every_card_has_a_shadow_of_its_own()
{
    ShellWindow sw;
    auto *page = sw.window->findChild<DashboardPage *>();
    QSet<QGraphicsEffect *> effects;
    int cards = 0;
    for (QFrame *f : page->findChildren<QFrame *>(QStringLiteral("card"))) {
        ++cards;
        auto *shadow = qobject_cast<QGraphicsDropShadowEffect *>(f->graphicsEffect());
        QVERIFY(shadow);
        QCOMPARE(shadow->blurRadius(), 15.0);
        QCOMPARE(shadow->offset(), QPointF(0, 2));
        QCOMPARE(shadow->color(), QColor(0, 0, 0, 30));
        effects.insert(shadow);
    }
    // Live card, period bar, figures, deep work, insights, three in the grid.
    QCOMPARE(cards, 8);
    QCOMPARE(effects.size(), 8);
}

void TestDashboardPage::period_buttons_are_exclusive_and_clickable_again()
{
    ShellWindow sw;
    auto *page = sw.window->findChild<DashboardPage *>();
    QSignalSpy clicked(named<QButtonGroup>(page, "period_group"), &QButtonGroup::idClicked);
    named<QButtonGroup>(page, "period_group")->button(2)->click();
    named<QButtonGroup>(page, "period_group")->button(2)->click();
    named<QButtonGroup>(page, "period_group")->button(1)->click();
    QCOMPARE(named<QButtonGroup>(page, "period_group")->checkedId(), 1);
    int checked = 0;
    for (QAbstractButton *b : named<QButtonGroup>(page, "period_group")->buttons())
        checked += b->isChecked();
    QCOMPARE(checked, 1);
    QCOMPARE(clicked.size(), 3);
    QCOMPARE(clicked.at(1).at(0).toInt(), 2);
}

void TestDashboardPage::long_window_title_is_clipped_at_400_px()
{
    ShellWindow sw;
    sw.window->resize(1600, 900);
    sw.window->show();
    auto *page = sw.window->findChild<DashboardPage *>();
    named<QLabel>(page, "lbl_window_title")->setText(QString(300, QLatin1Char('W')));
    QTRY_VERIFY(named<QLabel>(page, "lbl_window_title")->isVisible());
    QApplication::processEvents();
    QVERIFY(named<QLabel>(page, "lbl_window_title")->width() <= 400);
    QVERIFY(!named<QLabel>(page, "lbl_window_title")->wordWrap());
    QCOMPARE(page->findChild<LiveCard *>()->height(), 90);
}

void TestDashboardPage::window_builds_the_page_into_a_scroll_area()
{
    ShellWindow sw;
    auto *page = sw.window->findChild<DashboardPage *>();
    QCOMPARE(page->objectName(), QStringLiteral("scroll_content"));
    auto *scroll = qobject_cast<QScrollArea *>(page->parentWidget()->parentWidget());
    QVERIFY(scroll);
    QCOMPARE(scroll->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    QVERIFY(scroll->widgetResizable());
}

QTEST_MAIN(TestDashboardPage)
#include "test_dashboard_page.moc"
