#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

// Reads back what a test needs of an .xlsx file (a zip of XML parts, opened
// with `unzip -p`): sheet names in order, cells with their type and style,
// column widths, and the font, fill and alignment of a cell style.
struct XlsxCell
{
    QString type;  // the "t" attribute: "s", "inlineStr", "str", "b"; empty for a number
    QString value; // the text, or the number as written
    int style = 0; // index into the cell formats
};

struct XlsxStyle
{
    bool bold = false;
    QString font_color; // "FFFFFFFF"
    QString pattern;    // "solid"
    QString fg_color, bg_color;
    QString horizontal, vertical;
};

struct XlsxSheet
{
    QString name;
    QMap<QString, XlsxCell> cells; // "A1" -> cell
    QMap<int, double> widths;      // column index (0 = A) -> width
    int rows = 0;                  // the highest row number with a cell
    QString text(const QString &ref) const { return cells.value(ref).value; }
};

struct XlsxBook
{
    QString error; // empty when the file was read
    QString active_sheet; // the "activeTab" sheet's name
    QList<XlsxSheet> sheets;
    QList<XlsxStyle> styles; // cellXfs in order
};

XlsxBook read_xlsx(const QString &path);
