#pragma once

#include <QString>
#include <QStringList>

class QPushButton;
class QTableWidget;
class QWidget;

// The first push button below `root` whose text is `text`, or null.
QPushButton *button_with_text(const QWidget *root, const QString &text);

// The texts of the first `columns` cells of a table row, "-" for a cell
// without an item.
QStringList table_row(const QTableWidget *table, int row, int columns);
