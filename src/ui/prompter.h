#pragma once

#include <QLineEdit>
#include <QList>
#include <QMessageBox>
#include <QPoint>
#include <QString>
#include <QStringList>

#include <optional>

class QDialog;
class QWidget;

// Every modal question the program asks the user goes through the one
// Prompter of the application context: message boxes, inputs, file names,
// context menus and the program's own dialogs. The default opens Qt's
// dialogs; tests install a scripted one (tests/support/scripted_prompter.h)
// that answers from a script and records what was asked.
//
// GUI thread only. `parent` is the widget the question belongs to (the window
// or a page); null makes an application-modal box without parent. Texts are
// shown as plain text where they may hold outside names (window titles,
// categories, projects); only rich_box reads markup.
class Prompter
{
public:
    using Button = QMessageBox::StandardButton;
    using Buttons = QMessageBox::StandardButtons;

    virtual ~Prompter() = default;

    // Message boxes, run modally; the answer is the button pressed, the
    // escape button's answer when the box is closed otherwise.
    virtual Button information(QWidget *parent, const QString &title, const QString &text,
                               Buttons buttons = QMessageBox::Ok, Button default_button = QMessageBox::NoButton);
    virtual Button warning(QWidget *parent, const QString &title, const QString &text,
                           Buttons buttons = QMessageBox::Ok, Button default_button = QMessageBox::NoButton);
    virtual Button critical(QWidget *parent, const QString &title, const QString &text,
                            Buttons buttons = QMessageBox::Ok, Button default_button = QMessageBox::NoButton);
    virtual Button question(QWidget *parent, const QString &title, const QString &text,
                            Buttons buttons = QMessageBox::Yes | QMessageBox::No,
                            Button default_button = QMessageBox::NoButton);

    // A message box whose text is rich text, for the few questions written
    // with markup: the caller escapes every value it puts into `html`
    // (QString::toHtmlEscaped). `icon` is the box's kind, as above.
    virtual Button rich_box(QWidget *parent, QMessageBox::Icon icon, const QString &title, const QString &html,
                            Buttons buttons = QMessageBox::Ok, Button default_button = QMessageBox::NoButton);

    // An information box that does not wait: window-modal over `parent`,
    // deleted when closed. For news that must not hold up the caller (a
    // statistics update, a timer).
    virtual void notify(QWidget *parent, const QString &title, const QString &text);

    // A choice from `items`, `current` preselected; nothing when cancelled.
    virtual std::optional<QString> item(QWidget *parent, const QString &title, const QString &label,
                                        const QStringList &items, int current = 0, bool editable = false);
    // A line of text, prefilled with `value`; nothing when cancelled.
    virtual std::optional<QString> text(QWidget *parent, const QString &title, const QString &label,
                                        const QString &value = QString(),
                                        QLineEdit::EchoMode echo = QLineEdit::Normal);
    // A password (the typed text hidden); nothing when cancelled.
    std::optional<QString> password(QWidget *parent, const QString &title, const QString &label)
    {
        return text(parent, title, label, QString(), QLineEdit::Password);
    }

    // A file to open or to save; the empty text when cancelled.
    virtual QString open_file_name(QWidget *parent, const QString &caption, const QString &dir = QString(),
                                   const QString &filter = QString());
    virtual QString save_file_name(QWidget *parent, const QString &caption, const QString &dir = QString(),
                                   const QString &filter = QString());

    // A context menu of `entries` at the screen position `global_pos`, the
    // entry at `bold` (if any) in a bold font, styled by `style_sheet` when it
    // is given; answers the index of the chosen entry, nothing when the menu
    // was closed without a choice. Entries are shown as they are written (an
    // "&" is a letter, not a shortcut mark): they are often the user's names.
    // A separator line follows each entry whose index is in
    // `separators_after`; the answer counts entries only.
    virtual std::optional<int> menu(QWidget *parent, const QPoint &global_pos, const QStringList &entries,
                                    int bold = -1, const QString &style_sheet = QString(),
                                    const QList<int> &separators_after = {});

    // One of the program's own dialogs, run modally (QDialog::exec); answers
    // its result (QDialog::Accepted or Rejected).
    virtual int run_dialog(QDialog &dialog);
};
