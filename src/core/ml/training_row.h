#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// One labelled session as storage hands it to training, or one window to
// classify (then without a category). A field that is std::nullopt is absent.
struct MLTrainingRow
{
    std::optional<QString> timestamp;    // ISO 8601 local time
    std::optional<QString> app_name;
    std::optional<QString> window_title;
    std::optional<QString> category;
};

// What the learnt classifier derives from one record before vectorising it.
struct MLFeatureRecord
{
    QString text;            // application name, a blank, window title
    int hour = 12;           // 0..23
    bool is_weekday = true;  // Monday to Friday
    qsizetype title_length = 0;    // characters (code points) of the title
    qsizetype app_name_length = 0; // characters of the application name

    bool operator==(const MLFeatureRecord &) const = default;
};

// The numeric features that follow the term weights in a feature row.
inline const QStringList &numeric_feature_names()
{
    static const QStringList names{QStringLiteral("hour"), QStringLiteral("is_weekday"),
                                   QStringLiteral("title_length"), QStringLiteral("app_name_length")};
    return names;
}
