#include "support/fixture_windows.h"

#include "support/xvfb_session.h"

#include <QDeadlineTimer>

FixtureWindows::~FixtureWindows()
{
    if (proc_.state() != QProcess::NotRunning) {
        proc_.write("quit\n");
        if (!proc_.waitForFinished(3000))
            proc_.kill();
        proc_.waitForFinished(1000);
    }
}

bool FixtureWindows::start(const XvfbSession &x, const QString &program, const QStringList &args)
{
    proc_.setProcessEnvironment(x.environment());
    proc_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    proc_.start(program, args);
    if (!proc_.waitForStarted(30000))
        return false;
    for (;;) {
        const QByteArray line = read_line();
        if (line == "grabbed" || line == "grab-failed") {
            grab_line_ = line;
            continue;
        }
        if (!line.startsWith("ready"))
            return false;
        for (const QByteArray &id : line.mid(5).trimmed().split(' '))
            if (!id.isEmpty())
                ids_.push_back(id.toULongLong());
        return true;
    }
}

bool FixtureWindows::start_titled(const XvfbSession &x, const QString &program, const QStringList &titles)
{
    QStringList args;
    for (const QString &t : titles)
        args << QStringLiteral("--title") << t;
    return start(x, program, args) && ids_.size() == static_cast<std::size_t>(titles.size());
}

QByteArray FixtureWindows::read_line()
{
    QDeadlineTimer deadline(60000);
    while (!proc_.canReadLine()) {
        if (proc_.state() == QProcess::NotRunning || deadline.hasExpired())
            return {};
        proc_.waitForReadyRead(100);
    }
    return proc_.readLine().trimmed();
}

bool FixtureWindows::retitle(int index, const QString &title)
{
    proc_.write("title " + QByteArray::number(index) + ' ' + title.toUtf8() + '\n');
    return read_line() == "ok";
}

void FixtureWindows::quit()
{
    proc_.write("quit\n");
    proc_.waitForFinished(3000);
}
