#include "ui/pages/card.h"

#include "ui/main_window.h"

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
    frame->setGraphicsEffect(MainWindow::_create_shadow());
}

QLabel *make_card_title(const QString &text, QWidget *parent)
{
    auto *title = new QLabel(text, parent);
    title->setObjectName(QStringLiteral("card_title"));
    return title;
}
