#include "platform/fake/fake_platform.h"
#include "platform/window_probe.h"

#include <QtTest>

#include <chrono>

using platform::FakePlatform;

namespace {
FakePlatform::Window window(std::string app, std::string title, std::uint32_t pid, std::string path = {})
{
    FakePlatform::Window w;
    w.app_name = std::move(app);
    w.title = std::move(title);
    w.pid = pid;
    w.app_path = std::move(path);
    return w;
}
} // namespace

class TestWindowProbe : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void probe_form();
    void identity_data();
    void identity();
    void long_title_cut_at_511_characters();
    void hung_window_and_unreadable_process();
    void failed_read_gives_none();
    void fallback_identity_stable_while_nothing_in_front();
    void no_window_services_gives_fallback();
    void own_window_by_pid();
    void iso_timestamp_format_data();
    void iso_timestamp_format();
};

void TestWindowProbe::probe_form()
{
    auto fake = std::make_shared<FakePlatform>();
    fake->set_foreground(window("chrome.exe", "Почта — Chrome", 4242, "/opt/chrome/chrome.exe"));
    WindowProbe probe(fake);
    const auto info = probe.get_active_window_info();
    QVERIFY(info);
    QCOMPARE(info->app_name, std::string("chrome.exe"));
    QCOMPARE(info->window_title, std::string("Почта — Chrome"));
    QCOMPARE(info->app_path, std::string("/opt/chrome/chrome.exe"));
    QCOMPARE(info->pid, std::int64_t(4242));
    QVERIFY(!info->classifier_override);
    QCOMPARE(info->window_id, WindowProbe::window_id_for("chrome.exe", "Почта — Chrome", 4242));
    QVERIFY(QByteArray::fromStdString(info->window_id).startsWith("win_"));
    bool digits = false;
    QByteArray::fromStdString(info->window_id).mid(4).toULongLong(&digits);
    QVERIFY(digits);
    QVERIFY(!info->timestamp.empty());
}

void TestWindowProbe::identity_data()
{
    QTest::addColumn<QString>("app_b");
    QTest::addColumn<QString>("title_b");
    QTest::addColumn<int>("pid_b");
    QTest::addColumn<bool>("same");
    // The first window is always chrome.exe / "Inbox" / pid 10.
    QTest::newRow("same window") << "chrome.exe" << "Inbox" << 10 << true;
    QTest::newRow("tab switch: new title") << "chrome.exe" << "Docs" << 10 << false;
    QTest::newRow("other process") << "chrome.exe" << "Inbox" << 11 << false;
    QTest::newRow("other application") << "firefox" << "Inbox" << 10 << false;
    QTest::newRow("separator not ambiguous") << "chrome.exe_Inbox" << "" << 10 << false;
}

void TestWindowProbe::identity()
{
    QFETCH(QString, app_b);
    QFETCH(QString, title_b);
    QFETCH(int, pid_b);
    QFETCH(bool, same);
    auto fake = std::make_shared<FakePlatform>();
    WindowProbe probe(fake);
    fake->set_foreground(window("chrome.exe", "Inbox", 10));
    const auto a = probe.get_active_window_info();
    fake->set_foreground(window(app_b.toStdString(), title_b.toStdString(), pid_b));
    const auto b = probe.get_active_window_info();
    QVERIFY(a && b);
    QCOMPARE(a->window_id == b->window_id, same);
}

void TestWindowProbe::long_title_cut_at_511_characters()
{
    auto fake = std::make_shared<FakePlatform>();
    WindowProbe probe(fake);
    std::string title;
    for (int i = 0; i < 600; ++i)
        title += (i % 2) ? "ж" : "a";
    fake->set_foreground(window("app", title, 1));
    const auto info = probe.get_active_window_info();
    QVERIFY(info);
    const QString got = QString::fromStdString(info->window_title);
    QCOMPARE(got.size(), 511);
    QCOMPARE(got, QString::fromStdString(title).left(511));
    QCOMPARE(platform::truncate_utf8("абв", 2), std::string("аб"));
    QCOMPARE(platform::truncate_utf8("ab", 5), std::string("ab"));
}

void TestWindowProbe::hung_window_and_unreadable_process()
{
    auto fake = std::make_shared<FakePlatform>();
    WindowProbe probe(fake);
    auto w = window("app.exe", "Working", 77);
    fake->set_foreground(w);
    const auto answering = probe.get_active_window_info();
    w.hung = true;
    fake->set_foreground(w);
    const auto hung = probe.get_active_window_info();
    QVERIFY(answering && hung);
    QCOMPARE(hung->window_title, std::string("Не отвечает"));
    QVERIFY(hung->window_id != answering->window_id);

    fake->set_foreground(window("", "Secret", 99));
    const auto unreadable = probe.get_active_window_info();
    QVERIFY(unreadable);
    QCOMPARE(unreadable->app_name, std::string("process_99"));
    QCOMPARE(unreadable->app_path, std::string());
}

void TestWindowProbe::failed_read_gives_none()
{
    auto fake = std::make_shared<FakePlatform>();
    WindowProbe probe(fake);
    fake->set_foreground(window("app", "t", 1));
    fake->fail_next_reads(1);
    QVERIFY(!probe.get_active_window_info());
    QVERIFY(probe.get_active_window_info());
}

void TestWindowProbe::fallback_identity_stable_while_nothing_in_front()
{
    using namespace std::chrono;
    auto fake = std::make_shared<FakePlatform>();
    WindowProbe probe(fake);
    auto t = system_clock::time_point(seconds(1'700'000'000));
    probe.set_clock([&t] { return t; });

    fake->clear_foreground();
    const auto first = probe.get_active_window_info();
    QVERIFY(first);
    QCOMPARE(first->window_id, std::string("fallback_1700000000"));
    QCOMPARE(first->app_name, std::string("Unknown"));
    QCOMPARE(first->window_title, std::string("Unknown Window"));
    QCOMPARE(first->app_path, std::string());
    QCOMPARE(first->pid, std::int64_t(0));

    // Seconds later, still nothing in front: the same identity (one session).
    t += seconds(5);
    const auto later = probe.get_active_window_info();
    QCOMPARE(later->window_id, first->window_id);
    QVERIFY(later->timestamp != first->timestamp);
    // A failed read in between does not end the stretch.
    fake->fail_next_reads(1);
    QVERIFY(!probe.get_active_window_info());
    t += seconds(1);
    QCOMPARE(probe.get_active_window_info()->window_id, first->window_id);

    // A window comes and goes: the next empty stretch has a new identity.
    fake->set_foreground(window("app", "t", 1));
    QVERIFY(probe.get_active_window_info()->window_id.rfind("win_", 0) == 0);
    t += seconds(3);
    fake->clear_foreground();
    QCOMPARE(probe.get_active_window_info()->window_id, std::string("fallback_1700000009"));
}

void TestWindowProbe::no_window_services_gives_fallback()
{
    auto fake = std::make_shared<FakePlatform>();
    fake->set_window_services_available(false);
    fake->set_foreground(window("app", "t", 1));
    fake->set_idle_seconds(100);
    WindowProbe probe(fake);
    const auto a = probe.get_active_window_info();
    QVERIFY(a);
    QCOMPARE(a->app_name, std::string("Unknown"));
    QCOMPARE(fake->foreground_reads(), 0);
    QCOMPARE(fake->idle_seconds(), 0.0);
}

void TestWindowProbe::own_window_by_pid()
{
    auto fake = std::make_shared<FakePlatform>();
    fake->set_current_process_id(555);
    WindowProbe probe(fake);
    QCOMPARE(probe.own_pid(), std::int64_t(555));
    fake->set_foreground(window("tempovia", "Tempovia", 555));
    QVERIFY(probe.is_own_window(*probe.get_active_window_info()));
    fake->set_foreground(window("other", "Tempovia", 556));
    QVERIFY(!probe.is_own_window(*probe.get_active_window_info()));
}

void TestWindowProbe::iso_timestamp_format_data()
{
    QTest::addColumn<qint64>("usecs"); // since the epoch
    QTest::addColumn<QString>("fraction");
    QTest::newRow("whole second") << qint64(1'700'000'000'000'000) << "";
    QTest::newRow("microseconds") << qint64(1'700'000'000'001'234) << ".001234";
    QTest::newRow("last microsecond") << qint64(1'700'000'000'999'999) << ".999999";
    QTest::newRow("the epoch") << qint64(0) << "";
    QTest::newRow("before the epoch") << qint64(-1) << ".999999";
    QTest::newRow("past 2038") << qint64(4'102'444'800'000'050) << ".000050";
}

void TestWindowProbe::iso_timestamp_format()
{
    using namespace std::chrono;
    QFETCH(qint64, usecs);
    QFETCH(QString, fraction);
    const auto at = system_clock::time_point(duration_cast<system_clock::duration>(microseconds(usecs)));
    const qint64 whole_secs = usecs >= 0 ? usecs / 1'000'000 : (usecs - 999'999) / 1'000'000;
    // Qt's local time of the same second, then the fraction.
    const QString expected = QDateTime::fromSecsSinceEpoch(whole_secs).toString("yyyy-MM-ddTHH:mm:ss")
                             + fraction;
    QCOMPARE(QString::fromStdString(platform::local_iso_timestamp(at)), expected);
}

QTEST_GUILESS_MAIN(TestWindowProbe)
#include "test_window_probe.moc"
