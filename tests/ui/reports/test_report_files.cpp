// How a report's pictures are laid out by Qt: a picture under a caption
// stands on a line of its own (no gap of its own height above it), and in
// print a picture in a table cell is narrowed to the cell's share of the
// page, so the cells beside it keep their width.
#include "support/report_fixture.h"
#include "ui/reports/report_files.h"
#include "ui/reports/report_images.h"

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextDocument>
#include <QtTest>

namespace {

QString picture(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return QStringLiteral("<img src='data:image/png;base64,") + QString::fromLatin1(bytes.toBase64())
           + QStringLiteral("' width='650'>");
}

// A day block as the week report writes it: the day beside its strip and,
// under a caption, its project picture.
QString day_block()
{
    return QStringLiteral("<table border='0' cellpadding='0' cellspacing='0' width='100%'><tr>"
                          "<td width='10%' valign='top'><b>Вт</b><br><span>04.03</span></td>"
                          "<td width='90%' valign='top'>")
           + picture(1000, 80)
           + QStringLiteral("<br><div style='margin-top: 8px; margin-bottom: 2px; font-size: 10pt; font-weight: bold;'>"
                            "Проекты:</div>")
           + picture(1000, 160) + QStringLiteral("</td></tr></table>");
}

} // namespace

class TestReportFiles : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void picture_under_a_caption_has_a_line_of_its_own();
    void printed_picture_fits_its_cell();
};

void TestReportFiles::picture_under_a_caption_has_a_line_of_its_own()
{
    QTextDocument document;
    document.setHtml(day_block());
    document.setTextWidth(800);
    const double before = document.size().height();
    report_files::separate_pictures(document);
    const double after = document.size().height();

    QStringList blocks;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
        blocks << block.text().replace(QChar::ObjectReplacementCharacter, QStringLiteral("[picture]")).trimmed();
    QVERIFY2(blocks.contains(QStringLiteral("Проекты:")), qPrintable(blocks.join('|')));
    QCOMPARE(blocks.at(blocks.indexOf(QStringLiteral("Проекты:")) + 1), QStringLiteral("[picture]"));
    // The 650 x 104 picture no longer stands under a gap of its own height.
    QVERIFY2(before - after > 80, qPrintable(QStringLiteral("%1 -> %2").arg(before).arg(after)));
    // Twice over changes nothing more.
    report_files::separate_pictures(document);
    QCOMPARE(document.size().height(), after);
}

void TestReportFiles::printed_picture_fits_its_cell()
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("day.pdf"));
    QVERIFY(report_files::write_pdf(path, QStringLiteral("<html><body>") + day_block() + QStringLiteral("</body></html>")));
    // The day's name and date unbroken beside the pictures.
    const QString text = report_probe::pdf_text(path);
    QVERIFY2(text.contains(QStringLiteral("Вт")) && text.contains(QStringLiteral("04.03")), qPrintable(text));
    // 1000 pixels over at most 90 % of the text width (about 5.6 in), not
    // the 650 px (6.8 in) that would push the first cell aside.
    const QStringList images = report_probe::pdf_images(path);
    QCOMPARE(images.size(), 2);
    for (const QString &line : images) {
        const QStringList columns = line.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
        QVERIFY2(columns.size() > 12 && columns[12].toInt() >= 170, qPrintable(line));
    }
}

QTEST_MAIN(TestReportFiles)
#include "test_report_files.moc"
