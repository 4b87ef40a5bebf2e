#include "ui/pages/dashboard/focus_card.h"

#include "ui/pages/card.h"
#include "ui/pages/dashboard/card_parts.h"
#include "ui/pages/dashboard/period_figures.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

// A column of the card added to `row`: its title over its figure (answered).
QLabel *add_figure_column(QHBoxLayout *row, const QString &title, const QString &name, const QString &text,
                          QWidget *card)
{
    auto *column = new QVBoxLayout();
    column->setSpacing(5);
    column->addWidget(make_card_title(title, card));
    QLabel *figure = dashboard::new_stat_value(name, text, QString(), card);
    column->addWidget(figure);
    row->addLayout(column);
    return figure;
}

} // namespace

FocusCard::FocusCard(const ColorTable &c, QWidget *parent) : QFrame(parent)
{
    style_as_card(this);
    auto *deep = new QHBoxLayout(this);
    deep->setContentsMargins(20, 15, 20, 15);
    deep->setSpacing(30);
    lbl_avg_focus = add_figure_column(deep, QStringLiteral("СРЕДНИЙ ФОКУС"), QStringLiteral("lbl_avg_focus"),
                                      QStringLiteral("0 мин"), this);
    deep->addWidget(dashboard::new_vline(c, this));
    lbl_longest_focus = add_figure_column(deep, QStringLiteral("ГЛУБОКАЯ РАБОТА"),
                                          QStringLiteral("lbl_longest_focus"), QStringLiteral("0ч 0м"), this);
    deep->addStretch();
}

void FocusCard::show_figures(const dashboard::PeriodFigures &f)
{
    lbl_avg_focus->setText(f.average_focus.text);
    dashboard_texts::apply_style(lbl_avg_focus, f.average_focus.style);
    lbl_longest_focus->setText(f.deep_work_time);
}
