// The cards' shadow against Qt's own drop shadow with the same settings: the
// same pixels at first, after the card's content changed (the kept blur
// reused) and after the card was resized or took other settings (blurred
// again).
#include "ui/widgets/card_shadow.h"

#include <QFrame>
#include <QGraphicsDropShadowEffect>
#include <QLabel>
#include <QVBoxLayout>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

// A grey backdrop holding one white rounded card with a label.
struct Backdrop
{
    explicit Backdrop(QGraphicsDropShadowEffect *effect)
    {
        holder.setStyleSheet(QStringLiteral("QWidget#holder { background: #e2e8f0; }"));
        holder.setObjectName(QStringLiteral("holder"));
        holder.resize(360, 200);
        card = new QFrame(&holder);
        card->setObjectName(QStringLiteral("card"));
        card->setStyleSheet(QStringLiteral("QFrame#card { background: #ffffff; border-radius: 12px; }"));
        card->setGeometry(20, 20, 300, 120);
        auto *layout = new QVBoxLayout(card);
        label = new QLabel(QStringLiteral("00:08:20"), card);
        layout->addWidget(label);
        effect->setBlurRadius(15);
        effect->setOffset(0, 2);
        effect->setColor(QColor(0, 0, 0, 30));
        card->setGraphicsEffect(effect);
    }
    QImage shot() { return holder.grab().toImage().convertToFormat(QImage::Format_ARGB32); }

    QWidget holder;
    QFrame *card = nullptr;
    QLabel *label = nullptr;
};

} // namespace

class TestCardShadow : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void draws_what_the_stock_shadow_draws_data();
    void draws_what_the_stock_shadow_draws();
};

void TestCardShadow::draws_what_the_stock_shadow_draws_data()
{
    using Step = std::function<void(Backdrop &)>;
    QTest::addColumn<Step>("step");
    QTest::newRow("as built") << Step([](Backdrop &) {});
    QTest::newRow("content changed") << Step([](Backdrop &b) { b.label->setText(QStringLiteral("00:08:21 и дальше")); });
    QTest::newRow("card resized") << Step([](Backdrop &b) { b.card->setGeometry(10, 30, 330, 150); });
    QTest::newRow("other shadow settings") << Step([](Backdrop &b) {
        auto *effect = static_cast<QGraphicsDropShadowEffect *>(b.card->graphicsEffect());
        effect->setBlurRadius(6);
        effect->setOffset(3, 4);
        effect->setColor(QColor(200, 0, 0, 90));
    });
}

void TestCardShadow::draws_what_the_stock_shadow_draws()
{
    QFETCH(std::function<void(Backdrop &)>, step);
    Backdrop stock(new QGraphicsDropShadowEffect);
    Backdrop ours(new CardShadow);
    // Drawn once before the step: a kept blur must not outlive what it was for.
    QCOMPARE(ours.shot(), stock.shot());
    step(stock);
    step(ours);
    const QImage expected = stock.shot();
    QCOMPARE(ours.shot(), expected);
    // The shadow is there at all: below the card the backdrop is darkened.
    QVERIFY(expected.pixelColor(ours.card->geometry().center().x(), ours.card->geometry().bottom() + 3)
            != QColor(0xe2, 0xe8, 0xf0));
}

QTEST_MAIN(TestCardShadow)
#include "test_card_shadow.moc"
