#pragma once

#include <QWidget>

class AppContext;
struct ColorTable;

// One page of the main window's page stack. The window builds each page once
// (when it is first wanted), holds it by pointer and talks to it only through
// these hooks and the few operations of the concrete page classes. A page reaches the services, the
// frame (context().shell()) and the change signals through its context, and
// never the window itself; see docs/architecture.md.
class Page : public QWidget
{
    Q_OBJECT
public:
    explicit Page(AppContext &context, QWidget *parent = nullptr);

    // The page was chosen in the sidebar (also when it already shows): reload
    // what it shows.
    virtual void on_page_selected() {}
    // The custom-painted charts of the page take the dark or the light look.
    virtual void set_dark_charts(bool is_dark) { Q_UNUSED(is_dark); }
    // The look changed: restyle what the page styles itself from the table.
    virtual void update_colors(const ColorTable &colors) { Q_UNUSED(colors); }
    // The look is about to change: a page may let go of what it makes anew
    // in the new look anyway (update_colors, or its next showing), so that
    // restyling the application does not restyle it first.
    virtual void before_look_change() {}

    AppContext &context() const { return context_; }

protected:
    AppContext &context_;
};
