#include "ui/tray_manager.h"

#include "utils/pymath.h"

#include <QAction>
#include <QIcon>
#include <QMenu>
#include <QWidget>

#include <spdlog/spdlog.h>

#include <atomic>
#include <cmath>

TrayManager::TrayManager(QWidget &window, const QIcon &icon) : QObject(&window), window_(window), icon_(icon)
{
    setObjectName(QStringLiteral("tray_manager"));
}

void TrayManager::ensure_made()
{
    if (tray_)
        return;
    QWidget &window = window_;
    tray_ = new QSystemTrayIcon(&window);
    tray_->setIcon(icon_);

    menu_ = std::make_unique<QMenu>();
    stat_action_ = new QAction(QStringLiteral("Сбор данных..."), &window);
    stat_action_->setEnabled(false);
    menu_->addAction(stat_action_);
    menu_->addSeparator();
    open_action_ = menu_->addAction(QStringLiteral("Открыть"));
    exit_action_ = menu_->addAction(QStringLiteral("Выход"));
    connect(open_action_, &QAction::triggered, &window, &QWidget::showNormal);
    connect(exit_action_, &QAction::triggered, this, &TrayManager::exit_requested);

    tray_->setContextMenu(menu_.get());
    tray_->show();
    connect(tray_, &QSystemTrayIcon::activated, this, &TrayManager::_on_activated);

    // Said once per run, however many windows a test builds.
    static std::atomic<bool> told{false};
    if (!QSystemTrayIcon::isSystemTrayAvailable() && !told.exchange(true))
        spdlog::warn("⚠️ Системный трей недоступен: значок в трее и всплывающие уведомления не показываются, "
                     "программа работает без них");
}

TrayManager::~TrayManager()
{
    // The icon's context menu goes before the icon that points to it.
    if (tray_)
        tray_->setContextMenu(nullptr);
}

void TrayManager::_on_activated(QSystemTrayIcon::ActivationReason reason)
{
    if (reason == QSystemTrayIcon::DoubleClick)
        window_.showNormal();
}

QString TrayManager::stats_line(double productive_sec, double efficiency_pct)
{
    const auto seconds = static_cast<long long>(std::floor(productive_sec));
    return QStringLiteral("Продуктивно: ") + QString::number(pymath::floor_div(seconds, 3600LL))
           + QStringLiteral("ч ") + QString::number(pymath::floor_div(seconds % 3600, 60LL))
           + QStringLiteral("м | КПД: ") + QString::number(static_cast<long long>(efficiency_pct))
           + QStringLiteral("%");
}

void TrayManager::set_stats_line(const QString &text)
{
    ensure_made();
    stat_action_->setText(text);
    tray_->setToolTip(QStringLiteral("Tempovia\n") + text);
}

void TrayManager::show_message(const QString &title, const QString &text, QSystemTrayIcon::MessageIcon icon,
                               int msecs)
{
    ensure_made();
    tray_->showMessage(title, text, icon, msecs);
    Q_EMIT message_shown(title, text, icon, msecs);
}
