#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>

#include <cstdint>
#include <optional>

// A naive wall-clock timestamp with microseconds: the local date and time as the
// clock shows it, with no zone. Differences are plain wall-clock arithmetic, so
// a DST change never adds or loses an hour. ISO text is "YYYY-MM-DDTHH:MM:SS",
// followed by ".ffffff" unless the microseconds are zero.
class LocalDateTime
{
public:
    LocalDateTime() = default;
    LocalDateTime(const QDate &date, const QTime &time, int microsecond = -1);

    static LocalDateTime now();
    static LocalDateTime from_qdatetime(const QDateTime &dt); // takes its wall-clock fields
    static LocalDateTime from_usecs(std::int64_t usecs) { LocalDateTime t; t.usecs_ = usecs; t.valid_ = true; return t; }
    // Accepts "YYYY-MM-DD", "YYYY-MM-DD[T ]HH:MM", "...:SS", "...:SS.fff" and "...:SS.ffffff".
    static std::optional<LocalDateTime> parse(const QString &text);

    bool is_valid() const { return valid_; }
    QDate date() const;
    QTime time() const;               // millisecond precision
    int microsecond() const;          // 0..999999
    std::int64_t usecs() const { return usecs_; } // since 1970-01-01T00:00:00 wall clock

    QString to_iso() const;           // Python's isoformat()
    QString date_str() const;         // "%Y-%m-%d"
    QString time_str() const;         // "%H:%M:%S"
    QString format(const QString &qt_format) const; // Qt format over the wall-clock fields
    QDateTime to_qdatetime() const;   // Qt::UTC spec carrying the wall-clock fields

    LocalDateTime add_secs(double seconds) const;
    LocalDateTime add_days(int days) const;
    double secs_to(const LocalDateTime &other) const; // other - this, in seconds

    auto operator<=>(const LocalDateTime &o) const { return usecs_ <=> o.usecs_; }
    bool operator==(const LocalDateTime &o) const { return usecs_ == o.usecs_ && valid_ == o.valid_; }

private:
    std::int64_t usecs_ = 0;
    bool valid_ = false;
};

// The stored forms of a date ("%Y-%m-%d") and of a time of day ("%H:%M:%S"),
// as Qt formats.
inline const QString kDateFormat = QStringLiteral("yyyy-MM-dd");
inline const QString kTimeFormat = QStringLiteral("HH:mm:ss");

QString today_str(); // local date as "%Y-%m-%d"
