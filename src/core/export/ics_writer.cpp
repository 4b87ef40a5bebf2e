#include "core/export/ics_writer.h"

#include "utils/local_time.h"

QString format_ics_time(const QString &iso)
{
    if (iso.isEmpty())
        return QString();
    const auto t = LocalDateTime::parse(iso);
    if (!t)
        return QString();
    return t->format(QStringLiteral("yyyyMMdd'T'HHmmss"));
}

QString escape_ics_text(const QString &text)
{
    QString out;
    out.reserve(text.size() + 8);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        switch (c.unicode()) {
        case '\\':
            out += QLatin1String("\\\\");
            break;
        case ';':
            out += QLatin1String("\\;");
            break;
        case ',':
            out += QLatin1String("\\,");
            break;
        case '\r':
            out += QLatin1Char(' ');
            if (i + 1 < text.size() && text[i + 1] == QLatin1Char('\n'))
                ++i; // CR LF is one line break
            break;
        case '\t':
            out += c;
            break;
        default:
            if (c.unicode() < 0x20 || c.unicode() == 0x7f)
                out += QLatin1Char(' ');
            else
                out += c;
            break;
        }
    }
    return out;
}

void append_ics_line(QByteArray &out, const QByteArray &line)
{
    constexpr qsizetype kMaxOctets = 75;
    qsizetype pos = 0;
    qsizetype room = kMaxOctets;
    while (line.size() - pos > room) {
        qsizetype cut = pos + room;
        // Step back to the first byte of a UTF-8 sequence.
        while (cut > pos && (static_cast<unsigned char>(line[cut]) & 0xC0) == 0x80)
            --cut;
        out.append(line.constData() + pos, cut - pos);
        out.append("\r\n ", 3);
        pos = cut;
        room = kMaxOctets - 1; // the leading space counts
    }
    out.append(line.constData() + pos, line.size() - pos);
    out.append("\r\n", 2);
}
