#include "support/running_program.h"

#include "support/temp_appdata.h"
#include "support/test_files.h"
#include "support/xvfb_session.h"

#include <QDir>

RunningProgram::RunningProgram(const XvfbSession &x, const TempAppData &env, const QString &binary,
                               const QStringList &arguments,
                               const std::function<void(QProcessEnvironment &)> &adjust)
{
    QProcessEnvironment e = x.environment();
    e.insert("APPDATA", env.root());
    e.insert("QT_QPA_PLATFORM", "xcb");
    e.insert("ASAN_OPTIONS", "detect_leaks=0");
    if (adjust)
        adjust(e);
    process.setProcessEnvironment(e);
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(binary, arguments);
    log = QDir(env.data_dir()).filePath("app.log");
}

RunningProgram::~RunningProgram()
{
    if (process.state() == QProcess::NotRunning)
        return;
    process.terminate();
    if (!process.waitForFinished(5000)) {
        process.kill();
        process.waitForFinished(5000);
    }
}

QByteArray RunningProgram::log_text() const
{
    return read_bytes(log);
}

bool RunningProgram::started_up() const
{
    return log_text().contains("✅ Приложение запущено");
}
