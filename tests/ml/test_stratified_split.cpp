#include "core/ml/stratified_split.h"

#include <QtTest>

#include <algorithm>
#include <set>

namespace {

std::vector<std::uint32_t> labels_with_counts(const std::vector<std::size_t> &counts)
{
    std::vector<std::uint32_t> labels;
    // Interleave the classes so that their rows are spread out.
    std::vector<std::size_t> left = counts;
    bool any = true;
    while (any) {
        any = false;
        for (std::size_t c = 0; c < left.size(); ++c) {
            if (left[c] > 0) {
                labels.push_back(static_cast<std::uint32_t>(c));
                --left[c];
                any = true;
            }
        }
    }
    return labels;
}

std::vector<std::size_t> per_class(const std::vector<std::size_t> &rows, const std::vector<std::uint32_t> &labels,
                                   std::size_t n_classes)
{
    std::vector<std::size_t> out(n_classes, 0);
    for (std::size_t r : rows)
        ++out[labels[r]];
    return out;
}

} // namespace

using Counts = std::vector<std::size_t>;
Q_DECLARE_METATYPE(Counts)

class TestStratifiedSplit : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void classes_keep_their_proportions_data();
    void classes_keep_their_proportions();
    void refused_when_a_part_is_too_small_data();
    void refused_when_a_part_is_too_small();
    void same_seed_same_split();
};

void TestStratifiedSplit::classes_keep_their_proportions_data()
{
    QTest::addColumn<Counts>("counts");
    QTest::addColumn<Counts>("test_counts");
    QTest::newRow("60/30/10") << Counts{60, 30, 10} << Counts{12, 6, 2};
    QTest::newRow("27/3: six test rows") << Counts{27, 3} << Counts{5, 1};
    QTest::newRow("even 4x5") << Counts{5, 5, 5, 5} << Counts{1, 1, 1, 1};
    QTest::newRow("7/7/7: 5 test rows") << Counts{7, 7, 7} << Counts{};
}

void TestStratifiedSplit::classes_keep_their_proportions()
{
    QFETCH(Counts, counts);
    QFETCH(Counts, test_counts);
    const auto labels = labels_with_counts(counts);
    const auto split = stratified_train_test_split(labels, counts.size(), 0.2, 42);
    QVERIFY(split);
    const std::size_t n = labels.size();
    const auto n_test = static_cast<std::size_t>(std::ceil(0.2 * static_cast<double>(n)));
    QCOMPARE(split->test.size(), n_test);
    QCOMPARE(split->train.size(), n - n_test);

    std::set<std::size_t> all(split->train.begin(), split->train.end());
    all.insert(split->test.begin(), split->test.end());
    QCOMPARE(all.size(), n); // disjoint and covering every row

    const Counts got = per_class(split->test, labels, counts.size());
    if (!test_counts.empty()) {
        QCOMPARE(got, test_counts);
    } else {
        // Equal remainders are shared at random: each class gets 1 or 2.
        for (std::size_t g : got)
            QVERIFY(g == 1 || g == 2);
    }
    for (std::size_t c : per_class(split->train, labels, counts.size()))
        QVERIFY(c >= 1);
}

void TestStratifiedSplit::refused_when_a_part_is_too_small_data()
{
    QTest::addColumn<Counts>("counts");
    QTest::newRow("10 classes of 3: 6 test rows") << Counts(10, 3);
    QTest::newRow("a class of one row") << Counts{20, 1};
    QTest::newRow("4 classes of 2") << Counts(4, 2);
}

void TestStratifiedSplit::refused_when_a_part_is_too_small()
{
    QFETCH(Counts, counts);
    QVERIFY(!stratified_train_test_split(labels_with_counts(counts), counts.size(), 0.2, 42));
}

void TestStratifiedSplit::same_seed_same_split()
{
    const auto labels = labels_with_counts({40, 25, 15});
    const auto a = stratified_train_test_split(labels, 3, 0.2, 42);
    const auto b = stratified_train_test_split(labels, 3, 0.2, 42);
    const auto c = stratified_train_test_split(labels, 3, 0.2, 7);
    QVERIFY(a && b && c);
    QCOMPARE(a->train, b->train);
    QCOMPARE(a->test, b->test);
    QVERIFY(a->test != c->test);
    // The parts are shuffled, not left in class order.
    QVERIFY(!std::is_sorted(a->train.begin(), a->train.end()));
}

QTEST_GUILESS_MAIN(TestStratifiedSplit)
#include "test_stratified_split.moc"
