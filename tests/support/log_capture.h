#pragma once

#include <QString>
#include <QStringList>

#include <memory>

namespace spdlog::sinks {
class sink;
}

// Collects what is logged through spdlog's default logger while the object
// lives, as "LEVEL | message" lines (the app.log form without the time).
class LogCapture
{
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture &) = delete;
    LogCapture &operator=(const LogCapture &) = delete;

    QStringList lines() const;
    // Lines that contain `text`.
    QStringList matching(const QString &text) const;
    void clear();

private:
    std::shared_ptr<spdlog::sinks::sink> sink_;
};
