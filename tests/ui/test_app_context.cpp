// The application context over the program's real stores: each change made
// through a service reaches its signal once, on the GUI thread, after the
// change; pages learn of the statistics only through it.
#include "core/classifier.h"
#include "core/data_manager.h"
#include "core/tracker.h"
#include "support/api_fixture.h"
#include "support/scripted_prompter.h"
#include "support/shell_window.h"
#include "support/storage_support.h"
#include "ui/app_context.h"
#include "ui/main_window.h"
#include "ui/prompter.h"
#include "ui/shell_actions.h"
#include "ui/theme.h"
#include "utils/config_manager.h"
#include "api/local_api_server.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QLabel>
#include <QThread>
#include <QVBoxLayout>
#include <QtTest>

#include <functional>
#include <thread>

namespace {

// What a page does: it shows what a store holds and follows the change
// signals. This one shows how many sessions the journal of 2024-03-01 lists
// and records every signal it hears (and whether it heard it on the GUI
// thread).
class JournalLikePage : public QWidget
{
public:
    explicit JournalLikePage(AppContext &context) : context_(context)
    {
        auto *layout = new QVBoxLayout(this);
        count_ = new QLabel(this);
        layout->addWidget(count_);
        reload();
        auto hear = [this](const QString &what) {
            heard << what;
            if (QThread::currentThread() != qApp->thread())
                off_thread << what;
        };
        connect(&context, &AppContext::sessionsChanged, this, [this, hear] {
            hear(QStringLiteral("sessions"));
            reload();
        });
        connect(&context, &AppContext::tasksChanged, this, [hear] { hear(QStringLiteral("tasks")); });
        connect(&context, &AppContext::rulesChanged, this, [hear] { hear(QStringLiteral("rules")); });
        connect(&context, &AppContext::settingChanged, this,
                [hear](const QString &key) { hear(QStringLiteral("setting:") + key); });
        connect(&context, &AppContext::themeChanged, this, [hear](const ColorTable &colors) {
            hear(&colors == &ThemeColors::DARK ? QStringLiteral("theme:dark") : QStringLiteral("theme:light"));
        });
        connect(&context, &AppContext::trackingStateChanged, this, [hear] { hear(QStringLiteral("tracking")); });
        connect(&context, &AppContext::statsUpdated, this, [hear](const CurrentStats &) { hear(QStringLiteral("stats")); });
    }

    void reload()
    {
        const auto rows = context_.storage()->get_log_for_period(QStringLiteral("2024-03-01"),
                                                                 QStringLiteral("2024-03-01"));
        count_->setText(QString::number(rows.size()));
    }
    QString shown() const { return count_->text(); }

    QStringList heard;
    QStringList off_thread;

private:
    AppContext &context_;
    QLabel *count_ = nullptr;
};

// The program's stores (settings, a real database, the classifier with its
// default rules, the real engine on the fake platform, the REST server),
// the context over them and the page-like listener. Storage holds two
// sessions of 2024-03-01 (ids 1, 2), an idle period "sess_idle" and a task.
struct Fixture
{
    Fixture()
    {
        add_sessions(*api.data_manager, 2);
        api.data_manager->add_session_data(make_session_record(QStringLiteral("2024-03-01T12:00:00"), 1830,
                                                               QStringLiteral("бездействие"),
                                                               QStringLiteral("sess_idle")));
        api.data_manager->flush();
        task = api.data_manager->add_task(QStringLiteral("Отчёт"), QString(), QString(), 0);
        context = std::make_unique<AppContext>(AppContext::Services{
            api.config.get(), api.tracker.get(), api.data_manager.get(), api.classifier.get(),
            qobject_cast<QApplication *>(QCoreApplication::instance())});
        // What was done before the page exists is none of its business.
        settle();
        page = std::make_unique<JournalLikePage>(*context);
    }
    ~Fixture()
    {
        page.reset();
        context.reset();
    }

    // Lets queued signals arrive: events until nothing new came for 100 ms.
    void settle()
    {
        qsizetype seen = -1;
        QElapsedTimer quiet;
        quiet.start();
        while (quiet.elapsed() < 100) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            const qsizetype now = page ? page->heard.size() : 0;
            if (now != seen) {
                seen = now;
                quiet.restart();
            }
        }
    }

    ApiFixture api;
    std::int64_t task = -1;
    std::unique_ptr<AppContext> context;
    std::unique_ptr<JournalLikePage> page;
};

using Change = std::function<void(Fixture &)>;

} // namespace

Q_DECLARE_METATYPE(Change)

class TestAppContext : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void each_change_reaches_its_signal_once_data();
    void each_change_reaches_its_signal_once();
    void page_follows_sessions_changed_after_the_change();
    void statistics_reach_pages_only_through_the_context();
    void shared_helpers_and_the_frame();
};

void TestAppContext::each_change_reaches_its_signal_once_data()
{
    QTest::addColumn<Change>("change");
    QTest::addColumn<QStringList>("heard");
    const QStringList none;
    auto dm = [](Fixture &f) -> DataManager & { return *f.api.data_manager; };

    // Storage: who writes emits once; a failed or empty change emits nothing.
    QTest::newRow("a batch of sessions written") << Change([=](Fixture &f) {
        for (int i = 0; i < 10; ++i)
            dm(f).add_session_data(make_session_record(QStringLiteral("2024-03-01T15:00:00"), 60));
    }) << QStringList{"sessions"};
    QTest::newRow("a flush with nothing buffered") << Change([=](Fixture &f) { dm(f).flush(); }) << none;
    QTest::newRow("a correction") << Change([=](Fixture &f) {
        QVERIFY(dm(f).update_session_category(1, QStringLiteral("разработка"), true));
    }) << QStringList{"sessions"};
    QTest::newRow("a correction of no row") << Change([=](Fixture &f) {
        QVERIFY(!dm(f).update_session_category(999, QStringLiteral("разработка"), true));
    }) << none;
    QTest::newRow("an idle split") << Change([=](Fixture &f) {
        QVERIFY(dm(f).split_and_update_idle_session(QStringLiteral("sess_idle"), QStringLiteral("работа_офис"), true,
                                                    QString(), QStringLiteral("Офлайн работа"), 1200, 630));
    }) << QStringList{"sessions"};
    QTest::newRow("a deletion") << Change([=](Fixture &f) {
        QVERIFY(dm(f).delete_data_range(QStringLiteral("2024-03-01"), QStringLiteral("2024-03-01")).first);
    }) << QStringList{"sessions"};
    QTest::newRow("a correction on the REST thread") << Change([=](Fixture &f) {
        std::thread rest([&] { dm(f).update_session_project(2, QStringLiteral("Проект")); });
        rest.join();
    }) << QStringList{"sessions"};
    QTest::newRow("a task added and moved") << Change([=](Fixture &f) {
        dm(f).add_task(QStringLiteral("Новая"), QString(), QString(), 0);
        QVERIFY(dm(f).move_task_order(f.task, QStringLiteral("up")));
    }) << QStringList{"tasks", "tasks"};

    // Rules.
    QTest::newRow("a rule added and deleted") << Change([](Fixture &f) {
        QVERIFY(f.api.classifier->add_custom_rule(QStringLiteral("новая"), QStringLiteral("a"), QString(), true));
        QVERIFY(f.api.classifier->delete_rule(QStringLiteral("новая")));
    }) << QStringList{"rules", "rules"};
    QTest::newRow("a rule refused") << Change([](Fixture &f) {
        QVERIFY(!f.api.classifier->add_custom_rule(QStringLiteral(" "), QString(), QString(), true));
    }) << none;

    // Settings: the key, once per changed key.
    QTest::newRow("a setting changed") << Change([](Fixture &f) { f.api.config->set_focus_duration_min(40); })
                                       << QStringList{"setting:focus_duration_min"};
    QTest::newRow("a setting stored unchanged")
        << Change([](Fixture &f) { f.api.config->set_focus_duration_min(f.api.config->focus_duration_min()); })
        << none;
    QTest::newRow("two settings at once") << Change([](Fixture &f) {
        f.api.config->set_many(ConfigManager::json{{"show_overlay", true}, {"kanban_wip_limit", 5}});
    }) << QStringList{"setting:show_overlay", "setting:kanban_wip_limit"};

    // The engine's state, from the GUI and from the REST thread.
    QTest::newRow("tracking started and stopped") << Change([](Fixture &f) {
        QVERIFY(f.api.tracker->start_tracking());
        QVERIFY(f.api.tracker->stop_tracking());
    }) << QStringList{"tracking", "tracking"};
    QTest::newRow("a pause through the REST API") << Change([](Fixture &f) {
        QVERIFY(f.api.tracker->start_tracking());
        QVERIFY(f.api.start());
        QCOMPARE(f.api.post("/pause").status, 200);
        QVERIFY(f.api.tracker->is_paused());
    }) << QStringList{"tracking", "tracking"};

    // The look and the statistics.
    QTest::newRow("the look switched") << Change([](Fixture &f) {
        f.context->set_theme(false);
        f.context->set_theme(false);
        f.context->set_theme(true);
    }) << QStringList{"theme:light", "theme:dark"};
    QTest::newRow("statistics published") << Change([](Fixture &f) { f.context->publish_stats(CurrentStats{}); })
                                          << QStringList{"stats"};
}

void TestAppContext::each_change_reaches_its_signal_once()
{
    QFETCH(Change, change);
    QFETCH(QStringList, heard);
    Fixture f;
    QCOMPARE(f.page->heard, QStringList{});
    change(f);
    f.settle();
    QCOMPARE(f.page->heard, heard);
    QCOMPARE(f.page->off_thread, QStringList{});
}

void TestAppContext::page_follows_sessions_changed_after_the_change()
{
    Fixture f;
    QCOMPARE(f.page->shown(), QStringLiteral("3"));
    // Queued: the page is told once the change has returned, never inside it.
    QVERIFY(f.api.data_manager->delete_data_range(QStringLiteral("2024-03-01"), QStringLiteral("2024-03-01")).first);
    QCOMPARE(f.page->heard, QStringList{});
    QCOMPARE(f.page->shown(), QStringLiteral("3"));
    f.settle();
    QCOMPARE(f.page->heard, QStringList{"sessions"});
    QCOMPARE(f.page->shown(), QStringLiteral("0"));

    // A context that is gone hears nothing, whoever changes the store later.
    f.page.reset();
    f.context.reset();
    add_sessions(*f.api.data_manager, 1);
    f.api.config->set_focus_duration_min(45);
    QCoreApplication::processEvents();
}

void TestAppContext::statistics_reach_pages_only_through_the_context()
{
    ShellWindow w;
    QSignalSpy stats(w.context.get(), &AppContext::statsUpdated);
    w.fakes.show("code.exe", "main.cpp - editor", 4242);
    w.window->start_tracking();
    // The tracker thread's next pass (once a second) reaches the context.
    QVERIFY(stats.wait(5000));
    QVERIFY(w.context->last_stats());
    QVERIFY(w.context->last_stats()->current_session);
    QCOMPARE(QString::fromStdString(w.context->last_stats()->current_session->window_info.app_name),
             QStringLiteral("code.exe"));
}

void TestAppContext::shared_helpers_and_the_frame()
{
    ShellWindow w;
    AppContext &context = *w.context;
    // The window is the frame while it lives.
    QCOMPARE(context.shell().window_widget(), static_cast<QWidget *>(w.window.get()));
    context.shell().log_msg(QStringLiteral("из страницы"));
    QCOMPARE(w.log_lines().last(), QStringLiteral("из страницы"));
    context.shell().show_page(MainWindow::PAGE_TASKS);
    QCOMPARE(w.window->findChild<QLabel *>(QStringLiteral("page_title"))->text(), QStringLiteral("Задачи"));
    QVERIFY(w.menu_group()->button(MainWindow::PAGE_TASKS)->isChecked());

    // One clock: the engine's, unless a test sets one.
    QCOMPARE(&context.clock(), &w.engine->clock());
    QCOMPARE(context.clock().now().to_iso(), w.fakes.clock.now().to_iso());
    FakeClock other(LocalDateTime::parse(QStringLiteral("2030-01-01T08:00:00")).value());
    context.set_clock(&other);
    QCOMPARE(context.clock().now().date_str(), QStringLiteral("2030-01-01"));
    context.set_clock(nullptr);
    QCOMPARE(&context.clock(), &w.engine->clock());

    // One prompter: a scripted one answers the window's own questions.
    ScriptedPrompter &script = w.script();
    QCOMPARE(&context.prompter(), static_cast<Prompter *>(&script));
    script.answer_button(QMessageBox::Cancel);
    w.window->show();
    QVERIFY(!w.window->close());
    QCOMPARE(script.asked.size(), std::size_t(1));
    QCOMPARE(script.asked[0].title, QStringLiteral("Закрытие"));

    // Without the window the frame does nothing.
    w.window.reset();
    QCOMPARE(context.shell().window_widget(), nullptr);
    context.shell().log_msg(QStringLiteral("никуда"));
}

QTEST_MAIN(TestAppContext)
#include "test_app_context.moc"
