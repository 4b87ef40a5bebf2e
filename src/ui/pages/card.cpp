#include "ui/pages/card.h"

#include "ui/widgets/card_shadow.h"

#include <QFrame>
#include <QGraphicsDropShadowEffect>
#include <QLabel>

QFrame *make_card(QWidget *parent)
{
    auto *card = new QFrame(parent);
    style_as_card(card);
    return card;
}

void style_as_card(QFrame *frame)
{
    frame->setObjectName(QStringLiteral("card"));
    frame->setGraphicsEffect(make_card_shadow());
}

QLabel *make_card_title(const QString &text, QWidget *parent)
{
    auto *title = new QLabel(text, parent);
    title->setObjectName(QStringLiteral("card_title"));
    return title;
}

QGraphicsDropShadowEffect *make_card_shadow()
{
    // Blurred once per card size: a card that repaints every second (the
    // live timer, the timelines) would blur its shadow each time otherwise.
    auto *effect = new CardShadow();
    effect->setBlurRadius(15);
    effect->setOffset(0, 2);
    effect->setColor(QColor(0, 0, 0, 30));
    return effect;
}
