#include "core/ml/enhanced_ml_classifier.h"
#include "core/ml/model_file.h"
#include "support/ml_fixtures.h"
#include "support/temp_appdata.h"
#include "utils/atomic_file.h"

#include <QFile>
#include <QtTest>

#include <cstring>

using namespace model_file;

namespace {

// A small trained model and its file.
struct Trained
{
    std::shared_ptr<const ForestModel> model;
    QByteArray bytes;
};

// A model of three small trees, built directly: its file is small enough to
// damage at every byte.
const Trained &small()
{
    static const Trained t = [] {
        auto m = std::make_shared<ForestModel>();
        const std::vector<QString> texts{"program0.exe word0 page", "program1.exe word1 note",
                                         "program2.exe word2 page", "program0.exe word0 note",
                                         "program1.exe word1 page", "program2.exe word2 note"};
        m->vectorizer.fit(texts);
        const std::size_t n_terms = m->vectorizer.terms().size();
        FeatureMatrix x(texts.size(), n_terms + 4);
        std::vector<std::uint32_t> y;
        for (std::size_t i = 0; i < texts.size(); ++i) {
            MLFeatureRecord r;
            r.text = texts[i];
            r.hour = static_cast<int>(i) * 3;
            const std::vector<float> row = [&] {
                std::vector<float> v(n_terms + 4, 0.0f);
                fill_feature_row(m->vectorizer.transform(texts[i]), n_terms, r, v.data());
                return v;
            }();
            for (std::size_t c = 0; c < row.size(); ++c)
                x.at(i, c) = row[c];
            y.push_back(static_cast<std::uint32_t>(i % 3));
        }
        RandomForestParams params;
        params.n_trees = 3;
        m->forest.fit(x, y, 3, params);
        m->classes = {"cat_0", "cat_1", "cat_2"};
        for (const QString &term : m->vectorizer.terms())
            m->feature_names.push_back(term);
        m->feature_names += numeric_feature_names();
        m->trained = true;
        Trained out;
        out.model = m;
        out.bytes = serialize(*m);
        return out;
    }();
    return t;
}

const Trained &trained()
{
    static const Trained t = [] {
        TempAppData env;
        EnhancedMLClassifier c;
        if (!c.train_model(ml_fixtures::noisy_rows(3, 60)).first)
            qFatal("training failed");
        Trained out;
        out.model = c.model();
        out.bytes = serialize(*out.model);
        return out;
    }();
    return t;
}

std::uint32_t read_u32(const QByteArray &b, qsizetype at)
{
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i)
        v |= static_cast<std::uint32_t>(static_cast<std::uint8_t>(b[at + i])) << (8 * i);
    return v;
}

std::uint64_t read_u64(const QByteArray &b, qsizetype at)
{
    return read_u32(b, at) | (static_cast<std::uint64_t>(read_u32(b, at + 4)) << 32);
}

void write_u32(QByteArray &b, qsizetype at, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = static_cast<char>((v >> (8 * i)) & 0xff);
}

void write_u64(QByteArray &b, qsizetype at, std::uint64_t v)
{
    write_u32(b, at, static_cast<std::uint32_t>(v));
    write_u32(b, at + 4, static_cast<std::uint32_t>(v >> 32));
}

// Fixes the header's length and checksum after the payload was changed, so
// that only the payload's own checks stand between the change and the model.
QByteArray reseal(QByteArray b)
{
    write_u64(b, 16, static_cast<std::uint64_t>(b.size() - static_cast<qsizetype>(kHeaderSize)));
    write_u32(b, 12, crc32(b.constData() + kHeaderSize, static_cast<std::size_t>(b.size()) - kHeaderSize));
    return b;
}

struct Entry
{
    QByteArray name, body;
};

std::vector<Entry> entries_of(const QByteArray &b)
{
    std::vector<Entry> out;
    qsizetype at = static_cast<qsizetype>(kHeaderSize);
    const std::uint32_t n = read_u32(b, at);
    at += 4;
    for (std::uint32_t i = 0; i < n; ++i) {
        const std::uint32_t name_len = read_u32(b, at);
        Entry e;
        e.name = b.mid(at + 4, name_len);
        at += 4 + name_len;
        const auto len = static_cast<qsizetype>(read_u64(b, at));
        e.body = b.mid(at + 8, len);
        at += 8 + len;
        out.push_back(e);
    }
    return out;
}

QByteArray with_entries(const std::vector<Entry> &entries)
{
    QByteArray b = trained().bytes.left(static_cast<qsizetype>(kHeaderSize));
    QByteArray n(4, '\0');
    write_u32(n, 0, static_cast<std::uint32_t>(entries.size()));
    b += n;
    for (const Entry &e : entries) {
        QByteArray head(12, '\0');
        write_u32(head, 0, static_cast<std::uint32_t>(e.name.size()));
        b += head.left(4) + e.name;
        write_u64(head, 4, static_cast<std::uint64_t>(e.body.size()));
        b += head.mid(4) + e.body;
    }
    return reseal(b);
}

// A loaded model must be usable: predicting a row reads only in-bounds data.
void exercise(const ForestModel &m)
{
    MLFeatureRecord r;
    r.text = QStringLiteral("program1.exe word1 word2 note0 page 3");
    const std::vector<float> row = m.feature_row(r);
    const std::vector<double> p = m.forest.predict_proba(row.data());
    QCOMPARE(p.size(), m.classes.size());
}

enum class Outcome { Refused, Loaded };

Outcome try_load(const QByteArray &bytes)
{
    try {
        const ForestModel m = deserialize(bytes);
        exercise(m);
        return Outcome::Loaded;
    } catch (const FormatError &) {
        return Outcome::Refused;
    }
}

} // namespace

class TestModelFile : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void round_trip_keeps_everything();
    void foreign_and_other_version_files_data();
    void foreign_and_other_version_files();
    void every_truncation_is_refused();
    void every_damaged_byte_is_refused();
    void damage_behind_a_valid_checksum_never_crashes();
    void impossible_counts_are_refused();
    void entries_data();
    void entries();
    void load_model_reports_a_damaged_file();
};

void TestModelFile::round_trip_keeps_everything()
{
    const ForestModel &m = *trained().model;
    const ForestModel back = deserialize(trained().bytes);
    QCOMPARE(back.trained, true);
    QCOMPARE(back.classes, m.classes);
    QCOMPARE(back.feature_names, m.feature_names);
    QCOMPARE(back.vectorizer.terms(), m.vectorizer.terms());
    QCOMPARE(back.vectorizer.idf(), m.vectorizer.idf());
    QCOMPARE(back.forest.trees().size(), std::size_t{100});
    QCOMPARE(serialize(back), trained().bytes);
    QVERIFY(trained().bytes.startsWith(QByteArray(kMagic, sizeof kMagic)));
}

void TestModelFile::foreign_and_other_version_files_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("error");
    QTest::newRow("empty") << QByteArray() << "not a Tempovia model file";
    QTest::newRow("pickle") << QByteArray::fromHex("80049516000000000000007d94") << "not a Tempovia model file";
    QTest::newRow("text") << QByteArray("{\"model\": 1}") << "not a Tempovia model file";
    QTest::newRow("magic only") << QByteArray(kMagic, sizeof kMagic) << "the model file is truncated";
    QByteArray v0 = trained().bytes;
    write_u32(v0, 8, 0);
    QTest::newRow("version 0") << v0 << "unsupported model file version 0";
    QByteArray v2 = trained().bytes;
    write_u32(v2, 8, 2);
    QTest::newRow("version 2") << v2 << "unsupported model file version 2";
    QTest::newRow("stray tail") << trained().bytes + "x" << "the model file has stray data at its end";
}

void TestModelFile::foreign_and_other_version_files()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, error);
    try {
        deserialize(bytes);
        QFAIL("loaded");
    } catch (const FormatError &e) {
        QCOMPARE(QString::fromUtf8(e.what()), error);
    }
}

void TestModelFile::every_truncation_is_refused()
{
    // Every length of the small file; lengths spread over the trained one.
    for (const QByteArray *full : {&small().bytes, &trained().bytes}) {
        const qsizetype step = full == &small().bytes ? 1 : std::max<qsizetype>(1, full->size() / 500);
        for (qsizetype n = 0; n < full->size(); n += step) {
            if (try_load(full->left(n)) != Outcome::Refused)
                QFAIL(qPrintable(QStringLiteral("a file cut to %1 of %2 bytes loaded").arg(n).arg(full->size())));
        }
    }
}

void TestModelFile::every_damaged_byte_is_refused()
{
    for (const QByteArray *full : {&small().bytes, &trained().bytes}) {
        const qsizetype step = full == &small().bytes ? 1 : std::max<qsizetype>(1, full->size() / 500);
        for (qsizetype i = 0; i < full->size(); i += step) {
            QByteArray b = *full;
            b[i] = static_cast<char>(b[i] ^ 0x5a);
            if (try_load(b) != Outcome::Refused)
                QFAIL(qPrintable(QStringLiteral("damage at byte %1 of %2 went unnoticed").arg(i).arg(full->size())));
        }
    }
}

void TestModelFile::damage_behind_a_valid_checksum_never_crashes()
{
    // Every byte of the payload changed in turn, the checksum made to fit:
    // each file is refused or gives a model that predicts within bounds.
    const QByteArray &full = small().bytes;
    int refused = 0;
    for (qsizetype i = static_cast<qsizetype>(kHeaderSize); i < full.size(); ++i) {
        for (const unsigned char flip : {0x01u, 0x80u, 0xffu}) {
            QByteArray b = full;
            b[i] = static_cast<char>(b[i] ^ flip);
            if (try_load(reseal(b)) == Outcome::Refused)
                ++refused;
        }
    }
    QVERIFY(refused > 0);
}

void TestModelFile::impossible_counts_are_refused()
{
    // A huge entry count or entry length must be refused before anything is allocated.
    QByteArray count = trained().bytes;
    write_u32(count, static_cast<qsizetype>(kHeaderSize), 0xffffffffu);
    QCOMPARE(try_load(reseal(count)), Outcome::Refused);

    std::vector<Entry> entries = entries_of(trained().bytes);
    for (Entry &e : entries) {
        if (e.name == "vectorizer")
            write_u32(e.body, 4, 0xfffffff0u); // number of terms
    }
    QCOMPARE(try_load(with_entries(entries)), Outcome::Refused);

    entries = entries_of(trained().bytes);
    for (Entry &e : entries) {
        if (e.name == "model")
            write_u32(e.body, 0, 0x7fffffffu); // number of classes
    }
    QCOMPARE(try_load(with_entries(entries)), Outcome::Refused);
}

void TestModelFile::entries_data()
{
    QTest::addColumn<QStringList>("dropped");
    QTest::addColumn<QString>("error"); // empty: loads
    QTest::newRow("all four") << QStringList{} << QString();
    QTest::newRow("no feature_names") << QStringList{"feature_names"} << QString();
    QTest::newRow("no model") << QStringList{"model"} << "the model file has no 'model' entry";
    QTest::newRow("no vectorizer") << QStringList{"vectorizer"} << "the model file has no 'vectorizer' entry";
    QTest::newRow("no is_trained") << QStringList{"is_trained"} << "the model file has no 'is_trained' entry";
}

void TestModelFile::entries()
{
    QFETCH(QStringList, dropped);
    QFETCH(QString, error);
    std::vector<Entry> kept;
    for (const Entry &e : entries_of(trained().bytes)) {
        if (!dropped.contains(QString::fromLatin1(e.name)))
            kept.push_back(e);
    }
    const QByteArray bytes = with_entries(kept);
    if (error.isEmpty()) {
        const ForestModel m = deserialize(bytes);
        QCOMPARE(m.feature_names.isEmpty(), dropped.contains("feature_names"));
        exercise(m);
    } else {
        try {
            deserialize(bytes);
            QFAIL("loaded");
        } catch (const FormatError &e) {
            QCOMPARE(QString::fromUtf8(e.what()), error);
        }
    }
}

void TestModelFile::load_model_reports_a_damaged_file()
{
    TempAppData env;
    const QString path = EnhancedMLClassifier::model_path();

    // No feature names: loads, with an empty list.
    std::vector<Entry> kept;
    for (const Entry &e : entries_of(trained().bytes)) {
        if (e.name != "feature_names")
            kept.push_back(e);
    }
    QVERIFY(write_file_atomically(path, with_entries(kept)));
    {
        EnhancedMLClassifier c;
        QVERIFY(c.load_model().first);
        QVERIFY(c.is_trained());
        QVERIFY(c.feature_names().isEmpty());
    }

    QVERIFY(write_file_atomically(path, trained().bytes.left(trained().bytes.size() / 2)));
    EnhancedMLClassifier c;
    QCOMPARE(c.load_model(),
             std::make_pair(false, QStringLiteral("Ошибка загрузки: the model file is truncated")));
    QVERIFY(!c.is_trained());
    QVERIFY(!c.predict("program1.exe", "word1").category);

    // A trained-flag of false loads, but the classifier stays untrained.
    kept = entries_of(trained().bytes);
    for (Entry &e : kept) {
        if (e.name == "is_trained")
            e.body = QByteArray(1, '\0');
    }
    QVERIFY(write_file_atomically(path, with_entries(kept)));
    QVERIFY(c.load_model().first);
    QVERIFY(!c.is_trained());
    QVERIFY(!c.predict("program1.exe", "word1").category);
}

QTEST_GUILESS_MAIN(TestModelFile)
#include "test_model_file.moc"
