#include "platform/x11/xdg_autostart.h"

#include "utils/atomic_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace xdg_autostart {

std::string entry_path(const std::string &entry_name)
{
    QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (base.isEmpty() || !QDir::isAbsolutePath(base))
        base = QDir::homePath() + QStringLiteral("/.config");
    return QDir(base).filePath(QStringLiteral("autostart/") + QString::fromStdString(entry_name) +
                               QStringLiteral(".desktop"))
        .toStdString();
}

std::string exec_value(const std::string &executable_path)
{
    // Inside a quoted argument '"', '`', '$' and '\' take a backslash; the
    // string-value escape then doubles every backslash; '%' is written "%%".
    std::string quoted = "\"";
    for (char c : executable_path) {
        if (c == '"' || c == '`' || c == '$' || c == '\\')
            quoted += '\\';
        quoted += c;
    }
    quoted += '"';
    std::string value;
    for (char c : quoted) {
        if (c == '\\')
            value += "\\\\";
        else if (c == '%')
            value += "%%";
        else
            value += c;
    }
    return value + " --minimized";
}

platform::AutostartResult set(const std::string &entry_name, bool enabled, const std::string &executable_path)
{
    using Status = platform::AutostartResult::Status;
    const QString path = QString::fromStdString(entry_path(entry_name));
    if (!enabled) {
        if (!QFileInfo::exists(path))
            return {Status::was_absent, {}};
        QFile file(path);
        if (!file.remove())
            return {Status::failed, file.errorString().toStdString()};
        return {Status::disabled, {}};
    }
    if (executable_path.empty() || executable_path.find_first_of("\r\n") != std::string::npos)
        return {Status::failed, "invalid executable path"};
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return {Status::failed, "cannot create " + QFileInfo(path).absolutePath().toStdString()};
    const std::string name = entry_name.find_first_of("\r\n") == std::string::npos ? entry_name : "Tempovia";
    const std::string text = "[Desktop Entry]\n"
                             "Type=Application\n"
                             "Name=" + name + "\n"
                             "Exec=" + exec_value(executable_path) + "\n"
                             "Terminal=false\n"
                             "X-GNOME-Autostart-enabled=true\n";
    QString error;
    if (!write_file_atomically(path, QByteArray::fromStdString(text), &error))
        return {Status::failed, error.toStdString()};
    return {Status::enabled, {}};
}

bool registered(const std::string &entry_name)
{
    return QFileInfo::exists(QString::fromStdString(entry_path(entry_name)));
}

} // namespace xdg_autostart
