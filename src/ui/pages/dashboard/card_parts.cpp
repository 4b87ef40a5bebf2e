#include "ui/pages/dashboard/card_parts.h"

#include "ui/theme.h"

#include <QFrame>
#include <QLabel>

namespace dashboard {

QLabel *new_stat_value(const QString &name, const QString &text, const QString &style, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(name);
    // The theme gives every figure of a card its size and weight.
    label->setProperty("stat_value", true);
    if (!style.isEmpty())
        label->setStyleSheet(style);
    return label;
}

QFrame *new_vline(const ColorTable &colors, QWidget *parent)
{
    auto *line = new QFrame(parent);
    line->setFrameShape(QFrame::VLine);
    line->setStyleSheet(QStringLiteral("color:") + colors.border + QStringLiteral(";"));
    return line;
}

} // namespace dashboard
