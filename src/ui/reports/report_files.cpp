#include "ui/reports/report_files.h"

#include "core/export/export_file.h"
#include "ui/app_context.h"
#include "ui/prompter.h"
#include "ui/shell_actions.h"
#include "ui/wait_cursor.h"

#include <spdlog/spdlog.h>

#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QSaveFile>
#include <QTextBlock>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextImageFormat>
#include <QTextTable>
#include <QHash>
#include <QImage>
#include <QUrl>

#include <cmath>
#include <vector>

namespace report_files {

namespace {

bool fail(QString *error, const QSaveFile &file, const QString &path)
{
    if (error)
        *error = describe_file_error(file.errorString(), path);
    return false;
}

} // namespace

bool write_html(const QString &path, const QString &html, QString *error)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text))
        return fail(error, file, path);
    const QByteArray bytes = html.toUtf8();
    if (file.write(bytes) != bytes.size())
        return fail(error, file, path);
    if (!file.commit())
        return fail(error, file, path);
    return true;
}

QString take_pictures(QTextDocument &document, const QString &html)
{
    static const QString kPrefix = QStringLiteral("data:image/png;base64,");
    QString out;
    out.reserve(html.size() / 8);
    QHash<QString, QString> names; // by the picture's Base64 text
    qsizetype copied = 0;
    for (qsizetype at = html.indexOf(kPrefix); at >= 0; at = html.indexOf(kPrefix, copied)) {
        const qsizetype data = at + kPrefix.size();
        qsizetype end = data;
        while (end < html.size() && html[end] != QLatin1Char('\'') && html[end] != QLatin1Char('"'))
            ++end;
        const QString base64 = html.mid(data, end - data);
        QString name = names.value(base64);
        if (name.isNull()) {
            const QImage image = QImage::fromData(QByteArray::fromBase64(base64.toLatin1()), "PNG");
            if (image.isNull()) { // left to Qt, as written
                out += QStringView(html).mid(copied, end - copied);
                copied = end;
                continue;
            }
            name = QStringLiteral("report-picture-%1.png").arg(names.size());
            names.insert(base64, name);
            document.addResource(QTextDocument::ImageResource, QUrl(name), image);
        }
        out += QStringView(html).mid(copied, at - copied);
        out += name;
        copied = end;
    }
    out += QStringView(html).mid(copied);
    return out;
}

void separate_pictures(QTextDocument &document)
{
    std::vector<int> picture_starts;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        bool after_text = false;
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (fragment.charFormat().isImageFormat()) {
                if (after_text)
                    picture_starts.push_back(fragment.position());
                break;
            }
            after_text = after_text || !fragment.text().trimmed().isEmpty();
        }
    }
    QTextCursor cursor(&document);
    for (auto it = picture_starts.rbegin(); it != picture_starts.rend(); ++it) {
        cursor.setPosition(*it);
        QTextBlockFormat format = cursor.blockFormat();
        format.setTopMargin(0);
        format.setBottomMargin(0);
        cursor.insertBlock(format);
    }
}

namespace {

// The width a picture at `position` has room for: the text width `widest`,
// or inside a table cell whose column is given a share of its table, that
// share of the table's width less the cell's padding, border and spacing
// (tables inside tables from the outermost in). A picture wider than its
// cell would widen the column and crush the others.
double room_at(QTextDocument &document, int position, double widest)
{
    QTextCursor cursor(&document);
    cursor.setPosition(position);
    std::vector<QTextTable *> tables;
    for (QTextTable *table = cursor.currentTable(); table; table = qobject_cast<QTextTable *>(table->parentFrame()))
        tables.push_back(table);
    double room = widest;
    for (auto it = tables.rbegin(); it != tables.rend(); ++it) {
        const QTextTableFormat format = (*it)->format();
        double width = room;
        if (format.width().type() == QTextLength::PercentageLength)
            width = room * format.width().rawValue() / 100;
        else if (format.width().type() == QTextLength::FixedLength)
            width = std::min(room, format.width().rawValue());
        const double chrome = 2 * (format.cellPadding() + format.border()) + format.cellSpacing();
        const int column = (*it)->cellAt(position).column();
        const QList<QTextLength> constraints = format.columnWidthConstraints();
        if (column >= 0 && column < constraints.size() && constraints[column].type() == QTextLength::PercentageLength)
            width = width * constraints[column].rawValue() / 100;
        room = width - chrome - 2;
    }
    return room;
}

// QTextDocument::print lays a document without a page size out on the
// printer's page as at 96 dots per inch, inside 2 cm margins of its own, but
// takes pixel font sizes as the printer's own dots (a tenth of their size at
// 300 dpi). Before printing, pixel sizes become the points they show on
// screen, and pictures wider than the room they stand in (the text width,
// or their table cell's share of it), which would run off the page's right
// edge or crush the cells beside them, are narrowed to it, keeping their
// proportions.
void prepare_for_print(QTextDocument &document, const QPageLayout &layout)
{
    const double inches = layout.paintRect(QPageLayout::Inch).width() - 2 * (2 / 2.54);
    const double widest = std::floor(inches * 96) - 1;
    struct Change
    {
        int start, end;
        QTextCharFormat format;
    };
    std::vector<Change> changes;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            QTextCharFormat format = fragment.charFormat();
            bool changed = false;
            if (format.hasProperty(QTextFormat::FontPixelSize)) {
                const int pixels = format.intProperty(QTextFormat::FontPixelSize);
                format.clearProperty(QTextFormat::FontPixelSize);
                format.setFontPointSize(pixels * 72.0 / 96);
                changed = true;
            }
            if (format.isImageFormat()) {
                QTextImageFormat image = format.toImageFormat();
                const double room = std::floor(room_at(document, fragment.position(), widest));
                if (image.width() > room) {
                    if (image.height() > 0)
                        image.setHeight(image.height() * room / image.width());
                    image.setWidth(room);
                    format = image;
                    changed = true;
                }
            }
            if (changed)
                changes.push_back({fragment.position(), fragment.position() + fragment.length(), format});
        }
    }
    QTextCursor cursor(&document);
    for (const Change &change : changes) {
        cursor.setPosition(change.start);
        cursor.setPosition(change.end, QTextCursor::KeepAnchor);
        cursor.setCharFormat(change.format);
    }
}

} // namespace

bool write_pdf(const QString &path, const QString &html, QString *error)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return fail(error, file, path);
    {
        QPdfWriter writer(&file);
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setResolution(300);
        QPageLayout layout = writer.pageLayout();
        layout.setMargins(QMarginsF(15, 15, 15, 15));
        writer.setPageLayout(layout);
        QTextDocument document;
        document.setHtml(take_pictures(document, html));
        separate_pictures(document);
        document.setTextWidth(writer.width());
        prepare_for_print(document, writer.pageLayout());
        document.print(&writer);
    }
    // A write that failed anywhere above (a full disk) makes the commit fail.
    if (!file.commit())
        return fail(error, file, path);
    return true;
}

} // namespace report_files

namespace report_saving {

namespace {

void warn_failure(AppContext &context, QWidget *parent, const QString &error)
{
    spdlog::warn("Отчёт не сохранён: {}", error.toStdString());
    context.prompter().warning(parent, QStringLiteral("Ошибка сохранения"),
                               QStringLiteral("Не удалось сохранить отчёт.\n\n") + error);
}

} // namespace

QString ask_path(AppContext &context, QWidget *dialog, const QString &caption, const QString &suggested_name,
                 const QString &filter)
{
    return context.prompter().save_file_name(dialog, caption, suggested_name, filter);
}

bool save_html(AppContext &context, QWidget *dialog, const QString &path, const QString &html,
               const QString &log_prefix)
{
    QString error;
    if (!report_files::write_html(path, html, &error)) {
        warn_failure(context, dialog, error);
        return false;
    }
    context.shell().log_msg(log_prefix + path);
    return true;
}

bool save_pdf(AppContext &context, const QString &path, const QString &html, const QString &log_prefix,
              const QString &success_text)
{
    QString error;
    bool written = false;
    {
        const WaitCursor wait;
        written = report_files::write_pdf(path, html, &error);
    }
    QWidget *window = context.shell().window_widget();
    if (!written) {
        warn_failure(context, window, error);
        return false;
    }
    context.shell().log_msg(log_prefix + path);
    context.prompter().information(window, QStringLiteral("Успех"), success_text);
    return true;
}

} // namespace report_saving
