#pragma once

#include <QTableWidgetItem>

// A table item that sorts by the number its text holds, so 95 comes before
// 120; texts that are not numbers keep the plain items' order (by text).
// It holds nothing of its own.
class NumericTableWidgetItem : public QTableWidgetItem
{
public:
    using QTableWidgetItem::QTableWidgetItem;

    bool operator<(const QTableWidgetItem &other) const override;
};
