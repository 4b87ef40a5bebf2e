#include "support/shell_window.h"
#include "ui/main_window.h"
#include "ui/pages/analytics_page.h"
#include "ui/pages/dashboard_page.h"
#include "ui/pages/gantt_page.h"
#include "ui/pages/matrix_page.h"
#include "ui/pages/tasks_page.h"
#include "ui/theme.h"
#include "utils/config_manager.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QFrame>
#include <QGraphicsDropShadowEffect>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QStyle>
#include <QTextEdit>
#include <QThread>
#include <QtTest>

#include <memory>

namespace {

// The shell's window, with the sidebar's navigation buttons at hand.
struct Fixture : ShellWindow
{
    explicit Fixture(std::function<void(ConfigManager &)> configure = {})
        : ShellWindow(Options{false, std::move(configure)})
    {
    }
    QList<QAbstractButton *> nav_buttons() const { return window->menu_group->buttons(); }
};

QImage icon_image(const QIcon &icon) { return icon.pixmap(16, 16).toImage(); }

} // namespace

class TestMainWindow : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void frame_and_page_stack();
    void sidebar_as_built();
    void navigation_data();
    void navigation();
    void navigation_is_exclusive_and_support_stays_apart();
    void header_as_built();
    void start_and_stop_swap_the_header_buttons();
    void auto_start_starts_tracking_once();
    void colours_follow_the_stored_look_data();
    void colours_follow_the_stored_look();
    void stored_geometry_data();
    void stored_geometry();
    void log_pane_shows_text_as_text();
    void shadow_and_scrollable_page();
};

void TestMainWindow::frame_and_page_stack()
{
    Fixture f;
    MainWindow &w = *f.window;
    QCOMPARE(w.windowTitle(), QStringLiteral("Tempovia"));
    QVERIFY(!w.isVisible()); // start-up shows it
    QCOMPARE(w.size(), QSize(1200, 850));
    QCOMPARE(w.sidebar->objectName(), QStringLiteral("sidebar"));
    QCOMPARE(w.sidebar->minimumWidth(), 240);
    QCOMPARE(w.sidebar->maximumWidth(), 240);
    QCOMPARE(w.header_container->objectName(), QStringLiteral("header_container"));
    QCOMPARE(w.header_container->height(), 60);
    QCOMPARE(w.header_container->parentWidget()->objectName(), QStringLiteral("content_area"));

    QCOMPARE(w.pages->count(), 8);
    QCOMPARE(w.pages->currentIndex(), 0);
    const QList<QWidget *> expected = {w.page_dash,  w.page_analytics, w.page_goals, w.page_rules,
                                       w.page_projects, w.page_tasks,  w.page_matrix, w.page_gantt};
    for (int i = 0; i < 8; ++i) {
        QCOMPARE(w.pages->widget(i), expected[i]);
        const bool scrolls = qobject_cast<QScrollArea *>(w.pages->widget(i)) != nullptr;
        QCOMPARE(scrolls, i < 5);
    }
    QCOMPARE(w.page_dash->widget(), static_cast<QWidget *>(w.dashboard));
    QCOMPARE(w.page_analytics->widget(), static_cast<QWidget *>(w.analytics));
    QCOMPARE(w.page_tasks->layout()->contentsMargins(), QMargins(25, 25, 25, 25));
    QCOMPARE(w.page_matrix->layout()->contentsMargins(), QMargins(25, 25, 25, 25));
    QCOMPARE(w.page_gantt->layout()->contentsMargins(), QMargins(0, 0, 0, 0));

    // The tracker thread runs whether tracking does or not.
    QVERIFY(w.thread && w.thread->isRunning());
    QVERIFY(!f.engine->is_tracking());
}

void TestMainWindow::sidebar_as_built()
{
    Fixture f;
    MainWindow &w = *f.window;
    QCOMPARE(w.logo_label->objectName(), QStringLiteral("app_logo"));
    QCOMPARE(w.logo_label->textFormat(), Qt::RichText);
    QCOMPARE(w.logo_label->text(), QStringLiteral("Kel<span style=\"color:#6366f1;\">varn</span>"));
    QVERIFY(w.logo_label->styleSheet().contains("font-size: 18px; font-weight: 800;"));
    QCOMPARE(w.lbl_rank->objectName(), QStringLiteral("app_subtitle"));
    QCOMPARE(w.lbl_rank->text(), QStringLiteral("ЗАГРУЗКА..."));
    QCOMPARE(w.lbl_rank->toolTip(), QStringLiteral("Ваш ранг зависит от часов Глубокой работы за всё время."));

    const QStringList texts = {"Дашборд", "Аналитика", "Цели", "Правила",
                               "Проекты", "Задачи",    "Матрица", "Гант"};
    const QStyle::StandardPixmap icons[] = {
        QStyle::SP_ComputerIcon, QStyle::SP_FileDialogDetailedView, QStyle::SP_CommandLink,
        QStyle::SP_FileDialogListView, QStyle::SP_DirIcon, QStyle::SP_FileDialogToParent,
        QStyle::SP_FileDialogDetailedView, QStyle::SP_FileDialogDetailedView};
    const auto buttons = f.nav_buttons();
    QCOMPARE(buttons.size(), 8);
    QVERIFY(w.menu_group->exclusive());
    QCOMPARE(w.menu_group->parent(), &w);
    for (int id = 0; id < 8; ++id) {
        QAbstractButton *b = buttons[id];
        QCOMPARE(w.menu_group->id(b), id);
        QCOMPARE(b->text(), texts[id]);
        QCOMPARE(b->objectName(), QStringLiteral("nav_btn"));
        QVERIFY(b->isCheckable());
        QCOMPARE(b->isChecked(), id == 0);
        QCOMPARE(b->cursor().shape(), Qt::PointingHandCursor);
        QCOMPARE(icon_image(b->icon()), icon_image(w.style()->standardIcon(icons[id])));
    }
    QCOMPARE(w.btn_support->text(), QStringLiteral("Поддержка"));
    QCOMPARE(w.btn_support->objectName(), QStringLiteral("nav_btn"));
    QVERIFY(!w.btn_support->isCheckable());
    QCOMPARE(w.menu_group->id(w.btn_support), -1);
}

void TestMainWindow::navigation_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("title");
    QTest::newRow("Дашборд") << 0 << "Обзор";
    QTest::newRow("Аналитика") << 1 << "Аналитика";
    QTest::newRow("Цели") << 2 << "Мои Цели";
    QTest::newRow("Правила") << 3 << "Правила";
    QTest::newRow("Проекты") << 4 << "Проекты";
    QTest::newRow("Задачи") << 5 << "Задачи";
    QTest::newRow("Матрица") << 6 << "Матрица Эйзенхауэра";
    QTest::newRow("Гант") << 7 << "Диаграмма Ганта";
}

void TestMainWindow::navigation()
{
    QFETCH(int, id);
    QFETCH(QString, title);
    Fixture f;
    MainWindow &w = *f.window;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // Start elsewhere so that the dashboard row also shows a switch.
    w.on_menu_click(id == 3 ? 4 : 3);

    QSignalSpy clicked(w.menu_group, &QButtonGroup::idClicked);
    QTest::mouseClick(f.nav_buttons()[id], Qt::LeftButton);
    QCOMPARE(clicked.size(), 1);
    QCOMPARE(clicked[0][0].toInt(), id);
    QCOMPARE(w.pages->currentIndex(), id);
    QCOMPARE(w.pages->currentWidget(), w.pages->widget(id));
    QCOMPARE(w.lbl_page_title->text(), title);
    QVERIFY(f.nav_buttons()[id]->isChecked());

    // The page already shown: clicked again, it is chosen (and reloaded) again.
    QTest::mouseClick(f.nav_buttons()[id], Qt::LeftButton);
    QCOMPARE(clicked.size(), 2);
    QCOMPARE(w.pages->currentIndex(), id);
}

void TestMainWindow::navigation_is_exclusive_and_support_stays_apart()
{
    Fixture f;
    MainWindow &w = *f.window;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    auto checked_ids = [&] {
        QList<int> ids;
        for (QAbstractButton *b : f.nav_buttons())
            if (b->isChecked())
                ids << w.menu_group->id(b);
        return ids;
    };
    QCOMPARE(checked_ids(), QList<int>{0});
    QTest::mouseClick(f.nav_buttons()[5], Qt::LeftButton);
    QCOMPARE(checked_ids(), QList<int>{5});
    QTest::mouseClick(w.btn_support, Qt::LeftButton);
    QVERIFY(!w.btn_support->isChecked());
    QCOMPARE(checked_ids(), QList<int>{5});
    QCOMPARE(w.pages->currentIndex(), 5);
    // Out of range ids change nothing.
    w.on_menu_click(8);
    w.on_menu_click(-1);
    QCOMPARE(w.pages->currentIndex(), 5);
    QCOMPARE(w.lbl_page_title->text(), QStringLiteral("Задачи"));
}

void TestMainWindow::header_as_built()
{
    Fixture f([](ConfigManager &c) { c.set_focus_duration_min(40); });
    MainWindow &w = *f.window;
    QCOMPARE(w.lbl_page_title->text(), QStringLiteral("Обзор"));
    QCOMPARE(w.lbl_page_title->objectName(), QStringLiteral("page_title"));
    QCOMPARE(w.btn_theme->size(), QSize(32, 32));
    QVERIFY(w.btn_theme->text().isEmpty());
    QCOMPARE(w.btn_report->text(), QStringLiteral(" Отчёт"));
    QCOMPARE(w.btn_report->iconSize(), QSize(16, 16));
    QVERIFY(!w.btn_report->icon().isNull());
    QCOMPARE(w.btn_weekly_report->text(), QStringLiteral("📅 Отчёт недели"));
    QCOMPARE(w.btn_focus->text(), QStringLiteral("🍅 Фокус 40 мин"));
    QCOMPARE(w.btn_start->text(), QStringLiteral("Старт"));
    QCOMPARE(w.btn_start->objectName(), QStringLiteral("btn_primary"));
    QCOMPARE(w.btn_stop->text(), QStringLiteral("Стоп"));
    QCOMPARE(w.btn_stop->objectName(), QStringLiteral("btn_danger"));
    QVERIFY(w.btn_start->isEnabled());
    QVERIFY(!w.btn_stop->isEnabled());

    // Left to right: title, stretch, theme, report, week report, focus, start, stop.
    QLayout *layout = w.header_container->layout();
    QCOMPARE(layout->contentsMargins(), QMargins(20, 0, 20, 0));
    QList<QWidget *> order;
    for (int i = 0; i < layout->count(); ++i)
        if (QWidget *widget = layout->itemAt(i)->widget())
            order << widget;
    QCOMPARE(order, (QList<QWidget *>{w.lbl_page_title, w.btn_theme, w.btn_report, w.btn_weekly_report,
                                      w.btn_focus, w.btn_start, w.btn_stop}));
}

void TestMainWindow::start_and_stop_swap_the_header_buttons()
{
    Fixture f;
    MainWindow &w = *f.window;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));

    // Before tracking starts, "Стоп" cannot be clicked.
    QTest::mouseClick(w.btn_stop, Qt::LeftButton);
    QVERIFY(!f.log_text().contains("Трекинг остановлен."));

    QTest::mouseClick(w.btn_start, Qt::LeftButton);
    QVERIFY(f.engine->is_tracking());
    QVERIFY(!w.btn_start->isEnabled());
    QVERIFY(w.btn_stop->isEnabled());
    QVERIFY(f.log_text().contains(QRegularExpression(R"(^\[\d\d:\d\d\] Трекинг запущен\.$)",
                                                     QRegularExpression::MultilineOption)));

    QTest::mouseClick(w.btn_stop, Qt::LeftButton);
    QVERIFY(!f.engine->is_tracking());
    QVERIFY(w.btn_start->isEnabled());
    QVERIFY(!w.btn_stop->isEnabled());
    QVERIFY(f.log_text().contains(QRegularExpression(R"(^\[\d\d:\d\d\] Трекинг остановлен\.$)",
                                                     QRegularExpression::MultilineOption)));

    // A start the engine refuses changes nothing.
    QVERIFY(f.engine->start_tracking());
    w.start_tracking();
    QVERIFY(w.btn_start->isEnabled());
    QCOMPARE(f.log_text().count("Трекинг запущен."), 1);
}

void TestMainWindow::auto_start_starts_tracking_once()
{
    Fixture f([](ConfigManager &c) { c.set_auto_start_enabled(true); });
    MainWindow &w = *f.window;
    QVERIFY(f.engine->is_tracking());
    QVERIFY(!w.btn_start->isEnabled());
    QVERIFY(w.btn_stop->isEnabled());
    QCOMPARE(f.log_text().count("Трекинг запущен."), 1);
    const auto audit = f.fakes.storage.audit();
    QCOMPARE(std::count_if(audit.begin(), audit.end(),
                           [](const QString &a) { return a.startsWith("TRACKER_STARTED"); }),
             1);
    QVERIFY(w.thread->isRunning());
}

void TestMainWindow::colours_follow_the_stored_look_data()
{
    QTest::addColumn<bool>("dark");
    QTest::newRow("dark") << true;
    QTest::newRow("light") << false;
}

void TestMainWindow::colours_follow_the_stored_look()
{
    QFETCH(bool, dark);
    Fixture f([dark](ConfigManager &c) { c.set_is_dark_theme(dark); });
    MainWindow &w = *f.window;
    const ColorTable &table = dark ? ThemeColors::DARK : ThemeColors::LIGHT;
    QCOMPARE(w.is_dark, dark);
    QCOMPARE(w.colors, &table);
    QCOMPARE(qApp->styleSheet(), build_style_sheet(table));
    QVERIFY(w.logo_label->text().contains("color:" + table.accent));
    QCOMPARE(w.btn_theme->styleSheet(),
             "background:transparent;border:1px solid " + table.border + ";border-radius:16px;");
    QCOMPARE(w.btn_focus->styleSheet(),
             "background-color: " + table.error
                 + "; color: white; font-weight: bold; border: none; padding: 6px 15px; border-radius: 6px;");
    bool separator_found = false;
    for (QFrame *frame : w.sidebar->findChildren<QFrame *>()) {
        if (frame->frameShape() == QFrame::HLine) {
            QCOMPARE(frame->styleSheet(), "color: " + table.border + "; margin: 10px 15px;");
            separator_found = true;
        }
    }
    QVERIFY(separator_found);
}

void TestMainWindow::stored_geometry_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QRect>("expected"); // null: the default 1200 x 850
    QTest::newRow("none") << "null" << QRect();
    QTest::newRow("empty record") << "{}" << QRect();
    QTest::newRow("without h") << R"({"x": 10, "y": 20, "w": 900})" << QRect();
    QTest::newRow("text in place of numbers") << R"({"x": "a", "y": 20, "w": 900, "h": 700})" << QRect();
    QTest::newRow("no size") << R"({"x": 10, "y": 20, "w": 0, "h": 700})" << QRect();
    QTest::newRow("complete") << R"({"x": 10, "y": 20, "w": 900, "h": 700})" << QRect(10, 20, 900, 700);
}

void TestMainWindow::stored_geometry()
{
    QFETCH(QString, stored);
    QFETCH(QRect, expected);
    Fixture f([&](ConfigManager &c) {
        c.set_window_geometry(ConfigManager::json::parse(stored.toStdString()));
    });
    if (expected.isNull())
        QCOMPARE(f.window->size(), QSize(1200, 850));
    else
        QCOMPARE(f.window->geometry(), expected);
}

void TestMainWindow::log_pane_shows_text_as_text()
{
    Fixture f;
    f.window->log_msg("Категория изменена на: <b>видео</b> & <i>ещё</i>");
    QVERIFY(f.log_text().contains("] Категория изменена на: <b>видео</b> & <i>ещё</i>"));
}

void TestMainWindow::shadow_and_scrollable_page()
{
    std::unique_ptr<QGraphicsDropShadowEffect> shadow(MainWindow::_create_shadow());
    QCOMPARE(shadow->blurRadius(), 15.0);
    QCOMPARE(shadow->offset(), QPointF(0, 2));
    QCOMPARE(shadow->color(), QColor(0, 0, 0, 30));
    QVERIFY(!shadow->parent());

    auto *content = new QWidget;
    std::unique_ptr<QScrollArea> area(MainWindow::_create_scrollable_page(content));
    QVERIFY(area->widgetResizable());
    QCOMPARE(area->frameShape(), QFrame::NoFrame);
    QCOMPARE(area->verticalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
    QCOMPARE(area->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    QCOMPARE(area->widget(), content);
    QCOMPARE(content->objectName(), QStringLiteral("scroll_content"));
}

QTEST_MAIN(TestMainWindow)
#include "test_main_window.moc"
