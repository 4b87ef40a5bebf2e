#include "core/ml/random_forest.h"

#include "core/ml/rng.h"

#include <algorithm>
#include <atomic>
#include <cfloat>
#include <cmath>
#include <exception>
#include <mutex>
#include <numeric>
#include <stdexcept>
#include <thread>

namespace {

// Values closer than this count as equal: no split is placed between them.
constexpr float kFeatureThreshold = 1e-7f;

} // namespace

std::vector<float> FeatureMatrix::row(std::size_t r) const
{
    std::vector<float> out(cols_);
    for (std::size_t c = 0; c < cols_; ++c)
        out[c] = at(r, c);
    return out;
}

void DecisionTree::add_proba(const float *row, double *out) const
{
    std::uint32_t i = 0;
    while (nodes_[i].feature >= 0) {
        const Node &n = nodes_[i];
        i = static_cast<double>(row[n.feature]) <= n.threshold ? n.left : n.right;
    }
    const auto [first, last] = leaf_entries(nodes_[i].leaf);
    for (const LeafEntry *e = first; e != last; ++e)
        out[e->first] += e->second;
}

DecisionTree DecisionTree::from_parts(std::vector<Node> nodes, std::vector<std::vector<LeafEntry>> leaves,
                                      std::size_t n_features, std::size_t n_classes)
{
    if (nodes.empty())
        throw std::invalid_argument("a tree has no nodes");
    std::vector<bool> leaf_used(leaves.size(), false);
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        const Node &n = nodes[i];
        if (n.feature < 0) {
            if (n.feature != -1 || n.leaf >= leaves.size() || leaf_used[n.leaf])
                throw std::invalid_argument("a tree leaf is out of bounds");
            leaf_used[n.leaf] = true;
        } else {
            if (static_cast<std::size_t>(n.feature) >= n_features)
                throw std::invalid_argument("a tree node names a feature out of bounds");
            if (!std::isfinite(n.threshold))
                throw std::invalid_argument("a tree node has an invalid threshold");
            // Children come after their parent, so every walk from the root ends.
            if (n.left <= i || n.right <= i || n.left >= nodes.size() || n.right >= nodes.size())
                throw std::invalid_argument("a tree node links out of bounds");
        }
    }
    if (std::find(leaf_used.begin(), leaf_used.end(), false) != leaf_used.end())
        throw std::invalid_argument("a tree holds an unused leaf");

    DecisionTree t;
    t.leaf_offsets_.reserve(leaves.size() + 1);
    t.leaf_offsets_.push_back(0);
    for (const auto &leaf : leaves) {
        std::uint32_t previous = 0;
        for (std::size_t k = 0; k < leaf.size(); ++k) {
            const auto &[cls, p] = leaf[k];
            if (cls >= n_classes || (k > 0 && cls <= previous) || !std::isfinite(p) || p < 0.0 || p > 1.0)
                throw std::invalid_argument("a tree leaf holds an invalid probability");
            previous = cls;
            t.leaf_entries_.push_back(leaf[k]);
        }
        t.leaf_offsets_.push_back(static_cast<std::uint32_t>(t.leaf_entries_.size()));
    }
    t.nodes_ = std::move(nodes);
    return t;
}

// Grows one tree. A builder is used by one thread at a time.
class TreeBuilder
{
public:
    TreeBuilder(const FeatureMatrix &x, const std::vector<std::uint32_t> &labels, std::size_t n_classes,
                const std::vector<double> &class_weight)
        : x_(x), labels_(labels), n_classes_(n_classes), class_weight_(class_weight),
          max_features_(std::max<std::size_t>(1, static_cast<std::size_t>(std::sqrt(static_cast<double>(x.cols())))))
    {
    }

    DecisionTree build(std::uint64_t seed);

private:
    struct Split
    {
        std::int32_t feature = -1;
        double threshold = 0.0;
        double score = -std::numeric_limits<double>::infinity();
    };
    struct Task
    {
        std::size_t start, end;
        std::uint32_t parent;
        bool is_left;
    };

    // Evaluates every split of the node's rows on `feature`; false when the
    // feature is constant there.
    bool evaluate(std::size_t start, std::size_t end, std::int32_t feature, const std::vector<double> &totals,
                  double total_weight, Split &best);
    // The steps of build: the bootstrap sample and its weights; a node's
    // class totals and its Gini impurity; the best split of a node (feature
    // below 0: none); a leaf of the node's class shares.
    void draw_bootstrap(Rng &rng);
    double node_totals(const Task &task, std::vector<double> &totals, double &total_weight) const;
    Split best_split(const Task &task, Rng &rng, const std::vector<double> &totals, double total_weight,
                     double impurity);
    void add_leaf(DecisionTree &tree, const std::vector<double> &totals, double total_weight) const;

    const FeatureMatrix &x_;
    const std::vector<std::uint32_t> &labels_;
    const std::size_t n_classes_;
    const std::vector<double> &class_weight_;
    const std::size_t max_features_;

    std::vector<std::uint32_t> samples_;
    std::vector<double> weight_; // per row of x
    std::vector<std::int32_t> features_;
    std::vector<std::pair<float, std::uint32_t>> values_;
    std::vector<double> left_;
    std::vector<double> zero_;
};

bool TreeBuilder::evaluate(std::size_t start, std::size_t end, std::int32_t feature,
                           const std::vector<double> &totals, double total_weight, Split &best)
{
    const float *col = x_.column(static_cast<std::size_t>(feature));
    values_.clear();
    std::size_t zeros = 0;
    for (std::size_t i = start; i < end; ++i) {
        const std::uint32_t s = samples_[i];
        const float v = col[s];
        if (v == 0.0f)
            ++zeros;
        else
            values_.emplace_back(v, s);
    }
    if (values_.empty())
        return false;
    std::sort(values_.begin(), values_.end());
    const float lo = zeros > 0 ? std::min(values_.front().first, 0.0f) : values_.front().first;
    const float hi = zeros > 0 ? std::max(values_.back().first, 0.0f) : values_.back().first;
    if (hi <= lo + kFeatureThreshold)
        return false;

    // The rows with value 0 form one block between the negative and the positive values.
    if (zeros > 0) {
        zero_.assign(totals.begin(), totals.end());
        for (const auto &[v, s] : values_)
            zero_[labels_[s]] -= weight_[s];
    }
    const std::size_t n_neg = static_cast<std::size_t>(
        std::lower_bound(values_.begin(), values_.end(), std::make_pair(0.0f, std::uint32_t{0})) - values_.begin());

    std::fill(left_.begin(), left_.end(), 0.0);
    double left_weight = 0.0;
    const std::size_t n_items = values_.size() + (zeros > 0 ? 1 : 0);
    auto value_of = [&](std::size_t item) -> float {
        if (zeros > 0) {
            if (item == n_neg)
                return 0.0f;
            if (item > n_neg)
                return values_[item - 1].first;
        }
        return values_[item].first;
    };
    for (std::size_t item = 0; item + 1 < n_items; ++item) {
        if (zeros > 0 && item == n_neg) {
            for (std::size_t c = 0; c < n_classes_; ++c) {
                left_[c] += zero_[c];
                left_weight += zero_[c];
            }
        } else {
            const auto &[v, s] = values_[zeros > 0 && item > n_neg ? item - 1 : item];
            left_[labels_[s]] += weight_[s];
            left_weight += weight_[s];
        }
        const float current = value_of(item);
        const float next = value_of(item + 1);
        if (next <= current + kFeatureThreshold)
            continue;
        const double right_weight = total_weight - left_weight;
        if (left_weight <= 0.0 || right_weight <= 0.0)
            continue;
        double sq_left = 0.0, sq_right = 0.0;
        for (std::size_t c = 0; c < n_classes_; ++c) {
            const double l = left_[c];
            const double r = totals[c] - l;
            sq_left += l * l;
            sq_right += r * r;
        }
        // Maximising this minimises the weighted Gini impurity of the children.
        const double score = sq_left / left_weight + sq_right / right_weight;
        if (score > best.score) {
            double threshold = static_cast<double>(current) / 2.0 + static_cast<double>(next) / 2.0;
            if (threshold == static_cast<double>(next) || std::isinf(threshold))
                threshold = current;
            best.feature = feature;
            best.threshold = threshold;
            best.score = score;
        }
    }
    return true;
}

void TreeBuilder::draw_bootstrap(Rng &rng)
{
    // Bootstrap: n draws with replacement; a row drawn k times weighs k times its class weight.
    const std::size_t n = x_.rows();
    std::vector<std::uint32_t> counts(n, 0);
    for (std::size_t i = 0; i < n; ++i)
        ++counts[rng.below(n)];
    samples_.clear();
    weight_.assign(n, 0.0);
    for (std::size_t i = 0; i < n; ++i) {
        if (counts[i] > 0) {
            samples_.push_back(static_cast<std::uint32_t>(i));
            weight_[i] = static_cast<double>(counts[i]) * class_weight_[labels_[i]];
        }
    }
}

double TreeBuilder::node_totals(const Task &task, std::vector<double> &totals, double &total_weight) const
{
    std::fill(totals.begin(), totals.end(), 0.0);
    total_weight = 0.0;
    for (std::size_t i = task.start; i < task.end; ++i) {
        const std::uint32_t s = samples_[i];
        totals[labels_[s]] += weight_[s];
        total_weight += weight_[s];
    }
    double sq = 0.0;
    for (double t : totals)
        sq += t * t;
    return total_weight > 0.0 ? 1.0 - sq / (total_weight * total_weight) : 0.0;
}

TreeBuilder::Split TreeBuilder::best_split(const Task &task, Rng &rng, const std::vector<double> &totals,
                                           double total_weight, double impurity)
{
    Split best;
    if (!(task.end - task.start >= 2 && impurity > DBL_EPSILON))
        return best;
    // Random features without replacement: max_features of them, and
    // on until one that is not constant here was seen.
    const std::size_t n_features = x_.cols();
    std::size_t visited = 0, non_constant = 0;
    for (std::size_t k = 0; k < n_features && (visited < max_features_ || non_constant == 0); ++k) {
        const std::size_t j = k + static_cast<std::size_t>(rng.below(n_features - k));
        std::swap(features_[k], features_[j]);
        ++visited;
        if (evaluate(task.start, task.end, features_[k], totals, total_weight, best))
            ++non_constant;
    }
    return best;
}

void TreeBuilder::add_leaf(DecisionTree &tree, const std::vector<double> &totals, double total_weight) const
{
    DecisionTree::Node &leaf = tree.nodes_.back();
    leaf.feature = -1;
    leaf.leaf = static_cast<std::uint32_t>(tree.leaf_offsets_.size() - 1);
    for (std::size_t c = 0; c < n_classes_; ++c) {
        if (totals[c] > 0.0)
            tree.leaf_entries_.emplace_back(static_cast<std::uint32_t>(c), totals[c] / total_weight);
    }
    tree.leaf_offsets_.push_back(static_cast<std::uint32_t>(tree.leaf_entries_.size()));
}

DecisionTree TreeBuilder::build(std::uint64_t seed)
{
    Rng rng(seed);
    draw_bootstrap(rng);
    features_.resize(x_.cols());
    std::iota(features_.begin(), features_.end(), 0);
    left_.assign(n_classes_, 0.0);

    DecisionTree tree;
    tree.leaf_offsets_.push_back(0);
    std::vector<double> totals(n_classes_);
    std::vector<Task> stack;
    stack.push_back({0, samples_.size(), 0, false});
    while (!stack.empty()) {
        const Task task = stack.back();
        stack.pop_back();

        const auto node_id = static_cast<std::uint32_t>(tree.nodes_.size());
        if (node_id > 0) {
            if (task.is_left)
                tree.nodes_[task.parent].left = node_id;
            else
                tree.nodes_[task.parent].right = node_id;
        }
        tree.nodes_.emplace_back();

        double total_weight = 0.0;
        const double impurity = node_totals(task, totals, total_weight);
        const Split best = best_split(task, rng, totals, total_weight, impurity);
        if (best.feature < 0) {
            add_leaf(tree, totals, total_weight);
            continue;
        }

        DecisionTree::Node &node = tree.nodes_.back();
        node.feature = best.feature;
        node.threshold = best.threshold;
        const float *col = x_.column(static_cast<std::size_t>(best.feature));
        const auto mid = std::partition(samples_.begin() + static_cast<std::ptrdiff_t>(task.start),
                                        samples_.begin() + static_cast<std::ptrdiff_t>(task.end),
                                        [&](std::uint32_t s) { return static_cast<double>(col[s]) <= best.threshold; });
        const auto split = static_cast<std::size_t>(mid - samples_.begin());
        // The left child is taken next, so it gets the number after its parent.
        stack.push_back({split, task.end, node_id, false});
        stack.push_back({task.start, split, node_id, true});
    }
    return tree;
}

void RandomForest::fit(const FeatureMatrix &x, const std::vector<std::uint32_t> &labels, std::size_t n_classes,
                       const RandomForestParams &params)
{
    if (x.rows() == 0 || x.cols() == 0)
        throw std::invalid_argument("no training rows");
    if (labels.size() != x.rows())
        throw std::invalid_argument("the labels do not match the rows");
    if (n_classes == 0 || params.n_trees <= 0)
        throw std::invalid_argument("invalid forest settings");
    std::vector<std::size_t> class_count(n_classes, 0);
    for (std::uint32_t y : labels) {
        if (y >= n_classes)
            throw std::invalid_argument("a label is out of range");
        ++class_count[y];
    }
    std::vector<double> class_weight(n_classes, 1.0);
    if (params.balanced_class_weights) {
        for (std::size_t c = 0; c < n_classes; ++c) {
            if (class_count[c] > 0)
                class_weight[c] = static_cast<double>(x.rows()) /
                                  (static_cast<double>(n_classes) * static_cast<double>(class_count[c]));
        }
    }

    // Each tree draws from its own generator, seeded in tree order from the
    // forest's seed, so the trees are the same however the work is shared.
    const auto n_trees = static_cast<std::size_t>(params.n_trees);
    std::vector<std::uint64_t> seeds(n_trees);
    Rng master(params.seed);
    for (auto &s : seeds)
        s = master.next();

    std::vector<DecisionTree> trees(n_trees);
    std::size_t n_threads = params.n_threads > 0 ? static_cast<std::size_t>(params.n_threads)
                                                 : std::max(1u, std::thread::hardware_concurrency());
    n_threads = std::min(n_threads, n_trees);
    std::atomic<std::size_t> next{0};
    std::exception_ptr error;
    std::mutex error_mutex;
    auto work = [&] {
        try {
            TreeBuilder builder(x, labels, n_classes, class_weight);
            for (std::size_t t = next++; t < n_trees; t = next++)
                trees[t] = builder.build(seeds[t]);
        } catch (...) {
            std::lock_guard lock(error_mutex);
            if (!error)
                error = std::current_exception();
            next = n_trees;
        }
    };
    if (n_threads <= 1) {
        work();
    } else {
        std::vector<std::thread> pool;
        pool.reserve(n_threads);
        for (std::size_t i = 0; i < n_threads; ++i)
            pool.emplace_back(work);
        for (auto &th : pool)
            th.join();
    }
    if (error)
        std::rethrow_exception(error);

    n_classes_ = n_classes;
    n_features_ = x.cols();
    trees_ = std::move(trees);
}

std::vector<double> RandomForest::predict_proba(const float *row) const
{
    std::vector<double> proba(n_classes_, 0.0);
    for (const DecisionTree &t : trees_)
        t.add_proba(row, proba.data());
    const double n = static_cast<double>(trees_.size());
    for (double &p : proba)
        p /= n;
    return proba;
}

std::uint32_t RandomForest::predict(const float *row) const
{
    const std::vector<double> proba = predict_proba(row);
    return static_cast<std::uint32_t>(std::max_element(proba.begin(), proba.end()) - proba.begin());
}

bool DecisionTree::fits(std::size_t n_features, std::size_t n_classes) const
{
    for (const Node &n : nodes_) {
        if (n.feature >= 0 && static_cast<std::size_t>(n.feature) >= n_features)
            return false;
    }
    for (const LeafEntry &e : leaf_entries_) {
        if (e.first >= n_classes)
            return false;
    }
    return !nodes_.empty();
}

RandomForest RandomForest::from_parts(std::size_t n_classes, std::size_t n_features, std::vector<DecisionTree> trees)
{
    if (n_classes == 0 || n_features == 0 || trees.empty())
        throw std::invalid_argument("the forest is empty");
    for (const DecisionTree &t : trees) {
        if (!t.fits(n_features, n_classes))
            throw std::invalid_argument("a tree does not fit the forest's shape");
    }
    RandomForest f;
    f.n_classes_ = n_classes;
    f.n_features_ = n_features;
    f.trees_ = std::move(trees);
    return f;
}
