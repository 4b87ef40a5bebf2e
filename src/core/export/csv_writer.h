#pragma once

#include <QByteArray>

#include <cstddef>

// Semicolon-separated CSV as spreadsheets open it: records end with CR LF,
// a field is quoted (RFC 4180, quotes doubled) only when it holds ";", '"',
// CR or LF. A text field that a spreadsheet would take for a formula (it
// begins with "=", "+", "-", "@", a tab or CR) gets a leading apostrophe,
// so a window title from a web page never becomes a live formula.
class CsvWriter
{
public:
    explicit CsvWriter(QByteArray &out) : out_(out) {}

    // A UTF-8 text field; neutralised and quoted as needed.
    void text_field(const char *utf8, std::size_t size);
    void text_field(const QByteArray &utf8) { text_field(utf8.constData(), static_cast<std::size_t>(utf8.size())); }
    // A field written as it is (numbers): only quoted when it needs it.
    void plain_field(const char *utf8, std::size_t size);
    void end_record();

    static constexpr char kSeparator = ';';

private:
    void separator();
    void write(const char *utf8, std::size_t size, bool neutralise);

    QByteArray &out_;
    bool first_in_record_ = true;
};
