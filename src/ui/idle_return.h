#pragma once

#include <QObject>

class AppContext;
class QWidget;
struct SessionRecord;

// The return from idle: for an idle period of 5 minutes to 4 hours, asks the
// user how much of it was work (IdlePromptDialog, run through the context's
// prompter) and rewrites the stored idle row accordingly, then has the engine
// rebuild today from storage. Storage announces the split itself
// (sessionsChanged).
class IdleReturn : public QObject
{
    Q_OBJECT
public:
    static constexpr long long MIN_ASKED_SEC = 300;
    static constexpr long long MAX_ASKED_SEC = 14400;

    // `window`: the dialog's parent, brought back from the tray first.
    IdleReturn(AppContext &context, QWidget &window);

    void handle(const SessionRecord &session_data);

private:
    AppContext &context_;
    QWidget &window_;
};
