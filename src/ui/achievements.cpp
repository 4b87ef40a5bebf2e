#include "ui/achievements.h"

#include "core/current_stats.h"
#include "core/storage/project_store.h"
#include "core/tracker_services.h"
#include "ui/app_context.h"
#include "ui/pixmaps.h"
#include "ui/shell_actions.h"
#include "ui/theme.h"
#include "utils/assets_b64.h"
#include "utils/config_manager.h"
#include "utils/config_values.h"
#include "utils/local_time.h"
#include "utils/setting_keys.h"

#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QSystemTrayIcon>

#include <cmath>

namespace {

using json = ConfigManager::json;

const QString kAwardTitle = QStringLiteral("🏆 Достижение!");
const QString kStreakTitle = QStringLiteral("🔥 Отличная работа!");
constexpr int kMessageMsecs = 5000;
constexpr double kDeepDiverSec = 7200.0;
constexpr int kSniperMaxDistractions = 5;
constexpr int kIronWillDays = 5;

bool earned(const json &map, const char *id)
{
    const auto it = map.find(id);
    return it != map.end() && config_values::to_truth(*it);
}

struct Rank
{
    QString text;
    QString name;
    double next_goal; // hours; 0 for the top rank
};

Rank rank_for(double hours, const ColorTable &colors)
{
    if (hours < 50)
        return {QStringLiteral("<span style='color:") + colors.text_dim + QStringLiteral("'>🔹 НОВИЧОК ФОКУСА</span>"),
                QStringLiteral("Новичок фокуса"), 50};
    if (hours < 200)
        return {QStringLiteral("<span style='color:") + colors.success
                    + QStringLiteral(";font-weight:bold'>⚡ СПЕЦИАЛИСТ</span>"),
                QStringLiteral("Специалист"), 200};
    if (hours < 500)
        return {QStringLiteral("<span style='color:#8b5cf6;font-weight:900;letter-spacing:1px'>💎 МАСТЕР ПОТОКА</span>"),
                QStringLiteral("Мастер потока"), 500};
    return {QStringLiteral("<span style='color:#f59e0b;font-weight:900;letter-spacing:2px'>👑 АРХИТЕКТОР ВРЕМЕНИ</span>"),
            QStringLiteral("Архитектор времени"), 0};
}

const QString kNeutralRank = QStringLiteral("<span style='color:#94a3b8;font-weight:bold'>ENTERPRISE</span>");

// Whole hours, cut toward zero, as the tooltip writes them.
QString whole(double hours) { return QString::number(static_cast<long long>(std::trunc(hours))); }

} // namespace

const std::array<Achievements::Definition, 5> &Achievements::definitions()
{
    static const std::array<Definition, 5> table = {{
        {"early_bird", "Жаворонок", "🌅", EARLY_BIRD_B64, "<b>Жаворонок</b><br>Работа с 05:00 до 08:00 утра.",
         "🌅 Жаворонок: работа рано утром!"},
        {"night_owl", "Сова", "🦉", NIGHT_OWL_B64, "<b>Ночная сова</b><br>Работа с 00:00 до 04:00.",
         "🦉 Ночная сова: работа ночью!"},
        {"deep_diver", "Погружение", "🤿", DEEP_DIVER_B64, "<b>Погружение</b><br>2 часа без отвлечений.",
         "🤿 Погружение: 2 часа без отвлечений!"},
        {"sniper", "Снайпер", "🎯", SNIPER_B64, "<b>Снайпер</b><br>Цель при ≤5 отвлечениях.",
         "🎯 Снайпер: цель с минимумом отвлечений!"},
        {"iron_will", "Воля", "🛡️", IRON_WILL_B64, "<b>Железная воля</b><br>Цель 5 дней подряд.",
         "🛡️ Железная воля: 5 дней подряд!"},
    }};
    return table;
}

Achievements::Achievements(AppContext &context, QObject *parent) : QObject(parent), context_(context)
{
    setObjectName(QStringLiteral("achievements"));
    connect(&context_, &AppContext::settingChanged, this, &Achievements::_on_setting_changed);
    connect(&context_, &AppContext::sessionsChanged, this, [this] { all_time_deep_sec_.reset(); });
    // The badges and the rank carry the colours of the look in force.
    connect(&context_, &AppContext::themeChanged, this, [this] {
        _update_achievements_ui();
        _update_user_rank();
    });
}

void Achievements::set_strip(QWidget *container)
{
    container_ = container;
}

void Achievements::set_rank_label(QLabel *label)
{
    rank_label_ = label;
    if (!label)
        return;
    label->setTextFormat(Qt::RichText);
    // The top rank is wider than the sidebar: it takes a second line.
    label->setWordWrap(true);
}

void Achievements::_on_setting_changed(const QString &key)
{
    if (key == QLatin1String(setting_keys::deep_work_categories)
        || key == QLatin1String(setting_keys::deep_work_projects))
        all_time_deep_sec_.reset();
    if (key != QLatin1String(setting_keys::gamification_enabled))
        return;
    _update_achievements_ui();
    _update_user_rank();
}

struct Achievements::CheckSettings
{
    std::uint64_t generation = 0;
    bool enabled = false;
    json achievements;
    json goals; // seven numbers, Monday first
    QString last_goal_date;
    int current_streak = 0;
};

std::shared_ptr<const Achievements::CheckSettings> Achievements::_check_settings()
{
    // The generation is read first: a change made while the values are read
    // leaves an older generation beside them, so they are read once more.
    ConfigManager &config = context_.config();
    const std::uint64_t generation = config.generation();
    if (!check_settings_ || check_settings_->generation != generation) {
        auto read = std::make_shared<CheckSettings>();
        read->generation = generation;
        read->enabled = config.gamification_enabled();
        if (read->enabled) {
            read->achievements = config.achievements();
            read->goals = config.daily_goals();
            read->last_goal_date = config.last_goal_date();
            read->current_streak = config.current_streak();
        }
        check_settings_ = std::move(read);
    }
    return check_settings_;
}

void Achievements::_check_achievements(const CurrentStats &stats)
{
    // Held through the pass: a change stored meanwhile makes the next read anew.
    const std::shared_ptr<const CheckSettings> read = _check_settings();
    if (!read->enabled)
        return;

    ConfigManager &config = context_.config();
    const LocalDateTime now = context_.clock().now();
    const QDate today = now.date();
    const int hour = now.time().hour();
    // Copied only when this pass awards something.
    std::optional<json> awarded;
    auto earned_now = [&](const Definition &d) { return earned(awarded ? *awarded : read->achievements, d.id); };
    ShellActions &shell = context_.shell();
    bool changed = false;

    auto award = [&](const Definition &d) {
        if (!awarded)
            awarded = read->achievements;
        (*awarded)[d.id] = true;
        changed = true;
        shell.show_tray_message(kAwardTitle, QString::fromUtf8(d.award), QSystemTrayIcon::Information,
                                kMessageMsecs);
    };
    const auto &defs = definitions();
    const Definition &early_bird = defs[0];
    const Definition &night_owl = defs[1];
    const Definition &deep_diver = defs[2];
    const Definition &sniper = defs[3];
    const Definition &iron_will = defs[4];

    const bool working = stats.current_session && stats.current_session->productive;
    if (!earned_now(early_bird) && working && hour >= 5 && hour < 8)
        award(early_bird);
    if (!earned_now(night_owl) && working && hour >= 0 && hour < 4)
        award(night_owl);
    if (!earned_now(deep_diver) && stats.longest_focus >= kDeepDiverSec)
        award(deep_diver);

    json streak_update = json::object();
    const double goal_sec = read->goals.at(today.dayOfWeek() - 1).get<double>() * 3600;
    if (goal_sec > 0 && stats.productive_time >= goal_sec) {
        if (!earned_now(sniper) && stats.distractions <= kSniperMaxDistractions)
            award(sniper);

        const QString today_str = now.date_str();
        const QString &last = read->last_goal_date;
        if (last != today_str) {
            int streak = 1;
            if (!last.isEmpty()) {
                // A text that is no date, or a day that is not yesterday
                // (a gap, or a date ahead of today), starts the streak again.
                const QDate last_date = QDate::fromString(last, kDateFormat);
                if (last_date.isValid() && last_date.daysTo(today) == 1)
                    streak = read->current_streak + 1;
            }
            streak_update[setting_keys::current_streak] = streak;
            streak_update[setting_keys::last_goal_date] = today_str.toStdString();
            if (streak >= kIronWillDays && !earned_now(iron_will))
                award(iron_will);
            else
                shell.show_tray_message(kStreakTitle,
                                        QStringLiteral("Цель дня достигнута! Стрик: ") + QString::number(streak)
                                            + QStringLiteral(" дн."),
                                        QSystemTrayIcon::Information, kMessageMsecs);
        }
    }

    // One write of the file for whatever moved in this pass; none otherwise.
    if (changed)
        streak_update[setting_keys::achievements] = *awarded;
    if (!streak_update.empty())
        config.set_many(streak_update);
    if (changed)
        _update_achievements_ui();
}

void Achievements::quiet_terms(QuietPasses::Terms &terms)
{
    // The hour-bound awards and the day's goal follow the record's figures,
    // the hour and the settings; the deep-work award also the longest focus.
    const std::shared_ptr<const CheckSettings> read = _check_settings();
    if (read->enabled && !earned(read->achievements, definitions()[2].id))
        terms.longest_focus_below = std::min(terms.longest_focus_below, kDeepDiverSec);
}

QFrame *Achievements::_create_achievement_badge(const QString &title, const QString &tooltip_text,
                                                const char *icon_b64, const QString &emoji) const
{
    const QString gold = context_.colors().warning;
    auto *badge = new QFrame();
    badge->setObjectName(QStringLiteral("achievement_badge"));
    badge->setToolTip(tooltip_text);
    badge->setStyleSheet(QStringLiteral("QFrame {\n            background-color: rgba(245,158,11,0.15);\n"
                                        "            border: 1px solid ")
                         + gold + QStringLiteral("; border-radius: 14px;\n        }"));
    auto *layout = new QHBoxLayout(badge);
    layout->setContentsMargins(8, 4, 12, 4);
    layout->setSpacing(6);

    auto *icon = new QLabel(badge);
    icon->setObjectName(QStringLiteral("badge_icon"));
    if (icon_b64 && *icon_b64) {
        // 25 x 25 on the screen, drawn from as many pixels as the screen has.
        const qreal ratio = qApp ? qApp->devicePixelRatio() : 1.0;
        QPixmap pixmap = embedded_pixmap(icon_b64, QSize(qRound(25 * ratio), qRound(25 * ratio)));
        if (!pixmap.isNull()) {
            pixmap.setDevicePixelRatio(ratio);
            icon->setPixmap(pixmap);
        }
        icon->setStyleSheet(QStringLiteral("border:none;background:transparent"));
    } else {
        icon->setTextFormat(Qt::PlainText);
        icon->setText(emoji);
        icon->setStyleSheet(QStringLiteral("font-size:14px;border:none;background:transparent"));
    }

    auto *label = new QLabel(badge);
    label->setObjectName(QStringLiteral("badge_title"));
    label->setTextFormat(Qt::PlainText);
    label->setText(title);
    label->setStyleSheet(QStringLiteral("color:") + gold
                         + QStringLiteral(";font-weight:bold;font-size:11px;border:none;background:transparent;"
                                          "text-transform:uppercase"));
    // Style sheets have no text-transform: the font draws the title in capitals.
    QFont font = label->font();
    font.setCapitalization(QFont::AllUppercase);
    label->setFont(font);

    layout->addWidget(icon);
    layout->addWidget(label);
    return badge;
}

void Achievements::_update_achievements_ui()
{
    QWidget *container = container_;
    if (!container || !container->layout())
        return;
    QLayout *layout = container->layout();

    // Badges of the last build go for good (hidden at once, freed by the event loop).
    for (int i = layout->count() - 1; i >= 0; --i) {
        QLayoutItem *item = layout->itemAt(i);
        QWidget *widget = item->widget();
        if (!widget)
            continue;
        delete layout->takeAt(i);
        widget->hide();
        widget->deleteLater();
    }

    ConfigManager &config = context_.config();
    if (!config.gamification_enabled()) {
        container->hide();
        return;
    }
    container->show();

    const json achievements = config.achievements();
    for (const Definition &d : definitions()) {
        if (earned(achievements, d.id))
            layout->addWidget(_create_achievement_badge(QString::fromUtf8(d.title), QString::fromUtf8(d.tooltip),
                                                        d.image, QString::fromUtf8(d.emoji)));
    }
    const int streak = config.current_streak();
    if (streak > 0) {
        const QString days = QString::number(streak);
        layout->addWidget(_create_achievement_badge(days + QStringLiteral(" ДНЕЙ"),
                                                    QStringLiteral("<b>Стрик</b><br>Достигаете цели ") + days
                                                        + QStringLiteral(" дней подряд!"),
                                                    STREAK_B64, QStringLiteral("🔥")));
    }
}

void Achievements::_update_user_rank()
{
    QLabel *label = rank_label_;
    if (!label)
        return;
    ConfigManager &config = context_.config();
    if (!config.gamification_enabled()) {
        label->setText(kNeutralRank);
        return;
    }
    if (!all_time_deep_sec_) {
        std::int64_t read = 0;
        if (ProjectStore *storage = context_.projects())
            read = storage->get_all_time_deep_work_sec(config_values::to_text_list(config.deep_work_categories()),
                                                       config_values::to_text_list(config.deep_work_projects()));
        all_time_deep_sec_ = read;
    }
    const std::int64_t all_time_sec = *all_time_deep_sec_;
    const double hours = static_cast<double>(all_time_sec) / 3600.0;
    const Rank rank = rank_for(hours, context_.colors());
    label->setText(rank.text);
    QString tooltip = QStringLiteral("<b>") + rank.name + QStringLiteral("</b><br>Deep Work: ") + whole(hours)
                      + QStringLiteral(" ч.<br>");
    if (rank.next_goal > 0)
        tooltip += QStringLiteral("До следующего ранга: ") + whole(rank.next_goal - hours) + QStringLiteral(" ч.");
    else
        tooltip += QStringLiteral("Вершина!");
    label->setToolTip(tooltip);
}
