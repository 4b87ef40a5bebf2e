#include "core/ml/stratified_split.h"

#include "core/ml/rng.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace {

// Shares `n_draws` out among the classes in proportion to `counts`: each gets
// the floor of its share, and the rows still to give go to the classes with
// the largest remainders (equal remainders drawn at random).
std::vector<std::size_t> approximate_mode(const std::vector<std::size_t> &counts, std::size_t n_draws, Rng &rng)
{
    const double total = static_cast<double>(std::accumulate(counts.begin(), counts.end(), std::size_t{0}));
    std::vector<double> continuous(counts.size());
    std::vector<std::size_t> floored(counts.size());
    std::size_t given = 0;
    for (std::size_t c = 0; c < counts.size(); ++c) {
        continuous[c] = static_cast<double>(counts[c]) / total * static_cast<double>(n_draws);
        floored[c] = static_cast<std::size_t>(std::floor(continuous[c]));
        given += floored[c];
    }
    std::size_t need = n_draws > given ? n_draws - given : 0;
    if (need == 0)
        return floored;
    std::vector<double> remainder(counts.size());
    for (std::size_t c = 0; c < counts.size(); ++c)
        remainder[c] = continuous[c] - static_cast<double>(floored[c]);
    std::vector<double> values = remainder;
    std::sort(values.begin(), values.end(), std::greater<>());
    values.erase(std::unique(values.begin(), values.end()), values.end());
    for (double value : values) {
        std::vector<std::size_t> classes;
        for (std::size_t c = 0; c < counts.size(); ++c) {
            if (remainder[c] == value)
                classes.push_back(c);
        }
        const std::size_t now = std::min(classes.size(), need);
        rng_shuffle(classes.begin(), classes.end(), rng);
        for (std::size_t k = 0; k < now; ++k)
            ++floored[classes[k]];
        need -= now;
        if (need == 0)
            break;
    }
    return floored;
}

} // namespace

std::optional<TrainTestSplit> stratified_train_test_split(const std::vector<std::uint32_t> &labels,
                                                          std::size_t n_classes, double test_size,
                                                          std::uint64_t seed)
{
    const std::size_t n = labels.size();
    if (n == 0 || n_classes == 0 || !(test_size > 0.0 && test_size < 1.0))
        return std::nullopt;
    const auto n_test = static_cast<std::size_t>(std::ceil(test_size * static_cast<double>(n)));
    if (n_test >= n)
        return std::nullopt;
    const std::size_t n_train = n - n_test;
    if (n_train < n_classes || n_test < n_classes)
        return std::nullopt;

    std::vector<std::vector<std::size_t>> rows_of(n_classes);
    for (std::size_t i = 0; i < n; ++i) {
        if (labels[i] >= n_classes)
            return std::nullopt;
        rows_of[labels[i]].push_back(i);
    }
    std::vector<std::size_t> counts(n_classes);
    for (std::size_t c = 0; c < n_classes; ++c) {
        counts[c] = rows_of[c].size();
        if (counts[c] < 2)
            return std::nullopt;
    }

    Rng rng(seed);
    const std::vector<std::size_t> train_share = approximate_mode(counts, n_train, rng);
    std::vector<std::size_t> remaining(n_classes);
    for (std::size_t c = 0; c < n_classes; ++c)
        remaining[c] = counts[c] - train_share[c];
    const std::vector<std::size_t> test_share = approximate_mode(remaining, n_test, rng);

    TrainTestSplit split;
    for (std::size_t c = 0; c < n_classes; ++c) {
        std::vector<std::size_t> rows = rows_of[c];
        const std::size_t to_test = std::min(test_share[c], rows.size() - train_share[c]);
        rng_shuffle(rows.begin(), rows.end(), rng);
        split.train.insert(split.train.end(), rows.begin(), rows.begin() + static_cast<std::ptrdiff_t>(train_share[c]));
        split.test.insert(split.test.end(), rows.begin() + static_cast<std::ptrdiff_t>(train_share[c]),
                          rows.begin() + static_cast<std::ptrdiff_t>(train_share[c] + to_test));
    }
    rng_shuffle(split.train.begin(), split.train.end(), rng);
    rng_shuffle(split.test.begin(), split.test.end(), rng);
    return split;
}
