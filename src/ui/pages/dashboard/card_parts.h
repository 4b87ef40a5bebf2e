#pragma once

#include <QString>

class QFrame;
class QLabel;
class QWidget;
struct ColorTable;

// Pieces the dashboard's cards share.
namespace dashboard {

// A figure of a card in the theme's large figure look, named `name` and
// styled by `style` on top of it (none: the theme's alone).
QLabel *new_stat_value(const QString &name, const QString &text, const QString &style, QWidget *parent);
// A vertical separator line in the border colour.
QFrame *new_vline(const ColorTable &colors, QWidget *parent);

} // namespace dashboard
