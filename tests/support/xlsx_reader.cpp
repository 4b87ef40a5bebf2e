#include "support/xlsx_reader.h"

#include <QProcess>
#include <QRegularExpression>
#include <QXmlStreamReader>

namespace {

std::optional<QByteArray> member(const QString &path, const QString &name)
{
    QProcess unzip;
    unzip.start(QStringLiteral("unzip"), {QStringLiteral("-p"), path, name});
    if (!unzip.waitForFinished(60000) || unzip.exitStatus() != QProcess::NormalExit || unzip.exitCode() != 0)
        return std::nullopt;
    return unzip.readAllStandardOutput();
}

QStringList shared_strings(const QString &path)
{
    QStringList out;
    const auto xml = member(path, QStringLiteral("xl/sharedStrings.xml"));
    if (!xml)
        return out;
    QXmlStreamReader r(*xml);
    QString current;
    bool in_si = false;
    while (!r.atEnd()) {
        r.readNext();
        if (r.isStartElement() && r.name() == QLatin1String("si")) {
            in_si = true;
            current.clear();
        } else if (r.isStartElement() && r.name() == QLatin1String("t") && in_si) {
            current += r.readElementText();
        } else if (r.isEndElement() && r.name() == QLatin1String("si")) {
            out << current;
            in_si = false;
        }
    }
    return out;
}

void read_sheet(const QByteArray &xml, const QStringList &strings, XlsxSheet &sheet)
{
    QXmlStreamReader r(xml);
    XlsxCell cell;
    QString ref;
    while (!r.atEnd()) {
        r.readNext();
        if (!r.isStartElement()) {
            if (r.isEndElement() && r.name() == QLatin1String("c")) {
                if (cell.type == QLatin1String("s"))
                    cell.value = strings.value(cell.value.toInt());
                sheet.cells.insert(ref, cell);
                static const QRegularExpression digits(QStringLiteral("\\d+"));
                sheet.rows = std::max(sheet.rows, digits.match(ref).captured(0).toInt());
            }
            continue;
        }
        const auto a = r.attributes();
        if (r.name() == QLatin1String("col")) {
            for (int c = a.value("min").toInt(); c <= a.value("max").toInt(); ++c)
                sheet.widths.insert(c - 1, a.value("width").toDouble());
        } else if (r.name() == QLatin1String("c")) {
            ref = a.value("r").toString();
            cell = XlsxCell{a.value("t").toString(), QString(), a.value("s").toInt()};
        } else if (r.name() == QLatin1String("v") || r.name() == QLatin1String("t")) {
            cell.value += r.readElementText();
        }
    }
}

QList<XlsxStyle> read_styles(const QByteArray &xml)
{
    struct Font { bool bold = false; QString color; };
    struct Fill { QString pattern, fg, bg; };
    QList<Font> fonts;
    QList<Fill> fills;
    QList<XlsxStyle> styles;
    QXmlStreamReader r(xml);
    QString section;
    while (!r.atEnd()) {
        r.readNext();
        if (r.isEndElement() && (r.name() == QLatin1String("fonts") || r.name() == QLatin1String("fills")
                                 || r.name() == QLatin1String("cellXfs")))
            section.clear();
        if (!r.isStartElement())
            continue;
        const auto a = r.attributes();
        const QString name = r.name().toString();
        if (name == QLatin1String("fonts") || name == QLatin1String("fills") || name == QLatin1String("cellXfs")) {
            section = name;
        } else if (section == QLatin1String("fonts")) {
            if (name == QLatin1String("font"))
                fonts.append(Font{});
            else if (name == QLatin1String("b"))
                fonts.last().bold = true;
            else if (name == QLatin1String("color"))
                fonts.last().color = a.value("rgb").toString();
        } else if (section == QLatin1String("fills")) {
            if (name == QLatin1String("fill"))
                fills.append(Fill{});
            else if (name == QLatin1String("patternFill"))
                fills.last().pattern = a.value("patternType").toString();
            else if (name == QLatin1String("fgColor"))
                fills.last().fg = a.value("rgb").toString();
            else if (name == QLatin1String("bgColor"))
                fills.last().bg = a.value("rgb").toString();
        } else if (section == QLatin1String("cellXfs")) {
            if (name == QLatin1String("xf")) {
                XlsxStyle s;
                const Font f = fonts.value(a.value("fontId").toInt());
                const Fill fill = fills.value(a.value("fillId").toInt());
                s.bold = f.bold;
                s.font_color = f.color;
                s.pattern = fill.pattern;
                s.fg_color = fill.fg;
                s.bg_color = fill.bg;
                styles.append(s);
            } else if (name == QLatin1String("alignment")) {
                styles.last().horizontal = a.value("horizontal").toString();
                styles.last().vertical = a.value("vertical").toString();
            }
        }
    }
    return styles;
}

} // namespace

XlsxBook read_xlsx(const QString &path)
{
    XlsxBook book;
    const auto workbook = member(path, QStringLiteral("xl/workbook.xml"));
    const auto styles = member(path, QStringLiteral("xl/styles.xml"));
    if (!workbook || !styles) {
        book.error = QStringLiteral("not a workbook: ") + path;
        return book;
    }
    const QStringList strings = shared_strings(path);
    int active = 0;
    QXmlStreamReader r(*workbook);
    while (!r.atEnd()) {
        r.readNext();
        if (!r.isStartElement())
            continue;
        if (r.name() == QLatin1String("workbookView"))
            active = r.attributes().value("activeTab").toInt();
        if (r.name() == QLatin1String("sheet")) {
            XlsxSheet sheet;
            sheet.name = r.attributes().value("name").toString();
            book.sheets.append(sheet);
        }
    }
    for (qsizetype i = 0; i < book.sheets.size(); ++i) {
        // The writer names the parts after the sheets' order.
        const auto xml = member(path, QStringLiteral("xl/worksheets/sheet%1.xml").arg(i + 1));
        if (!xml) {
            book.error = QStringLiteral("missing sheet part %1").arg(i + 1);
            return book;
        }
        read_sheet(*xml, strings, book.sheets[i]);
    }
    book.active_sheet = book.sheets.value(active).name;
    book.styles = read_styles(*styles);
    return book;
}
