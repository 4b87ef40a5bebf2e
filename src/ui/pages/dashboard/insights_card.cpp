#include "ui/pages/dashboard/insights_card.h"

#include "ui/pages/card.h"
#include "ui/pages/dashboard/period_figures.h"
#include "ui/pages/dashboard_texts.h"
#include "ui/theme.h"
#include "ui/widgets/wrapped_label.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QString suggest_button_style(const ColorTable &colors)
{
    return QStringLiteral("background-color: transparent; color: ") + colors.accent
           + QStringLiteral("; font-weight: bold; border: 1px solid ") + colors.accent
           + QStringLiteral("; border-radius: 6px; padding: 2px 8px; font-size: 11px;");
}

} // namespace

InsightsCard::InsightsCard(const ColorTable &c, QWidget *parent) : QFrame(parent)
{
    style_as_card(this);
    auto *insights = new QVBoxLayout(this);
    insights->setContentsMargins(20, 15, 20, 15);
    auto *header = new QHBoxLayout();
    lbl_insights_title = make_card_title(QStringLiteral("💡 ИНСАЙТЫ ДНЯ"), this);
    header->addWidget(lbl_insights_title);
    header->addStretch();
    btn_ai_suggest = new QPushButton(QStringLiteral("✨ Что поделать?"), this);
    btn_ai_suggest->setObjectName(QStringLiteral("btn_ai_suggest"));
    btn_ai_suggest->setStyleSheet(suggest_button_style(c));
    btn_ai_suggest->setCursor(Qt::PointingHandCursor);
    connect(btn_ai_suggest, &QPushButton::clicked, this, &InsightsCard::suggest_requested);
    header->addWidget(btn_ai_suggest);
    insights->addLayout(header);
    // Measured once per width: see WrappedLabel.
    lbl_insights = new WrappedLabel(QStringLiteral("Анализируем данные..."), this);
    lbl_insights->setObjectName(QStringLiteral("lbl_insights"));
    lbl_insights->setWordWrap(true);
    lbl_insights->setStyleSheet(QStringLiteral("font-size: 13px; line-height: 1.5;"));
    lbl_insights->setAlignment(Qt::AlignTop);
    // The insights are written as HTML by their fillers, which escape what
    // they insert.
    lbl_insights->setTextFormat(Qt::RichText);
    insights->addWidget(lbl_insights);
}

void InsightsCard::show_figures(const dashboard::PeriodFigures &f)
{
    lbl_insights_title->setText(f.insights_title);
    lbl_insights->setText(f.insights_html);
}

void InsightsCard::update_colors(const ColorTable &colors)
{
    btn_ai_suggest->setStyleSheet(suggest_button_style(colors));
    lbl_insights->setStyleSheet(QStringLiteral("color:") + colors.text_main
                                + QStringLiteral("; font-size: 13px; line-height: 1.5;"));
    lbl_insights->setText(recolour_insights(lbl_insights->text(), colors));
}
