#include "support/program_screen.h"

#include "support/xvfb_session.h"

#include <QtTest>

#include <algorithm>

ProgramScreen::ProgramScreen(const XvfbSession &x, QString application)
    : tree(x), x_(x), application_name_(std::move(application))
{
}

void ProgramScreen::enable_accessibility(QProcessEnvironment &env)
{
    env.insert(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1"));
    env.insert(QStringLiteral("QT_ACCESSIBILITY"), QStringLiteral("1"));
}

std::optional<ProgramScreen::Node> ProgramScreen::application(int timeout_ms)
{
    if (application_)
        return application_;
    XvfbSession::wait_for(
        [&] {
            if (!tree.connected())
                return false;
            application_ = tree.application(application_name_);
            return application_.has_value();
        },
        timeout_ms);
    return application_;
}

std::optional<ProgramScreen::Node> ProgramScreen::wait_for(const std::function<bool(const Node &)> &match,
                                                           int timeout_ms)
{
    std::optional<Node> found;
    XvfbSession::wait_for(
        [&] {
            const std::optional<Node> app = application(1000);
            if (!app)
                return false;
            found = tree.find(*app, match);
            return found.has_value();
        },
        timeout_ms);
    return found;
}

std::optional<ProgramScreen::Node> ProgramScreen::wait_for(unsigned role, const QString &name, int timeout_ms)
{
    return wait_for([&](const Node &n) { return tree.name(n) == name && tree.role(n) == role; }, timeout_ms);
}

std::optional<ProgramScreen::Node> ProgramScreen::wait_in_window(const QString &title, unsigned role,
                                                                 const QString &name, int timeout_ms)
{
    std::optional<Node> found;
    XvfbSession::wait_for(
        [&] {
            const std::optional<Node> window = top_window(title);
            if (!window)
                return false;
            found = tree.find(*window, role, name);
            return found.has_value();
        },
        timeout_ms);
    return found;
}

bool ProgramScreen::wait_gone(unsigned role, const QString &name, int timeout_ms)
{
    return XvfbSession::wait_for(
        [&] {
            const std::optional<Node> app = application(1000);
            return app && !tree.find(*app, [&](const Node &n) { return tree.name(n) == name && tree.role(n) == role; });
        },
        timeout_ms);
}

std::optional<ProgramScreen::Node> ProgramScreen::top_window(const QString &title)
{
    const std::optional<Node> app = application(1000);
    if (!app)
        return std::nullopt;
    for (const Node &top : tree.children(*app))
        if (tree.name(top) == title && tree.showing(top))
            return top;
    return std::nullopt;
}

QRect ProgramScreen::window_rect(const QString &title)
{
    const std::optional<Node> top = top_window(title);
    return top ? tree.extents(*top) : QRect();
}

QList<ProgramScreen::Node> ProgramScreen::vertical_bars(const Node &app, const QRect &window)
{
    return tree.find_all(app, [&](const Node &n) {
        if (tree.role(n) != AccessibleTree::scroll_bar)
            return false;
        const QRect b = tree.extents(n);
        return b.height() > b.width() && window.contains(b.center());
    });
}

QRect ProgramScreen::scroll_into_view(const Node &node, int room_below)
{
    const QRect window = window_rect();
    QRect r = tree.extents(node);
    const auto in_view = [&](const QRect &at) { return window.contains(at.adjusted(0, 0, 0, room_below)); };
    if (window.isNull() || r.isNull() || in_view(r))
        return r;
    const std::optional<Node> app = application(1000);
    if (!app)
        return r;
    // The vertical scroll bars inside the window, tried from the tallest.
    QList<Node> bars = vertical_bars(*app, window);
    std::sort(bars.begin(), bars.end(),
              [&](const Node &a, const Node &b) { return tree.extents(a).height() > tree.extents(b).height(); });
    for (const Node &bar : bars) {
        const QRect b = tree.extents(bar);
        const std::optional<double> now = tree.value(bar);
        const std::optional<double> top = tree.maximum(bar);
        if (!now || !top)
            continue;
        const double wanted = std::clamp(*now + (r.center().y() + room_below / 2 - b.center().y()), 0.0, *top);
        tree.set_value(bar, wanted);
        XvfbSession::wait_for([&] { return tree.extents(node) != r; }, 3000);
        r = tree.extents(node);
        if (in_view(r))
            break;
    }
    return r;
}

void ProgramScreen::scroll_to_top()
{
    const QRect window = window_rect();
    const std::optional<Node> app = application(1000);
    if (window.isNull() || !app)
        return;
    for (const Node &bar : vertical_bars(*app, window))
        if (tree.value(bar).value_or(0) > 0) {
            tree.set_value(bar, 0);
            XvfbSession::wait_for([&] { return tree.value(bar).value_or(0) == 0; }, 3000);
        }
}

bool ProgramScreen::click(const Node &node)
{
    const QRect r = scroll_into_view(node);
    if (r.isNull() || r.width() <= 0 || r.height() <= 0)
        return false;
    const QPoint c = r.center();
    return x_.run({QStringLiteral("xdotool"), QStringLiteral("mousemove"), QStringLiteral("--sync"),
                   QString::number(c.x()), QString::number(c.y()), QStringLiteral("click"), QStringLiteral("1")})
           == 0;
}

QStringList ProgramScreen::drag_command(const QPoint &from, const QPoint &to, int steps)
{
    const auto n = [](int v) { return QString::number(v); };
    QStringList args = {QStringLiteral("xdotool"), QStringLiteral("mousemove"), QStringLiteral("--sync"), n(from.x()),
                        n(from.y()), QStringLiteral("sleep"), QStringLiteral("0.2"), QStringLiteral("mousedown"),
                        QStringLiteral("1"), QStringLiteral("sleep"), QStringLiteral("0.2")};
    steps = std::max(steps, 2);
    for (int i = 1; i <= steps; ++i) {
        const QPoint p = from + (to - from) * i / steps;
        args << QStringLiteral("mousemove") << n(p.x()) << n(p.y()) << QStringLiteral("sleep") << QStringLiteral("0.1");
    }
    // A last small move over the target, so that it has seen the drag arrive.
    args << QStringLiteral("mousemove") << n(to.x()) << n(to.y() + 1) << QStringLiteral("sleep") << QStringLiteral("0.3")
         << QStringLiteral("mouseup") << QStringLiteral("1");
    return args;
}

bool ProgramScreen::drag(const QPoint &from, const QPoint &to, int steps)
{
    return x_.run(drag_command(from, to, steps)) == 0;
}

bool ProgramScreen::open_page(const QString &text, const QString &title)
{
    const auto is_nav = [&](const Node &n) {
        const unsigned role = tree.role(n);
        // (Qt shows a checkable push button as a check box.)
        return (role == AccessibleTree::push_button || role == AccessibleTree::toggle_button
                || role == AccessibleTree::check_box)
               && tree.name(n) == text;
    };
    const auto titled = [&](const Node &n) { return tree.role(n) == AccessibleTree::label && tree.name(n) == title; };
    // A click may be lost while the window is still being mapped: try again.
    for (int attempt = 0; attempt < 3; ++attempt) {
        const std::optional<Node> button = wait_for(is_nav, 30000);
        if (!button || !click(*button))
            return false;
        if (wait_for(titled, 10000))
            return true;
    }
    return false;
}

bool ProgramScreen::type_into_window(const QString &title, const QString &text, unsigned field_role)
{
    // The title as it is written (a task's "(Копия)" is no group).
    QString literal;
    for (const QChar c : title) {
        if (QStringLiteral(".[]{}()\\*+?|^$").contains(c))
            literal += QLatin1Char('\\');
        literal += c;
    }
    QList<unsigned long> windows;
    if (!XvfbSession::wait_for(
            [&] { return !(windows = x_.visible_windows_named(QLatin1Char('^') + literal + QLatin1Char('$'))).isEmpty(); },
            30000))
        return false;
    const QString id = QString::number(windows.first());
    std::optional<Node> field;
    XvfbSession::wait_for(
        [&] {
            const std::optional<Node> top = top_window(title);
            if (top)
                field = tree.find(*top, [&](const Node &n) { return tree.role(n) == field_role; });
            return field.has_value();
        },
        10000);
    if (!field)
        return false;
    // On a loaded machine a key may reach the window manager before the
    // focus moved: the field is emptied and the text typed again until it
    // holds every character.
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (x_.run({QStringLiteral("xdotool"), QStringLiteral("windowactivate"), QStringLiteral("--sync"), id}) != 0)
            continue;
        x_.run({QStringLiteral("xdotool"), QStringLiteral("key"), QStringLiteral("ctrl+a"), QStringLiteral("BackSpace")});
        x_.run({QStringLiteral("xdotool"), QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("30"), text});
        if (XvfbSession::wait_for([&] { return tree.character_count(*field) == text.size(); }, 5000))
            return true;
    }
    return false;
}

bool ProgramScreen::key_in_window(const QString &title, const QString &key)
{
    const QString pattern = QLatin1Char('^') + title + QLatin1Char('$');
    // A window just mapped may refuse the activation for a moment.
    for (int attempt = 0; attempt < 5; ++attempt) {
        QList<unsigned long> windows;
        if (!XvfbSession::wait_for([&] { return !(windows = x_.visible_windows_named(pattern)).isEmpty(); }, 30000))
            return false;
        const QString id = QString::number(windows.first());
        if (x_.run({QStringLiteral("xdotool"), QStringLiteral("windowactivate"), QStringLiteral("--sync"), id}) == 0)
            return x_.run({QStringLiteral("xdotool"), QStringLiteral("key"), key}) == 0;
        QTest::qWait(200);
    }
    return false;
}

bool ProgramScreen::press_until(const QString &title, const QString &key, const std::function<bool()> &done)
{
    const QString pattern = QLatin1Char('^') + title + QLatin1Char('$');
    // On a loaded machine a key can reach the window manager before the focus
    // moved to the window just activated: pressed again while the window is
    // there and the effect has not come.
    for (int attempt = 0; attempt < 4; ++attempt) {
        if (done())
            return true;
        if (attempt > 0 && x_.visible_windows_named(pattern).isEmpty())
            return XvfbSession::wait_for(done, 30000);
        if (!key_in_window(title, key))
            return done();
        if (XvfbSession::wait_for(done, 5000))
            return true;
    }
    return done();
}
