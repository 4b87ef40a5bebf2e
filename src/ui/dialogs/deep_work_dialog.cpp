#include "ui/dialogs/deep_work_dialog.h"

#include "core/classifier.h"
#include "core/ml/tfidf.h"
#include "ui/app_context.h"
#include "ui/prompter.h"
#include "ui/shell_actions.h"
#include "ui/theme.h"
#include "utils/config_manager.h"
#include "utils/config_values.h"
#include "utils/setting_keys.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSet>
#include <QVBoxLayout>

#include <algorithm>

namespace {

using json = ConfigManager::json;

QStringList sorted_by_code_point(QStringList names)
{
    std::sort(names.begin(), names.end(), code_point_less);
    return names;
}

QListWidget *make_list(const QStringList &names, const QStringList &chosen, const char *object_name,
                       QWidget *parent)
{
    auto *list = new QListWidget(parent);
    list->setObjectName(QString::fromLatin1(object_name));
    // A click toggles one entry and leaves the others alone.
    list->setSelectionMode(QAbstractItemView::MultiSelection);
    const QSet<QString> selected(chosen.cbegin(), chosen.cend());
    for (const QString &name : sorted_by_code_point(names)) {
        auto *item = new QListWidgetItem(name, list);
        item->setSelected(selected.contains(name));
    }
    return list;
}

QStringList selected_in_order(const QListWidget *list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        if (const QListWidgetItem *item = list->item(i); item->isSelected())
            out << item->text();
    return out;
}

json to_json(const QStringList &names)
{
    json out = json::array();
    for (const QString &name : names)
        out.push_back(name.toStdString());
    return out;
}

} // namespace

DeepWorkDialog::DeepWorkDialog(const QStringList &categories, const QStringList &projects,
                               const QStringList &chosen_categories, const QStringList &chosen_projects,
                               const ColorTable &colors, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("deep_work_dialog"));
    setWindowTitle(QStringLiteral("Настройка Глубокой работы (Deep Work)"));
    resize(400, 500);

    // The lists as cards of entries: a chosen entry is filled with the accent.
    setStyleSheet(QStringLiteral("QListWidget { background-color: %1; border: 1px solid %2; border-radius: 8px; "
                                 "padding: 4px; outline: 0; }"
                                 "QListWidget::item { color: %3; padding: 5px 8px; border-radius: 6px; }"
                                 "QListWidget::item:hover { background-color: %4; }"
                                 "QListWidget::item:selected { background-color: %5; color: white; }"
                                 "QLabel { color: %6; font-weight: 600; }")
                      .arg(colors.bg_card, colors.border, colors.text_main, colors.bg_hover, colors.accent,
                           colors.text_dim));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->setSpacing(10);
    layout->addWidget(new QLabel(QStringLiteral("Выберите категории для Глубокой работы:"), this));
    category_list = make_list(categories, chosen_categories, setting_keys::deep_work_categories, this);
    layout->addWidget(category_list, 3);
    layout->addSpacing(6);
    layout->addWidget(new QLabel(QStringLiteral("Выберите проекты для Глубокой работы:"), this));
    project_list = make_list(projects, chosen_projects, setting_keys::deep_work_projects, this);
    layout->addWidget(project_list, 2);
    layout->addSpacing(6);

    btn_save = new QPushButton(QStringLiteral("Сохранить"), this);
    btn_save->setObjectName(QStringLiteral("btn_primary"));
    btn_save->setCursor(Qt::PointingHandCursor);
    btn_save->setDefault(true);
    connect(btn_save, &QPushButton::clicked, this, &QDialog::accept);
    layout->addWidget(btn_save);
}

QStringList DeepWorkDialog::selected_categories() const
{
    return selected_in_order(category_list);
}

QStringList DeepWorkDialog::selected_projects() const
{
    return selected_in_order(project_list);
}

QString deep_work_tooltip(const QStringList &categories, const QStringList &projects)
{
    // A rich-text tooltip: the names are escaped.
    const auto joined = [](const QStringList &names) {
        if (names.isEmpty())
            return QStringLiteral("Нет");
        QStringList escaped;
        for (const QString &name : names)
            escaped << name.toHtmlEscaped();
        return escaped.join(QStringLiteral(", "));
    };
    const QString cats = joined(categories);
    const QString projs = joined(projects);
    return QStringLiteral("<b>Настройки Глубокой работы:</b><br>📂 Категории: ") + cats
           + QStringLiteral("<br>🚀 Проекты: ") + projs;
}

void show_deep_work_settings(AppContext &context)
{
    ConfigManager &config = context.config();
    QStringList categories;
    if (const MLCategoryClassifier *classifier = context.classifier())
        categories = classifier->category_patterns()->names();
    QStringList projects;
    const json stored_projects = config.projects();
    if (stored_projects.is_object())
        for (auto it = stored_projects.begin(); it != stored_projects.end(); ++it)
            projects << QString::fromStdString(it.key());

    DeepWorkDialog dialog(categories, projects, config_values::to_text_list(config.deep_work_categories()),
                          config_values::to_text_list(config.deep_work_projects()), context.colors(),
                          context.shell().window_widget());
    if (context.prompter().run_dialog(dialog) != QDialog::Accepted)
        return;

    // Each list is written whole; a stored name no longer offered is dropped.
    config.set_deep_work_categories(to_json(dialog.selected_categories()));
    config.set_deep_work_projects(to_json(dialog.selected_projects()));
    context.shell().log_msg(QStringLiteral("Настройки Глубокой работы сохранены."));
}
