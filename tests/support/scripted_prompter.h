#pragma once

#include "ui/prompter.h"

#include <QDialog>
#include <QString>
#include <QStringList>

#include <deque>
#include <functional>
#include <optional>
#include <vector>

// A Prompter that answers from a script and records every question, so a
// test can say what the user answers and check what was asked. Answers are
// taken in order, one queue per kind; a question without a scripted answer
// is recorded in `unanswered` and answered as cancelled (Cancel or the
// escape button, nothing, the empty file name, no menu choice, Rejected).
class ScriptedPrompter final : public Prompter
{
public:
    struct Question
    {
        QString kind; // "information", "warning", "critical", "question", "notify", "item",
                      // "text", "open", "save", "menu", "dialog"
        QString title;
        QString text;          // the box's text, the input's label, the file dialog's caption
        QStringList choices;   // items and menu entries
        int current = -1;      // preselected item, bold menu entry
        QWidget *parent = nullptr;
        bool rich = false;     // a message box whose text is rich text (rich_box)
    };

    // --- The script --------------------------------------------------------------
    void answer_button(Button button) { buttons.push_back(button); }
    void answer_item(std::optional<QString> item) { items.push_back(std::move(item)); }
    void answer_text(std::optional<QString> text) { texts.push_back(std::move(text)); }
    void answer_file(QString path) { files.push_back(std::move(path)); }
    void answer_menu(std::optional<int> index) { menus.push_back(index); }
    // The dialog is handed to `play`, which may click its buttons and answers
    // its result; when it answers nothing, the dialog's own result counts.
    void answer_dialog(std::function<std::optional<int>(QDialog &)> play) { dialogs.push_back(std::move(play)); }

    // --- What was asked ----------------------------------------------------------------
    std::vector<Question> asked;
    QStringList unanswered; // kinds asked beyond the script
    // For each menu asked, in order: the entries a separator follows.
    std::vector<QList<int>> menu_separators;
    // The questions of one kind, in order.
    std::vector<Question> asked_of(const QString &kind) const;

    // --- Prompter ------------------------------------------------------------------------
    Button information(QWidget *parent, const QString &title, const QString &text, Buttons buttons,
                       Button default_button) override;
    Button warning(QWidget *parent, const QString &title, const QString &text, Buttons buttons,
                   Button default_button) override;
    Button critical(QWidget *parent, const QString &title, const QString &text, Buttons buttons,
                    Button default_button) override;
    Button question(QWidget *parent, const QString &title, const QString &text, Buttons buttons,
                    Button default_button) override;
    Button rich_box(QWidget *parent, QMessageBox::Icon icon, const QString &title, const QString &html,
                    Buttons buttons, Button default_button) override;
    void notify(QWidget *parent, const QString &title, const QString &text) override;
    std::optional<QString> item(QWidget *parent, const QString &title, const QString &label,
                                const QStringList &items, int current, bool editable) override;
    std::optional<QString> text(QWidget *parent, const QString &title, const QString &label, const QString &value,
                                QLineEdit::EchoMode echo) override;
    QString open_file_name(QWidget *parent, const QString &caption, const QString &dir,
                           const QString &filter) override;
    QString save_file_name(QWidget *parent, const QString &caption, const QString &dir,
                           const QString &filter) override;
    std::optional<int> menu(QWidget *parent, const QPoint &global_pos, const QStringList &entries, int bold,
                            const QString &style_sheet, const QList<int> &separators_after) override;
    int run_dialog(QDialog &dialog) override;

private:
    Button box(const char *kind, QWidget *parent, const QString &title, const QString &text, Buttons buttons);
    template <typename T>
    std::optional<T> take(std::deque<T> &queue, const char *kind);

    std::deque<Button> buttons;
    std::deque<std::optional<QString>> items;
    std::deque<std::optional<QString>> texts;
    std::deque<QString> files;
    std::deque<std::optional<int>> menus;
    std::deque<std::function<std::optional<int>(QDialog &)>> dialogs;
};
