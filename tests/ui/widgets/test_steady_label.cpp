// A SteadyLabel holds a size that fits its text with any digits, in the font
// its style sheet gives it: set when it is polished, and again after each
// later font, sheet or length change.
#include "ui/widgets/steady_label.h"

#include <QtTest>

#include <functional>

namespace {

using Change = std::function<void(SteadyLabel &)>;

// Every same-length form of the label's text (one digit throughout) fits.
QString unfit_form(const SteadyLabel &label)
{
    for (char digit = '0'; digit <= '9'; ++digit) {
        QString form = label.text();
        for (QChar &c : form)
            if (c.isDigit())
                c = QLatin1Char(digit);
        QLabel plain;
        plain.setTextFormat(Qt::PlainText);
        plain.setStyleSheet(label.styleSheet());
        plain.setFont(label.font());
        plain.setText(form);
        if (plain.sizeHint().width() > label.width() || plain.sizeHint().height() > label.height())
            return form;
    }
    return {};
}

} // namespace

Q_DECLARE_METATYPE(Change)

class TestSteadyLabel : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void fits_its_look_data();
    void fits_its_look();
};

void TestSteadyLabel::fits_its_look_data()
{
    QTest::addColumn<Change>("before_show");
    QTest::addColumn<Change>("after_show");
    const QString timer = QStringLiteral("font-family:'Segoe UI',monospace;font-size:24px;font-weight:700;");
    const Change none = [](SteadyLabel &) {};
    QTest::newRow("sheet before polish") << Change([=](SteadyLabel &l) { l.setStyleSheet(timer); }) << none;
    QTest::newRow("no sheet") << none << none;
    QTest::newRow("sheet after show") << none << Change([=](SteadyLabel &l) { l.setStyleSheet(timer); });
    QTest::newRow("larger sheet after show") << Change([=](SteadyLabel &l) { l.setStyleSheet(timer); })
                                             << Change([](SteadyLabel &l) { l.setStyleSheet("font-size:40px;"); });
    QTest::newRow("font after show") << none << Change([](SteadyLabel &l) {
        QFont font = l.font();
        font.setPixelSize(33);
        l.setFont(font);
    });
    QTest::newRow("one more digit") << Change([=](SteadyLabel &l) { l.setStyleSheet(timer); })
                                    << Change([](SteadyLabel &l) { l.set_text(QStringLiteral("100:00:00")); });
}

void TestSteadyLabel::fits_its_look()
{
    QFETCH(Change, before_show);
    QFETCH(Change, after_show);
    QWidget window;
    auto *label = new SteadyLabel(QStringLiteral("00:00:00"), &window);
    before_show(*label);
    // Nothing is measured before the label knows its font.
    QCOMPARE(label->minimumSize(), QSize(0, 0));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    after_show(*label);
    QCOMPARE(label->minimumSize(), label->maximumSize());
    QCOMPARE(unfit_form(*label), QString());
    // A tick of the same length keeps the size.
    const QSize size = label->size();
    label->set_text(QString(label->text()).replace(QLatin1Char('0'), QLatin1Char('1')));
    QCOMPARE(label->size(), size);
}

QTEST_MAIN(TestSteadyLabel)
#include "test_steady_label.moc"
