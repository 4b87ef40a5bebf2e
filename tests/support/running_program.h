#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <functional>

class TempAppData;
class XvfbSession;

// The real program (`binary`) started on a private X display with its own data
// folder. It is asked to end (SIGTERM, then killed after 5 s) when the object
// goes, unless it has ended already.
struct RunningProgram
{
    // `adjust` may change the program's environment (its locale, say).
    RunningProgram(const XvfbSession &x, const TempAppData &env, const QString &binary,
                   const QStringList &arguments = {},
                   const std::function<void(QProcessEnvironment &)> &adjust = {});
    ~RunningProgram();
    RunningProgram(const RunningProgram &) = delete;
    RunningProgram &operator=(const RunningProgram &) = delete;

    // The program's app.log as it is now (empty while there is none).
    QByteArray log_text() const;
    // The log holds the line of a finished start-up.
    bool started_up() const;

    QProcess process;
    QString log;
};
