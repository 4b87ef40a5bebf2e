#include "core/export/csv_writer.h"

#include <cstring>

namespace {

bool needs_quotes(const char *s, std::size_t n)
{
    for (std::size_t i = 0; i < n; ++i) {
        const char c = s[i];
        if (c == CsvWriter::kSeparator || c == '"' || c == '\r' || c == '\n')
            return true;
    }
    return false;
}

bool looks_like_formula(const char *s, std::size_t n)
{
    if (n == 0)
        return false;
    switch (s[0]) {
    case '=':
    case '+':
    case '-':
    case '@':
    case '\t':
    case '\r':
        return true;
    default:
        return false;
    }
}

} // namespace

void CsvWriter::separator()
{
    if (!first_in_record_)
        out_.append(kSeparator);
    first_in_record_ = false;
}

void CsvWriter::write(const char *s, std::size_t n, bool neutralise)
{
    separator();
    const bool prefix = neutralise && looks_like_formula(s, n);
    if (!needs_quotes(s, n)) {
        if (prefix)
            out_.append('\'');
        out_.append(s, static_cast<qsizetype>(n));
        return;
    }
    out_.append('"');
    if (prefix)
        out_.append('\'');
    const char *end = s + n;
    while (s < end) {
        const char *quote = static_cast<const char *>(std::memchr(s, '"', static_cast<std::size_t>(end - s)));
        if (!quote) {
            out_.append(s, static_cast<qsizetype>(end - s));
            break;
        }
        out_.append(s, static_cast<qsizetype>(quote - s + 1));
        out_.append('"');
        s = quote + 1;
    }
    out_.append('"');
}

void CsvWriter::text_field(const char *utf8, std::size_t size)
{
    write(utf8, size, true);
}

void CsvWriter::plain_field(const char *utf8, std::size_t size)
{
    write(utf8, size, false);
}

void CsvWriter::end_record()
{
    out_.append("\r\n", 2);
    first_in_record_ = true;
}
