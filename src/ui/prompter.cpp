#include "ui/prompter.h"

#include <QAction>
#include <QDialog>
#include <QFileDialog>
#include <QInputDialog>
#include <QMenu>

namespace {

Prompter::Button box(QWidget *parent, QMessageBox::Icon icon, const QString &title, const QString &text,
                     Prompter::Buttons buttons, Prompter::Button default_button,
                     Qt::TextFormat format = Qt::PlainText)
{
    QMessageBox message(icon, title, text, buttons, parent);
    message.setTextFormat(format);
    message.setDefaultButton(default_button);
    message.exec();
    // As QMessageBox's own static functions answer: the button clicked (the
    // escape button for Escape), NoButton when the box was closed otherwise.
    return message.standardButton(message.clickedButton());
}

// An input dialog at least as wide as its title needs in the title bar (the
// text and the frame's buttons): a short label must not cut the title.
void fit_title(QInputDialog &dialog)
{
    constexpr int kFrameButtons = 160;
    dialog.ensurePolished(); // the look's font
    const int wanted = dialog.fontMetrics().horizontalAdvance(dialog.windowTitle()) + kFrameButtons;
    const QSize hint = dialog.sizeHint();
    if (hint.width() < wanted)
        dialog.resize(wanted, hint.height());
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

Prompter::Button Prompter::rich_box(QWidget *parent, QMessageBox::Icon icon, const QString &title,
                                    const QString &html, Buttons buttons, Button default_button)
{
    return box(parent, icon, title, html, buttons, default_button, Qt::RichText);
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
    // As QInputDialog::getItem, sized for its title.
    QInputDialog dialog(parent);
    dialog.setWindowTitle(title);
    dialog.setLabelText(label);
    dialog.setComboBoxItems(items);
    dialog.setTextValue(items.value(current));
    dialog.setComboBoxEditable(editable);
    fit_title(dialog);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.textValue();
}

std::optional<QString> Prompter::text(QWidget *parent, const QString &title, const QString &label,
                                      const QString &value, QLineEdit::EchoMode echo)
{
    // As QInputDialog::getText, sized for its title.
    QInputDialog dialog(parent);
    dialog.setWindowTitle(title);
    dialog.setLabelText(label);
    dialog.setTextValue(value);
    dialog.setTextEchoMode(echo);
    fit_title(dialog);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.textValue();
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
