#pragma once

#include "support/program_screen.h"
#include "support/running_program.h"

#include <nlohmann/json.hpp>

#include <QImage>
#include <QString>

#include <functional>
#include <memory>

class TempAppData;
class XvfbSession;

// What the on-screen tests of the real program share: the display of the
// test case, a seeded data folder, the real program started over it with its
// accessibility tree, and the file read back while the program runs.

// The display of a test case: `width` × `height` with openbox, and the folder
// TEMPOVIA_SHOTS_DIR names for the screenshots (made; empty: none are kept).
// In initTestCase: `display.start(); XVFB_SESSION_OR_SKIP(*display.x);`.
struct ScreenTestDisplay
{
    void start(int width = 1600, int height = 1000);
    // Saves `img` as <name>.png in the shots folder when there is one (and
    // the name and the picture are not empty); answers it.
    QImage keep(QImage img, const QString &name) const;
    // The first visible window whose name matches `pattern` (waited for up to
    // `appear_ms` when none shows yet), grabbed `settle_ms` later and kept as
    // `name`; null when none showed.
    QImage grab(const QString &pattern, const QString &name, int settle_ms = 400, int appear_ms = 0) const;

    std::unique_ptr<XvfbSession> x;
    QString shots;
};

// Writes config.json into the (new) data folder of `env`: no overlay, no
// global hotkeys, no retention clean-up, then the members of `settings`
// (an object) in their order.
void write_quiet_config(const TempAppData &env, const nlohmann::ordered_json &settings = nlohmann::ordered_json::object());

// config.json of `env` as it is now; a discarded value when it is no JSON.
nlohmann::ordered_json config_on_disk(const TempAppData &env);

// The real program over `env` with its accessibility tree on, in the C.UTF-8
// locale, and its widgets on the display. `adjust` may change its
// environment further (after the locale). Started again over the same folder,
// it waits for its own start-up: the log goes on across runs.
struct ProgramOnScreen
{
    ProgramOnScreen(const XvfbSession &x, const TempAppData &env, const QString &binary,
                    const std::function<void(QProcessEnvironment &)> &adjust = {});

    // The log holds the start-up line of this run.
    bool started_up() const;
    // Waits for the end of the start-up (60 s) and for the program's
    // application in the tree. Empty when both came; otherwise what did not.
    QString wait_started();
    // wait_started(), then opens the sidebar page `button` and waits for its
    // title. Empty when all went; otherwise what did not.
    QString open_page(const QString &button, const QString &title);

    // The start-up lines the log held before this run (set before the start).
    qsizetype starts_before;
    RunningProgram program;
    ProgramScreen screen;
};

// The sqlcipher shell's answer to `sql` over the program's file in `env`,
// trimmed (empty: no row); "(no sqlcipher shell)" or "(the shell did not end)"
// when the shell failed.
QString file_answer(const TempAppData &env, const QString &sql);
// The same with "-" for no row.
QString file_row(const TempAppData &env, const QString &sql);
// `text` as an SQL text literal, quotes doubled.
QString sql_quoted(QString text);
