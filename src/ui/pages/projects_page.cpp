#include "ui/pages/projects_page.h"

#include "core/storage/project_store.h"
#include "ui/app_context.h"
#include "ui/pages/card.h"
#include "ui/pages/project_details_html.h"
#include "ui/prompter.h"
#include "ui/shell_actions.h"
#include "ui/theme.h"
#include "utils/config_manager.h"
#include "utils/setting_keys.h"

#include <QFrame>
#include <QGraphicsDropShadowEffect>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

using json = ConfigManager::json;

constexpr int kColName = 0;
constexpr int kColKeywords = 1;
constexpr int kColBudget = 2;

QString text_of(const json &value)
{
    return value.is_string() ? QString::fromStdString(value.get<std::string>()) : QString();
}

// The keywords of a record (or of an old-form list) as the table shows them.
QStringList keywords_of(const json &record)
{
    const json *list = &record;
    if (record.is_object()) {
        const auto it = record.find("keywords");
        if (it == record.end())
            return {};
        list = &*it;
    }
    QStringList out;
    if (list->is_array())
        for (const json &keyword : *list)
            out << text_of(keyword);
    return out;
}

// The budget of a record in whole hours (0 for none, or for an old-form list).
int budget_of(const json &record)
{
    if (!record.is_object())
        return 0;
    const auto it = record.find("budget");
    if (it == record.end())
        return 0;
    if (it->is_number_integer())
        return static_cast<int>(std::clamp<std::int64_t>(it->get<std::int64_t>(), 0, 9999));
    if (it->is_number())
        return static_cast<int>(std::clamp(it->get<double>(), 0.0, 9999.0));
    return 0;
}

// The keywords as typed: split at every comma, each piece trimmed, empty
// pieces dropped; case and repeats kept.
QStringList split_keywords(const QString &text)
{
    QStringList out;
    for (const QString &piece : text.split(QLatin1Char(',')))
        if (const QString keyword = piece.trimmed(); !keyword.isEmpty())
            out << keyword;
    return out;
}

} // namespace

const QString ProjectsPage::DETAILS_HINT =
    QStringLiteral("Выберите проект в таблице выше для просмотра статистики.");

QString ProjectsPage::details_base_style(const ColorTable &colors)
{
    return QStringLiteral("color:") + colors.text_main + QStringLiteral("; font-size: 14px;");
}

ProjectsPage::ProjectsPage(AppContext &context, QWidget *parent) : Page(context, parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(20);
    layout->setContentsMargins(25, 25, 25, 25);
    layout->addWidget(build_table_card());
    layout->addWidget(build_editor_card());
    layout->addWidget(build_details_card());
    layout->addStretch();

    // A keyword learnt in the journal (or any other writer of the setting).
    connect(&context, &AppContext::settingChanged, this, [this](const QString &key) {
        if (key == QLatin1String(setting_keys::projects))
            refresh_projects_table();
    });
    connect(&context, &AppContext::themeChanged, this, &ProjectsPage::update_colors);

    refresh_projects_table();
}

QFrame *ProjectsPage::build_table_card()
{
    QFrame *card = make_card(this);
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(12);
    column->addWidget(make_card_title(QStringLiteral("МОИ ПРОЕКТЫ"), card));

    projects_table = new QTableWidget(0, 3, card);
    projects_table->setObjectName(QStringLiteral("projects_table"));
    projects_table->setHorizontalHeaderLabels({QStringLiteral("Название проекта"),
                                               QStringLiteral("Ключевые слова (в заголовке окна)"),
                                               QStringLiteral("Бюджет (ч)")});
    projects_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    projects_table->setMinimumHeight(200);
    projects_table->verticalHeader()->setVisible(false);
    projects_table->setWordWrap(false);
    QHeaderView *header = projects_table->horizontalHeader();
    header->setSectionResizeMode(kColName, QHeaderView::Interactive);
    header->setSectionResizeMode(kColKeywords, QHeaderView::Interactive);
    header->setSectionResizeMode(kColBudget, QHeaderView::Stretch);
    header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    projects_table->setColumnWidth(kColName, 230);
    projects_table->setColumnWidth(kColKeywords, 420);
    // Only a click follows a row; the keyboard moves the current row alone.
    connect(projects_table, &QTableWidget::clicked, this, [this] { on_project_selected(); });
    column->addWidget(projects_table);
    return card;
}

QFrame *ProjectsPage::build_editor_card()
{
    QFrame *card = make_card(this);
    auto *grid = new QGridLayout(card);
    grid->setContentsMargins(20, 20, 20, 20);
    grid->setSpacing(15);
    grid->addWidget(make_card_title(QStringLiteral("РЕДАКТОР ПРОЕКТА"), card), 0, 0, 1, 3);

    input_proj_name = new QLineEdit(card);
    input_proj_name->setObjectName(QStringLiteral("input_proj_name"));
    input_proj_name->setPlaceholderText(QStringLiteral("Название проекта (например: Сайт клиента)"));
    input_proj_keywords = new QLineEdit(card);
    input_proj_keywords->setObjectName(QStringLiteral("input_proj_keywords"));
    input_proj_keywords->setPlaceholderText(
        QStringLiteral("Ключевые слова через запятую (например: client_site, figma)"));
    input_proj_budget = new QSpinBox(card);
    input_proj_budget->setObjectName(QStringLiteral("input_proj_budget"));
    input_proj_budget->setRange(0, 9999);
    input_proj_budget->setPrefix(QStringLiteral("Бюджет: "));
    input_proj_budget->setSuffix(QStringLiteral(" ч."));
    input_proj_budget->setToolTip(QStringLiteral("0 = без лимита"));
    input_proj_budget->setValue(0);
    input_proj_budget->setMinimumWidth(150);
    grid->addWidget(input_proj_name, 1, 0);
    grid->addWidget(input_proj_keywords, 1, 1);
    grid->addWidget(input_proj_budget, 1, 2);
    grid->setColumnStretch(0, 2);
    grid->setColumnStretch(1, 3);

    auto *buttons = new QHBoxLayout();
    buttons->setSpacing(10);
    auto *btn_save = new QPushButton(QStringLiteral("Сохранить"), card);
    btn_save->setObjectName(QStringLiteral("btn_primary"));
    btn_save->setCursor(Qt::PointingHandCursor);
    connect(btn_save, &QPushButton::clicked, this, &ProjectsPage::save_project);
    auto *btn_delete = new QPushButton(QStringLiteral("Удалить"), card);
    btn_delete->setObjectName(QStringLiteral("btn_danger"));
    btn_delete->setCursor(Qt::PointingHandCursor);
    connect(btn_delete, &QPushButton::clicked, this, &ProjectsPage::delete_project);
    buttons->addWidget(btn_save);
    buttons->addWidget(btn_delete);
    buttons->addStretch();
    grid->addLayout(buttons, 2, 0, 1, 2);
    return card;
}

QFrame *ProjectsPage::build_details_card()
{
    card_proj_stats = make_card(this);
    card_proj_stats->setObjectName(QStringLiteral("card"));
    auto *column = new QVBoxLayout(card_proj_stats);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(12);
    column->addWidget(make_card_title(QStringLiteral("АНАЛИТИКА ПРОЕКТА (За 30 дней)"), card_proj_stats));

    lbl_proj_details = new QLabel(DETAILS_HINT, card_proj_stats);
    lbl_proj_details->setObjectName(QStringLiteral("lbl_proj_details"));
    lbl_proj_details->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    lbl_proj_details->setWordWrap(true);
    // The details are built by the page itself, names escaped.
    lbl_proj_details->setTextFormat(Qt::RichText);
    lbl_proj_details->setStyleSheet(details_base_style(context().colors()));
    column->addWidget(lbl_proj_details);
    return card_proj_stats;
}

void ProjectsPage::refresh_projects_table()
{
    const json projects = context().config().projects();
    shown_names_.clear();
    projects_table->setRowCount(0);
    if (!projects.is_object())
        return;
    projects_table->setRowCount(static_cast<int>(projects.size()));
    int row = 0;
    for (auto it = projects.begin(); it != projects.end(); ++it, ++row) {
        const QString name = QString::fromStdString(it.key());
        shown_names_ << name;
        projects_table->setItem(row, kColName, new QTableWidgetItem(name));
        projects_table->setItem(row, kColKeywords,
                                new QTableWidgetItem(keywords_of(it.value()).join(QStringLiteral(", "))));
        projects_table->setItem(row, kColBudget, new QTableWidgetItem(QString::number(budget_of(it.value()))));
    }
}

int ProjectsPage::stored_budget_of_row(int row) const
{
    if (row < 0 || row >= shown_names_.size())
        return 0;
    const json projects = context().config().projects();
    const std::string name = shown_names_.at(row).toStdString();
    if (!projects.is_object() || !projects.contains(name))
        return 0;
    return budget_of(projects.at(name));
}

void ProjectsPage::on_project_selected()
{
    const int row = projects_table->currentRow();
    if (row < 0)
        return;
    auto cell = [&](int column) {
        const QTableWidgetItem *item = projects_table->item(row, column);
        return item ? item->text() : QString();
    };
    // The cells are editable in place (nothing stores such an edit): the
    // editor takes what they show; a budget that is no whole number is the
    // stored one.
    const QString name = cell(kColName);
    bool is_number = false;
    int budget = cell(kColBudget).trimmed().toInt(&is_number);
    if (!is_number)
        budget = stored_budget_of_row(row);
    input_proj_name->setText(name);
    input_proj_keywords->setText(cell(kColKeywords));
    input_proj_budget->setValue(budget);

    ProjectDetails details;
    if (ProjectStore *storage = context().projects())
        details = storage->get_project_details(name, 30);
    lbl_proj_details->setText(project_details_html(name, budget, details, context().colors()));
}

void ProjectsPage::save_project()
{
    const QString name = input_proj_name->text().trimmed();
    const QStringList keywords = split_keywords(input_proj_keywords->text());
    if (name.isEmpty() || keywords.isEmpty()) {
        context().prompter().warning(context().shell().window_widget(), QStringLiteral("Ошибка"),
                                     QStringLiteral("Введите название и хотя бы одно ключевое слово."));
        return;
    }
    json record = json::object();
    record["keywords"] = json::array();
    for (const QString &keyword : keywords)
        record["keywords"].push_back(keyword.toStdString());
    record["budget"] = input_proj_budget->value();

    json projects = context().config().projects();
    if (!projects.is_object())
        projects = json::object();
    // An existing name keeps its place; a new one goes last.
    projects[name.toStdString()] = std::move(record);
    context().config().set_projects(projects);

    refresh_projects_table();
    input_proj_name->clear();
    input_proj_keywords->clear();
    input_proj_budget->setValue(0);
    context().shell().log_msg(QStringLiteral("Проект сохранен: ") + name);
}

void ProjectsPage::delete_project()
{
    const QString name = input_proj_name->text().trimmed();
    json projects = context().config().projects();
    if (name.isEmpty() || !projects.is_object() || !projects.contains(name.toStdString()))
        return;
    projects.erase(name.toStdString());
    context().config().set_projects(projects);

    refresh_projects_table();
    input_proj_name->clear();
    input_proj_keywords->clear();
    context().shell().log_msg(QStringLiteral("Проект удален: ") + name);
}

void ProjectsPage::update_colors(const ColorTable &colors)
{
    if (projects_table->currentRow() < 0) {
        lbl_proj_details->setStyleSheet(details_base_style(colors));
        return;
    }
    if (isVisible())
        on_project_selected();
}
