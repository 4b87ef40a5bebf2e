#pragma once

#include "platform/numeric_locale.h"

#include <QString>

#include <variant>
#include <vector>

struct lxw_workbook;
struct lxw_worksheet;
struct lxw_format;

// A small XLSX writer over libxlsxwriter: sheets in order, rows appended from
// column A, one header style, column widths. Rows stream to temporary files
// (constant memory), so a year of sessions never sits in memory as cells.
// The file appears at `path` only when save() succeeds: it is written beside
// it under a temporary name and renamed over it. Failures throw
// std::runtime_error with the writer's or the system's text. Use it on one
// thread: the writer formats numbers with the C library, so for the
// workbook's life that thread writes them with a decimal point whatever the
// locale.
class XlsxWorkbook
{
public:
    using Cell = std::variant<std::monostate, QString, double>;

    // Header cells: bold white text on a solid fill of `fill_rgb`, centred
    // both ways.
    XlsxWorkbook(const QString &path, unsigned fill_rgb);
    ~XlsxWorkbook();
    XlsxWorkbook(const XlsxWorkbook &) = delete;
    XlsxWorkbook &operator=(const XlsxWorkbook &) = delete;

    // Starts a new sheet after the existing ones; later rows go there.
    void add_sheet(const QString &name);
    void append_header(const std::vector<QString> &texts);
    void append_row(const std::vector<Cell> &cells);
    // Width of the column named by its index (0 = A) on the current sheet.
    void set_column_width(int column, double width);
    void save();

private:
    void check(int error, const char *what) const;

    platform::CNumericScope c_numbers_; // first made, last gone
    QString path_;
    QString temp_path_;
    lxw_workbook *workbook_ = nullptr;
    lxw_worksheet *sheet_ = nullptr;
    lxw_format *header_ = nullptr;
    unsigned row_ = 0;
    bool saved_ = false;
};
