// A WrappedLabel's sizes are a QLabel's: measured once per width, and again
// after any change of what they are made of.
#include "ui/widgets/wrapped_label.h"

#include <QtTest>

#include <functional>

namespace {

using Change = std::function<void(QLabel &)>;

const QString kRich = QStringLiteral("<span style='color:#94a3b8'>🔹 Новичок фокуса</span> и ещё <b>несколько слов</b>, "
                                     "чтобы строка переносилась<br>💡 вторая строка");

struct Sizes
{
    QSize hint;
    QSize minimum;
    QList<int> heights;
    bool operator==(const Sizes &) const = default;
};

Sizes measured(const QLabel &label)
{
    Sizes s{label.sizeHint(), label.minimumSizeHint(), {}};
    for (const int width : {40, 90, 160, 260, 400, 90})
        s.heights.append(label.heightForWidth(width));
    return s;
}

char *describe(const Sizes &s)
{
    QString out = QStringLiteral("hint %1x%2 minimum %3x%4 heights")
                      .arg(s.hint.width())
                      .arg(s.hint.height())
                      .arg(s.minimum.width())
                      .arg(s.minimum.height());
    for (const int h : s.heights)
        out += QStringLiteral(" %1").arg(h);
    return qstrdup(qPrintable(out));
}

} // namespace

namespace QTest {
template <> char *toString(const Sizes &s) { return describe(s); }
} // namespace QTest

Q_DECLARE_METATYPE(Change)

class TestWrappedLabel : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void measures_as_a_label_data();
    void measures_as_a_label();
};

void TestWrappedLabel::measures_as_a_label_data()
{
    QTest::addColumn<Change>("change");
    QTest::newRow("nothing") << Change([](QLabel &) {});
    QTest::newRow("text") << Change([](QLabel &l) { l.setText(QStringLiteral("<b>Другой</b> текст 🔥 подлиннее, на пару строк")); });
    QTest::newRow("same text again") << Change([](QLabel &l) { l.setText(kRich); });
    QTest::newRow("plain format") << Change([](QLabel &l) { l.setTextFormat(Qt::PlainText); });
    QTest::newRow("sheet font") << Change([](QLabel &l) { l.setStyleSheet(QStringLiteral("font-size: 19px;")); });
    QTest::newRow("sheet padding") << Change([](QLabel &l) { l.setStyleSheet(QStringLiteral("padding: 4px 9px;")); });
    QTest::newRow("widget font") << Change([](QLabel &l) {
        QFont font = l.font();
        font.setPixelSize(8);
        l.setFont(font);
    });
    QTest::newRow("contents margins") << Change([](QLabel &l) { l.setContentsMargins(7, 3, 11, 5); });
    QTest::newRow("margin") << Change([](QLabel &l) { l.setMargin(6); });
    QTest::newRow("indent") << Change([](QLabel &l) { l.setIndent(12); });
    QTest::newRow("frame") << Change([](QLabel &l) { l.setFrameShape(QFrame::Box); });
    QTest::newRow("no wrap") << Change([](QLabel &l) { l.setWordWrap(false); });
    QTest::newRow("alignment") << Change([](QLabel &l) { l.setAlignment(Qt::AlignRight | Qt::AlignBottom); });
    QTest::newRow("minimum width") << Change([](QLabel &l) { l.setMinimumWidth(220); });
    QTest::newRow("maximum width") << Change([](QLabel &l) { l.setMaximumWidth(120); });
    QTest::newRow("size policy") << Change([](QLabel &l) { l.setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Minimum); });
    QTest::newRow("selectable") << Change([](QLabel &l) { l.setTextInteractionFlags(Qt::TextSelectableByMouse); });
}

void TestWrappedLabel::measures_as_a_label()
{
    QFETCH(Change, change);
    QWidget window;
    QLabel plain(&window);
    WrappedLabel wrapped(QString(), &window);
    for (QLabel *label : {&plain, static_cast<QLabel *>(&wrapped)}) {
        label->setWordWrap(true);
        label->setStyleSheet(QStringLiteral("font-size: 13px;"));
        label->setTextFormat(Qt::RichText);
        label->setText(kRich);
    }
    // Measured before (so that the sizes are kept), then changed.
    QCOMPARE(measured(wrapped), measured(plain));
    change(plain);
    change(wrapped);
    QCOMPARE(measured(wrapped), measured(plain));
    // Shown and laid out: the same sizes again, and the same place.
    window.resize(300, 200);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(measured(wrapped), measured(plain));
}

QTEST_MAIN(TestWrappedLabel)
#include "test_wrapped_label.moc"
