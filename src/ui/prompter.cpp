#include "ui/prompter.h"

#include <QAction>
#include <QDialog>
#include <QFileDialog>
#include <QInputDialog>
#include <QMenu>

namespace {

Prompter::Button box(QWidget *parent, QMessageBox::Icon icon, const QString &title, const QString &text,
                     Prompter::Buttons buttons, Prompter::Button default_button)
{
    QMessageBox message(icon, title, text, buttons, parent);
    message.setTextFormat(Qt::PlainText);
    message.setDefaultButton(default_button);
    message.exec();
    // As QMessageBox's own static functions answer: the button clicked (the
    // escape button for Escape), NoButton when the box was closed otherwise.
    return message.standardButton(message.clickedButton());
}

} // namespace

Prompter::Button Prompter::information(QWidget *parent, const QString &title, const QString &text,
                                       Buttons buttons, Button default_button)
{
    return box(parent, QMessageBox::Information, title, text, buttons, default_button);
}

Prompter::Button Prompter::warning(QWidget *parent, const QString &title, const QString &text, Buttons buttons,
                                   Button default_button)
{
    return box(parent, QMessageBox::Warning, title, text, buttons, default_button);
}

Prompter::Button Prompter::critical(QWidget *parent, const QString &title, const QString &text, Buttons buttons,
                                    Button default_button)
{
    return box(parent, QMessageBox::Critical, title, text, buttons, default_button);
}

Prompter::Button Prompter::question(QWidget *parent, const QString &title, const QString &text, Buttons buttons,
                                    Button default_button)
{
    return box(parent, QMessageBox::Question, title, text, buttons, default_button);
}

void Prompter::notify(QWidget *parent, const QString &title, const QString &text)
{
    auto *message = new QMessageBox(QMessageBox::Information, title, text, QMessageBox::Ok, parent);
    message->setTextFormat(Qt::PlainText);
    message->setAttribute(Qt::WA_DeleteOnClose);
    message->open();
}

std::optional<QString> Prompter::item(QWidget *parent, const QString &title, const QString &label,
                                      const QStringList &items, int current, bool editable)
{
    bool ok = false;
    const QString chosen = QInputDialog::getItem(parent, title, label, items, current, editable, &ok);
    if (!ok)
        return std::nullopt;
    return chosen;
}

std::optional<QString> Prompter::text(QWidget *parent, const QString &title, const QString &label,
                                      const QString &value, QLineEdit::EchoMode echo)
{
    bool ok = false;
    const QString typed = QInputDialog::getText(parent, title, label, echo, value, &ok);
    if (!ok)
        return std::nullopt;
    return typed;
}

QString Prompter::open_file_name(QWidget *parent, const QString &caption, const QString &dir,
                                 const QString &filter)
{
    return QFileDialog::getOpenFileName(parent, caption, dir, filter);
}

QString Prompter::save_file_name(QWidget *parent, const QString &caption, const QString &dir,
                                 const QString &filter)
{
    return QFileDialog::getSaveFileName(parent, caption, dir, filter);
}

std::optional<int> Prompter::menu(QWidget *parent, const QPoint &global_pos, const QStringList &entries, int bold,
                                  const QString &style_sheet, const QList<int> &separators_after)
{
    QMenu popup(parent);
    if (!style_sheet.isEmpty())
        popup.setStyleSheet(style_sheet);
    QList<QAction *> actions;
    for (int i = 0; i < entries.size(); ++i) {
        QAction *action = popup.addAction(QString(entries[i]).replace(QLatin1Char('&'), QStringLiteral("&&")));
        if (i == bold) {
            QFont font = action->font();
            font.setBold(true);
            action->setFont(font);
        }
        actions << action;
        if (separators_after.contains(i))
            popup.addSeparator();
    }
    QAction *chosen = popup.exec(global_pos);
    const qsizetype index = chosen ? actions.indexOf(chosen) : -1;
    if (index < 0)
        return std::nullopt;
    return static_cast<int>(index);
}

int Prompter::run_dialog(QDialog &dialog)
{
    return dialog.exec();
}
