#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

class XvfbSession;

// The platform tests' X client (tests/platform/fixture_window.cpp) on a test
// display: it maps its windows and answers "ready <ids>"; "title N text"
// retitles window N, "quit" ends it. The program is quit (or killed) when the
// object goes.
class FixtureWindows
{
public:
    FixtureWindows() = default;
    ~FixtureWindows();
    FixtureWindows(const FixtureWindows &) = delete;
    FixtureWindows &operator=(const FixtureWindows &) = delete;

    // Starts `program` with raw arguments; true once its windows are mapped.
    // A "grabbed"/"grab-failed" line before "ready" is kept for grab_line().
    bool start(const XvfbSession &x, const QString &program, const QStringList &args);
    // One window per title; true when all of them are mapped.
    bool start_titled(const XvfbSession &x, const QString &program, const QStringList &titles);

    // The next line of the program's answer, or empty when it ended or hung.
    // The deadline only ends a hung fixture; a loaded machine may need long.
    QByteArray read_line();
    bool retitle(int index, const QString &title);
    void quit();

    std::uint32_t pid() const { return static_cast<std::uint32_t>(proc_.processId()); }
    std::uint64_t id(int i) const { return ids_.at(static_cast<std::size_t>(i)); }
    std::size_t count() const { return ids_.size(); }
    QByteArray grab_line() const { return grab_line_; }

private:
    QProcess proc_;
    std::vector<std::uint64_t> ids_;
    QByteArray grab_line_;
};
