#include "support/scripted_prompter.h"

std::vector<ScriptedPrompter::Question> ScriptedPrompter::asked_of(const QString &kind) const
{
    std::vector<Question> out;
    for (const Question &q : asked)
        if (q.kind == kind)
            out.push_back(q);
    return out;
}

template <typename T>
std::optional<T> ScriptedPrompter::take(std::deque<T> &queue, const char *kind)
{
    if (queue.empty()) {
        unanswered << QString::fromLatin1(kind);
        return std::nullopt;
    }
    T value = std::move(queue.front());
    queue.pop_front();
    return value;
}

Prompter::Button ScriptedPrompter::box(const char *kind, QWidget *parent, const QString &title, const QString &text,
                                       Buttons offered)
{
    asked.push_back({QString::fromLatin1(kind), title, text, {}, -1, parent});
    if (const auto answer = take(buttons, kind))
        return *answer;
    // Unscripted: as Escape would answer.
    if (offered & QMessageBox::Cancel)
        return QMessageBox::Cancel;
    if (offered & QMessageBox::No)
        return QMessageBox::No;
    return QMessageBox::Ok;
}

Prompter::Button ScriptedPrompter::information(QWidget *parent, const QString &title, const QString &text,
                                               Buttons offered, Button)
{
    return box("information", parent, title, text, offered);
}

Prompter::Button ScriptedPrompter::warning(QWidget *parent, const QString &title, const QString &text,
                                           Buttons offered, Button)
{
    return box("warning", parent, title, text, offered);
}

Prompter::Button ScriptedPrompter::critical(QWidget *parent, const QString &title, const QString &text,
                                            Buttons offered, Button)
{
    return box("critical", parent, title, text, offered);
}

Prompter::Button ScriptedPrompter::question(QWidget *parent, const QString &title, const QString &text,
                                            Buttons offered, Button)
{
    return box("question", parent, title, text, offered);
}

Prompter::Button ScriptedPrompter::rich_box(QWidget *parent, QMessageBox::Icon icon, const QString &title,
                                            const QString &html, Buttons offered, Button)
{
    // Recorded under the kind of its icon, marked as rich text.
    const char *kind = icon == QMessageBox::Warning    ? "warning"
                       : icon == QMessageBox::Critical ? "critical"
                       : icon == QMessageBox::Question ? "question"
                                                       : "information";
    const Button answer = box(kind, parent, title, html, offered);
    asked.back().rich = true;
    return answer;
}

void ScriptedPrompter::notify(QWidget *parent, const QString &title, const QString &text)
{
    // Nothing to answer: the box does not wait.
    asked.push_back({QStringLiteral("notify"), title, text, {}, -1, parent});
}

std::optional<QString> ScriptedPrompter::item(QWidget *parent, const QString &title, const QString &label,
                                              const QStringList &choices, int current, bool)
{
    asked.push_back({QStringLiteral("item"), title, label, choices, current, parent});
    if (auto answer = take(items, "item"))
        return *answer;
    return std::nullopt;
}

std::optional<QString> ScriptedPrompter::text(QWidget *parent, const QString &title, const QString &label,
                                              const QString &value, QLineEdit::EchoMode)
{
    asked.push_back({QStringLiteral("text"), title, label, {value}, -1, parent});
    if (auto answer = take(texts, "text"))
        return *answer;
    return std::nullopt;
}

QString ScriptedPrompter::open_file_name(QWidget *parent, const QString &caption, const QString &dir,
                                         const QString &filter)
{
    asked.push_back({QStringLiteral("open"), caption, dir, {filter}, -1, parent});
    return take(files, "open").value_or(QString());
}

QString ScriptedPrompter::save_file_name(QWidget *parent, const QString &caption, const QString &dir,
                                         const QString &filter)
{
    asked.push_back({QStringLiteral("save"), caption, dir, {filter}, -1, parent});
    return take(files, "save").value_or(QString());
}

std::optional<int> ScriptedPrompter::menu(QWidget *parent, const QPoint &, const QStringList &entries, int bold,
                                          const QString &, const QList<int> &separators_after)
{
    asked.push_back({QStringLiteral("menu"), QString(), QString(), entries, bold, parent});
    menu_separators.push_back(separators_after);
    if (auto answer = take(menus, "menu"))
        return *answer;
    return std::nullopt;
}

int ScriptedPrompter::run_dialog(QDialog &dialog)
{
    asked.push_back({QStringLiteral("dialog"), dialog.windowTitle(), QString(), {}, -1, dialog.parentWidget()});
    auto play = take(dialogs, "dialog");
    if (!play)
        return QDialog::Rejected;
    if (const std::optional<int> result = (*play)(dialog))
        return *result;
    return dialog.result();
}
