#include "ui/reports/report_dialog.h"

#include "ui/app_context.h"
#include "ui/prompter.h"
#include "ui/reports/report_files.h"
#include "ui/reports/report_rows.h"
#include "ui/shell_actions.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTextDocument>
#include <QTextEdit>
#include <QVBoxLayout>

QDialog *_report_dialog(QWidget *parent, const QString &title, const QString &html)
{
    auto *dialog = new QDialog(parent);
    dialog->setWindowTitle(title);
    dialog->resize(800, 700);
    auto *layout = new QVBoxLayout(dialog);

    auto *preview = new QTextEdit(dialog);
    preview->setObjectName(QStringLiteral("report_preview"));
    preview->setReadOnly(true);
    // The page wraps to the window's width; the report's -10px card margin
    // would otherwise add a scroll bar for a few pixels.
    preview->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The page takes the report's pictures as resources of its own; set on
    // the document itself, which keeps them (the text view's own setter
    // would clear them).
    QTextDocument *page = preview->document();
    const QString page_html = report_files::take_pictures(*page, report_text::page_for_text_layout(html));
    page->setHtml(page_html);
    report_files::separate_pictures(*page);
    preview->moveCursor(QTextCursor::Start); // the page opens at its top
    layout->addWidget(preview);

    auto *buttons = new QHBoxLayout();
    buttons->addStretch();
    const struct
    {
        const char *name;
        QString text;
    } kButtons[] = {{"btn_html", QStringLiteral("Сохранить HTML")},
                    {"btn_pdf", QStringLiteral("Сохранить PDF")},
                    {"btn_close", QStringLiteral("Закрыть")}};
    for (const auto &b : kButtons) {
        auto *button = new QPushButton(b.text, dialog);
        button->setObjectName(QLatin1String(b.name));
        buttons->addWidget(button);
    }
    layout->addLayout(buttons);
    return dialog;
}

void run_report_preview(AppContext &context, const QString &title, const QString &html,
                        const std::function<void(QWidget *dialog)> &save_html,
                        const std::function<void(QWidget *dialog)> &save_pdf)
{
    QDialog *dialog = _report_dialog(context.shell().window_widget(), title, html);
    QObject::connect(dialog->findChild<QPushButton *>(QStringLiteral("btn_html")), &QPushButton::clicked, dialog,
                     [dialog, save_html] { save_html(dialog); });
    QObject::connect(dialog->findChild<QPushButton *>(QStringLiteral("btn_pdf")), &QPushButton::clicked, dialog,
                     [dialog, save_pdf] { save_pdf(dialog); });
    QObject::connect(dialog->findChild<QPushButton *>(QStringLiteral("btn_close")), &QPushButton::clicked, dialog,
                     &QDialog::accept);
    context.prompter().run_dialog(*dialog);
    dialog->deleteLater();
}
