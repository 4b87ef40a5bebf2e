#include "support/program_on_screen.h"

#include "support/temp_appdata.h"
#include "support/test_files.h"
#include "support/xvfb_session.h"

#include <QDir>
#include <QProcess>
#include <QTest>

namespace {

const QByteArray kStartedUp = "✅ Приложение запущено";

qsizetype start_ups_in_log(const TempAppData &env)
{
    return read_bytes(QDir(env.data_dir()).filePath("app.log")).count(kStartedUp);
}

} // namespace

void ScreenTestDisplay::start(int width, int height)
{
    XvfbSession::Options options;
    options.width = width;
    options.height = height;
    x = std::make_unique<XvfbSession>(options);
    shots = qEnvironmentVariable("TEMPOVIA_SHOTS_DIR");
    if (!shots.isEmpty())
        QDir().mkpath(shots);
}

QImage ScreenTestDisplay::keep(QImage img, const QString &name) const
{
    if (!shots.isEmpty() && !name.isEmpty() && !img.isNull())
        img.save(QDir(shots).filePath(name + ".png"));
    return img;
}

QImage ScreenTestDisplay::grab(const QString &pattern, const QString &name, int settle_ms, int appear_ms) const
{
    QList<unsigned long> windows = x->visible_windows_named(pattern);
    if (windows.isEmpty() && appear_ms > 0)
        XvfbSession::wait_for([&] { return !(windows = x->visible_windows_named(pattern)).isEmpty(); }, appear_ms);
    if (windows.isEmpty())
        return {};
    QTest::qWait(settle_ms);
    return keep(x->grab_window(windows.first()), name);
}

void write_quiet_config(const TempAppData &env, const nlohmann::ordered_json &settings)
{
    QDir().mkpath(env.data_dir());
    nlohmann::ordered_json config = {{"show_overlay", false}, {"hotkeys_enabled", false}, {"data_retention_days", 0}};
    for (auto it = settings.begin(); it != settings.end(); ++it)
        config[it.key()] = it.value();
    write_bytes(QDir(env.data_dir()).filePath("config.json"), QByteArray::fromStdString(config.dump(2)));
}

nlohmann::ordered_json config_on_disk(const TempAppData &env)
{
    return nlohmann::ordered_json::parse(read_bytes(QDir(env.data_dir()).filePath("config.json")).toStdString(),
                                         nullptr, false);
}

ProgramOnScreen::ProgramOnScreen(const XvfbSession &x, const TempAppData &env, const QString &binary,
                                 const std::function<void(QProcessEnvironment &)> &adjust)
    : starts_before(start_ups_in_log(env)),
      program(x, env, binary, QStringList{},
              [&](QProcessEnvironment &e) {
                  ProgramScreen::enable_accessibility(e);
                  e.insert(QStringLiteral("LANG"), QStringLiteral("C.UTF-8"));
                  if (adjust)
                      adjust(e);
              }),
      screen(x)
{
}

bool ProgramOnScreen::started_up() const
{
    return program.log_text().count(kStartedUp) > starts_before;
}

QString ProgramOnScreen::wait_started()
{
    if (!XvfbSession::wait_for([&] { return started_up(); }, 60000))
        return QStringLiteral("no start-up");
    if (!screen.application())
        return screen.tree.error();
    return {};
}

QString ProgramOnScreen::open_page(const QString &button, const QString &title)
{
    if (QString failed = wait_started(); !failed.isEmpty())
        return failed;
    if (!screen.open_page(button, title))
        return QStringLiteral("the page \"%1\" did not open").arg(title);
    return {};
}

QString file_answer(const TempAppData &env, const QString &sql)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral("sqlcipher"), {QStringLiteral("-batch"), QDir(env.data_dir()).filePath("activity_data.db")});
    if (!p.waitForStarted(10000))
        return QStringLiteral("(no sqlcipher shell)");
    p.write((sql + ";\n").toUtf8());
    p.closeWriteChannel();
    if (!p.waitForFinished(30000))
        return QStringLiteral("(the shell did not end)");
    return QString::fromUtf8(p.readAll()).trimmed();
}

QString file_row(const TempAppData &env, const QString &sql)
{
    const QString out = file_answer(env, sql);
    return out.isEmpty() ? QStringLiteral("-") : out;
}

QString sql_quoted(QString text)
{
    return QLatin1Char('\'') + text.replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\'');
}
