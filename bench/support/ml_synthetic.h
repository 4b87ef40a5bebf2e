#pragma once

#include "core/ml/training_row.h"

#include <cstdint>
#include <vector>

// Labelled sessions that look like a working year: 12 categories, each with
// its applications and title words, titles that borrow words from other
// categories, numbers and file names, and hours spread over the day.
std::vector<MLTrainingRow> synthetic_training_rows(std::size_t rows, std::uint64_t seed = 2024);
