#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

// A dense feature matrix stored column by column (one contiguous column per
// feature), as the tree builder reads it.
class FeatureMatrix
{
public:
    FeatureMatrix() = default;
    FeatureMatrix(std::size_t rows, std::size_t cols) : rows_(rows), cols_(cols), data_(rows * cols, 0.0f) {}

    std::size_t rows() const { return rows_; }
    std::size_t cols() const { return cols_; }
    float &at(std::size_t row, std::size_t col) { return data_[col * rows_ + row]; }
    float at(std::size_t row, std::size_t col) const { return data_[col * rows_ + row]; }
    const float *column(std::size_t col) const { return data_.data() + col * rows_; }
    // Row `row` as a dense vector (for prediction).
    std::vector<float> row(std::size_t row) const;

private:
    std::size_t rows_ = 0;
    std::size_t cols_ = 0;
    std::vector<float> data_;
};

struct RandomForestParams
{
    int n_trees = 100;
    std::uint64_t seed = 42;
    // Weight each class in inverse proportion to its number of training rows.
    bool balanced_class_weights = true;
    // Threads used for training; 0 means one per core. The trees do not depend on it.
    int n_threads = 0;
};

// One classification tree. Nodes are numbered in depth-first order with the
// root at 0, so every child has a larger number than its parent.
class DecisionTree
{
public:
    struct Node
    {
        std::int32_t feature = -1;   // -1 for a leaf
        double threshold = 0.0;      // rows with value <= threshold go left
        std::uint32_t left = 0;
        std::uint32_t right = 0;
        std::uint32_t leaf = 0;      // a leaf's index into the leaf table
    };
    using LeafEntry = std::pair<std::uint32_t, double>; // class, probability

    const std::vector<Node> &nodes() const { return nodes_; }
    std::size_t leaf_count() const { return leaf_offsets_.empty() ? 0 : leaf_offsets_.size() - 1; }
    // The non-zero class probabilities of leaf `leaf`, in ascending class order.
    std::pair<const LeafEntry *, const LeafEntry *> leaf_entries(std::size_t leaf) const
    {
        return {leaf_entries_.data() + leaf_offsets_[leaf], leaf_entries_.data() + leaf_offsets_[leaf + 1]};
    }

    // Whether every feature and class the tree names is within the given shape.
    bool fits(std::size_t n_features, std::size_t n_classes) const;

    // Adds the class probabilities of the leaf that `row` reaches to `out`.
    void add_proba(const float *row, double *out) const;

    // Rebuilds a tree from stored parts; throws std::invalid_argument unless
    // every index, size and value is within bounds for the given shape.
    static DecisionTree from_parts(std::vector<Node> nodes, std::vector<std::vector<LeafEntry>> leaves,
                                   std::size_t n_features, std::size_t n_classes);

private:
    friend class TreeBuilder;
    std::vector<Node> nodes_;
    std::vector<std::uint32_t> leaf_offsets_;
    std::vector<LeafEntry> leaf_entries_;
};

// A random forest of CART trees on the Gini impurity: each tree is grown to
// purity on a bootstrap sample, trying sqrt(features) random features at each
// split (more when all of those are constant there). Class probabilities are
// the mean of the trees' leaf distributions. Training is deterministic for a
// given seed, whatever the number of threads.
class RandomForest
{
public:
    // `labels` holds one class index < n_classes per row of `x`.
    void fit(const FeatureMatrix &x, const std::vector<std::uint32_t> &labels, std::size_t n_classes,
             const RandomForestParams &params = {});

    bool is_fitted() const { return !trees_.empty(); }
    std::size_t n_classes() const { return n_classes_; }
    std::size_t n_features() const { return n_features_; }
    const std::vector<DecisionTree> &trees() const { return trees_; }

    // `row` has n_features() values.
    std::vector<double> predict_proba(const float *row) const;
    // The most probable class (the first of equally probable ones).
    std::uint32_t predict(const float *row) const;

    static RandomForest from_parts(std::size_t n_classes, std::size_t n_features, std::vector<DecisionTree> trees);

private:
    std::size_t n_classes_ = 0;
    std::size_t n_features_ = 0;
    std::vector<DecisionTree> trees_;
};
