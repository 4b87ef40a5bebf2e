// A ShapedLabel draws the very pixels a QLabel draws for the same text, sheet
// and size: the card lines that hold colour emoji in both looks, at a device
// pixel ratio of 1 and 2, squeezed or given room; a new font or colour is
// drawn at the next paint, never a kept picture of the old one.
#include "ui/boards/task_fields.h"
#include "ui/theme.h"
#include "ui/widgets/shaped_label.h"

#include <QImage>
#include <QLabel>
#include <QtTest>

namespace {

QImage painted(QLabel &label, const QString &ground, qreal ratio)
{
    QImage img(label.size() * ratio, QImage::Format_ARGB32_Premultiplied);
    img.setDevicePixelRatio(ratio);
    img.fill(QColor(ground));
    label.render(&img, QPoint(), QRegion(), QWidget::RenderFlags());
    return img;
}

// The label and a QLabel of the same text, sheet and size, painted on `ground`.
std::pair<QImage, QImage> both(const QString &text, const QString &sheet, const QString &ground, qreal ratio,
                               int width_change)
{
    QLabel plain;
    plain.setTextFormat(Qt::PlainText);
    plain.setText(text);
    plain.setStyleSheet(sheet);
    ShapedLabel shaped(text);
    shaped.setStyleSheet(sheet);
    plain.ensurePolished();
    shaped.ensurePolished();
    if (shaped.sizeHint() != plain.sizeHint() || shaped.minimumSizeHint() != plain.minimumSizeHint())
        return {};
    const QSize size = plain.sizeHint() + QSize(width_change, 6);
    plain.resize(size);
    shaped.resize(size);
    return {painted(plain, ground, ratio), painted(shaped, ground, ratio)};
}

QString first_difference(const QImage &want, const QImage &got)
{
    if (want.isNull() || got.isNull())
        return QStringLiteral("the size hints differ");
    if (want.size() != got.size())
        return QStringLiteral("sizes differ");
    for (int y = 0; y < want.height(); ++y)
        for (int x = 0; x < want.width(); ++x)
            if (want.pixel(x, y) != got.pixel(x, y))
                return QStringLiteral("(%1, %2): %3 instead of %4")
                    .arg(x)
                    .arg(y)
                    .arg(QColor::fromRgba(got.pixel(x, y)).name(QColor::HexArgb),
                         QColor::fromRgba(want.pixel(x, y)).name(QColor::HexArgb));
    return {};
}

} // namespace

class TestShapedLabel : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void paints_as_a_label_data();
    void paints_as_a_label();
    void a_new_font_or_colour_is_drawn();
};

void TestShapedLabel::paints_as_a_label_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("sheet");
    QTest::addColumn<QString>("ground");
    QTest::addColumn<qreal>("ratio");
    QTest::addColumn<int>("width_change");

    for (const bool dark : {true, false}) {
        const ColorTable &c = dark ? ThemeColors::DARK : ThemeColors::LIGHT;
        const QString look = dark ? QStringLiteral("dark") : QStringLiteral("light");
        const QString small = QStringLiteral("color: ") + c.text_dim + QStringLiteral("; font-size: 11px;");
        const QString icon =
            QStringLiteral("font-size: 14px; background: transparent; border: none; margin-right: 2px;");
        const QString dust = QStringLiteral("color: ") + c.warning + QStringLiteral("; font-size: 10px; font-weight: bold;");
        const QString check = QStringLiteral("color: ") + c.success + QStringLiteral("; font-size: 11px; font-weight: bold;");
        QList<std::pair<QString, QString>> lines;
        for (const task_fields::Priority &p : task_fields::priorities())
            lines.append({p.icon, icon});
        lines.append({QStringLiteral("📁 Tempovia | 🔑 export-crash"), small});
        lines.append({QStringLiteral("🔑 отчёт"), small});
        lines.append({QStringLiteral("🕸️ Пылится уже 5 дн."), dust});
        lines.append({QStringLiteral("☑ 1/3"), check});
        lines.append({QStringLiteral("Потрачено: 1ч 10м"), small});
        // A label with a frame of its own: the frame, and the text indented.
        lines.append({QStringLiteral("📁 Tempovia"), small + QStringLiteral(" border: 1px solid ") + c.border
                                                      + QStringLiteral("; border-radius: 3px;")});
        // Text of another script in a line with an emoji.
        lines.append({QStringLiteral("📁 Сайт | 🔑 日本語"), small});
        for (const qreal ratio : {1.0, 2.0}) {
            for (const auto &[text, sheet] : lines) {
                const QString name = look + QStringLiteral(" x%1 ").arg(ratio) + text;
                QTest::newRow(qPrintable(name)) << text << sheet << c.bg_card << ratio << 6;
                // A card narrower than its line cuts the text at the label's edge.
                QTest::newRow(qPrintable(name + QStringLiteral(" squeezed")))
                    << text << sheet << c.bg_card << ratio << -12;
            }
        }
    }
}

void TestShapedLabel::paints_as_a_label()
{
    QFETCH(QString, text);
    QFETCH(QString, sheet);
    QFETCH(QString, ground);
    QFETCH(qreal, ratio);
    QFETCH(int, width_change);
    const auto [want, got] = both(text, sheet, ground, ratio, width_change);
    QCOMPARE(first_difference(want, got), QString());
}

void TestShapedLabel::a_new_font_or_colour_is_drawn()
{
    const QString text = QStringLiteral("📁 Tempovia | 🔑 export-crash");
    const QString ground = ThemeColors::DARK.bg_card;
    ShapedLabel shaped(text);
    QLabel plain;
    plain.setTextFormat(Qt::PlainText);
    plain.setText(text);
    const auto compare = [&](const QString &sheet) {
        shaped.setStyleSheet(sheet);
        plain.setStyleSheet(sheet);
        const QSize size = plain.sizeHint() + QSize(4, 4);
        shaped.resize(size);
        plain.resize(size);
        return first_difference(painted(plain, ground, 1.0), painted(shaped, ground, 1.0));
    };
    const QImage before = (compare(QStringLiteral("color: #8b949e; font-size: 11px;")), painted(shaped, ground, 1.0));
    // Another colour: the text changes, the emoji do not.
    QCOMPARE(compare(QStringLiteral("color: #3fb950; font-size: 11px;")), QString());
    QVERIFY(painted(shaped, ground, 1.0) != before);
    // Another size, then another weight.
    QCOMPARE(compare(QStringLiteral("color: #3fb950; font-size: 14px;")), QString());
    QCOMPARE(compare(QStringLiteral("color: #3fb950; font-size: 14px; font-weight: bold;")), QString());
    // A font set on the widget.
    shaped.setStyleSheet(QString());
    plain.setStyleSheet(QString());
    QFont font = shaped.font();
    font.setPixelSize(17);
    shaped.setFont(font);
    plain.setFont(font);
    shaped.resize(plain.sizeHint());
    plain.resize(plain.sizeHint());
    QCOMPARE(first_difference(painted(plain, ground, 1.0), painted(shaped, ground, 1.0)), QString());
    // Back to the first look: the same pixels as at first.
    QCOMPARE(compare(QStringLiteral("color: #8b949e; font-size: 11px;")), QString());
    QCOMPARE(painted(shaped, ground, 1.0), before);
}

QTEST_MAIN(TestShapedLabel)
#include "test_shaped_label.moc"
