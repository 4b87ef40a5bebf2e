#include "core/ml/random_forest.h"
#include "core/ml/rng.h"

#include <QSet>
#include <QtTest>

#include <cmath>
#include <numeric>

namespace {

// Two classes in two features, apart by a margin, plus a feature of noise.
struct Blobs
{
    FeatureMatrix x;
    std::vector<std::uint32_t> y;
};

Blobs blobs(std::size_t per_class, std::uint64_t seed = 7)
{
    Rng rng(seed);
    auto uniform = [&] { return static_cast<float>(rng.below(1'000'000)) / 1'000'000.0f; };
    Blobs b{FeatureMatrix(2 * per_class, 3), {}};
    for (std::size_t i = 0; i < 2 * per_class; ++i) {
        const std::uint32_t cls = i % 2;
        b.x.at(i, 0) = uniform() + (cls ? 2.0f : 0.0f);
        b.x.at(i, 1) = uniform() + (cls ? 2.0f : 0.0f);
        b.x.at(i, 2) = uniform() * 10.0f;
        b.y.push_back(cls);
    }
    return b;
}

bool same_trees(const RandomForest &a, const RandomForest &b)
{
    if (a.trees().size() != b.trees().size())
        return false;
    for (std::size_t t = 0; t < a.trees().size(); ++t) {
        const DecisionTree &ta = a.trees()[t];
        const DecisionTree &tb = b.trees()[t];
        if (ta.nodes().size() != tb.nodes().size() || ta.leaf_count() != tb.leaf_count())
            return false;
        for (std::size_t i = 0; i < ta.nodes().size(); ++i) {
            const auto &na = ta.nodes()[i];
            const auto &nb = tb.nodes()[i];
            if (na.feature != nb.feature || na.threshold != nb.threshold || na.left != nb.left ||
                na.right != nb.right || na.leaf != nb.leaf)
                return false;
        }
        for (std::size_t l = 0; l < ta.leaf_count(); ++l) {
            const auto [a0, a1] = ta.leaf_entries(l);
            const auto [b0, b1] = tb.leaf_entries(l);
            if (!std::equal(a0, a1, b0, b1))
                return false;
        }
    }
    return true;
}

} // namespace

class TestRandomForest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void separable_classes_are_learnt();
    void same_seed_same_forest_whatever_the_threads();
    void seed_changes_the_forest();
    void balanced_weights_lift_a_rare_class();
    void features_are_drawn_at_random_per_split();
    void constant_features_do_not_stop_a_split();
    void invalid_input_is_refused();
    void damaged_tree_parts_are_refused_data();
    void damaged_tree_parts_are_refused();
};

void TestRandomForest::separable_classes_are_learnt()
{
    const Blobs train = blobs(100);
    RandomForest f;
    f.fit(train.x, train.y, 2);
    QCOMPARE(f.trees().size(), std::size_t{100});
    QCOMPARE(f.n_features(), std::size_t{3});

    const Blobs test = blobs(50, 99);
    for (std::size_t i = 0; i < test.x.rows(); ++i) {
        const std::vector<float> row = test.x.row(i);
        const std::vector<double> p = f.predict_proba(row.data());
        QVERIFY(std::abs(p[0] + p[1] - 1.0) < 1e-9);
        QCOMPARE(f.predict(row.data()), test.y[i]);
    }
}

void TestRandomForest::same_seed_same_forest_whatever_the_threads()
{
    const Blobs train = blobs(300);
    RandomForest one, three, many;
    RandomForestParams p;
    p.n_threads = 1;
    one.fit(train.x, train.y, 2, p);
    p.n_threads = 3;
    three.fit(train.x, train.y, 2, p);
    p.n_threads = 16;
    many.fit(train.x, train.y, 2, p);
    QVERIFY(same_trees(one, three));
    QVERIFY(same_trees(one, many));
}

void TestRandomForest::seed_changes_the_forest()
{
    const Blobs train = blobs(100);
    RandomForest a, b;
    RandomForestParams p;
    a.fit(train.x, train.y, 2, p);
    p.seed = 43;
    b.fit(train.x, train.y, 2, p);
    QVERIFY(!same_trees(a, b));
}

void TestRandomForest::balanced_weights_lift_a_rare_class()
{
    // 95 rows of class 0 and 5 of class 1 that no feature tells apart: the
    // leaves hold both, weighted by class.
    FeatureMatrix x(100, 2);
    std::vector<std::uint32_t> y(100, 0);
    for (std::size_t i = 95; i < 100; ++i)
        y[i] = 1;
    const float row[2] = {0.0f, 0.0f};

    RandomForest balanced, plain;
    RandomForestParams p;
    balanced.fit(x, y, 2, p);
    p.balanced_class_weights = false;
    plain.fit(x, y, 2, p);

    const double rare_balanced = balanced.predict_proba(row)[1];
    const double rare_plain = plain.predict_proba(row)[1];
    QVERIFY2(rare_balanced > 0.35 && rare_balanced < 0.65, qPrintable(QString::number(rare_balanced)));
    QVERIFY2(rare_plain < 0.15, qPrintable(QString::number(rare_plain)));
}

void TestRandomForest::features_are_drawn_at_random_per_split()
{
    // 16 copies of one informative column: sqrt(16) = 4 are tried per split,
    // so the trees' roots spread over many of them.
    const Blobs b = blobs(50);
    FeatureMatrix x(b.x.rows(), 16);
    for (std::size_t i = 0; i < x.rows(); ++i)
        for (std::size_t c = 0; c < 16; ++c)
            x.at(i, c) = b.x.at(i, 0);
    RandomForest f;
    f.fit(x, b.y, 2);
    QSet<int> roots;
    for (const DecisionTree &t : f.trees())
        roots.insert(t.nodes()[0].feature);
    QVERIFY2(roots.size() >= 8, qPrintable(QString::number(roots.size())));
}

void TestRandomForest::constant_features_do_not_stop_a_split()
{
    // One informative column among 63 constant ones: a split tries features
    // until it has seen one that varies, so every tree still separates.
    const Blobs b = blobs(40);
    FeatureMatrix x(b.x.rows(), 64);
    for (std::size_t i = 0; i < x.rows(); ++i) {
        for (std::size_t c = 0; c < 64; ++c)
            x.at(i, c) = 1.0f;
        x.at(i, 37) = b.x.at(i, 0);
    }
    RandomForest f;
    f.fit(x, b.y, 2);
    for (const DecisionTree &t : f.trees())
        QCOMPARE(t.nodes()[0].feature, 37);
    for (std::size_t i = 0; i < x.rows(); ++i) {
        const std::vector<float> row = x.row(i);
        QCOMPARE(f.predict(row.data()), b.y[i]);
    }
}

void TestRandomForest::invalid_input_is_refused()
{
    RandomForest f;
    FeatureMatrix empty;
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, f.fit(empty, {}, 2));
    FeatureMatrix x(3, 1);
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, f.fit(x, {0, 1}, 2));
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, f.fit(x, {0, 1, 2}, 2));
    QVERIFY(!f.is_fitted());
}

namespace {
using Node = DecisionTree::Node;
using Leaves = std::vector<std::vector<DecisionTree::LeafEntry>>;
Node split_node(std::int32_t feature, std::uint32_t left, std::uint32_t right, double threshold = 0.5)
{
    Node n;
    n.feature = feature;
    n.threshold = threshold;
    n.left = left;
    n.right = right;
    return n;
}
Node leaf_node(std::uint32_t leaf)
{
    Node n;
    n.leaf = leaf;
    return n;
}
} // namespace

Q_DECLARE_METATYPE(std::vector<DecisionTree::Node>)
Q_DECLARE_METATYPE(Leaves)

void TestRandomForest::damaged_tree_parts_are_refused_data()
{
    QTest::addColumn<std::vector<Node>>("nodes");
    QTest::addColumn<Leaves>("leaves");
    QTest::addColumn<bool>("valid");
    const Leaves two_leaves{{{0, 1.0}}, {{1, 0.25}, {2, 0.75}}};
    QTest::newRow("sound") << std::vector<Node>{split_node(1, 1, 2), leaf_node(0), leaf_node(1)} << two_leaves << true;
    QTest::newRow("no nodes") << std::vector<Node>{} << Leaves{} << false;
    QTest::newRow("link back to the root") << std::vector<Node>{split_node(1, 0, 2), leaf_node(0), leaf_node(1)}
                                           << two_leaves << false;
    QTest::newRow("link past the end") << std::vector<Node>{split_node(1, 1, 3), leaf_node(0), leaf_node(1)}
                                       << two_leaves << false;
    QTest::newRow("feature out of range") << std::vector<Node>{split_node(4, 1, 2), leaf_node(0), leaf_node(1)}
                                          << two_leaves << false;
    QTest::newRow("negative feature") << std::vector<Node>{split_node(-2, 1, 2), leaf_node(0), leaf_node(1)}
                                      << two_leaves << false;
    QTest::newRow("nan threshold")
        << std::vector<Node>{split_node(1, 1, 2, std::nan("")), leaf_node(0), leaf_node(1)} << two_leaves << false;
    QTest::newRow("leaf out of range") << std::vector<Node>{split_node(1, 1, 2), leaf_node(0), leaf_node(2)}
                                       << two_leaves << false;
    QTest::newRow("leaf used twice") << std::vector<Node>{split_node(1, 1, 2), leaf_node(0), leaf_node(0)}
                                     << two_leaves << false;
    QTest::newRow("class out of range") << std::vector<Node>{split_node(1, 1, 2), leaf_node(0), leaf_node(1)}
                                        << Leaves{{{0, 1.0}}, {{3, 1.0}}} << false;
    QTest::newRow("classes out of order") << std::vector<Node>{split_node(1, 1, 2), leaf_node(0), leaf_node(1)}
                                          << Leaves{{{0, 1.0}}, {{2, 0.5}, {1, 0.5}}} << false;
    QTest::newRow("probability above 1") << std::vector<Node>{split_node(1, 1, 2), leaf_node(0), leaf_node(1)}
                                         << Leaves{{{0, 1.5}}, {{1, 1.0}}} << false;
}

void TestRandomForest::damaged_tree_parts_are_refused()
{
    QFETCH(std::vector<Node>, nodes);
    QFETCH(Leaves, leaves);
    QFETCH(bool, valid);
    if (!valid) {
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, DecisionTree::from_parts(nodes, leaves, 4, 3));
        return;
    }
    std::vector<DecisionTree> trees{DecisionTree::from_parts(nodes, leaves, 4, 3)};
    const RandomForest f = RandomForest::from_parts(3, 4, trees);
    const float low[4] = {0, 0, 0, 0};
    const float high[4] = {0, 1, 0, 0};
    QCOMPARE(f.predict(low), 0u);
    QCOMPARE(f.predict(high), 2u);
    QCOMPARE(f.predict_proba(high)[1], 0.25);
    // A tree must fit the forest it is put in.
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, RandomForest::from_parts(2, 4, trees));
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, RandomForest::from_parts(3, 1, trees));
}

QTEST_GUILESS_MAIN(TestRandomForest)
#include "test_random_forest.moc"
