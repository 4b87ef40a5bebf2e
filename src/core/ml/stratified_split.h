#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

struct TrainTestSplit
{
    std::vector<std::size_t> train; // row indices, shuffled
    std::vector<std::size_t> test;
};

// Splits rows into a training and a test part with the classes in the same
// proportions in both: the test part takes ceil(test_size * rows) rows, the
// training part the rest. `labels` holds a class index < n_classes per row.
// Refused (nullopt) when either part would hold fewer rows than there are
// classes, or a class has fewer than 2 rows. The same seed gives the same split.
std::optional<TrainTestSplit> stratified_train_test_split(const std::vector<std::uint32_t> &labels,
                                                          std::size_t n_classes, double test_size,
                                                          std::uint64_t seed);
