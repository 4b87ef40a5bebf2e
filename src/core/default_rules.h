#pragma once

#include <nlohmann/json.hpp>

// The fifteen rules a new installation starts with, in the rules-file form;
// a new, independent value on every call.
nlohmann::ordered_json default_rules_json();
