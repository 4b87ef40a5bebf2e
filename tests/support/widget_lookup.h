#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QtGlobal>
#include <QStringList>

class QPushButton;
class QTableWidget;
class QWidget;

// The first push button below `root` whose text is `text`, or null.
QPushButton *button_with_text(const QWidget *root, const QString &text);

// The texts of the first `columns` cells of a table row, "-" for a cell
// without an item.
QStringList table_row(const QTableWidget *table, int row, int columns);

// The child of `root` of type W named `name`; a missing one stops the test
// run with its name.
template <class W>
W *named(const QObject *root, const QString &name)
{
    W *found = root->findChild<W *>(name);
    if (!found)
        qFatal("no child named %s", qPrintable(name));
    return found;
}

// The children of `root` named `pattern` with 0 .. count - 1 for its %1, in
// that order (those that exist).
template <class W>
QList<W *> numbered(const QObject *root, const QString &pattern, int count)
{
    QList<W *> out;
    for (int i = 0; i < count; ++i)
        if (W *found = root->findChild<W *>(pattern.arg(i)))
            out.append(found);
    return out;
}
