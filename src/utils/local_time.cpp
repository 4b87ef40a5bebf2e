#include "utils/local_time.h"

#include "platform/ascii_text.h"
#include "platform/broken_down_time.h"
#include "utils/pymath.h"

#include <QRegularExpression>

#include <chrono>
#include <ctime>

namespace {

constexpr std::int64_t kUsecPerDay = 86'400'000'000LL;
// Made at compile time: a LocalDateTime at namespace scope in another file
// may be built before this file's dynamic initialisers run.
constexpr QDate kEpoch = QDate::fromJulianDay(2440588); // 1970-01-01

} // namespace

LocalDateTime::LocalDateTime(const QDate &date, const QTime &time, int microsecond)
{
    if (!date.isValid() || !time.isValid())
        return;
    const std::int64_t day_usecs = static_cast<std::int64_t>(time.msecsSinceStartOfDay()) * 1000;
    const std::int64_t frac = microsecond >= 0 ? (day_usecs / 1'000'000) * 1'000'000 + microsecond : day_usecs;
    usecs_ = kEpoch.daysTo(date) * kUsecPerDay + frac;
    valid_ = true;
}

LocalDateTime LocalDateTime::now()
{
    const auto tp = std::chrono::system_clock::now();
    const auto us_total = std::chrono::duration_cast<std::chrono::microseconds>(tp.time_since_epoch()).count();
    const std::time_t secs = static_cast<std::time_t>(pymath::floor_div(us_total, 1'000'000));
    const std::int64_t micro = us_total - static_cast<std::int64_t>(secs) * 1'000'000;
    // The readings of one second on one thread (a tracking pass takes several)
    // share one conversion to local time; the next second converts afresh, so
    // a daylight-saving change is followed to the second.
    struct Converted
    {
        std::time_t secs = 0;
        std::int64_t local_usecs = 0;
        bool valid = false;
    };
    thread_local Converted last;
    if (!last.valid || last.secs != secs) {
        const std::tm tm = local_tm(secs);
        last.local_usecs = LocalDateTime(QDate(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday),
                                         QTime(tm.tm_hour, tm.tm_min, tm.tm_sec), 0)
                               .usecs_;
        last.secs = secs;
        last.valid = true;
    }
    return from_usecs(last.local_usecs + micro);
}

LocalDateTime LocalDateTime::from_qdatetime(const QDateTime &dt)
{
    return LocalDateTime(dt.date(), dt.time());
}

namespace {

// The digits text[from, from + count) as a number; -1 when one is not an
// ASCII digit.
int ascii_number(const QChar *text, int from, int count)
{
    int value = 0;
    for (int i = from; i < from + count; ++i) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9')
            return -1;
        value = value * 10 + (c - u'0');
    }
    return value;
}

// The stored form, "YYYY-MM-DDTHH:MM:SS" with or without ".ffffff", read
// digit by digit: every stored session's times come through here. Answers
// false when the text has another form, which the pattern then reads.
bool parse_stored_form(const QString &text, std::optional<LocalDateTime> &out)
{
    const qsizetype n = text.size();
    if (n != 19 && n != 26)
        return false;
    const QChar *c = text.constData();
    if (c[4] != u'-' || c[7] != u'-' || (c[10] != u'T' && c[10] != u' ') || c[13] != u':' || c[16] != u':'
        || (n == 26 && c[19] != u'.' && c[19] != u','))
        return false;
    const int year = ascii_number(c, 0, 4);
    const int month = ascii_number(c, 5, 2);
    const int day = ascii_number(c, 8, 2);
    const int hour = ascii_number(c, 11, 2);
    const int minute = ascii_number(c, 14, 2);
    const int second = ascii_number(c, 17, 2);
    const int micro = n == 26 ? ascii_number(c, 20, 6) : 0;
    if (year < 0 || month < 0 || day < 0 || hour < 0 || minute < 0 || second < 0 || micro < 0)
        return false;
    const QDate date(year, month, day);
    const QTime time(hour, minute, second);
    if (!date.isValid() || !time.isValid())
        out = std::nullopt;
    else
        out = LocalDateTime(date, time, micro);
    return true;
}

} // namespace

std::optional<LocalDateTime> LocalDateTime::parse(const QString &text)
{
    if (std::optional<LocalDateTime> stored; parse_stored_form(text, stored))
        return stored;
    static const QRegularExpression re(QStringLiteral(
        R"(^\s*(\d{4})-(\d{2})-(\d{2})(?:[T ](\d{2}):(\d{2})(?::(\d{2})(?:[.,](\d{1,6}))?)?)?\s*$)"));
    const auto m = re.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    const QDate date(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    const int h = m.captured(4).isEmpty() ? 0 : m.captured(4).toInt();
    const int mi = m.captured(5).isEmpty() ? 0 : m.captured(5).toInt();
    const int s = m.captured(6).isEmpty() ? 0 : m.captured(6).toInt();
    const QTime time(h, mi, s);
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    int micro = 0;
    if (!m.captured(7).isEmpty()) {
        QString frac = m.captured(7);
        while (frac.size() < 6)
            frac += QLatin1Char('0');
        micro = frac.toInt();
    }
    return LocalDateTime(date, time, micro);
}

QDate LocalDateTime::date() const
{
    return kEpoch.addDays(pymath::floor_div(usecs_, kUsecPerDay));
}

QTime LocalDateTime::time() const
{
    const std::int64_t in_day = pymath::floor_mod(usecs_, kUsecPerDay);
    return QTime::fromMSecsSinceStartOfDay(static_cast<int>(in_day / 1000));
}

int LocalDateTime::microsecond() const
{
    return static_cast<int>(pymath::floor_mod(usecs_, 1'000'000));
}

// The texts are written digit by digit: these run for every stored session
// and every second's figures, where Qt's formatter costs far more.
QString LocalDateTime::to_iso() const
{
    if (!valid_)
        return {};
    const QDate day = date();
    const int year = day.year();
    if (year < 1 || year > 9999) {
        QString out = date_str() + QLatin1Char('T') + time_str();
        if (const int us = microsecond(); us != 0)
            out += QStringLiteral(".%1").arg(us, 6, 10, QLatin1Char('0'));
        return out;
    }
    const int us = microsecond();
    const std::int64_t secs = pymath::floor_mod(usecs_, kUsecPerDay) / 1'000'000;
    QString out(us != 0 ? 26 : 19, Qt::Uninitialized);
    QChar *p = out.data();
    p = ascii::put_digits(p, year, 4);
    *p++ = QLatin1Char('-');
    p = ascii::put_digits(p, day.month(), 2);
    *p++ = QLatin1Char('-');
    p = ascii::put_digits(p, day.day(), 2);
    *p++ = QLatin1Char('T');
    p = ascii::put_digits(p, static_cast<int>(secs / 3600), 2);
    *p++ = QLatin1Char(':');
    p = ascii::put_digits(p, static_cast<int>(secs / 60 % 60), 2);
    *p++ = QLatin1Char(':');
    p = ascii::put_digits(p, static_cast<int>(secs % 60), 2);
    if (us != 0) {
        *p++ = QLatin1Char('.');
        ascii::put_digits(p, us, 6);
    }
    return out;
}

QString LocalDateTime::date_str() const
{
    const QDate day = date();
    const int year = day.year();
    if (year < 1 || year > 9999)
        return day.toString(kDateFormat);
    QString out(10, Qt::Uninitialized);
    QChar *p = ascii::put_digits(out.data(), year, 4);
    *p++ = QLatin1Char('-');
    p = ascii::put_digits(p, day.month(), 2);
    *p++ = QLatin1Char('-');
    ascii::put_digits(p, day.day(), 2);
    return out;
}

QString LocalDateTime::time_str() const
{
    const std::int64_t secs = pymath::floor_mod(usecs_, kUsecPerDay) / 1'000'000;
    QString out(8, Qt::Uninitialized);
    QChar *p = ascii::put_digits(out.data(), static_cast<int>(secs / 3600), 2);
    *p++ = QLatin1Char(':');
    p = ascii::put_digits(p, static_cast<int>(secs / 60 % 60), 2);
    *p++ = QLatin1Char(':');
    ascii::put_digits(p, static_cast<int>(secs % 60), 2);
    return out;
}

QString LocalDateTime::format(const QString &qt_format) const
{
    return to_qdatetime().toString(qt_format);
}

QDateTime LocalDateTime::to_qdatetime() const
{
    return QDateTime(date(), time(), Qt::UTC);
}

LocalDateTime LocalDateTime::add_secs(double seconds) const
{
    return from_usecs(usecs_ + static_cast<std::int64_t>(seconds * 1'000'000.0));
}

LocalDateTime LocalDateTime::add_days(int days) const
{
    return from_usecs(usecs_ + static_cast<std::int64_t>(days) * kUsecPerDay);
}

double LocalDateTime::secs_to(const LocalDateTime &other) const
{
    // Python's timedelta.total_seconds(): microseconds / 10**6.
    return static_cast<double>(other.usecs_ - usecs_) / 1'000'000.0;
}

QString today_str()
{
    return LocalDateTime::now().date_str();
}
