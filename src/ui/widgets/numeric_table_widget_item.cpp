#include "ui/widgets/numeric_table_widget_item.h"

bool NumericTableWidgetItem::operator<(const QTableWidgetItem &other) const
{
    // QString::toDouble reads the C form of a number whatever the locale.
    bool this_is_number = false;
    bool other_is_number = false;
    const double value = text().toDouble(&this_is_number);
    const double other_value = other.text().toDouble(&other_is_number);
    if (this_is_number && other_is_number)
        return value < other_value;
    return QTableWidgetItem::operator<(other);
}
