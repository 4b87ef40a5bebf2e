#include "core/data_manager.h"
#include "core/session_record.h"
#include "support/scripted_prompter.h"
#include "support/shell_window.h"
#include "support/storage_support.h"
#include "ui/dialogs/idle_return_dialog.h"
#include "ui/idle_return.h"
#include "ui/main_window.h"
#include "utils/local_time.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QTimer>
#include <QtTest>

namespace {

enum Choice { CALL, OFFLINE, FULL_BREAK, KEEP_IDLE, CLOSE };

QPushButton *button_of(IdlePromptDialog &d, int choice)
{
    switch (choice) {
    case CALL: return d.btn_call;
    case OFFLINE: return d.btn_offline;
    case FULL_BREAK: return d.btn_break;
    case KEEP_IDLE: return d.btn_keep_idle;
    default: return nullptr;
    }
}

// Moves the slider (unless `slider` < 0) and makes the choice in the open dialog.
void choose(IdlePromptDialog &d, int slider, int choice)
{
    if (slider >= 0)
        d.slider->setValue(slider);
    if (QPushButton *b = button_of(d, choice))
        b->click();
    else
        d.close();
}

// The user's answer to the return-from-idle dialog that the window asks next.
void answer_idle_dialog(ShellWindow &w, int slider, int choice, int *asked = nullptr)
{
    w.script().answer_dialog([=](QDialog &dialog) -> std::optional<int> {
        auto *d = qobject_cast<IdlePromptDialog *>(&dialog);
        if (!d)
            return QDialog::Rejected;
        if (asked)
            ++*asked;
        choose(*d, slider, choice);
        return d->result();
    });
}

struct Row
{
    QString category, productive, app_name, window_title, classifier_type, session_id, project;
    qint64 duration;
    QString start_time, end_time;
};

std::vector<Row> rows(const QString &db)
{
    db::Connection conn = open_database(db);
    db::Statement st = conn.prepare("SELECT category, productive, app_name, window_title, classifier_type, "
                                    "session_id, IFNULL(project, ''), duration, start_time, end_time "
                                    "FROM activities ORDER BY id");
    std::vector<Row> out;
    while (st.step())
        out.push_back({st.text(0), st.text(1), st.text(2), st.text(3), st.text(4), st.text(5), st.text(6),
                       st.int64(7), st.text(8), st.text(9)});
    return out;
}

const QString IDLE_END = QStringLiteral("2026-03-02T10:30:30.000000");

} // namespace

class TestIdleReturn : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void dialog_as_built_data();
    void dialog_as_built();
    void dialog_choices_data();
    void dialog_choices();
    void split_in_storage_data();
    void split_in_storage();
    void asked_only_for_five_minutes_to_four_hours_data();
    void asked_only_for_five_minutes_to_four_hours();
    void failed_split_is_not_reported_as_done();
    void modal_dialog_from_the_tray();
};

void TestIdleReturn::dialog_as_built_data()
{
    QTest::addColumn<long long>("seconds");
    QTest::addColumn<int>("minutes");
    QTest::addColumn<int>("tick");
    QTest::newRow("300 s") << 300LL << 5 << 1;
    QTest::newRow("359 s") << 359LL << 5 << 1;
    QTest::newRow("14400 s") << 14400LL << 240 << 24;
    QTest::newRow("45 min") << 2700LL << 45 << 4;
}

void TestIdleReturn::dialog_as_built()
{
    QFETCH(long long, seconds);
    QFETCH(int, minutes);
    QFETCH(int, tick);
    IdlePromptDialog d(seconds);
    QCOMPARE(d.windowTitle(), QStringLiteral("С возвращением!"));
    QVERIFY(d.windowFlags() & Qt::WindowStaysOnTopHint);
    QCOMPARE(d.windowFlags() & Qt::Tool, Qt::Tool);
    QCOMPARE(d.size(), QSize(380, 300));
    QCOMPARE(d.minimumSize(), d.maximumSize());
    QCOMPARE(d.total_mins, minutes);
    QCOMPARE(d.work_mins, minutes);
    QVERIFY(!d.selected_category);
    QVERIFY(!d.is_productive);
    QVERIFY(d.selected_title.isEmpty());
    QCOMPARE(d.lbl_question->text(), QStringLiteral("Вы отсутствовали <b>%1 минут</b>.<br>Сколько из них вы реально работали?").arg(minutes));
    QCOMPARE(d.lbl_split->text(), QStringLiteral("Работа: %1 мин  |  Отдых: 0 мин").arg(minutes));
    QCOMPARE(d.slider->minimum(), 0);
    QCOMPARE(d.slider->maximum(), minutes);
    QCOMPARE(d.slider->value(), minutes);
    QCOMPARE(d.slider->tickInterval(), tick);
    QCOMPARE(d.slider->tickPosition(), QSlider::TicksBelow);
    for (QPushButton *b : {d.btn_call, d.btn_offline, d.btn_break}) {
        QCOMPARE(b->height(), 40);
        QCOMPARE(b->cursor().shape(), Qt::PointingHandCursor);
    }

    // Moving the slider shows the split but hands back nothing yet.
    d.slider->setValue(minutes / 2);
    QCOMPARE(d.lbl_split->text(), QStringLiteral("Работа: %1 мин  |  Отдых: %2 мин").arg(minutes / 2).arg(minutes - minutes / 2));
    QCOMPARE(d.work_mins, minutes);
}

void TestIdleReturn::dialog_choices_data()
{
    QTest::addColumn<int>("slider");
    QTest::addColumn<int>("choice");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QString>("category");
    QTest::addColumn<bool>("productive");
    QTest::addColumn<QString>("title");
    QTest::addColumn<int>("work");
    QTest::newRow("call, slider untouched") << -1 << int(CALL) << true << "общение_работа" << true << "Рабочий созвон (Офлайн)" << 45;
    QTest::newRow("offline work, 20 of 45") << 20 << int(OFFLINE) << true << "работа_офис" << true << "Офлайн работа" << 20;
    QTest::newRow("call, slider at 0") << 0 << int(CALL) << true << "общение_работа" << true << "Рабочий созвон (Офлайн)" << 0;
    QTest::newRow("whole break, slider moved") << 30 << int(FULL_BREAK) << true << "бездействие" << false << "Перерыв / Обед" << 0;
    QTest::newRow("keep as idle") << 30 << int(KEEP_IDLE) << false << QString() << false << QString() << 45;
    QTest::newRow("closed") << 10 << int(CLOSE) << false << QString() << false << QString() << 45;
}

void TestIdleReturn::dialog_choices()
{
    QFETCH(int, slider);
    QFETCH(int, choice);
    QFETCH(bool, accepted);
    QFETCH(QString, category);
    QFETCH(bool, productive);
    QFETCH(QString, title);
    QFETCH(int, work);
    IdlePromptDialog d(2700);
    d.show();
    choose(d, slider, choice);
    QCOMPARE(d.result(), accepted ? int(QDialog::Accepted) : int(QDialog::Rejected));
    QCOMPARE(d.selected_category.has_value(), accepted);
    if (accepted)
        QCOMPARE(*d.selected_category, category);
    QCOMPARE(d.is_productive, productive);
    QCOMPARE(d.selected_title, title);
    QCOMPARE(d.work_mins, work);
}

void TestIdleReturn::split_in_storage_data()
{
    QTest::addColumn<long long>("idle_sec");
    QTest::addColumn<int>("slider");
    QTest::addColumn<int>("choice");
    // "category:productive:app:duration" per row, in id order.
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<QString>("log");

    QTest::newRow("call, 1830 s: 30 min work and a 30 s break")
        << 1830LL << -1 << int(CALL)
        << QStringList{"общение_работа:Да:Офлайн активность:Рабочий созвон (Офлайн):1800",
                       "бездействие:Нет:System Idle:Перерыв / Обед:30"}
        << "Простой разделен: 30м работа (общение_работа), 0м отдых";
    QTest::newRow("call, exactly 1800 s: the whole row")
        << 1800LL << -1 << int(CALL) << QStringList{"общение_работа:Да:Офлайн активность:Рабочий созвон (Офлайн):1800"}
        << "Простой разделен: 30м работа (общение_работа), 0м отдых";
    QTest::newRow("offline work, 20 of 45 min")
        << 2700LL << 20 << int(OFFLINE)
        << QStringList{"работа_офис:Да:Офлайн активность:Офлайн работа:1200", "бездействие:Нет:System Idle:Перерыв / Обед:1500"}
        << "Простой разделен: 20м работа (работа_офис), 25м отдых";
    QTest::newRow("work with the slider at 0: all break")
        << 2700LL << 0 << int(CALL) << QStringList{"бездействие:Нет:Офлайн активность:Перерыв / Обед:2700"}
        << "Простой разделен: 0м работа (общение_работа), 45м отдых";
    QTest::newRow("whole break")
        << 2730LL << 40 << int(FULL_BREAK) << QStringList{"бездействие:Нет:Офлайн активность:Перерыв / Обед:2730"}
        << "Простой разделен: 0м работа (бездействие), 45м отдых";
    QTest::newRow("kept as idle") << 2700LL << 20 << int(KEEP_IDLE)
                                  << QStringList{"бездействие:Да:code.exe:main.cpp — Tempovia:2700"} << QString();
}

void TestIdleReturn::split_in_storage()
{
    QFETCH(long long, idle_sec);
    QFETCH(int, slider);
    QFETCH(int, choice);
    QFETCH(QStringList, expected);
    QFETCH(QString, log);

    ShellWindow w({true, {}, {}});
    MainWindow &win = *w.window;
    // The idle row still waits in the write buffer: the handler flushes it first.
    w.storage->add_session_data(make_session_record(IDLE_END, idle_sec, QStringLiteral("бездействие"),
                                                    QStringLiteral("sess_idle")));
    int asked = 0;
    answer_idle_dialog(w, slider, choice, &asked);
    SessionRecord idle;
    idle.session_id = QStringLiteral("sess_idle");
    idle.duration = idle_sec;
    win.handle_idle_ended(idle);
    QCOMPARE(asked, 1);
    if (log.isEmpty())
        w.storage->flush();

    QStringList got;
    for (const Row &r : rows(w.storage->db_name())) {
        got << QStringList{r.category, r.productive, r.app_name, r.window_title, QString::number(r.duration)}.join(':');
        QCOMPARE(r.project, QString()); // the split never assigns a project
    }
    QCOMPARE(got, expected);
    const std::vector<Row> stored = rows(w.storage->db_name());
    if (stored.size() == 2) {
        // The work part keeps the start; the break follows it up to the old end.
        QCOMPARE(stored[0].classifier_type, QStringLiteral("Ручная коррекция"));
        QCOMPARE(stored[1].session_id, QStringLiteral("sess_idle_split"));
        QCOMPARE(stored[1].classifier_type, QStringLiteral("Система"));
        QCOMPARE(stored[1].start_time, stored[0].end_time);
        QCOMPARE(stored[1].end_time, LocalDateTime::parse(IDLE_END)->to_iso());
    }
    const QStringList lines = w.log_lines();
    if (log.isEmpty())
        QVERIFY(!w.log_text().contains(QStringLiteral("Простой")));
    else
        QCOMPARE(lines.last(), log);
}

void TestIdleReturn::asked_only_for_five_minutes_to_four_hours_data()
{
    QTest::addColumn<long long>("idle_sec");
    QTest::addColumn<bool>("asked");
    QTest::newRow("299 s") << 299LL << false;
    QTest::newRow("300 s") << 300LL << true;
    QTest::newRow("14400 s") << 14400LL << true;
    QTest::newRow("14401 s") << 14401LL << false;
    QTest::newRow("no duration") << 0LL << false;
}

void TestIdleReturn::asked_only_for_five_minutes_to_four_hours()
{
    QFETCH(long long, idle_sec);
    QFETCH(bool, asked);
    ShellWindow w({true, {}, {}});
    int times = 0;
    answer_idle_dialog(w, -1, KEEP_IDLE, &times);
    SessionRecord idle;
    idle.session_id = QStringLiteral("sess_x");
    idle.duration = idle_sec;
    w.window->handle_idle_ended(idle);
    QCOMPARE(times, asked ? 1 : 0);
    QCOMPARE(w.script().asked_of(QStringLiteral("dialog")).size(), std::size_t(asked ? 1 : 0));
}

void TestIdleReturn::failed_split_is_not_reported_as_done()
{
    ShellWindow w({true, {}, {}});
    w.storage->add_session_data(make_session_record(IDLE_END, 1830, QStringLiteral("бездействие"),
                                                    QStringLiteral("sess_idle")));
    answer_idle_dialog(w, -1, OFFLINE);
    // A session id that storage does not know: nothing is changed.
    SessionRecord idle;
    idle.session_id = QStringLiteral("sess_gone");
    idle.duration = 1830;
    w.window->handle_idle_ended(idle);
    QVERIFY(!w.log_text().contains(QStringLiteral("Простой разделен")));
    QCOMPARE(w.log_lines().last(), QStringLiteral("❌ Не удалось разделить простой: период остался простоем."));
    const std::vector<Row> stored = rows(w.storage->db_name());
    QCOMPARE(stored.size(), std::size_t(1));
    QCOMPARE(stored[0].category, QStringLiteral("бездействие"));
}

void TestIdleReturn::modal_dialog_from_the_tray()
{
    ShellWindow w({true, {}, {}});
    MainWindow &win = *w.window;
    w.storage->add_session_data(make_session_record(IDLE_END, 600, QStringLiteral("бездействие"),
                                                    QStringLiteral("sess_idle")));
    QVERIFY(win.isHidden());
    // The real modal run: the window is shown first, the dialog answered from
    // inside its own event loop.
    bool window_shown_first = false;
    QTimer::singleShot(50, [&] {
        auto *d = qobject_cast<IdlePromptDialog *>(QApplication::activeModalWidget());
        QVERIFY(d);
        window_shown_first = win.isVisible() && !win.isMinimized();
        QCOMPARE(d->parentWidget(), &win);
        d->btn_offline->click();
    });
    SessionRecord idle;
    idle.session_id = QStringLiteral("sess_idle");
    idle.duration = 600;
    win.handle_idle_ended(idle);
    QVERIFY(window_shown_first);
    QCOMPARE(w.log_lines().last(), QStringLiteral("Простой разделен: 10м работа (работа_офис), 0м отдых"));
    QCOMPARE(rows(w.storage->db_name()).at(0).category, QStringLiteral("работа_офис"));
}

QTEST_MAIN(TestIdleReturn)
#include "test_idle_return.moc"
