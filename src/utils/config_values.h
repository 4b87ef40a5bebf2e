#pragma once

#include <nlohmann/json.hpp>

#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The conversions by which a stored setting becomes a whole number, a flag or a
// text. They follow the rules config.json has always been read with, so a
// hand-edited file reads the same as before.
namespace config_values {

// An integer as it is; a floating-point number truncated toward zero; true 1 and
// false 0; a text holding a whole decimal number (optional sign, white space
// around it, "_" between digits). Anything else (null, lists, maps, other texts,
// numbers past the 64-bit range) has no whole-number value.
std::optional<std::int64_t> to_whole_number(const nlohmann::ordered_json &value);

// false, null, 0, 0.0, "", [] and {} are false; everything else is true (so the
// text "false" is true).
bool to_truth(const nlohmann::ordered_json &value);

// A text as it is; an integer as its digits; a floating-point number in its
// shortest round-trip form ("2.5", "2.0", "1e+16"); true/false/null as "True",
// "False", "None". Lists and maps have no text value.
std::optional<QString> to_text(const nlohmann::ordered_json &value);

// The text items of a list, in order; other items are skipped, and anything but
// a list gives none.
QStringList to_text_list(const nlohmann::ordered_json &value);

// One project of the `projects` setting as it is stored: a record
// {"keywords": [...], "budget": hours}, or in the older form a bare list of
// keywords (then budget 0). `keywords` and `budget` are the stored values
// (a record without them: an empty list, 0).
struct ProjectEntry
{
    std::string name;
    nlohmann::ordered_json keywords;
    nlohmann::ordered_json budget;
};
// The projects of a `projects` value in their stored order; none when it is
// not a map. The engine's project matching and the REST API read them so.
std::vector<ProjectEntry> project_entries(const nlohmann::ordered_json &projects);

// The shortest text that reads back as `x`, written the way Python's repr()
// writes a float: "2.0", "0.0001", "1e-05", "1e+16", "inf", "nan".
std::string float_repr(double x);

} // namespace config_values
