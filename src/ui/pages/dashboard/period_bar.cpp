#include "ui/pages/dashboard/period_bar.h"

#include "ui/pages/card.h"
#include "ui/theme.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

PeriodBar::PeriodBar(const ColorTable &c, QWidget *parent) : QFrame(parent)
{
    style_as_card(this);
    setFixedHeight(52);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(20, 8, 20, 8);

    auto *caption = new QLabel(QStringLiteral("Период:"), this);
    caption->setStyleSheet(QStringLiteral("color:") + c.text_dim + QStringLiteral(";font-weight:600;"));
    row->addWidget(caption);

    period_group = new QButtonGroup(this);
    period_group->setObjectName(QStringLiteral("period_group"));
    period_group->setExclusive(true);
    const QString texts[] = {QStringLiteral("Сегодня"), QStringLiteral("Неделя"), QStringLiteral("Месяц")};
    const QString names[] = {QStringLiteral("period_today"), QStringLiteral("period_week"),
                             QStringLiteral("period_month")};
    for (int id = 0; id < 3; ++id) {
        auto *button = new QPushButton(texts[id], this);
        button->setObjectName(names[id]);
        button->setCheckable(true);
        button->setCursor(Qt::PointingHandCursor);
        button->setFixedHeight(32);
        if (id == 0)
            button->setChecked(true);
        period_group->addButton(button, id);
        row->addWidget(button);
    }
    connect(period_group, &QButtonGroup::idClicked, this, &PeriodBar::period_clicked);
    row->addStretch();

    achievements_container = new QWidget(this);
    achievements_container->setObjectName(QStringLiteral("achievements_container"));
    auto *achievements_layout = new QHBoxLayout(achievements_container);
    achievements_layout->setObjectName(QStringLiteral("achievements_layout"));
    achievements_layout->setContentsMargins(0, 0, 0, 0);
    achievements_layout->setSpacing(10);
    row->addWidget(achievements_container);
}

int PeriodBar::checked_period() const { return period_group->checkedId(); }
