#pragma once

#include <QString>

class QFrame;
class QLabel;
class QWidget;

// The pieces every card of the scrolling pages is made of: a frame named
// "card" with its own drop shadow, and an upper-case title named
// "card_title"; the theme's style sheet gives both their look.
QFrame *make_card(QWidget *parent);
// Gives a frame of its own class the card's name and shadow.
void style_as_card(QFrame *frame);
QLabel *make_card_title(const QString &text, QWidget *parent);
