#pragma once

#include <QDBusConnection>
#include <QList>
#include <QRect>
#include <QString>

#include <functional>
#include <optional>

class XvfbSession;

// The widgets of a real Qt program on a test display, read through the
// accessibility bus of the session (AT-SPI over D-Bus), the way a screen
// reader sees them: by role, name and place on the screen. A program started
// with QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 shows its widgets there, so a test
// can find a button or a box by its text and click it with xdotool where it
// really is, without pixel hunting or layout constants.
//
// Every call waits a few seconds at most for an answer; a widget that went
// away answers nothing (empty texts, a null rectangle).
class AccessibleTree
{
public:
    // A few AT-SPI roles (AtspiRole).
    enum Role : unsigned {
        check_box = 7,
        combo_box = 11,
        dialog = 16,
        frame = 23,
        label = 29,
        list_item = 32,
        password_text = 40,
        push_button = 43,
        scroll_bar = 48,
        spin_button = 52,
        table_cell = 56,
        text = 61,
        toggle_button = 62,
    };

    struct Node
    {
        QString service;
        QString path;
        bool operator==(const Node &) const = default;
    };

    explicit AccessibleTree(const XvfbSession &x);
    ~AccessibleTree();
    AccessibleTree(const AccessibleTree &) = delete;
    AccessibleTree &operator=(const AccessibleTree &) = delete;

    // Connected to the session's accessibility bus (asked for once).
    bool connected();
    QString error() const { return error_; }

    // The application object of the program named `name` (its executable's
    // name, "tempovia"), if it has registered.
    std::optional<Node> application(const QString &name);

    QList<Node> children(const Node &node);
    QString name(const Node &node);
    unsigned role(const Node &node);
    // Its rectangle on the screen; null when it has none.
    QRect extents(const Node &node);
    // Shown on the screen (the SHOWING state): its window is mapped and it
    // is not hidden (it may still be scrolled out of its viewport).
    bool showing(const Node &node);
    bool checked(const Node &node);
    // The whole text of a text field (a masked field answers its mask).
    QString text_of(const Node &node);
    // The characters of a text field (masked ones too); -1 when it has no text.
    int character_count(const Node &node);

    // The Value interface (sliders, scroll bars).
    std::optional<double> value(const Node &node);
    std::optional<double> maximum(const Node &node);
    bool set_value(const Node &node, double value);

    // The first node under `root` (depth first, showing nodes only, `root`
    // included) for which `match` holds; branches of more than `max_children`
    // children (table cells) are not entered.
    std::optional<Node> find(const Node &root, const std::function<bool(const Node &)> &match,
                             int max_children = 200);
    // Shorthand: the first showing node with this role and name.
    std::optional<Node> find(const Node &root, unsigned role, const QString &name);
    // The showing nodes under `root` for which `match` holds.
    QList<Node> find_all(const Node &root, const std::function<bool(const Node &)> &match,
                         int max_children = 200);

    // The tree under `node` as indented text (role, name, rectangle), for a
    // failure message.
    QString dump(const Node &node, int depth = 6);

private:
    QDBusMessage call(const Node &node, const QString &interface, const QString &method,
                      const QList<QVariant> &args = {});
    QVariant property(const Node &node, const QString &interface, const QString &name);
    quint64 states(const Node &node);
    void walk(const Node &node, const std::function<bool(const Node &)> &match, int max_children,
              QList<Node> &out, bool first_only, int depth);
    void dump_into(const Node &node, int depth, int indent, QString &out);

    const XvfbSession &x_;
    QString connection_name_;
    std::optional<QDBusConnection> bus_;
    QString error_;
};
