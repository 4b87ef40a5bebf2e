#pragma once

#include "support/shell_window.h"

#include <nlohmann/json.hpp>

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>

class QTableWidget;
class RulesPage;

// The main window as start-up builds it over real settings, storage and
// classifier in a temporary data folder, shown on the rules page (page 3),
// with a recording shell and a scripted prompter in its context.
struct RulesPageWindow : ShellWindow
{
    explicit RulesPageWindow(std::function<void(ConfigManager &)> configure = {});

    // Replaces the rules by those of tests/data/rules/editor_rules.json:
    // "разработка" (weight 1.5, three patterns), "общение" (0.8), "работа"
    // (1.25), "музыка" (no weight, no productive mark), "бездействие".
    void load_editor_rules();

    RulesPage *page() const;
    QWidget *page_widget() const;
    // A widget of the page by object name (the test fails without it).
    template <typename T>
    T *named(const char *name) const
    {
        T *found = find_named<T>(name);
        if (!found)
            qFatal("no widget named %s", name);
        return found;
    }
    template <typename T>
    T *find_named(const char *name) const;

    QTableWidget *table() const;
    // Clicks the first cell of `row` with the mouse, as the user does.
    void click_row(int row);
    int row_of(const QString &rule) const;
    QStringList column(int column) const;

    // The files read back.
    nlohmann::ordered_json rules_json() const;
    QByteArray rules_bytes() const;
    nlohmann::ordered_json config_json() const;

    // Stores a one-minute session of `category` ending at `end_iso`; it waits
    // in the write buffer unless `flush`.
    void add_session(const QString &category, const QString &end_iso, bool flush = true);
    // Sessions of `category` in the database (the buffer not written).
    qint64 stored_sessions(const QString &category) const;
};

template <typename T>
T *RulesPageWindow::find_named(const char *name) const
{
    return page_widget()->findChild<T *>(QString::fromLatin1(name));
}
