#pragma once

#include <QString>

#include <array>
#include <string_view>
#include <utility>

class QApplication;
class QWidget;

// The colour table of one look: fourteen named colours, each "#rrggbb".
// There are exactly two tables, ThemeColors::DARK and ThemeColors::LIGHT; the
// window, the pages and the boards keep a reference to the one in force and
// never change it.
struct ColorTable
{
    QString bg_app;        // window and page background, inputs, dialogs
    QString bg_sidebar;    // sidebar and header bar
    QString bg_card;       // cards, buttons, tables, menus, tooltips
    QString bg_hover;      // hover and selection, checked navigation button
    QString border;        // 1px borders, separators, grid lines
    QString text_main;     // main text
    QString text_dim;      // secondary text
    QString accent;        // primary buttons, checked states, selections
    QString accent_hover;  // a primary button under the mouse
    QString success;       // productive time on the pages
    QString warning;       // warnings on the pages
    QString error;         // danger buttons, unproductive time
    QString scroll_bg;     // scroll bar groove
    QString scroll_handle; // scroll bar handle

    // The fourteen names, in table order.
    static constexpr std::array<std::string_view, 14> names = {
        "bg_app", "bg_sidebar", "bg_card", "bg_hover", "border", "text_main", "text_dim",
        "accent", "accent_hover", "success", "warning", "error", "scroll_bg", "scroll_handle"};

    // The colour of that name; an empty string for a name the table does not have.
    QString value(std::string_view name) const;
    QString operator[](std::string_view name) const { return value(name); }
};

struct ThemeColors
{
    static const ColorTable DARK;
    static const ColorTable LIGHT;
};

// The application style sheet for a colour table (the two looks differ only in
// the colours put into it).
QString build_style_sheet(const ColorTable &colors);

// Puts a look on the whole application: the "Fusion" style, a palette from the
// table and the style sheet. The first look's sheet goes on the application;
// a later look's goes on every window without a parent (tooltips aside), as
// it is now and as it is first polished later (shown or grabbed); windows
// with a parent take it from theirs. Returns ThemeColors::DARK when `is_dark`, else ThemeColors::LIGHT
// (the table itself, not a copy). GUI thread only.
const ColorTable &apply_theme(QApplication &app, bool is_dark = true);

// The look's sheet that styles `widget`: its outermost window's, else the
// application's.
QString look_sheet_of(const QWidget &widget);
