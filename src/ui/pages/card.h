#pragma once

#include <QString>

class QFrame;
class QGraphicsDropShadowEffect;
class QLabel;
class QWidget;

// The pieces every card of the scrolling pages is made of: a frame named
// "card" with its own drop shadow, and an upper-case title named
// "card_title"; the theme's style sheet gives both their look.
QFrame *make_card(QWidget *parent);
// Gives a frame of its own class the card's name and shadow.
void style_as_card(QFrame *frame);
QLabel *make_card_title(const QString &text, QWidget *parent);
// The soft shadow under a card (blur 15, 2 px down, black at 30/255), its
// blur kept while the card keeps its size; the caller's widget takes
// ownership.
QGraphicsDropShadowEffect *make_card_shadow();
