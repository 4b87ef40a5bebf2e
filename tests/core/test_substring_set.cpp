#include "core/substring_set.h"

#include <QtTest>

#include <random>

// The one-pass keyword search must agree with a plain substring test.
class TestSubstringSet : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void overlapping_needles();
    void agrees_with_contains_on_random_texts();
};

void TestSubstringSet::overlapping_needles()
{
    const std::vector<QString> needles = {"he", "she", "his", "hers", "", "s", "visual studio", "studio code",
                                          "код", "hers"};
    const SubstringSet set(needles);
    std::vector<std::uint8_t> found;
    set.find_all(u"ushers in visual studio code: код", found);
    const std::vector<std::uint8_t> expected = {1, 1, 0, 1, 1, 1, 1, 1, 1, 1};
    QCOMPARE(found, expected);
    set.find_all(u"", found);
    QCOMPARE(found, std::vector<std::uint8_t>({0, 0, 0, 0, 1, 0, 0, 0, 0, 0}));
    const SubstringSet none;
    none.find_all(u"abc", found);
    QVERIFY(found.empty());
}

void TestSubstringSet::agrees_with_contains_on_random_texts()
{
    std::mt19937 rng(7);
    const QString alphabet = QStringLiteral("abцд ");
    auto random_text = [&](int max_len) {
        QString s;
        const int len = static_cast<int>(rng() % static_cast<unsigned>(max_len + 1));
        for (int i = 0; i < len; ++i)
            s += alphabet[static_cast<qsizetype>(rng() % static_cast<unsigned>(alphabet.size()))];
        return s;
    };
    for (int round = 0; round < 200; ++round) {
        std::vector<QString> needles;
        for (int i = 0; i < 12; ++i)
            needles.push_back(random_text(4));
        const SubstringSet set(needles);
        std::vector<std::uint8_t> found;
        for (int t = 0; t < 20; ++t) {
            const QString text = random_text(30);
            set.find_all(text, found);
            for (std::size_t i = 0; i < needles.size(); ++i)
                QVERIFY2(bool(found[i]) == text.contains(needles[i]), qPrintable(needles[i] + " in " + text));
        }
    }
}

QTEST_GUILESS_MAIN(TestSubstringSet)
#include "test_substring_set.moc"
