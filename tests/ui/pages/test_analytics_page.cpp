// The analytics page over real storage: what a load shows for given sessions
// (buffered ones included), what the search and the filters show, how the
// table sorts and how the category filter follows a reload, and how the page
// follows a switch of the look.
#include "core/data_manager.h"
#include "core/session_record.h"
#include "support/analytics_fixture.h"
#include "support/query_fixture.h"
#include "support/scripted_prompter.h"
#include "support/storage_support.h"
#include "ui/app_context.h"
#include "ui/pages/analytics_page.h"
#include "ui/theme.h"
#include "ui/widgets/punch_card_widget.h"
#include "utils/config_manager.h"

#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPieSeries>
#include <QPieSlice>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTextEdit>
#include <QtTest>

using Col = AnalyticsPage::Column;

class TestAnalyticsPage : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void page_tree();
    void buttons_reach_their_handlers_data();
    void buttons_reach_their_handlers();
    void load_shows_stored_and_buffered_sessions();
    void load_cuts_texts_by_characters();
    void doubt_mark_data();
    void doubt_mark();
    void productive_colours_follow_the_look();
    void journal_limit_leaves_charts_whole();
    void empty_or_reversed_period_data();
    void empty_or_reversed_period();
    void category_filter_after_reload_data();
    void category_filter_after_reload();
    void filter_journal_table_data();
    void filter_journal_table();
    void duration_sorts_by_value_and_choice_survives_reload();
    void theme_switch_redraws_charts_data();
    void theme_switch_redraws_charts();
    void right_click_corrects_the_row();
};

namespace {

const QString kDay = QStringLiteral("2025-03-13");

QStringList column(const QTableWidget &table, int col, bool visible_only = false)
{
    QStringList out;
    for (int r = 0; r < table.rowCount(); ++r) {
        if (visible_only && table.isRowHidden(r))
            continue;
        const QTableWidgetItem *item = table.item(r, col);
        out << (item ? item->text() : QStringLiteral("<none>"));
    }
    return out;
}

StoredSession session(const QString &start, std::int64_t duration, const QString &app, const QString &title,
                      const QString &category)
{
    StoredSession s = productive_session(start, duration, category);
    s.app_name = app;
    s.title = title;
    return s;
}

int row_of_id(const QTableWidget &table, std::int64_t id)
{
    for (int r = 0; r < table.rowCount(); ++r)
        if (table.item(r, Col::COL_DATE)->data(Qt::UserRole).toLongLong() == id)
            return r;
    return -1;
}

QPieSeries *pie_of(const AnalyticsPage &page)
{
    return qobject_cast<QPieSeries *>(page.chart_pie_view->chart()->series().value(0));
}

QStringList slice_labels(const AnalyticsPage &page)
{
    QStringList out;
    if (QPieSeries *series = pie_of(page))
        for (QPieSlice *slice : series->slices())
            out << slice->label();
    return out;
}

std::int64_t punch_total(const PunchCardWidget &card)
{
    std::int64_t sum = 0;
    for (const auto &day : card.data_matrix())
        for (const std::int64_t v : day)
            sum += v;
    return sum;
}

} // namespace

void TestAnalyticsPage::page_tree()
{
    AnalyticsFixture f;
    const QByteArray settings_before = [&] {
        QFile file(f.config->config_path());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();
    QStringList changed_keys;
    auto subscription = f.config->change_listeners().subscribe(
        [&](const std::string &key) { changed_keys << QString::fromStdString(key); });

    AnalyticsPage &page = f.make_page();
    QCoreApplication::processEvents();

    // Building writes no setting.
    QVERIFY2(changed_keys.isEmpty(), qPrintable(changed_keys.join(u',')));
    QFile file(f.config->config_path());
    QCOMPARE(file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray(), settings_before);

    // Every widget is found by its name.
    for (const char *name : {"date_from", "date_to", "chart_pie_view", "chart_bar_view", "punch_card",
                             "search_journal_input", "filter_cat_combo", "chk_orphaned", "lbl_log_count",
                             "log_table", "log_text"})
        QVERIFY2(page.findChild<QWidget *>(QString::fromLatin1(name)), name);

    // The default period: eight calendar days up to today; a change loads nothing.
    QCOMPARE(page.date_from->date(), f.today.addDays(-7));
    QCOMPARE(page.date_to->date(), f.today);
    QVERIFY(page.date_from->calendarPopup() && page.date_to->calendarPopup());
    page.date_from->setDate(f.today.addDays(-30));
    QVERIFY(f.shell.log_lines.isEmpty());

    QStringList buttons;
    for (QPushButton *b : {page.btn_load_journal, page.btn_export_csv, page.btn_export_timesheet, page.btn_export_ics})
        buttons << b->text();
    QCOMPARE(buttons, (QStringList{"Загрузить журнал", "Экспорт CSV", "Таймшит (Excel)", "Экспорт в Календарь"}));

    QCOMPARE(page.search_journal_input->placeholderText(), QStringLiteral("🔍 Поиск по приложению или окну..."));
    QCOMPARE(page.filter_cat_combo->count(), 1);
    QCOMPARE(page.filter_cat_combo->currentText(), QStringLiteral("📂 Все категории"));
    QCOMPARE(page.chk_orphaned->text(), QStringLiteral("⚠️ Без привязки к задаче"));
    QVERIFY(!page.chk_orphaned->isChecked());
    QCOMPARE(page.chk_orphaned->toolTip(),
             QStringLiteral("Показать только те записи, которые не привязаны ни к одной задаче"));
    QVERIFY(page.lbl_log_count->text().isEmpty());
    QVERIFY(page.log_text->isReadOnly());

    QTableWidget &table = *page.log_table;
    QStringList headers;
    for (int c = 0; c < table.columnCount(); ++c)
        headers << table.horizontalHeaderItem(c)->text();
    QCOMPARE(headers, (QStringList{"Дата", "Время", "Приложение", "Заголовок", "Длит.(с)", "Категория", "Проект",
                                   "Задача", "Продукт."}));
    QCOMPARE(table.rowCount(), 0);
    QCOMPARE(table.selectionBehavior(), QAbstractItemView::SelectRows);
    QCOMPARE(table.selectionMode(), QAbstractItemView::ExtendedSelection);
    QCOMPARE(table.contextMenuPolicy(), Qt::CustomContextMenu);
    QVERIFY(table.isSortingEnabled());
    QVERIFY(table.horizontalHeader()->stretchLastSection());
    QVERIFY(!table.verticalHeader()->isVisible());
    // Newest days first until the user picks another order.
    QCOMPARE(table.horizontalHeader()->sortIndicatorSection(), int(Col::COL_DATE));
    QCOMPARE(table.horizontalHeader()->sortIndicatorOrder(), Qt::DescendingOrder);

    // The charts stand from the start, empty, before any load.
    QVERIFY(page.chart_pie_view->chart() && page.chart_bar_view->chart());
    QCOMPARE(page.chart_pie_view->chart()->title(), QStringLiteral("РАСПРЕДЕЛЕНИЕ ВРЕМЕНИ"));
    QVERIFY(slice_labels(page).isEmpty());
}

void TestAnalyticsPage::buttons_reach_their_handlers_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("asked"); // kind: title of the first question
    QTest::newRow("load") << "btn_load_journal" << "";
    QTest::newRow("csv") << "btn_export_csv" << "save: Сохранить";
    QTest::newRow("timesheet") << "btn_export_timesheet" << "dialog: Экспорт Таймшита";
    QTest::newRow("ics") << "btn_export_ics" << "save: Сохранить календарь";
}

void TestAnalyticsPage::buttons_reach_their_handlers()
{
    QFETCH(QString, button);
    QFETCH(QString, asked);
    AnalyticsFixture f;
    AnalyticsPage &page = f.make_page();
    QTest::mouseClick(page.findChild<QPushButton *>(button), Qt::LeftButton);
    if (asked.isEmpty()) {
        QCOMPARE(f.script->asked.size(), std::size_t(0));
        QCOMPARE(f.shell.log_lines.size(), 1);
        QVERIFY(f.shell.log_lines[0].startsWith(QStringLiteral("Журнал загружен: ")));
    } else {
        QCOMPARE(f.script->asked.size(), std::size_t(1));
        QCOMPARE(f.script->asked[0].kind + QStringLiteral(": ") + f.script->asked[0].title, asked);
        QCOMPARE(f.script->asked[0].parent, &f.window);
    }
}

void TestAnalyticsPage::load_shows_stored_and_buffered_sessions()
{
    AnalyticsFixture f;
    const std::int64_t task = f.storage->add_task(QStringLiteral("Релиз 2.0"), QStringLiteral("Tempovia"), QString(), 0);
    StoredSession bound = session("2025-03-13T09:00:00", 1200, "code.exe", "main.cpp — Tempovia", "разработка");
    bound.project = QStringLiteral("Tempovia");
    bound.task_id = task;
    StoredSession video = session("2025-03-13T11:00:00", 95, "chrome.exe", "YouTube", "видео");
    video.productive = QStringLiteral("Нет");
    // Stored on a later day than its save time says (the newest rows by save
    // time come first from storage; the table shows them by date).
    StoredSession late = session("2025-03-12T10:00:00", 76, "code.exe", "late.cpp", "разработка");
    late.timestamp = QStringLiteral("2025-03-09T08:00:00");
    const auto ids = store_sessions(
        f.storage->db_name(),
        {late, bound, video, session("2025-03-13T10:00:00", 120, "telegram.exe", "Чат команды", "общение"),
         session("2025-03-10T15:00:00", 9, "code.exe", "notes.md", "разработка"),
         // Outside the period on both sides.
         session("2025-03-06T23:00:00", 300, "code.exe", "old.cpp", "разработка"),
         session("2025-03-15T08:00:00", 300, "code.exe", "future.cpp", "разработка")});
    // Two sessions that ended today and still wait in the write buffer.
    f.storage->add_session_data(make_session_record(QStringLiteral("2025-03-14T12:00:00"), 600, QStringLiteral("встречи")));
    f.storage->add_session_data(make_session_record(QStringLiteral("2025-03-14T12:30:00"), 300, QStringLiteral("встречи")));
    QCOMPARE(f.storage->buffered_count(), std::size_t(2));

    AnalyticsPage &page = f.make_page();
    page.load_journal();
    QCOMPARE(f.storage->buffered_count(), std::size_t(0));

    const QTableWidget &table = *page.log_table;
    QCOMPARE(table.rowCount(), 7);
    // Newest day first; within a day the newest stored session first.
    QCOMPARE(column(table, Col::COL_DATE),
             (QStringList{"2025-03-14", "2025-03-14", kDay, kDay, kDay, "2025-03-12", "2025-03-10"}));
    QCOMPARE(column(table, Col::COL_TIME),
             (QStringList{"12:30:00", "12:00:00", "11:01:35", "10:02:00", "09:20:00", "10:01:16", "15:00:09"}));
    QCOMPARE(column(table, Col::COL_APP).mid(2),
             (QStringList{"Google Chrome", "Telegram", "VS Code", "VS Code", "VS Code"}));
    QCOMPARE(column(table, Col::COL_DURATION).mid(2), (QStringList{"95", "120", "1200", "76", "9"}));
    QCOMPARE(column(table, Col::COL_CATEGORY).mid(2),
             (QStringList{"видео", "общение", "разработка", "разработка", "разработка"}));

    // The bound session: its project, its task, its id under the user role.
    const int r = row_of_id(table, ids[1]);
    QCOMPARE(r, 4);
    QCOMPARE(table.item(r, Col::COL_PROJECT)->text(), QStringLiteral("Tempovia"));
    QCOMPARE(table.item(r, Col::COL_TASK)->text(), QStringLiteral("Релиз 2.0"));
    QCOMPARE(table.item(r, Col::COL_TITLE)->text(), QStringLiteral("main.cpp — Tempovia"));
    QVERIFY(table.item(r, Col::COL_TITLE)->toolTip().isEmpty());
    QCOMPARE(table.item(row_of_id(table, ids[2]), Col::COL_PRODUCTIVE)->text(), QStringLiteral("Нет"));
    QVERIFY(table.item(0, Col::COL_PROJECT)->text().isEmpty());
    QVERIFY(table.item(0, Col::COL_TASK)->text().isEmpty());

    // The filter ran once the combo was rebuilt; the load was logged.
    QCOMPARE(page.filter_cat_combo->count(), 5);
    QCOMPARE(page.lbl_log_count->text(), QStringLiteral("Показано: 7 из 7"));
    QCOMPARE(f.shell.log_lines, QStringList{"Журнал загружен: 7 записей за 2025-03-07 — 2025-03-14"});

    // The charts and the punch card cover the period, buffered sessions
    // included: 2,400 s, of which 95 s of video (3.96 %, its label hidden).
    QCOMPARE(slice_labels(page), (QStringList{"разработка (53.5%)", "встречи (37.5%)", "общение (5.0%)",
                                              "видео (4.0%)"}));
    QVERIFY(!pie_of(page)->slices().last()->isLabelVisible());
    // The punch card counts the productive time only.
    QCOMPARE(punch_total(*page.punch_card), std::int64_t(1200 + 120 + 9 + 76 + 600 + 300));
}

void TestAnalyticsPage::load_cuts_texts_by_characters()
{
    AnalyticsFixture f;
    // 48 letters, then two characters beyond the first plane, then the rest:
    // the cut keeps whole characters.
    const QString title = QString(48, QChar(u'ж')) + QStringLiteral("😀🚀 хвост заголовка");
    const QString app = QStringLiteral("очень_длинное_имя_приложения_без_расширения");
    store_sessions(f.storage->db_name(), {session("2025-03-13T09:00:00", 60, app + ".exe", title, "разное")});
    AnalyticsPage &page = f.make_page();
    page.load_journal();
    const QString shown_title = page.log_table->item(0, Col::COL_TITLE)->text();
    QCOMPARE(shown_title, QString(48, QChar(u'ж')) + QStringLiteral("😀🚀"));
    QCOMPARE(shown_title.toUcs4().size(), 50);
    const QString shown_app = page.log_table->item(0, Col::COL_APP)->text();
    QCOMPARE(shown_app.size(), 30);
    QVERIFY(app.startsWith(shown_app, Qt::CaseInsensitive));
}

void TestAnalyticsPage::doubt_mark_data()
{
    QTest::addColumn<QString>("classifier");
    QTest::addColumn<QString>("confidence"); // "<null>": none stored
    QTest::addColumn<QString>("tooltip_percent"); // empty: no mark
    QTest::newRow("ML 0.459") << "ML" << "0.459" << "45";
    QTest::newRow("ML 0.001") << "ML" << "0.001" << "0";
    QTest::newRow("ML 0.5 exactly") << "ML" << "0.5" << "";
    QTest::newRow("rules at 0.1") << "Правила" << "0.1" << "";
    QTest::newRow("ML lower case") << "ml" << "0.1" << "";
    QTest::newRow("ML, no confidence") << "ML" << "<null>" << "";
    QTest::newRow("ML, not a number") << "ML" << "n/a" << "";
}

void TestAnalyticsPage::doubt_mark()
{
    QFETCH(QString, classifier);
    QFETCH(QString, confidence);
    QFETCH(QString, tooltip_percent);
    AnalyticsFixture f;
    ActivityRow row = journal_row(QStringLiteral("2025-03-13T10:00:00"), 300, QStringLiteral("slack.exe"),
                                  QStringLiteral("Общий канал"), QStringLiteral("общение"));
    row.classifier_type = classifier;
    row.confidence = confidence == QLatin1String("<null>") ? QString() : confidence;
    insert_activity(*f.storage, row);
    AnalyticsPage &page = f.make_page();
    page.load_journal();

    const QTableWidgetItem *cell = page.log_table->item(0, Col::COL_CATEGORY);
    if (tooltip_percent.isEmpty()) {
        QCOMPARE(cell->text(), QStringLiteral("общение"));
        QVERIFY(cell->toolTip().isEmpty());
        QVERIFY(cell->foreground().color() != QColor(ThemeColors::DARK.warning));
    } else {
        QCOMPARE(cell->text(), QStringLiteral("❓ общение"));
        QCOMPARE(cell->foreground().color(), QColor(ThemeColors::DARK.warning));
        QCOMPARE(cell->toolTip(), QStringLiteral("Нейросеть сомневается (уверенность ") + tooltip_percent
                                      + QStringLiteral("%).\nКликните ПКМ -> 'Изменить категорию', чтобы помочь "
                                                       "ей выучить эту программу."));
    }
    // The combo lists the category without the mark, and the marked row passes it.
    QCOMPARE(page.filter_cat_combo->itemText(1), QStringLiteral("общение"));
    page.filter_cat_combo->setCurrentIndex(1);
    QCOMPARE(page.lbl_log_count->text(), QStringLiteral("Показано: 1 из 1"));
}

void TestAnalyticsPage::productive_colours_follow_the_look()
{
    AnalyticsFixture f;
    StoredSession idle = idle_session("2025-03-13T12:00:00", 600);
    store_sessions(f.storage->db_name(), {productive_session("2025-03-13T09:00:00", 600), idle});
    AnalyticsPage &page = f.make_page();
    page.resize(900, 1400);
    page.show(); // the page shown reloads on a switch of the look
    page.load_journal();
    const auto colours = [&] {
        QList<QColor> out;
        for (int r = 0; r < page.log_table->rowCount(); ++r)
            out << page.log_table->item(r, Col::COL_PRODUCTIVE)->foreground().color();
        return out;
    };
    QCOMPARE(column(*page.log_table, Col::COL_PRODUCTIVE), (QStringList{"Нет", "Да"}));
    QCOMPARE(colours(), (QList<QColor>{QColor(ThemeColors::DARK.error), QColor(ThemeColors::DARK.success)}));

    // The switch reloads the page shown, in the new colours.
    f.context->set_theme(false);
    QTRY_COMPARE(colours(), (QList<QColor>{QColor(ThemeColors::LIGHT.error), QColor(ThemeColors::LIGHT.success)}));
}

void TestAnalyticsPage::journal_limit_leaves_charts_whole()
{
    AnalyticsFixture f;
    std::vector<StoredSession> sessions;
    // 2,005 one-minute sessions over five days, stored in time order.
    for (int i = 0; i < 2005; ++i) {
        const QDateTime start = QDateTime(QDate(2025, 3, 9), QTime(6, 0)).addSecs(qint64(i) * 3 * 60 + (i / 401) * 3600 * 3);
        sessions.push_back(productive_session(start.toString(Qt::ISODate), 90, i % 2 ? "разработка" : "дизайн"));
    }
    const auto ids = store_sessions(f.storage->db_name(), sessions);
    AnalyticsPage &page = f.make_page();
    page.load_journal();

    QCOMPARE(page.log_table->rowCount(), AnalyticsPage::JOURNAL_LIMIT);
    QCOMPARE(page.lbl_log_count->text(), QStringLiteral("Показано: 2000 из 2000"));
    QCOMPARE(f.shell.log_lines.value(0), QStringLiteral("Журнал загружен: 2000 записей за 2025-03-07 — 2025-03-14"));
    // The five stored first are the ones left out.
    for (int i = 0; i < 5; ++i)
        QCOMPARE(row_of_id(*page.log_table, ids[std::size_t(i)]), -1);
    QVERIFY(row_of_id(*page.log_table, ids[5]) >= 0);
    // The charts and the punch card see all 2,005.
    QPieSeries *pie = pie_of(page);
    QVERIFY(pie);
    QCOMPARE(pie->sum(), 2005.0 * 90);
    QCOMPARE(punch_total(*page.punch_card), std::int64_t(2005) * 90);
}

void TestAnalyticsPage::empty_or_reversed_period_data()
{
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QDate>("to");
    QTest::newRow("reversed") << QDate(2025, 3, 14) << QDate(2025, 3, 7);
    QTest::newRow("no sessions") << QDate(2025, 1, 1) << QDate(2025, 1, 31);
}

void TestAnalyticsPage::empty_or_reversed_period()
{
    QFETCH(QDate, from);
    QFETCH(QDate, to);
    AnalyticsFixture f;
    store_sessions(f.storage->db_name(), {productive_session("2025-03-10T10:00:00", 600)});
    AnalyticsPage &page = f.make_page();
    page.load_journal();
    QCOMPARE(page.log_table->rowCount(), 1);
    QCOMPARE(slice_labels(page).size(), 1);

    page.date_from->setDate(from);
    page.date_to->setDate(to);
    page.load_journal();
    QCOMPARE(page.log_table->rowCount(), 0);
    QCOMPARE(page.lbl_log_count->text(), QStringLiteral("Показано: 0 из 0"));
    QCOMPARE(f.shell.log_lines.value(1), QStringLiteral("Журнал загружен: 0 записей за ") + from.toString(Qt::ISODate)
                                         + QStringLiteral(" — ") + to.toString(Qt::ISODate));
    QCOMPARE(page.filter_cat_combo->count(), 1);
    QVERIFY(slice_labels(page).isEmpty());
    QCOMPARE(punch_total(*page.punch_card), std::int64_t(0));
}

void TestAnalyticsPage::category_filter_after_reload_data()
{
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QDate>("reload_from"); // the second load's first day
    QTest::addColumn<QString>("after");
    QTest::addColumn<QString>("count");
    QTest::newRow("still there") << "видео" << QDate(2025, 3, 10) << "видео" << "Показано: 1 из 3";
    QTest::newRow("gone") << "музыка" << QDate(2025, 3, 10) << "📂 Все категории" << "Показано: 3 из 3";
    QTest::newRow("all stays all") << "📂 Все категории" << QDate(2025, 3, 10) << "📂 Все категории"
                                   << "Показано: 3 из 3";
}

void TestAnalyticsPage::category_filter_after_reload()
{
    QFETCH(QString, chosen);
    QFETCH(QDate, reload_from);
    QFETCH(QString, after);
    QFETCH(QString, count);
    AnalyticsFixture f;
    store_sessions(f.storage->db_name(), {productive_session("2025-03-08T10:00:00", 600, "музыка"),
                                          productive_session("2025-03-11T10:00:00", 600, "видео"),
                                          productive_session("2025-03-12T10:00:00", 600, "Яндекс"),
                                          productive_session("2025-03-12T11:00:00", 600, "")});
    AnalyticsPage &page = f.make_page();
    page.load_journal();
    // Sorted by code point, the empty category left out.
    QStringList entries;
    for (int i = 0; i < page.filter_cat_combo->count(); ++i)
        entries << page.filter_cat_combo->itemText(i);
    QCOMPARE(entries, (QStringList{"📂 Все категории", "Яндекс", "видео", "музыка"}));

    page.filter_cat_combo->setCurrentText(chosen);
    page.date_from->setDate(reload_from);
    page.load_journal();
    QCOMPARE(page.filter_cat_combo->currentText(), after);
    QCOMPARE(page.lbl_log_count->text(), count);
}

void TestAnalyticsPage::filter_journal_table_data()
{
    // The rows (titles as keys): see filter_journal_table().
    QTest::addColumn<QString>("search");
    QTest::addColumn<QString>("category");
    QTest::addColumn<bool>("orphans");
    QTest::addColumn<QStringList>("shown");
    const QString all = QStringLiteral("📂 Все категории");
    const QStringList every{"Документация Qt", "main.cpp", "unsure.cpp", "tail", "Big.cpp", "deleted task"};
    QTest::newRow("nothing set") << "" << all << false << every;
    QTest::newRow("application, capitals") << "GOOGLE" << all << false << QStringList{"Документация Qt"};
    QTest::newRow("application, lower case") << "google" << all << false << QStringList{"Документация Qt"};
    QTest::newRow("Cyrillic title, capitals") << "ДОКУМЕНТАЦИЯ" << all << false << QStringList{"Документация Qt"};
    QTest::newRow("process name is not searched") << "chrome.exe" << all << false << QStringList{};
    QTest::newRow("title past its 50th character") << "хвост" << all << false << QStringList{};
    QTest::newRow("title within 50 characters") << "начало" << all << false << QStringList{"tail"};
    QTest::newRow("category, marked row passes") << "" << "разработка" << false
                                                 << QStringList{"main.cpp", "unsure.cpp", "deleted task"};
    QTest::newRow("category, case counts") << "" << "Разработка" << false << QStringList{"Big.cpp"};
    QTest::newRow("orphans") << "" << all << true
                             << QStringList{"Документация Qt", "unsure.cpp", "tail", "Big.cpp", "deleted task"};
    QTest::newRow("search and category") << "code" << "разработка" << false
                                         << QStringList{"main.cpp", "unsure.cpp", "deleted task"};
    QTest::newRow("all three") << "code" << "разработка" << true << QStringList{"unsure.cpp", "deleted task"};
    QTest::newRow("all three, nothing left") << "google" << "разработка" << true << QStringList{};
}

void TestAnalyticsPage::filter_journal_table()
{
    QFETCH(QString, search);
    QFETCH(QString, category);
    QFETCH(bool, orphans);
    QFETCH(QStringList, shown);
    AnalyticsFixture f;
    const std::int64_t task = f.storage->add_task(QStringLiteral("Релиз"), QString(), QString(), 0);
    const std::int64_t gone = f.storage->add_task(QStringLiteral("Удалена"), QString(), QString(), 0);
    StoredSession bound = session("2025-03-13T09:00:00", 600, "code.exe", "main.cpp", "разработка");
    bound.task_id = task;
    StoredSession unsure = session("2025-03-13T09:10:00", 600, "code.exe", "unsure.cpp", "разработка");
    unsure.classifier_type = QStringLiteral("ML");
    StoredSession deleted = session("2025-03-13T09:50:00", 600, "code.exe", "deleted task", "разработка");
    deleted.task_id = gone;
    store_sessions(f.storage->db_name(),
                   {session("2025-03-13T08:00:00", 600, "chrome.exe", "Документация Qt", "браузер"), bound, unsure,
                    session("2025-03-13T09:30:00", 600, "notepad.exe",
                            QStringLiteral("tail: начало ") + QString(40, QChar(u'.')) + QStringLiteral(" хвост"),
                            "заметки"),
                    session("2025-03-13T09:40:00", 600, "code.exe", "Big.cpp", "Разработка"), deleted});
    f.storage->delete_task(gone);
    {
        // The stored confidence of the unsure session.
        db::Connection conn = open_database(f.storage->db_name());
        conn.exec("UPDATE activities SET confidence = '0.3' WHERE window_title = 'unsure.cpp'");
    }
    AnalyticsPage &page = f.make_page();
    page.load_journal();
    QCOMPARE(page.log_table->rowCount(), 6);
    QVERIFY(column(*page.log_table, Col::COL_CATEGORY).contains(QStringLiteral("❓ разработка")));

    // Set as the user does: each change filters at once.
    page.search_journal_input->setText(search);
    page.filter_cat_combo->setCurrentText(category);
    QCOMPARE(page.filter_cat_combo->currentText(), category);
    page.chk_orphaned->setChecked(orphans);

    QStringList titles;
    for (const QString &t : column(*page.log_table, Col::COL_TITLE, true))
        titles << (t.startsWith(QStringLiteral("tail")) ? QStringLiteral("tail") : t);
    std::sort(titles.begin(), titles.end());
    std::sort(shown.begin(), shown.end());
    QCOMPARE(titles, shown);
    QCOMPARE(page.lbl_log_count->text(),
             QStringLiteral("Показано: %1 из 6").arg(shown.size()));
    // Filtering only hides: a reload keeps the search, the box and the choice.
    page.load_journal();
    QCOMPARE(page.log_table->rowCount(), 6);
    QCOMPARE(page.search_journal_input->text(), search);
    QCOMPARE(page.chk_orphaned->isChecked(), orphans);
    QCOMPARE(page.lbl_log_count->text(), QStringLiteral("Показано: %1 из 6").arg(shown.size()));
}

void TestAnalyticsPage::duration_sorts_by_value_and_choice_survives_reload()
{
    AnalyticsFixture f;
    store_sessions(f.storage->db_name(), {productive_session("2025-03-13T09:00:00", 100),
                                          productive_session("2025-03-13T10:00:00", 9),
                                          productive_session("2025-03-12T10:00:00", 10)});
    AnalyticsPage &page = f.make_page();
    page.load_journal();
    QTableWidget &table = *page.log_table;
    // The user's choice on the header.
    table.horizontalHeader()->setSortIndicator(Col::COL_DURATION, Qt::AscendingOrder);
    QCOMPARE(column(table, Col::COL_DURATION), (QStringList{"9", "10", "100"}));

    store_sessions(f.storage->db_name(), {productive_session("2025-03-11T10:00:00", 95)});
    page.load_journal();
    QCOMPARE(column(table, Col::COL_DURATION), (QStringList{"9", "10", "95", "100"}));
}

void TestAnalyticsPage::theme_switch_redraws_charts_data()
{
    QTest::addColumn<bool>("page_shown");
    QTest::addColumn<QStringList>("slices");
    QTest::addColumn<int>("log_lines");
    // Shown: reloaded, the period's categories. Hidden: today's statistics.
    QTest::newRow("page shown") << true << QStringList{"разработка (100.0%)"} << 2;
    QTest::newRow("other page shown") << false << QStringList{"музыка (75.0%)", "игры (25.0%)"} << 1;
}

void TestAnalyticsPage::theme_switch_redraws_charts()
{
    QFETCH(bool, page_shown);
    QFETCH(QStringList, slices);
    QFETCH(int, log_lines);
    QStackedWidget stack; // goes after the page the fixture holds
    AnalyticsFixture f;
    store_sessions(f.storage->db_name(), {productive_session("2025-03-10T10:00:00", 600)});
    auto *other = new QWidget(&stack);
    stack.addWidget(other);
    AnalyticsPage &page = f.make_page();
    page.setParent(&stack);
    stack.addWidget(&page);
    stack.setCurrentWidget(page_shown ? static_cast<QWidget *>(&page) : other);
    stack.show();
    page.load_journal();
    CurrentStats today;
    today.category_stats.add(QStringLiteral("музыка"), 900);
    today.category_stats.add(QStringLiteral("игры"), 300);
    f.context->publish_stats(today);
    QCoreApplication::processEvents();

    QChart *before = page.chart_pie_view->chart();
    f.context->set_theme(false);
    QTRY_VERIFY(page.chart_pie_view->chart() != before);
    QCOMPARE(page.chart_pie_view->chart()->theme(), QChart::ChartThemeLight);
    QCOMPARE(slice_labels(page), slices);
    QCOMPARE(f.shell.log_lines.size(), log_lines);
}

void TestAnalyticsPage::right_click_corrects_the_row()
{
    AnalyticsFixture f;
    StoredSession video = session("2025-03-13T11:00:00", 600, "chrome.exe", "YouTube", "видео");
    video.productive = QStringLiteral("Нет");
    const auto ids = store_sessions(f.storage->db_name(),
                                    {productive_session("2025-03-13T09:00:00", 600), video});
    AnalyticsPage &page = f.make_page();
    page.resize(950, 1400);
    page.show();
    page.load_journal();
    QTableWidget &table = *page.log_table;
    const int row = row_of_id(table, ids[1]);
    const QPoint pos = table.visualRect(table.model()->index(row, Col::COL_TITLE)).center();

    // The journal's right-click opens the corrections of the clicked row.
    f.script->answer_menu(1);
    f.script->answer_item(QStringLiteral("Проверка"));
    Q_EMIT table.customContextMenuRequested(pos);
    const auto menus = f.script->asked_of(QStringLiteral("menu"));
    QCOMPARE(menus.size(), std::size_t(1));
    QCOMPARE(menus[0].choices, (QStringList{"Изменить категорию...", "Привязать к проекту...",
                                            "Привязать к задаче..."}));
    QCOMPARE(table.item(row, Col::COL_PROJECT)->text(), QStringLiteral("Проверка"));
    QCOMPARE(table.item(row, Col::COL_PRODUCTIVE)->text(), QStringLiteral("Да"));
    QVERIFY(f.shell.log_lines.contains(QStringLiteral("Проект обновлен для 1 записей.")));
    // What the next load shows is what storage now holds.
    page.load_journal();
    QCOMPARE(table.item(row_of_id(table, ids[1]), Col::COL_PROJECT)->text(), QStringLiteral("Проверка"));
}

QTEST_MAIN(TestAnalyticsPage)
#include "test_analytics_page.moc"
