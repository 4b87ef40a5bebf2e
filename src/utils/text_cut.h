#pragma once

#include <QString>

// Cuts of a text counted in characters (code points), never in UTF-16 units,
// so a cut never splits a surrogate pair (an emoji).
namespace text_cut {

// The number of code points of `text` (an unpaired surrogate counts as one).
inline qsizetype code_points(const QString &text)
{
    qsizetype count = 0;
    for (qsizetype i = 0; i < text.size(); ++i, ++count)
        if (text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
            ++i;
    return count;
}

// The first `count` code points of `text` (all of it when it is shorter).
inline QString first_code_points(const QString &text, qsizetype count)
{
    qsizetype units = 0;
    for (qsizetype chars = 0; units < text.size() && chars < count; ++chars)
        units += (text.at(units).isHighSurrogate() && units + 1 < text.size()
                  && text.at(units + 1).isLowSurrogate())
                     ? 2
                     : 1;
    return text.left(units);
}

} // namespace text_cut
