#include "ui/pages/goals_page.h"

#include "core/classifier.h"
#include "core/rule_table.h"
#include "ui/app_context.h"
#include "ui/category_limit_alerts.h"
#include "ui/pages/card.h"
#include "ui/prompter.h"
#include "ui/shell_actions.h"
#include "utils/config_manager.h"
#include "utils/setting_keys.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGraphicsDropShadowEffect>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTime>
#include <QTimeEdit>
#include <QVBoxLayout>

#include <cmath>
#include <optional>

namespace {

using json = ConfigManager::json;

// A whole number of a stored value (a fraction cut), none for what is not a number.
std::optional<long long> whole_of(const json &value)
{
    if (value.is_number_integer())
        return value.get<long long>();
    if (value.is_number_float()) {
        const double v = value.get<double>();
        if (std::isfinite(v) && std::fabs(v) < 1e15)
            return static_cast<long long>(std::trunc(v));
    }
    return std::nullopt;
}

// The stored goal of weekday `day`: 0 for a missing, unreadable or negative entry.
int stored_goal(const json &goals, int day)
{
    if (!goals.is_array() || day >= static_cast<int>(goals.size()))
        return 0;
    const std::optional<long long> v = whole_of(goals[static_cast<std::size_t>(day)]);
    if (!v || *v <= 0)
        return 0;
    return static_cast<int>(std::min<long long>(*v, 1000));
}

// The weekdays of a record: the stored numbers in 0..6 in their order (others
// skipped); all seven when the key is missing or holds no list.
QList<int> days_of(const json &record)
{
    QList<int> days;
    const auto it = record.is_object() ? record.find("days") : record.end();
    if (!record.is_object() || it == record.end() || !it->is_array()) {
        for (int d = 0; d < 7; ++d)
            days << d;
        return days;
    }
    for (const json &item : *it) {
        const std::optional<long long> d = whole_of(item);
        if (d && *d >= 0 && *d <= 6)
            days << static_cast<int>(*d);
    }
    return days;
}

bool all_day_of(const json &record)
{
    if (!record.is_object())
        return true;
    const auto it = record.find("all_day");
    return it == record.end() || !it->is_boolean() ? true : it->get<bool>();
}

long long limit_min_of(const json &record)
{
    if (!record.is_object())
        return 0;
    const auto it = record.find("limit_min");
    if (it == record.end())
        return 0;
    return whole_of(*it).value_or(0);
}

// A stored "HH:MM" time, none when the key is missing or the text unreadable.
std::optional<QTime> time_of(const json &record, const char *key)
{
    if (!record.is_object())
        return std::nullopt;
    const auto it = record.find(key);
    if (it == record.end() || !it->is_string())
        return std::nullopt;
    const QStringList parts = QString::fromStdString(it->get<std::string>()).split(QLatin1Char(':'));
    if (parts.size() != 2)
        return std::nullopt;
    bool ok_h = false;
    bool ok_m = false;
    const int h = parts[0].trimmed().toInt(&ok_h);
    const int m = parts[1].trimmed().toInt(&ok_m);
    if (!ok_h || !ok_m)
        return std::nullopt;
    const QTime time(h, m);
    if (!time.isValid())
        return std::nullopt;
    return time;
}

QString stored_text(const json &record, const char *key)
{
    return QString::fromStdString(record.at(key).get<std::string>());
}

constexpr int kMaxGoalHours = 24;

// The narrow boxes of the page keep their value and suffix visible beside the
// step buttons (the look's padding is made for wider boxes).
const QString kNarrowSpinStyle = QStringLiteral("QSpinBox { padding: 6px 2px 6px 6px; }");

} // namespace

const QStringList GoalsPage::DAY_NAMES = {QStringLiteral("Пн"), QStringLiteral("Вт"), QStringLiteral("Ср"),
                                          QStringLiteral("Чт"), QStringLiteral("Пт"), QStringLiteral("Сб"),
                                          QStringLiteral("Вс")};

GoalsPage::GoalsPage(AppContext &context, QWidget *parent) : Page(context, parent)
{
    setObjectName(QStringLiteral("goals_page"));
    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(20);
    layout->setContentsMargins(25, 25, 25, 25);
    layout->addWidget(_build_goals_card());
    layout->addWidget(_build_limits_card());
    layout->addStretch();
    refresh_limits_table();
    // Whoever writes the limits (this card, a category renamed in the rules
    // editor, a hand-edited file read again): the table follows, once.
    connect(&context, &AppContext::settingChanged, this, [this](const QString &key) {
        if (key == QLatin1String(setting_keys::category_limits))
            refresh_limits_table();
    });
}

QFrame *GoalsPage::_build_goals_card()
{
    QFrame *card = make_card(this);
    auto *layout = new QVBoxLayout(card);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->addWidget(make_card_title(QStringLiteral("ЦЕЛЬ ПО ЭФФЕКТИВНОСТИ (ЧАСОВ В ДЕНЬ)"), card));

    auto *row = new QHBoxLayout();
    // Read as stored: a hand-edited list of another length or with texts shows
    // what it holds, the rest as days without a goal.
    const json goals = context().config().get(setting_keys::daily_goals);
    for (int day = 0; day < 7; ++day) {
        auto *column = new QVBoxLayout();
        column->setAlignment(Qt::AlignHCenter);
        auto *check = new QCheckBox(DAY_NAMES[day], card);
        check->setObjectName(QStringLiteral("goal_day_chk_%1").arg(day));
        auto *spin = new QSpinBox(card);
        spin->setObjectName(QStringLiteral("goal_day_spin_%1").arg(day));
        spin->setRange(1, kMaxGoalHours);
        spin->setSuffix(QStringLiteral(" ч"));
        spin->setFixedWidth(60);
        spin->setStyleSheet(kNarrowSpinStyle);

        const int goal = stored_goal(goals, day);
        if (goal > 0) {
            check->setChecked(true);
            spin->setValue(goal);
        } else {
            check->setChecked(false);
            spin->setValue(8);
            spin->setEnabled(false);
        }
        // Connected only now, so that building the page writes nothing; the
        // hours box is enabled before the goals are written.
        connect(check, &QCheckBox::toggled, spin, &QSpinBox::setEnabled);
        connect(check, &QCheckBox::toggled, this, &GoalsPage::_save_daily_goals);
        connect(spin, &QSpinBox::valueChanged, this, &GoalsPage::_save_daily_goals);

        column->addWidget(check, 0, Qt::AlignHCenter);
        column->addWidget(spin, 0, Qt::AlignHCenter);
        row->addLayout(column);
        goal_day_chks << check;
        goal_day_spins << spin;
    }
    row->addStretch();
    layout->addLayout(row);
    return card;
}

QFrame *GoalsPage::_build_limits_card()
{
    QFrame *card = make_card(this);
    auto *layout = new QVBoxLayout(card);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->addWidget(make_card_title(QStringLiteral("ЛИМИТЫ ВРЕМЕНИ (ACTIVITY GOALS)"), card));

    limits_table = new QTableWidget(0, 4, card);
    limits_table->setObjectName(QStringLiteral("limits_table"));
    limits_table->setHorizontalHeaderLabels({QStringLiteral("Категория"), QStringLiteral("Лимит (мин)"),
                                             QStringLiteral("Дни"), QStringLiteral("Время")});
    limits_table->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    limits_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    limits_table->verticalHeader()->setVisible(false);
    limits_table->setMinimumHeight(200);
    connect(limits_table, &QTableWidget::clicked, this, &GoalsPage::on_limit_selected);
    layout->addWidget(limits_table);

    auto *editor = new QGridLayout();
    editor->setSpacing(15);

    editor->addWidget(new QLabel(QStringLiteral("Категория:"), card), 0, 0);
    combo_limit_cat = new QComboBox(card);
    combo_limit_cat->setObjectName(QStringLiteral("combo_limit_cat"));
    if (MLCategoryClassifier *classifier = context().classifier())
        if (const std::shared_ptr<const RuleTable> rules = classifier->category_patterns())
            combo_limit_cat->addItems(rules->names());
    editor->addWidget(combo_limit_cat, 0, 1);
    editor->addWidget(new QLabel(QStringLiteral("Лимит времени:"), card), 0, 2);
    spin_limit_min = new QSpinBox(card);
    spin_limit_min->setObjectName(QStringLiteral("spin_limit_min"));
    spin_limit_min->setRange(1, 1440);
    spin_limit_min->setSuffix(QStringLiteral(" мин."));
    spin_limit_min->setFixedWidth(100);
    spin_limit_min->setStyleSheet(kNarrowSpinStyle);
    editor->addWidget(spin_limit_min, 0, 3);

    editor->addLayout(_build_limit_days_row(card), 1, 0, 1, 4);

    editor->addLayout(_build_limit_time_row(card), 2, 0, 1, 4);

    auto *buttons = new QHBoxLayout();
    auto *btn_save = new QPushButton(QStringLiteral("Сохранить лимит"), card);
    btn_save->setObjectName(QStringLiteral("btn_primary"));
    btn_save->setCursor(Qt::PointingHandCursor);
    connect(btn_save, &QPushButton::clicked, this, &GoalsPage::save_limit);
    auto *btn_delete = new QPushButton(QStringLiteral("Удалить"), card);
    btn_delete->setObjectName(QStringLiteral("btn_danger"));
    btn_delete->setCursor(Qt::PointingHandCursor);
    connect(btn_delete, &QPushButton::clicked, this, &GoalsPage::delete_limit);
    buttons->addWidget(btn_save);
    buttons->addWidget(btn_delete);
    buttons->addStretch();
    editor->addLayout(buttons, 3, 0, 1, 4);

    layout->addLayout(editor);
    return card;
}

// The limit's weekdays, every one ticked at first.
QHBoxLayout *GoalsPage::_build_limit_days_row(QFrame *card)
{
    auto *days_row = new QHBoxLayout();
    days_row->addWidget(new QLabel(QStringLiteral("Дни:"), card));
    for (int day = 0; day < 7; ++day) {
        auto *box = new QCheckBox(DAY_NAMES[day], card);
        box->setObjectName(QStringLiteral("limit_day_%1").arg(day));
        box->setChecked(true);
        days_row->addWidget(box);
        day_checkboxes << box;
    }
    days_row->addStretch();
    return days_row;
}

// "Весь день" and the hours it leaves disabled while ticked.
QHBoxLayout *GoalsPage::_build_limit_time_row(QFrame *card)
{
    auto *time_row = new QHBoxLayout();
    chk_all_day = new QCheckBox(QStringLiteral("Весь день"), card);
    chk_all_day->setObjectName(QStringLiteral("chk_all_day"));
    chk_all_day->setChecked(true);
    time_row->addWidget(chk_all_day);
    time_row->addWidget(new QLabel(QStringLiteral("  С:"), card));
    time_start = new QTimeEdit(QTime(9, 0), card);
    time_start->setObjectName(QStringLiteral("time_start"));
    time_start->setDisplayFormat(QStringLiteral("HH:mm"));
    time_start->setEnabled(false);
    time_row->addWidget(time_start);
    time_row->addWidget(new QLabel(QStringLiteral("До:"), card));
    time_end = new QTimeEdit(QTime(18, 0), card);
    time_end->setObjectName(QStringLiteral("time_end"));
    time_end->setDisplayFormat(QStringLiteral("HH:mm"));
    time_end->setEnabled(false);
    time_row->addWidget(time_end);
    time_row->addStretch();
    connect(chk_all_day, &QCheckBox::toggled, this, [this](bool checked) {
        time_start->setEnabled(!checked);
        time_end->setEnabled(!checked);
    });
    return time_row;
}

void GoalsPage::_save_daily_goals()
{
    json goals = json::array();
    for (int day = 0; day < 7; ++day)
        goals.push_back(goal_day_chks[day]->isChecked() ? goal_day_spins[day]->value() : 0);
    context().config().set_daily_goals(goals);
}

void GoalsPage::refresh_limits_table()
{
    const json limits = context().config().category_limits();
    const int rows = limits.is_object() ? static_cast<int>(limits.size()) : 0;
    limits_table->clearContents();
    limits_table->setColumnCount(4);
    limits_table->setRowCount(rows);
    if (!rows)
        return;
    int row = 0;
    for (const auto &item : limits.items()) {
        const json &record = item.value();
        QStringList days;
        for (int d : days_of(record))
            days << DAY_NAMES[d];
        QString window;
        if (all_day_of(record)) {
            window = QStringLiteral("Весь день");
        } else {
            const QString start =
                time_of(record, "start_time") ? stored_text(record, "start_time") : QStringLiteral("00:00");
            const QString end = time_of(record, "end_time") ? stored_text(record, "end_time") : QStringLiteral("23:59");
            window = start + QStringLiteral(" - ") + end;
        }
        limits_table->setItem(row, 0, new QTableWidgetItem(QString::fromStdString(item.key())));
        limits_table->setItem(row, 1, new QTableWidgetItem(QString::number(limit_min_of(record))));
        // The narrow columns may cut their texts: each cell tells it whole.
        auto *days_cell = new QTableWidgetItem(days.join(QStringLiteral(", ")));
        days_cell->setToolTip(days_cell->text());
        auto *window_cell = new QTableWidgetItem(window);
        window_cell->setToolTip(window);
        limits_table->setItem(row, 2, days_cell);
        limits_table->setItem(row, 3, window_cell);
        ++row;
    }
}

void GoalsPage::_select_category(const QString &category)
{
    int index = combo_limit_cat->findText(category, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (index < 0) {
        // A category renamed or added in the rules editor since the page was
        // built: the editor must act on the row that was clicked.
        combo_limit_cat->addItem(category);
        index = combo_limit_cat->count() - 1;
    }
    combo_limit_cat->setCurrentIndex(index);
}

void GoalsPage::on_limit_selected()
{
    const int row = limits_table->currentRow();
    if (row < 0)
        return;
    const QTableWidgetItem *cell = limits_table->item(row, 0);
    if (!cell)
        return;
    const QString category = cell->text();
    _select_category(category);

    const json limits = context().config().category_limits();
    const std::string key = category.toStdString();
    const json record = limits.is_object() && limits.contains(key) ? limits.at(key) : json::object();

    spin_limit_min->setValue(static_cast<int>(std::clamp<long long>(limit_min_of(record), 0, 1440)));
    const QList<int> days = days_of(record);
    for (int d = 0; d < 7; ++d)
        day_checkboxes[d]->setChecked(days.contains(d));
    const bool all_day = all_day_of(record);
    chk_all_day->setChecked(all_day);
    if (!all_day) {
        time_start->setTime(time_of(record, "start_time").value_or(QTime(9, 0)));
        time_end->setTime(time_of(record, "end_time").value_or(QTime(18, 0)));
    }
}

void GoalsPage::save_limit()
{
    const QString category = combo_limit_cat->currentText();
    QWidget *window = context().shell().window_widget();
    if (category.isEmpty()) {
        context().prompter().warning(window, QStringLiteral("Ошибка"),
                                     QStringLiteral("Нет категории для лимита: добавьте правило на странице правил."));
        return;
    }
    json days = json::array();
    for (int d = 0; d < 7; ++d)
        if (day_checkboxes[d]->isChecked())
            days.push_back(d);
    if (days.empty()) {
        context().prompter().warning(window, QStringLiteral("Ошибка"),
                                     QStringLiteral("Выберите хотя бы один день недели!"));
        return;
    }

    json record = json::object();
    record["limit_min"] = spin_limit_min->value();
    record["days"] = days;
    record["all_day"] = chk_all_day->isChecked();
    record["start_time"] = time_start->time().toString(QStringLiteral("HH:mm")).toStdString();
    record["end_time"] = time_end->time().toString(QStringLiteral("HH:mm")).toStdString();

    json limits = context().config().category_limits();
    if (!limits.is_object())
        limits = json::object();
    // ordered_json keeps an existing key in its place and appends a new one.
    limits[category.toStdString()] = record;
    context().config().set_category_limits(limits);

    if (limit_alerts_)
        limit_alerts_->rearm(category);
    context().shell().log_msg(QStringLiteral("Установлен лимит для '") + category + QStringLiteral("': ")
                              + QString::number(spin_limit_min->value()) + QStringLiteral(" мин."));
}

void GoalsPage::delete_limit()
{
    const QString category = combo_limit_cat->currentText();
    json limits = context().config().category_limits();
    const std::string key = category.toStdString();
    if (!limits.is_object() || !limits.contains(key))
        return;
    limits.erase(key);
    context().config().set_category_limits(limits);
    context().shell().log_msg(QStringLiteral("Лимит для '") + category + QStringLiteral("' удален."));
}
