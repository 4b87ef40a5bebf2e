#pragma once

#include "support/accessible_tree.h"

#include <QProcessEnvironment>
#include <QRect>
#include <QString>

#include <functional>
#include <optional>

class XvfbSession;

// The real program's widgets on a test display, found through its
// accessibility tree and used with xdotool the way a user would: a click in
// the middle of a button, keys typed into the focused field. The program
// must be started with `enable_accessibility` applied to its environment.
//
// Every wait has a generous timeout (a safety net on a loaded machine, not a
// speed limit) and answers false or nothing when it ran out.
class ProgramScreen
{
public:
    using Node = AccessibleTree::Node;

    explicit ProgramScreen(const XvfbSession &x, QString application = QStringLiteral("tempovia"));

    // Makes a Qt program show its widgets on the session's accessibility bus.
    static void enable_accessibility(QProcessEnvironment &env);

    // The program's application object, waited for; forgotten by forget()
    // (after the program ended, before the next one starts).
    std::optional<Node> application(int timeout_ms = 60000);
    void forget() { application_.reset(); }

    // The first showing node under the application that matches, waited for.
    std::optional<Node> wait_for(const std::function<bool(const Node &)> &match, int timeout_ms = 30000);
    std::optional<Node> wait_for(unsigned role, const QString &name, int timeout_ms = 30000);
    // Waits until no showing node matches any more.
    bool wait_gone(unsigned role, const QString &name, int timeout_ms = 30000);

    // The first showing node with this role and name inside the top-level
    // window `title`, waited for. Looking inside one box is quick where a walk
    // of the whole program (the main window's pages first) can outlast the
    // wait on a loaded machine.
    std::optional<Node> wait_in_window(const QString &title, unsigned role, const QString &name,
                                       int timeout_ms = 30000);

    // The program's showing top-level window `title` (a window, a dialog).
    std::optional<Node> top_window(const QString &title);
    // The main window's rectangle on the screen (its frame named `title`).
    QRect window_rect(const QString &title = QStringLiteral("Tempovia"));

    // Scrolls the page under the main window until `node`, and `room_below`
    // pixels under it, lie inside it (through the vertical scroll bar that
    // holds it); its rectangle then.
    QRect scroll_into_view(const Node &node, int room_below = 0);
    // Every vertical scroll bar inside the main window back at its top.
    void scroll_to_top();
    // A left click in the middle of `node`, scrolled into view first.
    bool click(const Node &node);
    // Drags with the left button as a hand would: pressed at `from`, moved to
    // `to` in `steps` moves with short pauses (so that a drag starts and the
    // drop target follows it), released there. Screen coordinates.
    bool drag(const QPoint &from, const QPoint &to, int steps = 8);
    // The xdotool arguments of that drag, for a caller that must keep its
    // own event loop running meanwhile (a drag inside the test's process).
    static QStringList drag_command(const QPoint &from, const QPoint &to, int steps = 8);
    // Clicks the sidebar's button `text` and waits for the page title `title`.
    bool open_page(const QString &text, const QString &title);

    // Activates the top-level window `title`, types `text` into its focused
    // field and checks that the field `field_role` holds as many characters.
    bool type_into_window(const QString &title, const QString &text, unsigned field_role);
    // Activates the window `title` and presses `key` (an xdotool key name).
    bool key_in_window(const QString &title, const QString &key);
    // Presses `key` in the window `title` until `done` holds.
    bool press_until(const QString &title, const QString &key, const std::function<bool()> &done);

    AccessibleTree tree;

private:
    // The vertical scroll bars whose middle lies inside `window`.
    QList<Node> vertical_bars(const Node &app, const QRect &window);
    const XvfbSession &x_;
    QString application_name_;
    std::optional<Node> application_;
};
