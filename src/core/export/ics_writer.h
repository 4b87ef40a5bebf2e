#pragma once

#include <QByteArray>
#include <QString>

// iCalendar (RFC 5545) pieces of the calendar export.

// A stored ISO local time ("2025-03-10T14:05:09[.ffffff]") as a floating
// local date-time "20250310T140509" (fraction dropped, no zone); an empty
// text when the value is missing or not a date-time. Never fails.
QString format_ics_time(const QString &iso);

// A TEXT value: "\" becomes "\\", ";" "\;" and "," "\,"; a line break (LF,
// CR or CR LF) becomes one space, and other control characters a space too.
QString escape_ics_text(const QString &text);

// Appends one content line, folded at 75 octets (never inside a UTF-8
// sequence), continuation lines starting with a space, each ended by CR LF.
void append_ics_line(QByteArray &out, const QByteArray &line);
inline void append_ics_line(QByteArray &out, const QString &line) { append_ics_line(out, line.toUtf8()); }
