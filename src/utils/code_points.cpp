#include "utils/code_points.h"

QString first_code_points(const QString &text, qsizetype count)
{
    qsizetype units = 0;
    for (qsizetype chars = 0; units < text.size() && chars < count; ++chars)
        units += (text.at(units).isHighSurrogate() && units + 1 < text.size() && text.at(units + 1).isLowSurrogate())
                     ? 2
                     : 1;
    return text.left(units);
}
