#include "ui/boards/task_card.h"

#include "ui/boards/task_fields.h"
#include "ui/theme.h"
#include "ui/widgets/shaped_label.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <optional>
#include <variant>
#include <utility>

namespace {

const QString kDone = QStringLiteral("done");
// Less productive time than this on an old open task counts as untouched.
constexpr std::int64_t kDustSeconds = 600;
constexpr int kDustDays = 3;

QString frame_sheet(const QString &background, const QString &border_style, const QString &border_colour)
{
    return QStringLiteral("QFrame#task_card { background-color: %1; border: %2 %3; border-radius: 8px; }")
        .arg(background, border_style, border_colour);
}

QString title_sheet(const QString &colour)
{
    return QStringLiteral("font-weight: bold; font-size: 13px; color: ") + colour + QLatin1Char(';');
}

QString small_sheet(const QString &colour)
{
    return QStringLiteral("color: ") + colour + QStringLiteral("; font-size: 11px;");
}

// Whole wall-clock days from the creation to `now` of a task that shows
// the dust mark; none for a task that does not (done, tracked, touched, young,
// or a creation time that does not read).
std::optional<qint64> dust_days(const TaskRecord &task, bool is_active, const LocalDateTime &now)
{
    if (task.status == kDone || is_active)
        return std::nullopt;
    const std::optional<LocalDateTime> created = LocalDateTime::parse(task.created_at);
    if (!created || !now.is_valid())
        return std::nullopt;
    // Rounded down: 71 hours are 2 days, across a daylight-saving change too.
    const double age_days = std::floor(created->secs_to(now) / 86400.0);
    if (!(age_days >= kDustDays) || task.spent_sec >= kDustSeconds)
        return std::nullopt;
    return static_cast<qint64>(age_days);
}

QLabel *plain_label(const QString &text, const QString &name, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    label->setObjectName(name);
    return label;
}

QPushButton *small_button(const QString &text, const QString &name, const QString &sheet, const QString &tip,
                          QWidget *parent)
{
    auto *button = new QPushButton(text, parent);
    button->setObjectName(name);
    button->setFixedSize(24, 24);
    button->setStyleSheet(sheet);
    button->setCursor(Qt::PointingHandCursor);
    button->setToolTip(tip);
    return button;
}

// The lines that hold a colour emoji (the priority mark, the project and
// keyword, the dust mark) and the checklist's count: the same texts on every
// card and every rebuild, laid out once per process.
QLabel *shaped_label(const QString &text, const QString &name, QWidget *parent)
{
    auto *label = new ShapedLabel(text, parent);
    label->setObjectName(name);
    return label;
}

} // namespace

TaskCard::TaskCard(const TaskRecord &task, const ColorTable &colors, bool is_active, const LocalDateTime &now,
                   QWidget *parent)
    : QFrame(parent), task_(task), is_active_(is_active)
{
    setObjectName(QStringLiteral("task_card"));
    setMaximumWidth(450);
    background_ = is_active ? colors.bg_hover : colors.bg_card;
    setStyleSheet(frame_sheet(background_, QStringLiteral("1px solid"), is_active ? colors.accent : colors.border));

    layout_ = new QVBoxLayout(this);
    layout_->setContentsMargins(12, 12, 12, 12);

    _add_tag_strips();
    _add_header(colors);
    _add_meta(colors);
    _add_time(colors);
    _add_checklist(colors);
    if (task_.status != kDone)
        _add_play_button(colors);
    if (const std::optional<qint64> days = dust_days(task_, is_active_, now))
        _mark_dust(colors, *days);
}

QString TaskCard::content_key(const TaskRecord &task, const ColorTable &colors, bool is_active,
                              const LocalDateTime &now)
{
    const QChar sep(0x1f);
    return shape_key(task, is_active, now) + sep + QString::number(quintptr(&colors)) + sep + colors.bg_card;
}

QString TaskCard::shape_key(const TaskRecord &task, bool is_active, const LocalDateTime &now)
{
    // Every field of the record: the card hands its own copy to the edit form.
    const QChar sep(0x1f);
    const auto optional_text = [](const std::optional<QString> &text) {
        return text ? QStringLiteral("t") + *text : QStringLiteral("n");
    };
    QString depends;
    if (const auto *number = std::get_if<std::int64_t>(&task.depends_on))
        depends = QStringLiteral("i") + QString::number(*number);
    else if (const auto *text = std::get_if<QString>(&task.depends_on))
        depends = QStringLiteral("t") + *text;
    QStringList parts{QString::number(task.id),
                      task.description,
                      task.created_at,
                      optional_text(task.start_date),
                      optional_text(task.end_date),
                      depends,
                      task.title,
                      task.project,
                      task.keyword,
                      task.status,
                      task.priority,
                      task.tags,
                      task.checklist,
                      QString::number(task.estimate_sec),
                      QString::number(task.spent_sec),
                      is_active ? QStringLiteral("1") : QStringLiteral("0"),
                      QString::number(dust_days(task, is_active, now).value_or(-1))};
    return parts.join(sep);
}

void TaskCard::_add_tag_strips()
{
    const QStringList keys = task_fields::read_tags(task_.tags);
    if (keys.isEmpty())
        return;
    auto *row = new QHBoxLayout;
    row->setSpacing(4);
    // The strips start at the card's left edge, however few they are.
    row->setAlignment(Qt::AlignLeft);
    for (const QString &key : keys) {
        auto *strip = new QLabel(this);
        strip->setObjectName(QStringLiteral("task_tag"));
        strip->setFixedSize(30, 6);
        // An unknown key keeps its place in the row, uncoloured.
        if (const task_fields::Tag *tag = task_fields::find_tag(key))
            strip->setStyleSheet(QStringLiteral("background-color: ") + tag->colour
                                 + QStringLiteral("; border-radius: 3px;"));
        row->addWidget(strip);
    }
    layout_->addLayout(row);
}

void TaskCard::_add_header(const ColorTable &colors)
{
    auto *row = new QHBoxLayout;
    const QString priority = task_.priority.isEmpty() ? task_fields::kDefaultPriority : task_.priority;
    QLabel *icon = shaped_label(task_fields::priority_icon(priority), QStringLiteral("task_priority"), this);
    icon->setStyleSheet(QStringLiteral("font-size: 14px; background: transparent; border: none; margin-right: 2px;"));
    row->addWidget(icon);

    title_ = plain_label(task_.title, QStringLiteral("task_title"), this);
    title_->setStyleSheet(title_sheet(colors.text_main));
    title_->setWordWrap(true);
    // The title takes the width that the icon and the buttons leave.
    title_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    row->addWidget(title_);

    QPushButton *edit = small_button(
        QStringLiteral("✎"), QStringLiteral("btn_task_edit"),
        QStringLiteral("QPushButton { background: transparent; border: none; color: %1; font-size: 16px; "
                       "padding: 0px; } QPushButton:hover { color: %2; }")
            .arg(colors.text_dim, colors.accent),
        QStringLiteral("Открыть карточку"), this);
    connect(edit, &QPushButton::clicked, this, [this] { Q_EMIT edit_requested(task_); });
    row->addWidget(edit);

    QPushButton *remove = small_button(
        QStringLiteral("×"), QStringLiteral("btn_task_delete"),
        QStringLiteral("QPushButton { background: transparent; border: none; color: %1; font-size: 20px; "
                       "font-weight: bold; padding: 0px; padding-bottom: 2px; } "
                       "QPushButton:hover { color: #ff0000; }")
            .arg(colors.error),
        QStringLiteral("Удалить задачу"), this);
    connect(remove, &QPushButton::clicked, this, [this] { Q_EMIT delete_requested(task_.id); });
    row->addWidget(remove);
    layout_->addLayout(row);
}

void TaskCard::_add_meta(const ColorTable &colors)
{
    QStringList parts;
    if (!task_.project.isEmpty())
        parts << QStringLiteral("📁 ") + task_.project;
    if (!task_.keyword.isEmpty())
        parts << QStringLiteral("🔑 ") + task_.keyword;
    if (parts.isEmpty())
        return;
    QLabel *meta = shaped_label(parts.join(QStringLiteral(" | ")), QStringLiteral("task_meta"), this);
    meta->setStyleSheet(small_sheet(colors.text_dim));
    layout_->addWidget(meta);
}

void TaskCard::_add_time(const ColorTable &colors)
{
    QString text;
    if (task_.estimate_sec > 0) {
        // Divided first, as the figure has always been computed: 57 s of
        // 100 s is 56 % (the product falls just short of 57).
        const double share = static_cast<double>(task_.spent_sec) / static_cast<double>(task_.estimate_sec) * 100.0;
        const auto percent = static_cast<std::int64_t>(std::trunc(share));
        QString bar_colour = colors.success;
        if (percent > 100)
            bar_colour = colors.error;
        else if (percent > 80)
            bar_colour = colors.warning;
        auto *bar = new QProgressBar(this);
        bar->setObjectName(QStringLiteral("task_progress"));
        bar->setFixedHeight(6);
        bar->setTextVisible(false);
        bar->setRange(0, 100);
        bar->setValue(static_cast<int>(std::min<std::int64_t>(percent, 100)));
        bar->setStyleSheet(QStringLiteral("QProgressBar { background-color: %1; border: none; border-radius: 3px; } "
                                          "QProgressBar::chunk { background-color: %2; border-radius: 3px; }")
                               .arg(colors.bg_app, bar_colour));
        layout_->addWidget(bar);
        text = task_fields::format_time(static_cast<double>(task_.spent_sec)) + QStringLiteral(" / ")
               + task_fields::format_time(static_cast<double>(task_.estimate_sec)) + QStringLiteral(" (")
               + QString::number(percent) + QStringLiteral("%)");
    } else {
        text = QStringLiteral("Потрачено: ") + task_fields::format_time(static_cast<double>(task_.spent_sec));
    }
    QLabel *time = plain_label(text, QStringLiteral("task_time"), this);
    time->setStyleSheet(small_sheet(colors.text_dim));
    layout_->addWidget(time);
}

void TaskCard::_add_checklist(const ColorTable &colors)
{
    // A checklist that cannot be read shows no line; the card stays whole.
    const auto items = task_fields::read_checklist(task_.checklist);
    if (!items || items->empty())
        return;
    const auto done = std::count_if(items->begin(), items->end(),
                                    [](const task_fields::ChecklistItem &item) { return item.checked; });
    const auto total = static_cast<std::int64_t>(items->size());
    QLabel *line = shaped_label(QStringLiteral("☑ %1/%2").arg(done).arg(total), QStringLiteral("task_checklist"), this);
    line->setStyleSheet(QStringLiteral("color: ") + (done == total ? colors.success : colors.text_dim)
                        + QStringLiteral("; font-size: 11px; font-weight: bold;"));
    layout_->addWidget(line);
}

void TaskCard::_add_play_button(const ColorTable &colors)
{
    btn_play_ = new QPushButton(is_active_ ? QStringLiteral("⏹ Остановить") : QStringLiteral("▶ В работу"), this);
    btn_play_->setObjectName(QStringLiteral("btn_task_play"));
    btn_play_->setStyleSheet(QStringLiteral("background-color: ") + (is_active_ ? colors.error : colors.accent)
                             + QStringLiteral("; color: white; border: none; border-radius: 4px; padding: 4px;"));
    btn_play_->setCursor(Qt::PointingHandCursor);
    connect(btn_play_, &QPushButton::clicked, this,
            [this] { Q_EMIT play_toggled(task_.id, task_.keyword, task_.title, task_.project); });
    layout_->addWidget(btn_play_);
}

void TaskCard::_mark_dust(const ColorTable &colors, qint64 age_days)
{
    setStyleSheet(frame_sheet(background_, QStringLiteral("1px dashed"), colors.text_dim));
    title_->setStyleSheet(title_sheet(colors.text_dim));
    QLabel *dust = shaped_label(QStringLiteral("🕸️ Пылится уже %1 дн.").arg(static_cast<qlonglong>(age_days)),
                               QStringLiteral("task_dust"), this);
    dust->setStyleSheet(QStringLiteral("color: ") + colors.warning + QStringLiteral("; font-size: 10px; font-weight: bold;"));
    layout_->insertWidget(1, dust);
}
