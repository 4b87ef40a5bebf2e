#pragma once

#include <functional>

class IdlePromptDialog;
class MainWindow;
struct SessionRecord;

// The return from idle: for an idle period of 5 minutes to 4 hours, asks the
// user how much of it was work (IdlePromptDialog) and rewrites the stored
// idle row accordingly, then has the engine rebuild today from storage.
class IdleReturn
{
public:
    static constexpr long long MIN_ASKED_SEC = 300;
    static constexpr long long MAX_ASKED_SEC = 14400;

    explicit IdleReturn(MainWindow &window);

    void handle(const SessionRecord &session_data);

    // Runs the dialog modally; answers true when it was accepted. Tests may
    // answer it themselves.
    std::function<bool(IdlePromptDialog &dialog)> run_dialog;

private:
    MainWindow &window_;
};
