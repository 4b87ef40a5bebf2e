#include "ui/pages/rules_editor.h"

#include "core/category_rename.h"
#include "core/classifier.h"
#include "core/classifier_regex.h"
#include "ui/app_context.h"
#include "ui/pages/card.h"
#include "ui/prompter.h"
#include "ui/shell_actions.h"
#include "ui/theme.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFont>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QVBoxLayout>

namespace {

enum Column { COL_NAME = 0, COL_KEYWORDS, COL_APPS, COL_REGEX, COL_PRODUCTIVE, COL_COUNT };

const QString kYes = QStringLiteral("Да");
const QString kNo = QStringLiteral("Нет");

// The table shows the first two patterns of a rule.
constexpr int SHOWN_PATTERNS = 2;
// An example's pattern is cut to this many characters in the list.
constexpr int EXAMPLE_PATTERN_CHARS = 40;

QTableWidgetItem *cell(const QString &text)
{
    auto *item = new QTableWidgetItem(text);
    item->setFlags(item->flags() & ~Qt::ItemIsEditable);
    return item;
}

// The colour of a rule's Yes/No mark in the look `colors`.
QColor mark_colour(bool productive, const ColorTable &colors)
{
    return QColor(productive ? colors.success : colors.error);
}

} // namespace

RulesEditor::RulesEditor(AppContext &context, QWidget *parent) : QWidget(parent), context_(context)
{
    setObjectName(QStringLiteral("rules_editor"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The page's own spacing between its cards.
    layout->setSpacing(20);
    layout->addWidget(_build_table_card());
    layout->addWidget(_build_editor_card());

    // Rules changed elsewhere (or by the editor itself) show at once.
    connect(&context_, &AppContext::rulesChanged, this, &RulesEditor::refresh_rules_table);
    // The Yes/No marks carry the look's colours of their own.
    connect(&context_, &AppContext::themeChanged, this, &RulesEditor::_colour_marks);
}

QWidget *RulesEditor::_build_table_card()
{
    QFrame *card = make_card(this);
    auto *layout = new QVBoxLayout(card);
    // The table runs from edge to edge; below it the card's rounded corners stay free.
    layout->setContentsMargins(0, 0, 0, 12);

    QLabel *title = make_card_title(QStringLiteral("ПРАВИЛА"), card);
    title->setContentsMargins(20, 20, 20, 5);
    layout->addWidget(title);

    rules_table = new QTableWidget(0, COL_COUNT, card);
    rules_table->setObjectName(QStringLiteral("rules_table"));
    rules_table->setHorizontalHeaderLabels({QStringLiteral("Категория"), QStringLiteral("Ключи"),
                                            QStringLiteral("EXE"), QStringLiteral("Regex"),
                                            QStringLiteral("Продуктивно")});
    QHeaderView *header = rules_table->horizontalHeader();
    header->setSectionResizeMode(QHeaderView::Interactive);
    header->setSectionResizeMode(COL_KEYWORDS, QHeaderView::Stretch);
    header->setSectionResizeMode(COL_PRODUCTIVE, QHeaderView::ResizeToContents);
    rules_table->setColumnWidth(COL_NAME, 180);
    rules_table->setColumnWidth(COL_APPS, 190);
    rules_table->setColumnWidth(COL_REGEX, 220);
    rules_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    rules_table->setSelectionMode(QAbstractItemView::SingleSelection);
    rules_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    rules_table->setMinimumHeight(250);
    rules_table->setShowGrid(true);
    rules_table->verticalHeader()->hide();
    rules_table->setSortingEnabled(false);
    rules_table->setWordWrap(false);
    // The card draws the frame; the table adds no second one inside it.
    rules_table->setFrameShape(QFrame::NoFrame);
    rules_table->setStyleSheet(QStringLiteral("QTableWidget { border: none; }"));
    // Only a click loads a rule; moving the selection with the keys does not.
    connect(rules_table, &QTableWidget::clicked, this, [this] { on_rule_selected(); });
    layout->addWidget(rules_table);
    return card;
}

QWidget *RulesEditor::_build_editor_card()
{
    QFrame *card = make_card(this);
    auto *grid = new QGridLayout(card);
    grid->setContentsMargins(20, 20, 20, 20);
    grid->setSpacing(15);

    grid->addWidget(make_card_title(QStringLiteral("РЕДАКТОР"), card), 0, 0, 1, 2);

    input_cat_name = new QLineEdit(card);
    input_cat_name->setObjectName(QStringLiteral("input_cat_name"));
    input_cat_name->setPlaceholderText(QStringLiteral("Категория"));
    input_keywords = new QLineEdit(card);
    input_keywords->setObjectName(QStringLiteral("input_keywords"));
    input_keywords->setPlaceholderText(QStringLiteral("Ключевые слова (через запятую)"));
    grid->addWidget(input_cat_name, 1, 0);
    grid->addWidget(input_keywords, 1, 1);

    input_apps = new QLineEdit(card);
    input_apps->setObjectName(QStringLiteral("input_apps"));
    input_apps->setPlaceholderText(QStringLiteral("EXE файлы (через запятую)"));
    chk_productive = new QCheckBox(QStringLiteral("Продуктивно"), card);
    chk_productive->setObjectName(QStringLiteral("chk_productive"));
    grid->addWidget(input_apps, 2, 0);
    grid->addWidget(chk_productive, 2, 1);

    auto *regex_label = new QLabel(QStringLiteral("Regex (в заголовке окна):"), card);
    input_regex = new QTextEdit(card);
    input_regex->setObjectName(QStringLiteral("input_regex"));
    input_regex->setAcceptRichText(false);
    input_regex->setFixedHeight(60);
    input_regex->setPlaceholderText(QStringLiteral("Один паттерн на строку. Пример:\n(?P<task>TASK-\\d+)"));
    grid->addWidget(regex_label, 3, 0, Qt::AlignLeft | Qt::AlignTop);
    grid->addWidget(input_regex, 3, 1);

    combo_regex_examples = new QComboBox(card);
    combo_regex_examples->setObjectName(QStringLiteral("combo_regex_examples"));
    combo_regex_examples->addItem(QStringLiteral("— вставить пример —"));
    for (const RegexExample &example : REGEX_EXAMPLES) {
        combo_regex_examples->addItem(example.name + QStringLiteral(": ") + example.pattern.left(EXAMPLE_PATTERN_CHARS),
                                      example.pattern);
        combo_regex_examples->setItemData(combo_regex_examples->count() - 1, example.help, Qt::ToolTipRole);
    }
    connect(combo_regex_examples, &QComboBox::currentIndexChanged, this, &RulesEditor::_on_example_chosen);
    grid->addWidget(combo_regex_examples, 4, 1);

    auto *buttons = new QHBoxLayout();
    auto *btn_save = new QPushButton(QStringLiteral("Сохранить"), card);
    btn_save->setObjectName(QStringLiteral("btn_primary"));
    btn_save->setCursor(Qt::PointingHandCursor);
    connect(btn_save, &QPushButton::clicked, this, &RulesEditor::save_rule_from_ui);
    auto *btn_delete = new QPushButton(QStringLiteral("Удалить"), card);
    btn_delete->setObjectName(QStringLiteral("btn_danger"));
    btn_delete->setCursor(Qt::PointingHandCursor);
    connect(btn_delete, &QPushButton::clicked, this, &RulesEditor::delete_rule_from_ui);
    auto *btn_clear = new QPushButton(QStringLiteral("Очистить"), card);
    btn_clear->setCursor(Qt::PointingHandCursor);
    connect(btn_clear, &QPushButton::clicked, this, &RulesEditor::clear_rule_inputs);
    buttons->addWidget(btn_save);
    buttons->addWidget(btn_delete);
    buttons->addWidget(btn_clear);
    buttons->addStretch();
    grid->addLayout(buttons, 5, 0, 1, 2);
    return card;
}

QWidget *RulesEditor::_dialog_parent() const
{
    return window();
}

void RulesEditor::refresh_rules_table()
{
    MLCategoryClassifier *classifier = context_.classifier();
    if (!classifier) {
        rules_table->setRowCount(0);
        return;
    }
    const std::shared_ptr<const RuleTable> rules = classifier->category_patterns();
    const ColorTable &colors = context_.colors();
    QFont mark_font(QStringLiteral("Segoe UI"), 9);
    mark_font.setBold(true);

    rules_table->setRowCount(static_cast<int>(rules->size()));
    int row = 0;
    for (const auto &[name, record] : rules->entries()) {
        rules_table->setItem(row, COL_NAME, cell(name));
        rules_table->setItem(row, COL_KEYWORDS, cell(record.keywords.join(QStringLiteral(", "))));
        rules_table->setItem(row, COL_APPS, cell(record.apps.join(QStringLiteral(", "))));
        const QStringList patterns = record.regex.value_or(QStringList());
        rules_table->setItem(row, COL_REGEX, cell(patterns.mid(0, SHOWN_PATTERNS).join(QStringLiteral(" | "))));
        QTableWidgetItem *mark = cell(record.productive ? kYes : kNo);
        mark->setForeground(mark_colour(record.productive, colors));
        mark->setFont(mark_font);
        rules_table->setItem(row, COL_PRODUCTIVE, mark);
        ++row;
    }
}

void RulesEditor::_colour_marks(const ColorTable &colors)
{
    for (int row = 0; row < rules_table->rowCount(); ++row)
        if (QTableWidgetItem *mark = rules_table->item(row, COL_PRODUCTIVE))
            mark->setForeground(mark_colour(mark->text() == kYes, colors));
}

void RulesEditor::on_rule_selected()
{
    const int row = rules_table->currentRow();
    if (row < 0)
        return;
    auto text_of = [&](int column) {
        const QTableWidgetItem *item = rules_table->item(row, column);
        return item ? item->text() : QString();
    };
    const QString name = text_of(COL_NAME);
    _current_editing_rule = name;
    input_cat_name->setText(name);
    input_keywords->setText(text_of(COL_KEYWORDS));
    input_apps->setText(text_of(COL_APPS));

    // Every pattern of the rule, not only the two the table shows.
    QStringList patterns;
    if (MLCategoryClassifier *classifier = context_.classifier()) {
        const std::shared_ptr<const RuleTable> rules = classifier->category_patterns();
        if (const RuleRecord *record = rules->find(name))
            patterns = record->regex.value_or(QStringList());
    }
    input_regex->setPlainText(patterns.join(QLatin1Char('\n')));
    chk_productive->setChecked(text_of(COL_PRODUCTIVE) == kYes);
}

void RulesEditor::save_rule_from_ui()
{
    const QString new_name = input_cat_name->text().trimmed();
    const std::optional<QString> old_name = _current_editing_rule;
    const QString regex_text = input_regex->toPlainText().trimmed();
    Prompter &prompter = context_.prompter();

    if (!regex_text.isEmpty()) {
        QStringList lines;
        for (const QString &line : regex_text.split(QLatin1Char('\n'))) {
            if (!line.trimmed().isEmpty())
                lines << line;
        }
        const auto [valid, message] = validate_regex(lines);
        if (!valid) {
            prompter.warning(_dialog_parent(), QStringLiteral("Ошибка Regex"), message);
            return;
        }
    }
    // A rule needs a name; the save does nothing without one.
    if (new_name.isEmpty())
        return;
    MLCategoryClassifier *classifier = context_.classifier();
    if (!classifier)
        return;

    const bool rename = old_name && *old_name != new_name;
    // A rename onto another rule replaces that rule and merges the two
    // categories' history: only when the user says so.
    if (rename && classifier->category_patterns()->contains(new_name)) {
        const auto answer = prompter.question(
            _dialog_parent(), QStringLiteral("Переименование"),
            QStringLiteral("Правило «") + new_name + QStringLiteral("» уже есть.\n\nЗаменить его правилом «")
                + *old_name + QStringLiteral("» и объединить историю обеих категорий под именем «") + new_name
                + QStringLiteral("»?"),
            QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
        if (answer != QMessageBox::Yes)
            return;
    }

    QString error;
    if (!classifier->add_custom_rule(new_name, input_keywords->text(), input_apps->text(), chk_productive->isChecked(),
                                     old_name.value_or(QString()), regex_text, &error)) {
        prompter.warning(_dialog_parent(), QStringLiteral("Ошибка"),
                         error.isEmpty() ? QStringLiteral("Не удалось сохранить правило.") : error);
        return;
    }
    if (rename)
        rename_category_everywhere(context_.storage(), context_.config(), *old_name, new_name);

    refresh_rules_table();
    context_.shell().log_msg(QStringLiteral("Правило сохранено: ") + new_name);
    clear_rule_inputs();
}

void RulesEditor::clear_rule_inputs()
{
    _current_editing_rule.reset();
    input_cat_name->clear();
    input_keywords->clear();
    input_apps->clear();
    chk_productive->setChecked(false);
    rules_table->clearSelection();
    input_regex->clear();
}

void RulesEditor::delete_rule_from_ui()
{
    // The name as typed: spaces around it find no rule.
    const QString name = input_cat_name->text();
    if (name.isEmpty())
        return;
    Prompter &prompter = context_.prompter();
    const auto answer = prompter.question(
        _dialog_parent(), QStringLiteral("Удаление"),
        QStringLiteral("Удалить правило '") + name
            + QStringLiteral("'?\n\nВнимание: история активности по этой категории останется в базе данных."),
        QMessageBox::Yes | QMessageBox::No);
    if (answer != QMessageBox::Yes)
        return;
    MLCategoryClassifier *classifier = context_.classifier();
    if (!classifier)
        return;
    QString error;
    if (!classifier->delete_rule(name, &error)) {
        // No rule of that name is no failure; a rules file that could not be
        // written is.
        if (!error.isEmpty())
            prompter.warning(_dialog_parent(), QStringLiteral("Ошибка"), error);
        return;
    }
    refresh_rules_table();
    context_.shell().log_msg(QStringLiteral("Правило удалено: ") + name);
    clear_rule_inputs();
}

void RulesEditor::export_rules()
{
    MLCategoryClassifier *classifier = context_.classifier();
    if (!classifier)
        return;
    Prompter &prompter = context_.prompter();
    const QString path = prompter.save_file_name(_dialog_parent(), QStringLiteral("Экспорт правил"),
                                                 QStringLiteral("rules_export.json"), QStringLiteral("JSON (*.json)"));
    if (path.isEmpty())
        return;
    const auto [ok, message] = classifier->export_rules(path);
    if (!ok) {
        prompter.warning(_dialog_parent(), QStringLiteral("Ошибка"), message);
        return;
    }
    prompter.information(_dialog_parent(), QStringLiteral("Экспорт правил"), message);
    context_.shell().log_msg(QStringLiteral("Правила экспортированы: ") + path);
}

void RulesEditor::import_rules()
{
    MLCategoryClassifier *classifier = context_.classifier();
    if (!classifier)
        return;
    Prompter &prompter = context_.prompter();
    const QString path = prompter.open_file_name(_dialog_parent(), QStringLiteral("Импорт правил"), QString(),
                                                 QStringLiteral("JSON (*.json)"));
    if (path.isEmpty())
        return;
    const auto mode = prompter.question(
        _dialog_parent(), QStringLiteral("Режим импорта"),
        QStringLiteral("Добавить к существующим правилам?\n\nДа — добавить/обновить (merge)\nНет — полностью заменить"),
        QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    if (mode != QMessageBox::Yes && mode != QMessageBox::No)
        return;
    const auto [ok, message] = classifier->import_rules(path, mode == QMessageBox::Yes);
    if (!ok) {
        prompter.warning(_dialog_parent(), QStringLiteral("Ошибка импорта"), message);
        return;
    }
    refresh_rules_table();
    // The rule last clicked may be gone or changed: a later save must not
    // rename a history the user no longer sees.
    clear_rule_inputs();
    context_.shell().log_msg(message);
    prompter.information(_dialog_parent(), QStringLiteral("Импорт правил"), message);
}

void RulesEditor::_on_example_chosen(int index)
{
    if (index <= 0)
        return;
    const QString pattern = combo_regex_examples->itemData(index).toString();
    // A new last line (the only one in an empty field), as plain text: a
    // pattern's "<task>" is no markup.
    QTextCursor cursor(input_regex->document());
    cursor.movePosition(QTextCursor::End);
    if (!input_regex->document()->isEmpty())
        cursor.insertBlock();
    cursor.insertText(pattern);
    combo_regex_examples->setCurrentIndex(0);
}
