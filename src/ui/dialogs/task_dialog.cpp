#include "ui/dialogs/task_dialog.h"

#include "ui/boards/task_fields.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

const QString kNoProject = QStringLiteral("[Без проекта]");
const QString kDateDisplay = QStringLiteral("dd.MM.yyyy HH:mm");
constexpr int kMaxHours = 1000;
const QString kLinkMark = QStringLiteral("🔗 ");

// A field's label, naming the field for screen readers too.
QLabel *label_for(const QString &text, QWidget *field, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setBuddy(field);
    return label;
}

// A label over its field, close together; the column spaces the pairs.
void add_field(QVBoxLayout *column, const QString &text, QWidget *field, QWidget *parent)
{
    auto *pair = new QVBoxLayout;
    pair->setSpacing(2);
    pair->addWidget(label_for(text, field, parent));
    pair->addWidget(field);
    column->addLayout(pair);
}

QDateTimeEdit *date_editor(const char *name, QWidget *parent)
{
    auto *edit = new QDateTimeEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    // Wall-clock fields as they are: a local time spec would move a time
    // that falls into a daylight-saving gap.
    edit->setTimeSpec(Qt::UTC);
    edit->setCalendarPopup(true);
    edit->setDisplayFormat(kDateDisplay);
    return edit;
}

LocalDateTime to_the_minute(const LocalDateTime &moment)
{
    const QTime t = moment.time();
    return LocalDateTime(moment.date(), QTime(t.hour(), t.minute()), 0);
}

QPushButton *plain_button(const QString &text, const char *name, QWidget *parent)
{
    auto *button = new QPushButton(text, parent);
    button->setObjectName(QString::fromLatin1(name));
    // Enter in a field means "Создать"/"Сохранить", never this button.
    button->setAutoDefault(false);
    return button;
}

} // namespace

QStringList TaskFormData::keys() const
{
    if (form == Form::editing)
        return {QStringLiteral("title"),      QStringLiteral("project"),    QStringLiteral("keyword"),
                QStringLiteral("estimate_sec"), QStringLiteral("description"), QStringLiteral("checklist"),
                QStringLiteral("tags"),       QStringLiteral("start_date"), QStringLiteral("end_date"),
                QStringLiteral("depends_on"), QStringLiteral("priority")};
    return {QStringLiteral("title"),      QStringLiteral("project"),    QStringLiteral("keyword"),
            QStringLiteral("estimate_sec"), QStringLiteral("description"), QStringLiteral("tags"),
            QStringLiteral("checklist"),  QStringLiteral("start_date"), QStringLiteral("end_date"),
            QStringLiteral("depends_on"), QStringLiteral("priority")};
}

QVariant TaskFormData::value(const QString &key) const
{
    if (key == QLatin1String("title"))
        return title;
    if (key == QLatin1String("project"))
        return project;
    if (key == QLatin1String("keyword"))
        return keyword;
    if (key == QLatin1String("estimate_sec"))
        return QVariant::fromValue<qint64>(estimate_sec);
    if (key == QLatin1String("description"))
        return description;
    if (key == QLatin1String("tags"))
        return tags;
    if (key == QLatin1String("checklist"))
        return checklist;
    if (key == QLatin1String("start_date"))
        return start_date;
    if (key == QLatin1String("end_date"))
        return end_date;
    if (key == QLatin1String("depends_on"))
        return depends_on;
    if (key == QLatin1String("priority"))
        return priority;
    return {};
}

TaskDialog::TaskDialog(const QStringList &projects, const std::vector<TaskRecord> &tasks, const LocalDateTime &now,
                       QWidget *parent)
    : TaskDialog(projects, tasks, std::nullopt, TaskFormData::Form::creation, parent)
{
    setWindowTitle(QStringLiteral("Новая задача"));
    // From the start of the current hour, for a day.
    const LocalDateTime hour(now.date(), QTime(now.time().hour(), 0), 0);
    set_period(hour, hour.add_days(1));
}

TaskDialog::TaskDialog(const QStringList &projects, const std::vector<TaskRecord> &tasks,
                       std::optional<std::int64_t> excluded, TaskFormData::Form form, QWidget *parent)
    : QDialog(parent), form_(form)
{
    setObjectName(QStringLiteral("task_dialog"));
    resize(550, 680);
    _build(projects, tasks, excluded);
}

void TaskDialog::_build(const QStringList &projects, const std::vector<TaskRecord> &tasks,
                        std::optional<std::int64_t> excluded)
{
    auto *layout = new QVBoxLayout(this);
    tabs = new QTabWidget(this);
    tabs->setObjectName(QStringLiteral("tabs"));
    tabs->addTab(_build_main_tab(projects, tasks, excluded), QStringLiteral("Основное"));
    tabs->addTab(_build_checklist_tab(), QStringLiteral("Чек-лист"));
    layout->addWidget(tabs);

    auto *buttons = new QHBoxLayout;
    btn_cancel = plain_button(QStringLiteral("Отмена"), "btn_cancel", this);
    connect(btn_cancel, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addWidget(btn_cancel);
    btn_accept = new QPushButton(QStringLiteral("Создать"), this);
    btn_accept->setObjectName(QStringLiteral("btn_accept"));
    btn_accept->setDefault(true);
    btn_accept->setStyleSheet(QStringLiteral(
        "background-color: #4f46e5; color: white; font-weight: bold; padding: 6px; border-radius: 4px;"));
    connect(btn_accept, &QPushButton::clicked, this, &QDialog::accept);
    buttons->addWidget(btn_accept);
    layout->addLayout(buttons);
    inp_title->setFocus();
}

QWidget *TaskDialog::_new_tab_page()
{
    // Parented to the tab widget's page stack from the start, so that adding
    // it as a tab does not move (and restyle) the page's whole tree.
    QWidget *stack = tabs->findChild<QStackedWidget *>(QString(), Qt::FindDirectChildrenOnly);
    return new QWidget(stack ? stack : static_cast<QWidget *>(tabs));
}

QWidget *TaskDialog::_build_main_tab(const QStringList &projects, const std::vector<TaskRecord> &tasks,
                                     std::optional<std::int64_t> excluded)
{
    QWidget *tab = _new_tab_page();
    auto *tab_layout = new QVBoxLayout(tab);
    tab_layout->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea(tab);
    scroll->setObjectName(QStringLiteral("task_main_scroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    tab_layout->addWidget(scroll);
    // Made where it will stay: moving a built tree under another parent
    // styles every widget in it again.
    auto *content = new QWidget(scroll->viewport());
    auto *column = new QVBoxLayout(content);
    // Tight enough that the whole form fits its first size.
    column->setSpacing(6);
    column->setContentsMargins(10, 4, 10, 4);

    inp_title = new QLineEdit(content);
    inp_title->setObjectName(QStringLiteral("inp_title"));
    add_field(column, QStringLiteral("Название задачи:"), inp_title, content);

    combo_project = new QComboBox(content);
    combo_project->setObjectName(QStringLiteral("combo_project"));
    combo_project->addItem(kNoProject);
    combo_project->addItems(projects);
    add_field(column, QStringLiteral("Проект:"), combo_project, content);

    inp_keyword = new QLineEdit(content);
    inp_keyword->setObjectName(QStringLiteral("inp_keyword"));
    inp_keyword->setPlaceholderText(QStringLiteral("Например: TASK-123, index.html, figma"));
    add_field(column, QStringLiteral("Ключ (для авто-трекинга):"), inp_keyword, content);

    _add_estimate_and_priority(column, content);

    inp_desc = new QPlainTextEdit(content);
    inp_desc->setObjectName(QStringLiteral("inp_desc"));
    inp_desc->setPlaceholderText(QStringLiteral("Вставьте сюда ТЗ, ссылки на Figma или полезные заметки..."));
    inp_desc->setMinimumHeight(80);
    add_field(column, QStringLiteral("Описание / Заметки / Ссылки:"), inp_desc, content);

    _add_tag_boxes(column, content);

    auto *dates = new QHBoxLayout;
    date_start = date_editor("date_start", content);
    date_end = date_editor("date_end", content);
    dates->addWidget(label_for(QStringLiteral("Начало:"), date_start, content));
    dates->addWidget(date_start, 1);
    dates->addWidget(label_for(QStringLiteral("Конец:"), date_end, content));
    dates->addWidget(date_end, 1);
    column->addLayout(dates);

    _add_dependency_fields(column, content, tasks, excluded);

    scroll->setWidget(content);
    return tab;
}

// The estimate in hours and the priority, side by side.
void TaskDialog::_add_estimate_and_priority(QVBoxLayout *column, QWidget *content)
{
    auto *estimate_row = new QHBoxLayout;
    spin_estimate = new QSpinBox(content);
    spin_estimate->setObjectName(QStringLiteral("spin_estimate"));
    spin_estimate->setRange(0, kMaxHours);
    spin_estimate->setValue(0);
    estimate_row->addWidget(label_for(QStringLiteral("Оценка (часов):"), spin_estimate, content));
    estimate_row->addWidget(spin_estimate);
    estimate_row->addSpacing(20);
    combo_priority = new QComboBox(content);
    combo_priority->setObjectName(QStringLiteral("combo_priority"));
    for (const task_fields::Priority &p : task_fields::priorities())
        combo_priority->addItem(p.icon + QLatin1Char(' ') + p.label, p.key);
    combo_priority->setCurrentIndex(1);
    estimate_row->addWidget(label_for(QStringLiteral("Приоритет:"), combo_priority, content));
    estimate_row->addWidget(combo_priority, 1);
    column->addLayout(estimate_row);
}

// One check box per tag, three to a row.
void TaskDialog::_add_tag_boxes(QVBoxLayout *column, QWidget *content)
{
    auto *tag_pair = new QVBoxLayout;
    tag_pair->setSpacing(2);
    tag_pair->addWidget(new QLabel(QStringLiteral("Метки (Теги):"), content));
    auto *tag_grid = new QGridLayout;
    tag_grid->setVerticalSpacing(2);
    for (std::size_t i = 0; i < task_fields::tags().size(); ++i) {
        const task_fields::Tag &tag = task_fields::tags()[i];
        auto *box = new QCheckBox(tag.label, content);
        box->setObjectName(QStringLiteral("chk_tag_") + tag.key);
        tag_grid->addWidget(box, int(i / 3), int(i % 3));
        tag_boxes.push_back(box);
    }
    tag_pair->addLayout(tag_grid);
    column->addLayout(tag_pair);
}

// The predecessor chooser (every task but `excluded`), its add button, the
// list of the chosen ones and its remove button.
void TaskDialog::_add_dependency_fields(QVBoxLayout *column, QWidget *content, const std::vector<TaskRecord> &tasks,
                                        std::optional<std::int64_t> excluded)
{
    combo_all_tasks = new QComboBox(content);
    combo_all_tasks->setObjectName(QStringLiteral("combo_all_tasks"));
    // Long titles neither widen the form nor get measured one by one.
    combo_all_tasks->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    combo_all_tasks->setMinimumContentsLength(12);
    combo_all_tasks->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    for (const TaskRecord &task : tasks) {
        if (excluded && task.id == *excluded)
            continue;
        combo_all_tasks->addItem(task.title, QVariant::fromValue<qint64>(task.id));
        task_map[task.id] = task.title;
    }
    auto *deps = new QVBoxLayout;
    deps->setSpacing(2);
    deps->addWidget(label_for(QStringLiteral("Зависит от (Начнется после):"), combo_all_tasks, content));
    auto *dep_row = new QHBoxLayout;
    dep_row->addWidget(combo_all_tasks);
    auto *add_dep = plain_button(QStringLiteral("Добавить связь"), "btn_add_dependency", content);
    connect(add_dep, &QPushButton::clicked, this, &TaskDialog::_add_dependency);
    dep_row->addWidget(add_dep);
    deps->addLayout(dep_row);

    list_active_deps = new QListWidget(content);
    list_active_deps->setObjectName(QStringLiteral("list_active_deps"));
    list_active_deps->setMinimumHeight(80);
    list_active_deps->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    list_active_deps->setSpacing(2);
    // Scoped to the list: its scroll bars keep the theme's look.
    list_active_deps->setStyleSheet(
        QStringLiteral("QListWidget#list_active_deps { border: 1px solid #cbd5e1; border-radius: 4px; }"));
    deps->addWidget(list_active_deps);
    auto *del_dep = plain_button(QStringLiteral("Удалить выбранную связь"), "btn_del_dependency", content);
    connect(del_dep, &QPushButton::clicked, this, &TaskDialog::_del_dependency);
    deps->addWidget(del_dep);
    column->addLayout(deps, 1);
}

QWidget *TaskDialog::_build_checklist_tab()
{
    QWidget *tab = _new_tab_page();
    auto *column = new QVBoxLayout(tab);
    auto *row = new QHBoxLayout;
    inp_new_check = new QLineEdit(tab);
    inp_new_check->setObjectName(QStringLiteral("inp_new_check"));
    inp_new_check->setPlaceholderText(QStringLiteral("Новый пункт чек-листа..."));
    inp_new_check->setAccessibleName(QStringLiteral("Новый пункт чек-листа"));
    // Enter adds the item here rather than closing the form.
    inp_new_check->installEventFilter(this);
    row->addWidget(inp_new_check);
    auto *add = plain_button(QStringLiteral("+"), "btn_add_check", tab);
    add->setFixedSize(30, 30);
    // The theme's button padding would leave no room for the sign.
    add->setStyleSheet(QStringLiteral("QPushButton#btn_add_check { padding: 0px; font-size: 16px; }"));
    add->setAccessibleName(QStringLiteral("Добавить пункт"));
    connect(add, &QPushButton::clicked, this, &TaskDialog::_add_checklist_item);
    row->addWidget(add);
    column->addLayout(row);

    list_check = new QListWidget(tab);
    list_check->setObjectName(QStringLiteral("list_check"));
    list_check->setStyleSheet(QStringLiteral("QListWidget { border: 1px solid #cbd5e1; border-radius: 4px; }"));
    list_check->setSpacing(3);
    column->addWidget(list_check);
    auto *del = plain_button(QStringLiteral("Удалить выбранный пункт"), "btn_del_check", tab);
    connect(del, &QPushButton::clicked, this, &TaskDialog::_del_checklist_item);
    column->addWidget(del);
    return tab;
}

bool TaskDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == inp_new_check && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            _add_checklist_item();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TaskDialog::set_period(const LocalDateTime &start, const LocalDateTime &end)
{
    date_start->setDateTime(to_the_minute(start).to_qdatetime());
    date_end->setDateTime(to_the_minute(end).to_qdatetime());
}

LocalDateTime TaskDialog::start() const
{
    return to_the_minute(LocalDateTime::from_qdatetime(date_start->dateTime()));
}

LocalDateTime TaskDialog::end() const
{
    return to_the_minute(LocalDateTime::from_qdatetime(date_end->dateTime()));
}

void TaskDialog::_add_dependency()
{
    const int index = combo_all_tasks->currentIndex();
    if (index < 0)
        return;
    const std::int64_t id = combo_all_tasks->itemData(index).toLongLong();
    if (id == 0)
        return; // no task (an id of 0 is none)
    for (int r = 0; r < list_active_deps->count(); ++r)
        if (list_active_deps->item(r)->data(Qt::UserRole).toLongLong() == id)
            return;
    _append_dependency(id, combo_all_tasks->itemText(index));
}

void TaskDialog::_append_dependency(std::int64_t id, const QString &title)
{
    auto *item = new QListWidgetItem(kLinkMark + title, list_active_deps);
    item->setData(Qt::UserRole, QVariant::fromValue<qint64>(id));
}

void TaskDialog::_del_dependency()
{
    const int row = list_active_deps->currentRow();
    if (row >= 0)
        delete list_active_deps->takeItem(row);
}

void TaskDialog::_add_checklist_item()
{
    const QString text = inp_new_check->text().trimmed();
    if (text.isEmpty())
        return;
    _create_list_item(text, false);
    inp_new_check->clear();
}

void TaskDialog::_del_checklist_item()
{
    const int row = list_check->currentRow();
    if (row >= 0)
        delete list_check->takeItem(row);
}

void TaskDialog::_create_list_item(const QString &text, bool is_checked)
{
    auto *item = new QListWidgetItem(text, list_check);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(is_checked ? Qt::Checked : Qt::Unchecked);
}

TaskFormData TaskDialog::get_data() const
{
    TaskFormData data;
    data.form = form_;
    data.title = inp_title->text().trimmed();
    data.project = combo_project->currentText();
    if (data.project == kNoProject)
        data.project.clear();
    data.keyword = inp_keyword->text().trimmed();
    data.estimate_sec = std::int64_t(spin_estimate->value()) * 3600;
    data.description = inp_desc->toPlainText().trimmed();

    QStringList tags;
    for (std::size_t i = 0; i < tag_boxes.size(); ++i)
        if (tag_boxes[i]->isChecked())
            tags << task_fields::tags()[i].key;
    data.tags = task_fields::write_tags(tags);

    std::vector<task_fields::ChecklistItem> items;
    for (int r = 0; r < list_check->count(); ++r) {
        const QListWidgetItem *item = list_check->item(r);
        items.push_back({item->text(), item->checkState() == Qt::Checked});
    }
    data.checklist = task_fields::write_checklist(items);

    data.start_date = task_fields::write_task_date_time(start());
    data.end_date = task_fields::write_task_date_time(end());

    std::vector<std::int64_t> ids;
    for (int r = 0; r < list_active_deps->count(); ++r)
        ids.push_back(list_active_deps->item(r)->data(Qt::UserRole).toLongLong());
    data.depends_on = format_task_dependencies(ids);

    data.priority = combo_priority->currentData().toString();
    return data;
}
