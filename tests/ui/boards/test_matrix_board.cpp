// The Eisenhower matrix of a shell window on real storage and a fixed clock
// (Monday 2025-03-10 09:00): where each task lands at thresholds 0, 1 and 2
// (the "urgent" tag, overdue, today with a time, tomorrow, missing and
// unreadable deadlines, done tasks), what a drop on each quadrant stores and
// where the card shows afterwards, deletion after the question (also of the
// tracked task), play and stop through the window's handler, the edit form
// from a card, when the board reads storage (never before it is first
// shown; once per change while shown; once when shown again), the look in
// both themes (restyled at once, cards made anew when shown). With
// TEMPOVIA_SHOTS_DIR set, the page is written there as matrix_<look>.png.
#include "core/data_manager.h"
#include "core/tracker.h"
#include "support/scripted_prompter.h"
#include "support/shell_window.h"
#include "support/storage_support.h"
#include "support/storage_test_access.h"
#include "support/task_support.h"
#include "ui/app_context.h"
#include "ui/boards/kanban_board.h"
#include "ui/boards/matrix_board.h"
#include "ui/boards/matrix_list.h"
#include "ui/boards/task_card.h"
#include "ui/main_window.h"
#include "ui/pages/matrix_page.h"
#include "ui/theme.h"
#include "utils/config_manager.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

#include <functional>

namespace {

using json = ConfigManager::json;

void settle()
{
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// One task as a test stores it; its fields as the database holds them.
struct RawTask
{
    QString title;
    QString priority = QStringLiteral("medium");
    QString tags = QStringLiteral("[]");
    QVariant end;                          // null, or the stored text
    QString status = QStringLiteral("todo");
};

struct Matrix
{
    // `seed` fills the database before the window is built.
    explicit Matrix(std::function<void(DataManager &)> seed, std::optional<int> threshold = std::nullopt,
                    bool show = true, bool dark = true)
        : w([&] {
              ShellWindow::Options o{true, {}};
              o.configure = [threshold, dark](ConfigManager &c) {
                  if (threshold)
                      c.set_urgency_threshold_days(*threshold);
                  c.set_is_dark_theme(dark);
              };
              o.seed = std::move(seed);
              return o;
          }())
    {
        page = w.window->findChild<MatrixPage *>();
        board = w.window->findChild<MatrixBoardWidget *>();
        w.script();
        w.window->resize(1400, 900);
        w.window->show();
        if (show)
            w.window->open_page(MainWindow::PAGE_MATRIX);
        settle();
    }

    static std::function<void(DataManager &)> tasks(std::vector<RawTask> list)
    {
        return [list](DataManager &dm) {
            for (const RawTask &t : list) {
                const std::int64_t id = dm.add_task(t.title, QStringLiteral("Tempovia"), QString(), 3600);
                raw_connection(dm).run("UPDATE tasks SET priority = ?, tags = ?, end_date = ?, status = ? WHERE id = ?",
                                       t.priority, t.tags,
                                       t.end.isValid() ? std::optional<QString>(t.end.toString()) : std::nullopt,
                                       t.status, id);
            }
        };
    }
    static std::function<void(DataManager &)> seed()
    {
        return [](DataManager &dm) { store_seed(dm, matrix_seed(), EngineFakes::default_start()); };
    }

    MatrixListWidget *list(int quadrant) const
    {
        return board->findChild<MatrixListWidget *>(QStringLiteral("matrix_list_%1").arg(quadrant));
    }
    TaskCard *card_at(int quadrant, int row) const
    {
        return qobject_cast<TaskCard *>(list(quadrant)->itemWidget(list(quadrant)->item(row)));
    }
    QStringList quadrant(int q) const
    {
        QStringList titles;
        for (int r = 0; r < list(q)->count(); ++r)
            titles << card_at(q, r)->task().title;
        return titles;
    }
    // The quadrant showing the card of `title`; 0 when none does.
    int where(const QString &title) const
    {
        for (int q = 1; q <= 4; ++q)
            if (quadrant(q).contains(title))
                return q;
        return 0;
    }
    TaskCard *card(const QString &title) const
    {
        for (int q = 1; q <= 4; ++q)
            for (int r = 0; r < list(q)->count(); ++r)
                if (card_at(q, r)->task().title == title)
                    return card_at(q, r);
        return nullptr;
    }
    std::int64_t id_of(const QString &title) const
    {
        for (const TaskRecord &t : w.storage->get_all_tasks_with_time())
            if (t.title == title)
                return t.id;
        return -1;
    }
    void click(const QString &title, const char *button)
    {
        TaskCard *c = card(title);
        QVERIFY2(c, qPrintable(title));
        c->findChild<QPushButton *>(QString::fromLatin1(button))->click();
        settle();
    }
    QString stored(std::int64_t id, const char *column) const { return describe(raw_task(*w.storage, id).at(column)); }

    ShellWindow w;
    MatrixPage *page = nullptr;
    MatrixBoardWidget *board = nullptr;
};

QString at(const QImage &img, const QPoint &p)
{
    return img.pixelColor(p).name();
}

} // namespace

class TestMatrixBoard : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void classification_data();
    void classification();
    void the_seed_in_storage_order();
    void drops_data();
    void drops();
    void drops_that_write_nothing();
    void delete_asks_first_data();
    void delete_asks_first();
    void deleting_the_tracked_task_stops_its_tracking();
    void play_twice_and_switch();
    void edit_from_a_card();
    void reads_only_while_it_is_wanted();
    void chosen_again_reads_only_after_a_change_data();
    void chosen_again_reads_only_after_a_change();
    void look_in_both_themes_data();
    void look_in_both_themes();
    void without_storage_four_empty_quadrants();
};

void TestMatrixBoard::classification_data()
{
    QTest::addColumn<int>("threshold");
    QTest::addColumn<QStringList>("expected"); // "title=quadrant", 0: not shown
    // Today is 2025-03-10.
    const QStringList always = {"tagged, no deadline=3",
                                "tagged and important, far off=1",
                                "overdue=3",
                                "overdue and important=1",
                                "today late, important=1",
                                "three days ahead=4",
                                "no deadline, important=2",
                                "empty deadline, important=2",
                                "unreadable deadline, important=2",
                                "ISO deadline, important=2",
                                "tags not JSON, overdue=3",
                                "tags not JSON, far off=4",
                                "unknown priority, today=3",
                                "done, tagged and important=0",
                                "in progress, tomorrow=?"};
    const auto with = [&](const QStringList &varying, const QString &tomorrow_quadrant) {
        QStringList out = always;
        out.replaceInStrings("tomorrow=?", "tomorrow=" + tomorrow_quadrant);
        return out + varying;
    };
    QTest::newRow("0 days: today and earlier") << 0
                                               << with({"tomorrow, important=2", "day after, with a time=4"}, "4");
    QTest::newRow("1 day (the default)") << 1 << with({"tomorrow, important=1", "day after, with a time=4"}, "3");
    QTest::newRow("2 days") << 2 << with({"tomorrow, important=1", "day after, with a time=3"}, "3");
}

void TestMatrixBoard::classification()
{
    QFETCH(int, threshold);
    QFETCH(QStringList, expected);
    const std::vector<RawTask> tasks = {
        {"tagged, no deadline", "medium", R"(["urgent"])", QVariant()},
        {"tagged and important, far off", "high", R"(["bug", "urgent"])", "2025-06-01"},
        {"overdue", "low", "[]", "2025-03-07"},
        {"overdue and important", "high", "[]", "2025-02-28 23:59"},
        {"today late, important", "high", "[]", "2025-03-10 23:30"},
        {"tomorrow, important", "high", "[]", "2025-03-11"},
        {"day after, with a time", "medium", "[]", "2025-03-12 08:00"},
        {"three days ahead", "low", R"(["routine"])", "2025-03-13"},
        {"no deadline, important", "high", "[]", QVariant()},
        {"empty deadline, important", "high", "[]", ""},
        {"unreadable deadline, important", "high", "[]", "10.03.2025"},
        {"ISO deadline, important", "high", "[]", "2025-03-10T10:00"},
        {"tags not JSON, overdue", "low", "urgent", "2025-03-01"},
        {"tags not JSON, far off", "medium", "urgent", "2025-05-01"},
        {"unknown priority, today", "HIGH", "[]", "2025-03-10"},
        {"done, tagged and important", "high", R"(["urgent"])", "2025-03-10", "done"},
        {"in progress, tomorrow", "medium", "[]", "2025-03-11 18:00", "in_progress"},
    };
    Matrix m(Matrix::tasks(tasks), threshold);
    QStringList actual;
    for (const QString &line : expected) {
        const QString title = line.section('=', 0, 0);
        actual << title + "=" + QString::number(m.where(title));
    }
    QCOMPARE(actual, expected);
    int shown = 0;
    for (int q = 1; q <= 4; ++q)
        shown += m.list(q)->count();
    QCOMPARE(shown, int(tasks.size()) - 1);
}

void TestMatrixBoard::the_seed_in_storage_order()
{
    Matrix m(Matrix::seed());
    // Storage order (newest first) within each quadrant; the done task nowhere.
    QCOMPARE(m.quadrant(1), (QStringList{"Исправить падение при экспорте", "Подготовить отчёт за квартал"}));
    QCOMPARE(m.quadrant(2), (QStringList{"Спланировать релиз 1.3", "Перейти на Qt 6.5"}));
    QCOMPARE(m.quadrant(3), (QStringList{"Ответить на письма поддержки", "Ревью пулл-реквестов", "Оплатить хостинг"}));
    QCOMPARE(m.quadrant(4), (QStringList{"Макет главной страницы", "Тексты для лендинга", "Обновить зависимости",
                                         "Идеи для блога"}));
    QCOMPARE(m.where(QStringLiteral("Релиз 1.2")), 0);
    // The headers, and each item with its task's id and its card's size.
    const QStringList titles = {"🔥 СДЕЛАТЬ СЕЙЧАС", "📅 ЗАПЛАНИРОВАНО", "🛠 РУТИНА / БЫСТРЫЕ ДЕЛА", "🗑 БЭКЛОГ / ОТЛОЖИТЬ"};
    const QStringList descs = {"Важно и Срочно", "Важно, Не срочно", "Не важно, Срочно", "Не важно, Не срочно"};
    for (int q = 1; q <= 4; ++q) {
        QCOMPARE(m.board->findChild<QLabel *>(QStringLiteral("matrix_title_%1").arg(q))->text(), titles[q - 1]);
        QCOMPARE(m.board->findChild<QLabel *>(QStringLiteral("matrix_desc_%1").arg(q))->text(), descs[q - 1]);
    }
    QCOMPARE(m.board->findChild<QLabel *>(QStringLiteral("lbl_title"))->text(), QStringLiteral("МАТРИЦА ЭЙЗЕНХАУЭРА"));
    QCOMPARE(m.list(3)->item(2)->data(Qt::UserRole).toLongLong(), m.id_of(QStringLiteral("Оплатить хостинг")));
    QCOMPARE(m.list(3)->item(2)->sizeHint(), m.card_at(3, 2)->sizeHint());
    // The quadrants' places: do now and planned on top, routine and backlog below.
    const auto top_left = [&](int q) {
        QWidget *f = m.board->findChild<QFrame *>(QStringLiteral("matrix_quadrant_%1").arg(q));
        return f->mapTo(m.board, QPoint(0, 0));
    };
    QCOMPARE(top_left(1).y(), top_left(2).y());
    QVERIFY(top_left(1).x() < top_left(2).x());
    QVERIFY(top_left(3).y() > top_left(1).y());
    QCOMPARE(top_left(3).x(), top_left(1).x());
    QCOMPARE(top_left(4).y(), top_left(3).y());
}

void TestMatrixBoard::drops_data()
{
    QTest::addColumn<QString>("priority");
    QTest::addColumn<QString>("tags");
    QTest::addColumn<QVariant>("end");
    QTest::addColumn<int>("threshold");
    QTest::addColumn<int>("target");
    QTest::addColumn<QString>("stored_priority");
    QTest::addColumn<QString>("stored_end");
    QTest::addColumn<int>("shown_in");
    // Today 2025-03-10, tomorrow 2025-03-11.
    QTest::newRow("1: a later deadline becomes today")
        << "low" << "[]" << QVariant("2025-03-20 15:00") << 1 << 1 << "text:high" << "text:2025-03-10" << 1;
    QTest::newRow("3: a later deadline becomes today")
        << "high" << "[]" << QVariant("2025-03-20") << 1 << 3 << "text:medium" << "text:2025-03-10" << 3;
    QTest::newRow("1: no deadline becomes today") << "medium" << "[]" << QVariant() << 0 << 1 << "text:high"
                                                  << "text:2025-03-10" << 1;
    QTest::newRow("2: a later deadline stays") << "low" << "[]" << QVariant("2025-03-20 15:00") << 1 << 2
                                               << "text:high" << "text:2025-03-20 15:00" << 2;
    QTest::newRow("2: overdue to tomorrow, urgent at 1") << "medium" << "[]" << QVariant("2025-03-05") << 1 << 2
                                                         << "text:high" << "text:2025-03-11" << 1;
    QTest::newRow("2: overdue to tomorrow, planned at 0") << "medium" << "[]" << QVariant("2025-03-05 12:00") << 0
                                                          << 2 << "text:high" << "text:2025-03-11" << 2;
    QTest::newRow("2: no deadline to tomorrow") << "low" << "[]" << QVariant() << 1 << 2 << "text:high"
                                                << "text:2025-03-11" << 1;
    QTest::newRow("2: an empty deadline to tomorrow") << "low" << "[]" << QVariant("") << 0 << 2 << "text:high"
                                                      << "text:2025-03-11" << 2;
    QTest::newRow("2: today's date alone to tomorrow") << "low" << "[]" << QVariant("2025-03-10") << 0 << 2
                                                       << "text:high" << "text:2025-03-11" << 2;
    QTest::newRow("2: today with a time stays, still urgent") << "low" << "[]" << QVariant("2025-03-10 17:00") << 0
                                                              << 2 << "text:high" << "text:2025-03-10 17:00" << 1;
    QTest::newRow("4: today with a time stays, still urgent") << "high" << "[]" << QVariant("2025-03-10 17:00") << 2
                                                              << 4 << "text:low" << "text:2025-03-10 17:00" << 3;
    QTest::newRow("4: overdue to tomorrow, backlog at 0") << "high" << "[]" << QVariant("2025-03-01") << 0 << 4
                                                          << "text:low" << "text:2025-03-11" << 4;
    QTest::newRow("4: no deadline to tomorrow, routine at 1") << "high" << "[]" << QVariant() << 1 << 4 << "text:low"
                                                              << "text:2025-03-11" << 3;
    QTest::newRow("4: a later deadline stays") << "medium" << "[]" << QVariant("2025-04-01") << 1 << 4 << "text:low"
                                               << "text:2025-04-01" << 4;
    QTest::newRow("2: tagged urgent shows in 1") << "low" << R"(["urgent"])" << QVariant("2025-04-01") << 0 << 2
                                                 << "text:high" << "text:2025-04-01" << 1;
    QTest::newRow("4: tagged urgent shows in 3") << "high" << R"(["urgent", "bug"])" << QVariant("2025-04-01") << 2
                                                 << 4 << "text:low" << "text:2025-04-01" << 3;
    // "10.03.2025" sorts before "2025-03-10", "31.12.2024" does not.
    QTest::newRow("2: an unreadable deadline compares as text") << "low" << "[]" << QVariant("10.03.2025") << 1 << 2
                                                                << "text:high" << "text:2025-03-11" << 1;
    QTest::newRow("2: another one stays, unreadable") << "low" << "[]" << QVariant("31.12.2024") << 1 << 2
                                                      << "text:high" << "text:31.12.2024" << 2;
}

void TestMatrixBoard::drops()
{
    QFETCH(QString, priority);
    QFETCH(QString, tags);
    QFETCH(QVariant, end);
    QFETCH(int, threshold);
    QFETCH(int, target);
    QFETCH(QString, stored_priority);
    QFETCH(QString, stored_end);
    QFETCH(int, shown_in);
    const QString title = QStringLiteral("Перенести сервер");
    Matrix m(Matrix::tasks({{title, priority, tags, end, "in_progress"}, {"Соседняя задача", "low"}}), threshold);
    const std::int64_t id = m.id_of(title);
    const RawRow before = raw_task(*m.w.storage, id);
    QVERIFY(m.where(title) != 0);
    // The target list announces the drop (a real drag carries the card on
    // the X display, see the on-screen test).
    Q_EMIT m.list(target)->task_dropped(id, target);
    settle();
    QCOMPARE(m.stored(id, "priority"), stored_priority);
    QCOMPARE(m.stored(id, "end_date"), stored_end);
    QCOMPARE(m.where(title), shown_in);
    // Nothing else changed: status, tags, start and every other field.
    RawRow after = raw_task(*m.w.storage, id);
    after["priority"] = before.at("priority");
    after["end_date"] = before.at("end_date");
    QCOMPARE(after, before);
    QCOMPARE(m.stored(m.id_of(QStringLiteral("Соседняя задача")), "priority"), QStringLiteral("text:low"));
}

void TestMatrixBoard::drops_that_write_nothing()
{
    Matrix m(Matrix::seed());
    const std::int64_t id = m.id_of(QStringLiteral("Макет главной страницы"));
    const RawRow before = raw_task(*m.w.storage, id);

    // Gone meanwhile (written past storage's announcements): nothing written, nothing rebuilt.
    raw_connection(*m.w.storage).run("DELETE FROM tasks WHERE id = ?", id);
    const QPointer<TaskCard> card = m.card(QStringLiteral("Макет главной страницы"));
    TaskReadCounter reads;
    Q_EMIT m.list(1)->task_dropped(id, 1);
    settle();
    QCOMPARE(reads.listings(), 1); // the drop's own reading
    QVERIFY(card);
    QVERIFY(raw_task(*m.w.storage, id).empty());

    // From outside the board (no source list): refused, nothing written.
    const std::int64_t other = m.id_of(QStringLiteral("Обновить зависимости"));
    const RawRow other_before = raw_task(*m.w.storage, other);
    QMimeData mime;
    mime.setText(QString::number(other));
    QDropEvent drop(QPointF(20, 20), Qt::CopyAction | Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QSignalSpy dropped(m.list(1), &MatrixListWidget::task_dropped);
    QCoreApplication::sendEvent(m.list(1)->viewport(), &drop);
    QVERIFY(!drop.isAccepted());
    QCOMPARE(dropped.count(), 0);
    QCOMPARE(raw_task(*m.w.storage, other), other_before);
    Q_UNUSED(before);
}

void TestMatrixBoard::delete_asks_first_data()
{
    QTest::addColumn<int>("answer");
    QTest::newRow("Yes") << int(QMessageBox::Yes);
    QTest::newRow("No") << int(QMessageBox::No);
    QTest::newRow("closed") << int(QMessageBox::Cancel);
}

void TestMatrixBoard::delete_asks_first()
{
    QFETCH(int, answer);
    Matrix m(Matrix::seed());
    const QString title = QStringLiteral("Оплатить хостинг");
    const std::int64_t id = m.id_of(title);
    m.w.script().answer_button(static_cast<QMessageBox::StandardButton>(answer));
    const QPointer<TaskCard> card = m.card(title);
    m.click(title, "btn_task_delete");
    const auto asked = m.w.script().asked_of(QStringLiteral("question"));
    QCOMPARE(asked.size(), std::size_t(1));
    QCOMPARE(asked[0].title, QStringLiteral("Удаление"));
    QCOMPARE(asked[0].text, QStringLiteral("Удалить задачу?"));
    QCOMPARE(asked[0].parent, m.board);
    const bool yes = answer == QMessageBox::Yes;
    QCOMPARE(raw_task(*m.w.storage, id).empty(), yes);
    QCOMPARE(m.where(title), yes ? 0 : 3);
    // Answered otherwise, the board was not even rebuilt.
    QCOMPARE(card.isNull(), yes);
    QCOMPARE(m.quadrant(3).size(), yes ? 2 : 3);
}

void TestMatrixBoard::deleting_the_tracked_task_stops_its_tracking()
{
    Matrix m(Matrix::seed());
    const QString title = QStringLiteral("Спланировать релиз 1.3");
    const std::int64_t id = m.id_of(title);
    m.click(title, "btn_task_play");
    QCOMPARE(m.w.engine->manual_task_id(), std::optional<std::int64_t>(id));
    auto *kanban = m.w.window->findChild<KanbanBoardWidget *>();
    QCOMPARE(kanban->active_task_id(), std::optional<std::int64_t>(id));
    QVERIFY(m.w.engine->is_tracking());

    QSignalSpy plays(m.page, &MatrixPage::task_play_state_changed);
    m.w.script().answer_button(QMessageBox::Yes);
    m.click(title, "btn_task_delete");
    QVERIFY(raw_task(*m.w.storage, id).empty());
    QCOMPARE(plays.count(), 1);
    QCOMPARE(plays[0][0].toInt(), int(id));
    QCOMPARE(plays[0][2].toString(), title);
    QCOMPARE(plays[0][4].toBool(), false);
    // Both marks cleared and the engine's manual task with them; tracking goes on.
    QCOMPARE(m.w.engine->manual_task_id(), std::nullopt);
    QCOMPARE(m.board->active_task_id(), std::nullopt);
    QCOMPARE(kanban->active_task_id(), std::nullopt);
    QVERIFY(m.w.engine->is_tracking());
    QVERIFY(m.w.log_lines().contains(QStringLiteral("⏹ Ручной трекинг остановлен")));
}

void TestMatrixBoard::play_twice_and_switch()
{
    Matrix m(Matrix::seed());
    const QString title = QStringLiteral("Тексты для лендинга");
    const QString other = QStringLiteral("Обновить зависимости");
    const std::int64_t id = m.id_of(title);
    auto *kanban = m.w.window->findChild<KanbanBoardWidget *>();
    QSignalSpy plays(m.page, &MatrixPage::task_play_state_changed);
    QVERIFY(!m.w.engine->is_tracking());

    m.click(title, "btn_task_play");
    QCOMPARE(plays.count(), 1);
    QCOMPARE(plays[0][1].toString(), QStringLiteral("landing"));
    QCOMPARE(plays[0][3].toString(), QStringLiteral("Сайт"));
    QCOMPARE(plays[0][4].toBool(), true);
    QCOMPARE(m.stored(id, "status"), QStringLiteral("text:in_progress"));
    QCOMPARE(m.w.engine->manual_task_id(), std::optional<std::int64_t>(id));
    QCOMPARE(m.w.engine->manual_task_title(), title);
    QVERIFY(m.w.engine->is_tracking()); // started by the play
    QCOMPARE(m.board->active_task_id(), std::optional<std::int64_t>(id));
    QCOMPARE(kanban->active_task_id(), std::optional<std::int64_t>(id));
    QVERIFY(m.card(title)->is_active());
    QVERIFY(!m.card(other)->is_active());

    // Another card: tracking switches, with no stop for the first.
    m.click(other, "btn_task_play");
    QCOMPARE(plays.count(), 2);
    QCOMPARE(plays[1][4].toBool(), true);
    QCOMPARE(m.w.engine->manual_task_id(), std::optional<std::int64_t>(m.id_of(other)));
    QVERIFY(m.card(other)->is_active());
    QVERIFY(!m.card(title)->is_active());

    // The same card again: a stop, the status stays.
    m.click(other, "btn_task_play");
    QCOMPARE(plays.count(), 3);
    QCOMPARE(plays[2][4].toBool(), false);
    QCOMPARE(m.stored(m.id_of(other), "status"), QStringLiteral("text:in_progress"));
    QCOMPARE(m.w.engine->manual_task_id(), std::nullopt);
    QCOMPARE(m.board->active_task_id(), std::nullopt);
    QCOMPARE(kanban->active_task_id(), std::nullopt);
    QVERIFY(!m.card(other)->is_active());
    QVERIFY(m.w.engine->is_tracking()); // a stop of the task, not of tracking
}

void TestMatrixBoard::edit_from_a_card()
{
    Matrix m(Matrix::seed());
    const QString title = QStringLiteral("Перейти на Qt 6.5");
    const std::int64_t id = m.id_of(title);
    QString form_title;
    m.w.script().answer_dialog([&](QDialog &d) -> std::optional<int> {
        form_title = d.windowTitle();
        d.findChild<QLineEdit *>(QStringLiteral("inp_title"))->setText(QStringLiteral("Перейти на Qt 6.8"));
        return QDialog::Accepted;
    });
    QSignalSpy plays(m.page, &MatrixPage::task_play_state_changed);
    m.click(title, "btn_task_edit");
    QCOMPARE(form_title, QStringLiteral("Карточка задачи: Перейти на Qt 6.5"));
    QCOMPARE(m.w.script().asked_of(QStringLiteral("dialog")).front().parent, m.board);
    QCOMPARE(m.stored(id, "title"), QStringLiteral("text:Перейти на Qt 6.8"));
    // The date with a time of day kept; the matrix shows the new title where it was.
    QCOMPARE(m.stored(id, "end_date"), QStringLiteral("text:2025-03-24 12:00"));
    QCOMPARE(m.quadrant(2), (QStringList{"Спланировать релиз 1.3", "Перейти на Qt 6.8"}));
    QCOMPARE(plays.count(), 0);
}

void TestMatrixBoard::reads_only_while_it_is_wanted()
{
    TaskReadCounter reads;
    Matrix m(Matrix::seed(), std::nullopt, false);
    // The window was built and shown on the dashboard: the Kanban board read once, the matrix not.
    const int built = reads.listings();
    for (int q = 1; q <= 4; ++q)
        QCOMPARE(m.list(q)->count(), 0);
    m.w.storage->add_task(QStringLiteral("Пока не видно"), QString(), QString(), 0);
    settle();
    QCOMPARE(m.list(1)->count() + m.list(2)->count() + m.list(3)->count() + m.list(4)->count(), 0);
    // Shown: one reading, every card.
    m.w.window->open_page(MainWindow::PAGE_MATRIX);
    settle();
    QCOMPARE(m.where(QStringLiteral("Пока не видно")), 4);
    const int shown = reads.listings();
    QVERIFY(shown > built);
    // Three changes in one turn: one rebuild.
    const std::int64_t id = m.id_of(QStringLiteral("Пока не видно"));
    const int before_changes = reads.listings();
    QVERIFY(m.w.storage->update_task_status(id, QStringLiteral("in_progress")));
    QVERIFY(m.w.storage->update_task_details(id, TaskDetails{.priority = QStringLiteral("high")}, true));
    QVERIFY(m.w.storage->update_task_details(id, TaskDetails{.end_date = QStringLiteral("2025-03-10")}, true));
    settle();
    QCOMPARE(reads.listings(), before_changes + 1);
    QCOMPARE(m.where(QStringLiteral("Пока не видно")), 1);

    // Off screen: nothing read; shown again: one rebuild.
    m.w.window->show_page(MainWindow::PAGE_DASHBOARD);
    settle();
    const int hidden = reads.listings();
    QVERIFY(m.w.storage->update_task_status(id, QStringLiteral("done")));
    settle();
    QCOMPARE(reads.listings(), hidden);
    m.w.window->show_page(MainWindow::PAGE_MATRIX);
    settle();
    QCOMPARE(reads.listings(), hidden + 1);
    QCOMPARE(m.where(QStringLiteral("Пока не видно")), 0);
    // Opened from the sidebar (shown, then reloaded): one.
    m.w.window->show_page(MainWindow::PAGE_DASHBOARD);
    QVERIFY(m.w.storage->update_task_status(id, QStringLiteral("todo")));
    settle();
    m.w.window->open_page(MainWindow::PAGE_MATRIX);
    settle();
    QCOMPARE(reads.listings(), hidden + 2);
    QCOMPARE(m.where(QStringLiteral("Пока не видно")), 1);
}

void TestMatrixBoard::chosen_again_reads_only_after_a_change_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<int>("reads");
    QTest::newRow("nothing") << "nothing" << 0;
    QTest::newRow("a task") << "task" << 1;
    QTest::newRow("a stored session (time spent)") << "session" << 1;
    QTest::newRow("the urgency threshold") << "threshold" << 1;
    QTest::newRow("another setting") << "other setting" << 0;
    QTest::newRow("the next day") << "day" << 1;
    QTest::newRow("an hour later") << "hour" << 0;
}

// The page chosen in the sidebar again shows its cards as they are unless
// what they show may have changed: then one read, the same cards as a fresh
// board would show.
void TestMatrixBoard::chosen_again_reads_only_after_a_change()
{
    QFETCH(QString, change);
    QFETCH(int, reads);
    Matrix m(Matrix::seed());
    QTest::mouseClick(m.w.menu_group()->button(MainWindow::PAGE_DASHBOARD), Qt::LeftButton);
    settle();
    if (change == "task")
        m.w.storage->add_task(QStringLiteral("Новая"), QString(), QString(), 0);
    else if (change == "session") {
        const QString today = m.w.fakes.clock.now().date().toString("yyyy-MM-dd");
        m.w.storage->add_session_data(make_session_record(today + "T08:00:00", 600));
        m.w.storage->flush();
    } else if (change == "threshold")
        m.w.config->set_urgency_threshold_days(m.w.config->urgency_threshold_days() + 1);
    else if (change == "other setting")
        m.w.config->set_kanban_wip_limit(7);
    else if (change == "day")
        m.w.fakes.clock.advance(24 * 3600);
    else if (change == "hour")
        m.w.fakes.clock.advance(3600);
    settle();
    TaskReadCounter counter;
    QTest::mouseClick(m.w.menu_group()->button(MainWindow::PAGE_MATRIX), Qt::LeftButton);
    settle();
    QCOMPARE(counter.listings(), reads);
    QStringList shown;
    for (int q = 1; q <= 4; ++q)
        shown << m.quadrant(q).join('|');
    m.board->reload_matrix();
    settle();
    QStringList fresh;
    for (int q = 1; q <= 4; ++q)
        fresh << m.quadrant(q).join('|');
    QCOMPARE(shown, fresh);
}

void TestMatrixBoard::look_in_both_themes_data()
{
    QTest::addColumn<bool>("dark");
    QTest::newRow("dark") << true;
    QTest::newRow("light") << false;
}

void TestMatrixBoard::look_in_both_themes()
{
    QFETCH(bool, dark);
    Matrix m(Matrix::seed(), std::nullopt, true, dark);
    const ColorTable &colors = dark ? ThemeColors::DARK : ThemeColors::LIGHT;
    const ColorTable &other = dark ? ThemeColors::LIGHT : ThemeColors::DARK;
    if (QWidget *focused = QApplication::focusWidget())
        focused->clearFocus();
    const QImage shot = m.w.window->grab().toImage();
    if (const QString folder = qEnvironmentVariable("TEMPOVIA_SHOTS_DIR"); !folder.isEmpty())
        QVERIFY(shot.save(folder + (dark ? "/matrix_dark.png" : "/matrix_light.png")));
    const auto frame = [&](int q) {
        return m.board->findChild<QFrame *>(QStringLiteral("matrix_quadrant_%1").arg(q));
    };
    const char *accents[] = {"error", "accent", "warning", "text_dim"};
    for (int q = 1; q <= 4; ++q) {
        const QFrame *f = frame(q);
        const QPoint origin = f->mapTo(m.w.window.get(), QPoint(0, 0));
        // The 4 px top border in the quadrant's colour, the frame on the page's background.
        QCOMPARE(at(shot, origin + QPoint(f->width() / 2, 1)), colors.value(accents[q - 1]));
        QCOMPARE(at(shot, origin + QPoint(f->width() / 2, 3)), colors.value(accents[q - 1]));
        QCOMPARE(at(shot, origin + QPoint(f->width() / 2, 6)), colors.bg_app);
        QCOMPARE(at(shot, origin + QPoint(0, f->height() / 2)), colors.border);
        // The subtitle sits on the frame's background, boxed by nothing.
        const QLabel *desc = m.board->findChild<QLabel *>(QStringLiteral("matrix_desc_%1").arg(q));
        const QPoint d = desc->mapTo(m.w.window.get(), QPoint(0, 0));
        QCOMPARE(at(shot, d + QPoint(0, desc->height() / 2)), colors.bg_app);
        QCOMPARE(at(shot, d + QPoint(desc->width() - 1, 0)), colors.bg_app);
    }
    // A card stands on its own colour, its title label not boxed in the frame's border.
    const TaskCard *card = m.card_at(2, 0);
    const QPoint c = card->mapTo(m.w.window.get(), QPoint(0, 0));
    QCOMPARE(at(shot, c + QPoint(card->width() / 2, card->height() / 2)), colors.bg_card);
    const QLabel *title = card->findChild<QLabel *>(QStringLiteral("task_title"));
    const QPoint t = title->mapTo(m.w.window.get(), QPoint(0, 0));
    QCOMPARE(at(shot, t + QPoint(title->width() - 1, title->height() - 1)), colors.bg_card);

    // The other look: restyled at once, the cards made anew in its colours.
    const QPointer<TaskCard> before = m.card_at(1, 0);
    m.w.header_button(QStringLiteral("btn_theme"))->click();
    settle();
    QCOMPARE(frame(1)->styleSheet(), "QFrame#matrix_quadrant_1 { background-color: " + other.bg_app
                                         + "; border-radius: 8px; border: 1px solid " + other.border
                                         + "; border-top: 4px solid " + other.error + "; }");
    QVERIFY(before.isNull());
    QVERIFY(m.card_at(1, 0)->styleSheet().contains(other.bg_card));

    // Off screen, a switch restyles the frames, lets the cards go and makes
    // none until shown.
    m.w.window->show_page(MainWindow::PAGE_TASKS);
    settle();
    const QPointer<TaskCard> hidden = m.card_at(1, 0);
    TaskReadCounter reads;
    m.w.header_button(QStringLiteral("btn_theme"))->click();
    settle();
    QVERIFY(frame(4)->styleSheet().contains("border-top: 4px solid " + colors.text_dim));
    // The old cards go at once, before the application is restyled.
    QVERIFY(hidden.isNull());
    QVERIFY(!m.card_at(1, 0));
    const int off_screen = reads.listings();
    m.w.window->show_page(MainWindow::PAGE_MATRIX);
    settle();
    QCOMPARE(reads.listings(), off_screen + 1);
    QVERIFY(m.card_at(1, 0)->styleSheet().contains(colors.bg_card));
}

void TestMatrixBoard::without_storage_four_empty_quadrants()
{
    ShellWindow w;
    w.window->show();
    w.window->open_page(MainWindow::PAGE_MATRIX);
    settle();
    auto *board = w.window->findChild<MatrixBoardWidget *>();
    for (int q = 1; q <= 4; ++q) {
        QCOMPARE(board->findChild<MatrixListWidget *>(QStringLiteral("matrix_list_%1").arg(q))->count(), 0);
        QVERIFY(!board->findChild<QLabel *>(QStringLiteral("matrix_title_%1").arg(q))->text().isEmpty());
    }
    // A drop with nothing behind it writes and breaks nothing.
    board->on_task_dropped(1, 1);
    settle();
}

QTEST_MAIN(TestMatrixBoard)
#include "test_matrix_board.moc"
