#pragma once

#include "ui/quiet_passes.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>

class AppContext;
class QFrame;
class QLabel;
class QWidget;
struct CurrentStats;

// The game layer of the main window: five one-time achievements, the streak
// of consecutive days on which the daily goal was met, the badge strip of the
// dashboard and the rank line of the sidebar, which grows with the all-time
// deep-work hours.
//
// Everything earned lives in the settings (`achievements`, `current_streak`,
// `last_goal_date`), so it survives restarts; the check keeps what it read of
// them only until the settings change (ConfigManager::generation). The settings file is written only when something changes:
// the whole `achievements` map after an award, the streak pair at most once a
// day. All time comes from the context's clock.
//
// The window owns the object and hands it the strip's container (the
// dashboard's `achievements_container`) and the sidebar's rank label. It
// follows `gamification_enabled` and the look by itself: either change
// rebuilds the strip and recomputes the rank. GUI thread only.
class Achievements : public QObject
{
    Q_OBJECT
public:
    // One achievement, in the order the check tests them and the strip shows them.
    struct Definition
    {
        const char *id;      // key in the `achievements` setting
        const char *title;   // the badge's title
        const char *emoji;   // shown when the badge has no image
        const char *image;   // the embedded PNG (utils/assets_b64.h)
        const char *tooltip; // rich text
        const char *award;   // text of the tray message of the award
    };
    static const std::array<Definition, 5> &definitions();

    explicit Achievements(AppContext &context, QObject *parent = nullptr);

    // The strip's container; its layout (a horizontal box) takes the badges.
    // Without one the strip is not drawn.
    void set_strip(QWidget *container);
    // The rank label of the sidebar; without one the rank is not shown.
    void set_rank_label(QLabel *label);

    // One pass over today's statistics (the live pass, while Today is shown):
    // awards the achievements whose conditions hold, moves the streak once a
    // day when the day's goal is met, shows the tray messages, and after an
    // award stores the map and rebuilds the strip. Nothing while
    // gamification is off.
    void _check_achievements(const CurrentStats &stats);
    // After a check: what the next records must keep for it to award
    // nothing (within one hour and one generation of the settings).
    void quiet_terms(QuietPasses::Terms &terms);

    // A badge: a pale amber pill with the picture (25 x 25) or, without one,
    // the emoji, and the title. A new frame without parent, for the strip.
    // An image that does not load leaves the picture empty.
    QFrame *_create_achievement_badge(const QString &title, const QString &tooltip_text,
                                      const char *icon_b64 = nullptr,
                                      const QString &emoji = QStringLiteral("🏆")) const;

    // Rebuilds the badge strip from the settings: the earned achievements in
    // table order, then the streak; hidden while gamification is off.
    void _update_achievements_ui();

    // Recomputes the rank from the all-time deep-work hours and sets the
    // label's text and tooltip; the neutral label while gamification is off.
    void _update_user_rank();
    // The all-time deep work is read again at the next rank (history changed).
    void forget_deep_work() { all_time_deep_sec_.reset(); }

private:
    void _on_setting_changed(const QString &key);
    // What the check reads of the settings, as of one generation of them.
    struct CheckSettings;
    std::shared_ptr<const CheckSettings> _check_settings();
    std::shared_ptr<const CheckSettings> check_settings_;

    AppContext &context_;
    QPointer<QWidget> container_;
    QPointer<QLabel> rank_label_;
    // The all-time deep work of the rank, kept until storage announces a
    // change of sessions or a deep-work setting changes.
    std::optional<std::int64_t> all_time_deep_sec_;
};
