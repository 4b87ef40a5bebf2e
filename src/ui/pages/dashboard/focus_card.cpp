#include "ui/pages/dashboard/focus_card.h"

#include "ui/pages/card.h"
#include "ui/pages/dashboard/card_parts.h"
#include "ui/pages/dashboard/period_figures.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

FocusCard::FocusCard(const ColorTable &c, QWidget *parent) : QFrame(parent)
{
    style_as_card(this);
    auto *deep = new QHBoxLayout(this);
    deep->setContentsMargins(20, 15, 20, 15);
    deep->setSpacing(30);
    auto *avg = new QVBoxLayout();
    avg->setSpacing(5);
    avg->addWidget(make_card_title(QStringLiteral("СРЕДНИЙ ФОКУС"), this));
    lbl_avg_focus =
        dashboard::new_stat_value(QStringLiteral("lbl_avg_focus"), QStringLiteral("0 мин"), QString(), this);
    avg->addWidget(lbl_avg_focus);
    deep->addLayout(avg);
    deep->addWidget(dashboard::new_vline(c, this));
    auto *longest = new QVBoxLayout();
    longest->setSpacing(5);
    longest->addWidget(make_card_title(QStringLiteral("ГЛУБОКАЯ РАБОТА"), this));
    lbl_longest_focus =
        dashboard::new_stat_value(QStringLiteral("lbl_longest_focus"), QStringLiteral("0ч 0м"), QString(), this);
    longest->addWidget(lbl_longest_focus);
    deep->addLayout(longest);
    deep->addStretch();
}

void FocusCard::show_figures(const dashboard::PeriodFigures &f)
{
    lbl_avg_focus->setText(f.average_focus.text);
    dashboard_texts::apply_style(lbl_avg_focus, f.average_focus.style);
    lbl_longest_focus->setText(f.deep_work_time);
}
