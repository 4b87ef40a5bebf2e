#include "ui/pages/dashboard/live_card.h"

#include "core/current_stats.h"
#include "ui/pages/card.h"
#include "ui/pages/dashboard_texts.h"
#include "ui/theme.h"
#include "ui/widgets/elided_label.h"
#include "ui/widgets/steady_label.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

namespace dt = dashboard_texts;

LiveCard::LiveCard(const ColorTable &c, QWidget *parent) : QFrame(parent)
{
    style_as_card(this);
    setFixedHeight(90);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(20, 10, 20, 10);
    row->setSpacing(20);

    lbl_icon = new QLabel(this);
    lbl_icon->setObjectName(QStringLiteral("lbl_icon"));
    lbl_icon->setFixedSize(48, 48);
    lbl_icon->setStyleSheet(QStringLiteral("background-color:") + c.bg_app + QStringLiteral(";border-radius:8px;"));
    lbl_icon->setAlignment(Qt::AlignCenter);
    row->addWidget(lbl_icon);

    auto *names = new QVBoxLayout();
    names->setSpacing(2);
    names->setAlignment(Qt::AlignVCenter);
    // Both lines elide to the room the row leaves (the whole text in the
    // tooltip): a long title never widens the page.
    lbl_app_name = new ElidedLabel(QStringLiteral("Нет активности"), this);
    lbl_app_name->setObjectName(QStringLiteral("lbl_app_name"));
    lbl_window_title = new ElidedLabel(QStringLiteral("Ожидание..."), this);
    lbl_window_title->setObjectName(QStringLiteral("lbl_window_title"));
    lbl_window_title->setMaximumWidth(400);
    names->addWidget(lbl_app_name);
    names->addWidget(lbl_window_title);
    // The names take the room the row has, up to what they need.
    row->addLayout(names, 1);

    lbl_category = new QLabel(QStringLiteral("IDLE"), this);
    lbl_category->setObjectName(QStringLiteral("lbl_category"));
    row->addWidget(lbl_category);

    // The timer ticks every second: its size stays, so a tick repaints it
    // alone and never lays the page out again.
    lbl_timer = new SteadyLabel(QStringLiteral("00:00:00"), this);
    lbl_timer->setObjectName(QStringLiteral("lbl_timer"));
    row->addWidget(lbl_timer);
    update_colors(c);

    btn_correct = new QPushButton(QStringLiteral("Изменить"), this);
    btn_correct->setObjectName(QStringLiteral("btn_correct"));
    btn_correct->setCursor(Qt::PointingHandCursor);
    btn_correct->setFixedHeight(28);
    connect(btn_correct, &QPushButton::clicked, this, &LiveCard::correct_requested);
    row->addWidget(btn_correct);

    // Window titles, application, task, project and category names come from
    // outside: a title that looks like markup is shown as it is.
    for (QLabel *label : {lbl_app_name, lbl_window_title, lbl_category, static_cast<QLabel *>(lbl_timer)})
        label->setTextFormat(Qt::PlainText);
}

void LiveCard::update_colors(const ColorTable &colors)
{
    lbl_timer->setStyleSheet(QStringLiteral("font-family:'Segoe UI',monospace;font-size:24px;font-weight:700;color:")
                             + colors.text_main + QStringLiteral(";"));
    lbl_app_name->setStyleSheet(QStringLiteral("font-size:16px;font-weight:700;color:") + colors.text_main
                                + QStringLiteral(";"));
    lbl_window_title->setStyleSheet(QStringLiteral("font-size:12px;color:") + colors.text_dim + QStringLiteral(";"));
    lbl_category->setStyleSheet(QStringLiteral("color:") + colors.text_dim
                                + QStringLiteral(";font-weight:700;font-size:11px;padding-right:15px;"));
}

void LiveCard::show_session(const CurrentStats &stats, const RunningSession &session, const QPixmap *icon)
{
    if (icon)
        lbl_icon->setPixmap(*icon);
    else
        lbl_icon->clear();
    const auto names = dt::name_lines(stats, session);
    lbl_app_name->setText(names.app_line);
    lbl_window_title->setText(names.title_line);
    lbl_category->setText(dt::category_text(session));
    lbl_timer->set_text(dt::timer_text(session.duration));
}

void LiveCard::show_stopped()
{
    lbl_icon->clear();
    lbl_app_name->setText(QStringLiteral("Остановлено"));
    lbl_window_title->setText(QStringLiteral("Нажмите Старт"));
    lbl_timer->set_text(QStringLiteral("00:00:00"));
}

void LiveCard::show_pause(const CurrentStats &stats)
{
    if (stats.pause_reason == QLatin1String("screen_lock")) {
        lbl_category->setText(QStringLiteral("🔒 ЗАБЛОКИРОВАНО"));
        lbl_window_title->setText(QStringLiteral("Трекинг приостановлен (ПК заблокирован)"));
    } else {
        lbl_category->setText(QStringLiteral("⏸ ПАУЗА"));
    }
}
