#pragma once

#include <QIcon>
#include <QObject>
#include <QString>
#include <QSystemTrayIcon>

#include <memory>

class QAction;
class QMenu;
class QWidget;

// The tray icon of the main window and its menu: the day's figures (a line
// that cannot be clicked), "Открыть" and "Выход". "Открыть" and a double click
// on the icon show the window; "Выход" asks for the exit (exit_requested).
// Where the desktop has no tray the program works all the same: the icon and
// its balloons are simply not seen (logged once).
//
// The icon and its menu are made, and the icon shown, when first wanted:
// show_icon() (the window's first picture is up), a balloon, the day's line
// or any of the accessors below. Until then nothing of them exists.
class TrayManager : public QObject
{
    Q_OBJECT
public:
    TrayManager(QWidget &window, const QIcon &icon);
    ~TrayManager() override;

    // Makes and shows the icon unless it is already.
    void show_icon() { ensure_made(); }
    bool icon_made() const { return tray_ != nullptr; }

    QSystemTrayIcon *tray() { return ensure_made(), tray_; }
    QAction *stat_action() { return ensure_made(), stat_action_; }
    QMenu *menu() { return ensure_made(), menu_.get(); }
    QAction *open_action() { return ensure_made(), open_action_; }
    QAction *exit_action() { return ensure_made(), exit_action_; }

    // The day's line: "Продуктивно: 2ч 5м | КПД: 73%" in the menu and, under
    // "Tempovia", as the icon's tooltip.
    void set_stats_line(const QString &text);
    static QString stats_line(double productive_sec, double efficiency_pct);

    void show_message(const QString &title, const QString &text, QSystemTrayIcon::MessageIcon icon,
                      int msecs = 10000);

Q_SIGNALS:
    // "Выход" was chosen.
    void exit_requested();
    // Every balloon asked for, whether or not a tray shows it.
    void message_shown(const QString &title, const QString &text, QSystemTrayIcon::MessageIcon icon, int msecs);

private:
    void ensure_made();
    void _on_activated(QSystemTrayIcon::ActivationReason reason);

    QWidget &window_;
    const QIcon icon_;
    QSystemTrayIcon *tray_ = nullptr;
    std::unique_ptr<QMenu> menu_; // a menu without parent, as context menus of tray icons are
    QAction *stat_action_ = nullptr;
    QAction *open_action_ = nullptr;
    QAction *exit_action_ = nullptr;
};
