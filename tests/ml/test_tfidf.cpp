#include "core/ml/tfidf.h"

#include <QSet>
#include <QtTest>

#include <cmath>

class TestTfidf : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void tokenize_data();
    void tokenize();
    void stop_words_list();
    void stop_words_are_dropped();
    void weights_are_smooth_idf_with_unit_length();
    void vocabulary_keeps_most_frequent_terms();
    void vocabulary_capped_at_500_by_default();
    void empty_vocabulary_is_an_error();
    void from_parts_checks_its_input_data();
    void from_parts_checks_its_input();
};

void TestTfidf::tokenize_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("tokens");
    QTest::newRow("window title") << "Visual Studio Code - main.py"
                                  << QStringList{"visual", "studio", "code", "main", "py"};
    QTest::newRow("cyrillic lowered") << "Привет, МИР!" << QStringList{"привет", "мир"};
    QTest::newRow("single characters dropped") << "a b cd e_f 42 x1 7"
                                               << QStringList{"cd", "e_f", "42", "x1"};
    QTest::newRow("underscores join") << "snake_case__name" << QStringList{"snake_case__name"};
    QTest::newRow("apostrophe splits") << "don't" << QStringList{"don"};
    QTest::newRow("symbols only") << "C++ / C# !!" << QStringList{};
    QTest::newRow("empty") << "" << QStringList{};
    QTest::newRow("accented") << "ÉCOLE été" << QStringList{"école", "été"};
    QTest::newRow("beyond the BMP") << QString::fromUtf8("\xF0\x9D\x90\x80\xF0\x9D\x90\x81 ok")
                                    << QStringList{QString::fromUtf8("\xF0\x9D\x90\x80\xF0\x9D\x90\x81"), "ok"};
}

void TestTfidf::tokenize()
{
    QFETCH(QString, text);
    QFETCH(QStringList, tokens);
    const std::vector<QString> got = tokenize_text(text);
    QCOMPARE(QStringList(got.begin(), got.end()), tokens);
}

void TestTfidf::stop_words_list()
{
    const auto &words = custom_stop_words();
    QCOMPARE(words.size(), std::size_t{244});
    QCOMPARE(QSet<QString>(words.begin(), words.end()).size(), 244);
    QCOMPARE(words.front(), QStringLiteral("и"));
    QCOMPARE(words[150], QStringLiteral("между"));
    QCOMPARE(words[151], QStringLiteral("i"));
    QCOMPARE(words.back(), QStringLiteral("once"));
    for (const QString &w : words) {
        QCOMPARE(w, w.toLower());
        QVERIFY2(!w.contains(QChar(0x0451)), qPrintable(w));
    }
}

void TestTfidf::stop_words_are_dropped()
{
    TfidfVectorizer v;
    v.fit({QStringLiteral("The python and только код"), QStringLiteral("между нами python")});
    QCOMPARE(QStringList(v.terms().begin(), v.terms().end()), (QStringList{"python", "код", "нами"}));
}

void TestTfidf::weights_are_smooth_idf_with_unit_length()
{
    TfidfVectorizer v;
    v.fit({QStringLiteral("python code python"), QStringLiteral("Code review"), QStringLiteral("the python")});
    QCOMPARE(QStringList(v.terms().begin(), v.terms().end()), (QStringList{"code", "python", "review"}));
    const double idf_common = std::log(4.0 / 3.0) + 1.0; // in 2 of 3 documents
    const double idf_rare = std::log(2.0) + 1.0;         // in 1 of 3 documents
    QCOMPARE(v.idf()[0], idf_common);
    QCOMPARE(v.idf()[1], idf_common);
    QCOMPARE(v.idf()[2], idf_rare);

    // Counts times idf, then unit length: code once, python twice.
    const SparseRow a = v.transform(QStringLiteral("python code python"));
    QCOMPARE(a.size(), std::size_t{2});
    QCOMPARE(a[0].first, 0u);
    QCOMPARE(a[1].first, 1u);
    QVERIFY(std::abs(a[0].second - 1.0 / std::sqrt(5.0)) < 1e-12);
    QVERIFY(std::abs(a[1].second - 2.0 / std::sqrt(5.0)) < 1e-12);

    const SparseRow b = v.transform(QStringLiteral("code REVIEW unseen"));
    const double norm = std::sqrt(idf_common * idf_common + idf_rare * idf_rare);
    QCOMPARE(b.size(), std::size_t{2});
    QVERIFY(std::abs(b[0].second - idf_common / norm) < 1e-12);
    QVERIFY(std::abs(b[1].second - idf_rare / norm) < 1e-12);

    QVERIFY(v.transform(QStringLiteral("nothing known here")).empty());
}

void TestTfidf::vocabulary_keeps_most_frequent_terms()
{
    TfidfVectorizer two(2);
    two.fit({QStringLiteral("python code python"), QStringLiteral("code review"), QStringLiteral("python")});
    QCOMPARE(QStringList(two.terms().begin(), two.terms().end()), (QStringList{"code", "python"}));

    // Equal counts: the alphabetically first terms stay.
    TfidfVectorizer ties(2);
    ties.fit({QStringLiteral("cc bb"), QStringLiteral("aa dd")});
    QCOMPARE(QStringList(ties.terms().begin(), ties.terms().end()), (QStringList{"aa", "bb"}));
}

void TestTfidf::vocabulary_capped_at_500_by_default()
{
    std::vector<QString> texts;
    for (int i = 0; i < 600; ++i) {
        const QString tok = QStringLiteral("tok%1").arg(i, 3, 10, QLatin1Char('0'));
        // The last hundred terms are the most frequent ones.
        texts.push_back(i >= 500 ? tok + QLatin1Char(' ') + tok : tok);
    }
    TfidfVectorizer v;
    v.fit(texts);
    QCOMPARE(v.terms().size(), std::size_t{500});
    QCOMPARE(v.terms().front(), QStringLiteral("tok000"));
    QCOMPARE(v.terms()[399], QStringLiteral("tok399"));
    QCOMPARE(v.terms()[400], QStringLiteral("tok500"));
    QCOMPARE(v.terms().back(), QStringLiteral("tok599"));
}

void TestTfidf::empty_vocabulary_is_an_error()
{
    TfidfVectorizer v;
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, v.fit({QStringLiteral("the and"), QStringLiteral("a - b")}));
    QVERIFY(!v.is_fitted());
}

void TestTfidf::from_parts_checks_its_input_data()
{
    QTest::addColumn<QStringList>("terms");
    QTest::addColumn<QList<double>>("idf");
    QTest::addColumn<bool>("valid");
    QTest::newRow("sound") << QStringList{"aa", "bb"} << QList<double>{1.5, 2.0} << true;
    QTest::newRow("empty") << QStringList{} << QList<double>{} << false;
    QTest::newRow("length mismatch") << QStringList{"aa", "bb"} << QList<double>{1.5} << false;
    QTest::newRow("out of order") << QStringList{"bb", "aa"} << QList<double>{1.5, 2.0} << false;
    QTest::newRow("duplicate") << QStringList{"aa", "aa"} << QList<double>{1.5, 2.0} << false;
    QTest::newRow("empty term") << QStringList{"", "aa"} << QList<double>{1.5, 2.0} << false;
    QTest::newRow("nan weight") << QStringList{"aa"} << QList<double>{std::nan("")} << false;
    QTest::newRow("weight below 1") << QStringList{"aa"} << QList<double>{0.5} << false;
}

void TestTfidf::from_parts_checks_its_input()
{
    QFETCH(QStringList, terms);
    QFETCH(QList<double>, idf);
    QFETCH(bool, valid);
    std::vector<QString> t(terms.begin(), terms.end());
    std::vector<double> w(idf.begin(), idf.end());
    if (valid) {
        const TfidfVectorizer v = TfidfVectorizer::from_parts(500, t, w);
        QCOMPARE(v.transform(QStringLiteral("bb")).size(), std::size_t{1});
    } else {
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, TfidfVectorizer::from_parts(500, t, w));
    }
}

QTEST_GUILESS_MAIN(TestTfidf)
#include "test_tfidf.moc"
