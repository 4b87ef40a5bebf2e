#include "ui/dialogs/project_export_dialog.h"

#include "ui/prompter.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

ProjectExportDialog::ProjectExportDialog(const QStringList &projects, Prompter &prompter, QWidget *parent)
    : QDialog(parent), projects_(projects), prompter_(prompter)
{
    setWindowTitle(QStringLiteral("Экспорт Таймшита"));
    setFixedSize(350, 400);

    auto *layout = new QVBoxLayout(this);
    auto *caption = new QLabel(QStringLiteral("<b>Выберите проекты для выгрузки:</b>"), this);
    caption->setTextFormat(Qt::RichText);
    layout->addWidget(caption);

    auto *buttons_row = new QHBoxLayout();
    btn_select_all = new QPushButton(QStringLiteral("Выбрать все"), this);
    btn_select_all->setObjectName(QStringLiteral("btn_select_all"));
    btn_clear_all = new QPushButton(QStringLiteral("Снять все"), this);
    btn_clear_all->setObjectName(QStringLiteral("btn_clear_all"));
    buttons_row->addWidget(btn_select_all);
    buttons_row->addWidget(btn_clear_all);
    layout->addLayout(buttons_row);

    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    auto *content = new QWidget(scroll);
    scroll_layout = new QVBoxLayout(content);
    for (const QString &name : projects) {
        // Project names are the user's own: shown as they are written (a
        // check box shows no markup, and "&" must not become a shortcut).
        auto *box = new QCheckBox(QString(name).replace(QLatin1Char('&'), QStringLiteral("&&")), content);
        box->setChecked(true);
        scroll_layout->addWidget(box);
        checkboxes.append(box);
    }
    scroll_layout->addStretch();
    scroll->setWidget(content);
    layout->addWidget(scroll);

    button_box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(button_box);

    connect(btn_select_all, &QPushButton::clicked, this, [this] { set_all_checked(true); });
    connect(btn_clear_all, &QPushButton::clicked, this, [this] { set_all_checked(false); });
    connect(button_box, &QDialogButtonBox::accepted, this, &ProjectExportDialog::accept_selection);
    connect(button_box, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

void ProjectExportDialog::set_all_checked(bool checked)
{
    for (QCheckBox *box : checkboxes)
        box->setChecked(checked);
}

void ProjectExportDialog::accept_selection()
{
    QStringList chosen;
    for (int i = 0; i < checkboxes.size(); ++i)
        if (checkboxes[i]->isChecked())
            chosen << projects_[i];
    selected_projects = chosen;
    if (chosen.isEmpty()) {
        prompter_.warning(this, QStringLiteral("Ошибка"), QStringLiteral("Выберите хотя бы один проект!"));
        return;
    }
    accept();
}
