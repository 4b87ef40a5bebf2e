#include "support/widget_lookup.h"

#include <QPushButton>
#include <QTableWidget>

QPushButton *button_with_text(const QWidget *root, const QString &text)
{
    for (QPushButton *b : root->findChildren<QPushButton *>())
        if (b->text() == text)
            return b;
    return nullptr;
}

QStringList table_row(const QTableWidget *table, int row, int columns)
{
    QStringList out;
    for (int c = 0; c < columns; ++c)
        out << (table->item(row, c) ? table->item(row, c)->text() : QStringLiteral("-"));
    return out;
}
