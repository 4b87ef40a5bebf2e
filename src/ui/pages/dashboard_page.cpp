#include "ui/pages/dashboard_page.h"

#include "ui/achievements.h"
#include "ui/app_context.h"
#include "ui/dialogs/deep_work_dialog.h"
#include "ui/theme.h"
#include "utils/config_manager.h"

#include <QFrame>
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

QStringList names_of(const ConfigManager::json &list)
{
    QStringList out;
    if (list.is_array())
        for (const auto &name : list)
            if (name.is_string())
                out << QString::fromStdString(name.get<std::string>());
    return out;
}

} // namespace

DashboardPage::DashboardPage(AppContext &context, QWidget *parent) : Page(context, parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(20);
    layout->setContentsMargins(25, 25, 25, 25);

    // The period bar; the badge strip sits at its right end.
    auto *period_bar = new QFrame(this);
    period_bar->setObjectName(QStringLiteral("card"));
    period_bar->setFixedHeight(52);
    auto *period_layout = new QHBoxLayout(period_bar);
    period_layout->setContentsMargins(20, 8, 20, 8);
    period_layout->addStretch();
    achievements_container = new QWidget(period_bar);
    achievements_container->setObjectName(QStringLiteral("achievements_container"));
    achievements_layout = new QHBoxLayout(achievements_container);
    achievements_layout->setContentsMargins(0, 0, 0, 0);
    achievements_layout->setSpacing(10);
    period_layout->addWidget(achievements_container);
    layout->addWidget(period_bar);

    // The insights card's header with the task suggestion.
    auto *insights_frame = new QFrame(this);
    insights_frame->setObjectName(QStringLiteral("card"));
    auto *insights_layout = new QVBoxLayout(insights_frame);
    insights_layout->setContentsMargins(20, 15, 20, 15);
    auto *insights_header = new QHBoxLayout();
    auto *insights_title = new QLabel(QStringLiteral("💡 ИНСАЙТЫ ДНЯ"), insights_frame);
    insights_title->setObjectName(QStringLiteral("card_title"));
    insights_header->addWidget(insights_title);
    insights_header->addStretch();
    btn_ai_suggest = new QPushButton(QStringLiteral("✨ Что поделать?"), insights_frame);
    btn_ai_suggest->setObjectName(QStringLiteral("btn_ai_suggest"));
    btn_ai_suggest->setCursor(Qt::PointingHandCursor);
    btn_ai_suggest->setStyleSheet(suggest_button_style(context.colors()));
    connect(btn_ai_suggest, &QPushButton::clicked, this, &DashboardPage::_on_ai_suggest_clicked);
    insights_header->addWidget(btn_ai_suggest);
    insights_layout->addLayout(insights_header);
    layout->addWidget(insights_frame);
    layout->addStretch();

    // The tracker thread's statistics, about once a second.
    connect(&context, &AppContext::statsUpdated, this, &DashboardPage::update_dashboard);
    connect(&context, &AppContext::settingChanged, this, [this](const QString &key) {
        if (key == QLatin1String("deep_work_categories") || key == QLatin1String("deep_work_projects"))
            update_deep_work_tooltip();
    });
}

void DashboardPage::update_deep_work_tooltip()
{
    if (!deep_work_frame)
        return;
    const ConfigManager &config = context().config();
    deep_work_frame->setToolTip(
        deep_work_tooltip(names_of(config.deep_work_categories()), names_of(config.deep_work_projects())));
}

void DashboardPage::set_gamification(Achievements *achievements, CategoryLimitAlerts *limit_alerts)
{
    achievements_ = achievements;
    limit_alerts_ = limit_alerts;
}

void DashboardPage::update_user_rank()
{
    if (achievements_)
        achievements_->_update_user_rank();
}

void DashboardPage::update_achievements_ui()
{
    if (achievements_)
        achievements_->_update_achievements_ui();
}

void DashboardPage::update_colors(const ColorTable &colors)
{
    btn_ai_suggest->setStyleSheet(suggest_button_style(colors));
}
