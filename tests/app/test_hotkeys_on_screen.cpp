// The global hotkeys of the real program on a private X display with openbox:
// the keys pressed with xdotool, their effects read from outside (the REST
// API's /health and /status, config.json, the map state of the windows).
#include "support/fixture_windows.h"
#include "support/http_client.h"
#include "support/running_program.h"
#include "support/temp_appdata.h"
#include "support/test_files.h"
#include "support/x_window_info.h"
#include "support/xvfb_session.h"

#include <nlohmann/json.hpp>

#include <QDir>
#include <QtTest>

namespace {

const char TOKEN[] = "hotkeys-test-token";

struct Program
{
    Program(const XvfbSession &x, const TempAppData &env, int port)
        : port(port), config(QDir(env.data_dir()).filePath(QStringLiteral("config.json")))
    {
        QDir().mkpath(env.data_dir());
        nlohmann::ordered_json c = {{"hotkeys_enabled", true},
                                    {"show_overlay", false},
                                    {"local_api_enabled", true},
                                    {"local_api_port", port},
                                    {"api_token", TOKEN}};
        write_bytes(config, QByteArray::fromStdString(c.dump(2)));
        program = std::make_unique<RunningProgram>(x, env, QStringLiteral(TEMPOVIA_BINARY),
                                                   QStringList{QStringLiteral("--minimized")});
    }

    nlohmann::ordered_json get(const std::string &target) const
    {
        return http_exchange(port, http_request("GET", target, std::string(TOKEN))).json();
    }
    bool up() const { return get("/health").value("ok", false); }
    bool tracking() const { return get("/health").value("tracking", false); }
    bool focus_mode() const { return get("/status").value("is_focus_mode", false); }
    bool overlay_setting() const
    {
        const auto c = nlohmann::ordered_json::parse(read_bytes(config).toStdString(), nullptr, false);
        return c.is_object() && c.value("show_overlay", false);
    }

    int port;
    QString config;
    std::unique_ptr<RunningProgram> program;
};

} // namespace

class TestHotkeysOnScreen : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void the_four_keys();
    void combination_held_elsewhere_is_refused();

private:
    bool key(const QString &combo) { return x_->run({"xdotool", "key", combo}) == 0; }
    bool main_window_shown() { return !x_->visible_windows_named(QStringLiteral("^Tempovia$")).isEmpty(); }
    bool overlay_shown()
    {
        const auto info = x_window_named(*x_, QStringLiteral("Tempovia Overlay"));
        return info && info->viewable();
    }
    void start(Program &p)
    {
        QVERIFY2(XvfbSession::wait_for([&] { return p.program->started_up() && p.up(); }, 60000),
                 "the program did not start");
    }

    std::unique_ptr<XvfbSession> x_;
};

void TestHotkeysOnScreen::initTestCase()
{
    x_ = std::make_unique<XvfbSession>();
    XVFB_SESSION_OR_SKIP(*x_);
}

void TestHotkeysOnScreen::the_four_keys()
{
    TempAppData env;
    Program p(*x_, env, free_loopback_port());
    start(p);
    QVERIFY(!p.tracking());
    QVERIFY(!main_window_shown());
    QVERIFY(!overlay_shown());
    QVERIFY(!p.program->log_text().contains("Hotkey ID"));

    // T starts and stops tracking.
    QVERIFY(key("ctrl+alt+shift+t"));
    QVERIFY2(XvfbSession::wait_for([&] { return p.tracking(); }, 10000), "T did not start tracking");
    QVERIFY(key("ctrl+alt+shift+t"));
    QVERIFY2(XvfbSession::wait_for([&] { return !p.tracking(); }, 10000), "T did not stop tracking");

    // The letter without Shift is not ours: followed by the real combination,
    // tracking has been toggled once.
    QVERIFY(key("ctrl+alt+t"));
    QVERIFY(key("ctrl+t"));
    QVERIFY(key("ctrl+alt+shift+t"));
    QVERIFY(XvfbSession::wait_for([&] { return p.tracking(); }, 10000));
    QTest::qWait(300);
    QVERIFY(p.tracking());
    QVERIFY(key("ctrl+alt+shift+t"));
    QVERIFY(XvfbSession::wait_for([&] { return !p.tracking(); }, 10000));

    // F: focus mode (which starts tracking first); again: off, tracking goes on.
    QVERIFY(key("ctrl+alt+shift+f"));
    QVERIFY2(XvfbSession::wait_for([&] { return p.focus_mode(); }, 10000), "F did not start focus mode");
    QVERIFY(p.tracking());
    QVERIFY(key("ctrl+alt+shift+f"));
    QVERIFY(XvfbSession::wait_for([&] { return !p.focus_mode(); }, 10000));
    QVERIFY(p.tracking());

    // O: the overlay shown and the setting stored; again: hidden and stored.
    QVERIFY(key("ctrl+alt+shift+o"));
    QVERIFY2(XvfbSession::wait_for([&] { return overlay_shown() && p.overlay_setting(); }, 10000),
             "O did not show the overlay");
    QVERIFY(key("ctrl+alt+shift+o"));
    QVERIFY(XvfbSession::wait_for([&] { return !overlay_shown() && !p.overlay_setting(); }, 10000));

    // W: the window hidden in the tray comes back.
    QVERIFY(key("ctrl+alt+shift+w"));
    QVERIFY2(XvfbSession::wait_for([&] { return main_window_shown(); }, 10000), "W did not show the window");

    QVERIFY(!p.program->log_text().contains("Hotkey ID"));
    p.program->process.terminate();
    QVERIFY(p.program->process.waitForFinished(20000));
    QCOMPARE(p.program->process.exitCode(), 0);
}

void TestHotkeysOnScreen::combination_held_elsewhere_is_refused()
{
    // Another client holds Ctrl+Alt+Shift+O before the program starts.
    FixtureWindows other;
    QVERIFY(other.start(*x_, QStringLiteral(FIXTURE_WINDOW),
                        {QStringLiteral("--grab"), QStringLiteral("o:0xd"), QStringLiteral("--title"),
                         QStringLiteral("holder")}));
    QCOMPARE(other.grab_line(), QByteArray("grabbed"));

    TempAppData env;
    Program p(*x_, env, free_loopback_port());
    start(p);
    const QByteArray log = p.program->log_text();
    QCOMPARE(log.count("Не удалось зарегистрировать Hotkey ID:"), 1);
    QVERIFY(log.contains("Не удалось зарегистрировать Hotkey ID: 3"));

    // O stays the other client's; T, F and W work.
    QVERIFY(key("ctrl+alt+shift+o"));
    QVERIFY(key("ctrl+alt+shift+t"));
    QVERIFY(XvfbSession::wait_for([&] { return p.tracking(); }, 10000));
    QVERIFY(!overlay_shown());
    QVERIFY(!p.overlay_setting());
    QVERIFY(key("ctrl+alt+shift+f"));
    QVERIFY(XvfbSession::wait_for([&] { return p.focus_mode(); }, 10000));
    QVERIFY(key("ctrl+alt+shift+w"));
    QVERIFY(XvfbSession::wait_for([&] { return main_window_shown(); }, 10000));
    QVERIFY(!overlay_shown());
}

QTEST_GUILESS_MAIN(TestHotkeysOnScreen)
#include "test_hotkeys_on_screen.moc"
