#include "core/ml/model_file.h"

#include <array>
#include <cmath>
#include <cstring>
#include <map>
#include <string>

namespace model_file {

namespace {

// Upper bounds of what a sound file can hold; larger counts mean damage.
constexpr std::uint32_t kMaxTrees = 10'000;
constexpr std::uint32_t kMaxClasses = 100'000;
constexpr std::uint32_t kMaxTerms = 1'000'000;

class Writer
{
public:
    void u8(std::uint8_t v) { out_.append(static_cast<char>(v)); }
    void u32(std::uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            out_.append(static_cast<char>((v >> (8 * i)) & 0xff));
    }
    void i32(std::int32_t v) { u32(static_cast<std::uint32_t>(v)); }
    void u64(std::uint64_t v)
    {
        for (int i = 0; i < 8; ++i)
            out_.append(static_cast<char>((v >> (8 * i)) & 0xff));
    }
    void f64(double v)
    {
        std::uint64_t bits;
        std::memcpy(&bits, &v, sizeof bits);
        u64(bits);
    }
    void text(const QString &s)
    {
        const QByteArray utf8 = s.toUtf8();
        u32(static_cast<std::uint32_t>(utf8.size()));
        out_.append(utf8);
    }
    void bytes(const QByteArray &b) { out_.append(b); }
    QByteArray take() { return std::move(out_); }

private:
    QByteArray out_;
};

class Reader
{
public:
    Reader(const char *data, std::size_t size) : p_(data), left_(size) {}

    std::size_t left() const { return left_; }
    void need(std::size_t n) const
    {
        if (n > left_)
            throw FormatError("the model file is truncated");
    }
    // Checks that `count` elements of at least `min_size` bytes each can follow.
    std::size_t count(std::uint64_t count, std::size_t min_size, std::uint64_t max, const char *what) const
    {
        if (count > max || count * min_size > left_)
            throw FormatError(std::string("the model file holds an impossible number of ") + what);
        return static_cast<std::size_t>(count);
    }
    std::uint8_t u8()
    {
        need(1);
        const auto v = static_cast<std::uint8_t>(*p_);
        advance(1);
        return v;
    }
    std::uint32_t u32()
    {
        need(4);
        std::uint32_t v = 0;
        for (int i = 0; i < 4; ++i)
            v |= static_cast<std::uint32_t>(static_cast<std::uint8_t>(p_[i])) << (8 * i);
        advance(4);
        return v;
    }
    std::int32_t i32() { return static_cast<std::int32_t>(u32()); }
    std::uint64_t u64()
    {
        need(8);
        std::uint64_t v = 0;
        for (int i = 0; i < 8; ++i)
            v |= static_cast<std::uint64_t>(static_cast<std::uint8_t>(p_[i])) << (8 * i);
        advance(8);
        return v;
    }
    double f64()
    {
        const std::uint64_t bits = u64();
        double v;
        std::memcpy(&v, &bits, sizeof v);
        return v;
    }
    QString text()
    {
        const std::uint32_t n = u32();
        need(n);
        const QByteArray raw(p_, static_cast<qsizetype>(n));
        advance(n);
        const QString s = QString::fromUtf8(raw);
        if (s.toUtf8() != raw)
            throw FormatError("the model file holds text that is not UTF-8");
        return s;
    }
    Reader sub(std::size_t n)
    {
        need(n);
        Reader r(p_, n);
        advance(n);
        return r;
    }
    void expect_end(const char *what) const
    {
        if (left_ != 0)
            throw FormatError(std::string("the model file has stray data in ") + what);
    }

private:
    void advance(std::size_t n)
    {
        p_ += n;
        left_ -= n;
    }
    const char *p_;
    std::size_t left_;
};

QByteArray write_vectorizer(const TfidfVectorizer &v)
{
    Writer w;
    w.u32(static_cast<std::uint32_t>(v.max_features()));
    w.u32(static_cast<std::uint32_t>(v.terms().size()));
    for (const QString &t : v.terms())
        w.text(t);
    for (double idf : v.idf())
        w.f64(idf);
    return w.take();
}

TfidfVectorizer read_vectorizer(Reader r)
{
    const std::uint32_t max_features = r.u32();
    const std::size_t n = r.count(r.u32(), 4 + 8, kMaxTerms, "terms");
    std::vector<QString> terms;
    terms.reserve(n);
    for (std::size_t i = 0; i < n; ++i)
        terms.push_back(r.text());
    r.count(n, 8, kMaxTerms, "term weights");
    std::vector<double> idf(n);
    for (double &x : idf)
        x = r.f64();
    r.expect_end("the vectoriser");
    try {
        return TfidfVectorizer::from_parts(max_features, std::move(terms), std::move(idf));
    } catch (const std::invalid_argument &e) {
        throw FormatError(std::string("invalid vectoriser: ") + e.what());
    }
}

QByteArray write_forest(const ForestModel &m)
{
    Writer w;
    const RandomForest &f = m.forest;
    w.u32(static_cast<std::uint32_t>(m.classes.size()));
    for (const QString &c : m.classes)
        w.text(c);
    w.u32(static_cast<std::uint32_t>(f.n_features()));
    w.u32(static_cast<std::uint32_t>(f.trees().size()));
    for (const DecisionTree &t : f.trees()) {
        w.u32(static_cast<std::uint32_t>(t.nodes().size()));
        for (const DecisionTree::Node &n : t.nodes()) {
            w.i32(n.feature);
            if (n.feature >= 0) {
                w.f64(n.threshold);
                w.u32(n.left);
                w.u32(n.right);
            } else {
                w.u32(n.leaf);
            }
        }
        w.u32(static_cast<std::uint32_t>(t.leaf_count()));
        for (std::size_t l = 0; l < t.leaf_count(); ++l) {
            const auto [first, last] = t.leaf_entries(l);
            w.u32(static_cast<std::uint32_t>(last - first));
            for (auto e = first; e != last; ++e) {
                w.u32(e->first);
                w.f64(e->second);
            }
        }
    }
    return w.take();
}

void read_forest(Reader r, ForestModel &m)
{
    const std::size_t n_classes = r.count(r.u32(), 4, kMaxClasses, "classes");
    if (n_classes == 0)
        throw FormatError("the model file holds no classes");
    m.classes.clear();
    m.classes.reserve(n_classes);
    for (std::size_t i = 0; i < n_classes; ++i)
        m.classes.push_back(r.text());
    const std::uint32_t n_features = r.u32();
    if (n_features != m.vectorizer.terms().size() + 4)
        throw FormatError("the forest does not match the vectoriser");
    const std::size_t n_trees = r.count(r.u32(), 12, kMaxTrees, "trees");
    std::vector<DecisionTree> trees;
    trees.reserve(n_trees);
    for (std::size_t t = 0; t < n_trees; ++t) {
        const std::size_t n_nodes = r.count(r.u32(), 8, UINT32_MAX, "tree nodes");
        std::vector<DecisionTree::Node> nodes(n_nodes);
        for (auto &n : nodes) {
            n.feature = r.i32();
            if (n.feature >= 0) {
                n.threshold = r.f64();
                n.left = r.u32();
                n.right = r.u32();
            } else {
                n.leaf = r.u32();
            }
        }
        const std::size_t n_leaves = r.count(r.u32(), 4, n_nodes, "tree leaves");
        std::vector<std::vector<DecisionTree::LeafEntry>> leaves(n_leaves);
        for (auto &leaf : leaves) {
            const std::size_t n_entries = r.count(r.u32(), 12, n_classes, "leaf entries");
            leaf.resize(n_entries);
            for (auto &[cls, p] : leaf) {
                cls = r.u32();
                p = r.f64();
            }
        }
        try {
            trees.push_back(DecisionTree::from_parts(std::move(nodes), std::move(leaves), n_features, n_classes));
        } catch (const std::invalid_argument &e) {
            throw FormatError(std::string("invalid tree: ") + e.what());
        }
    }
    r.expect_end("the forest");
    try {
        m.forest = RandomForest::from_parts(n_classes, n_features, std::move(trees));
    } catch (const std::invalid_argument &e) {
        throw FormatError(std::string("invalid forest: ") + e.what());
    }
}

const std::array<std::uint32_t, 256> &crc_table()
{
    static const std::array<std::uint32_t, 256> table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t i = 0; i < 256; ++i) {
            std::uint32_t c = i;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    return table;
}

} // namespace

std::uint32_t crc32(const char *data, std::size_t size)
{
    const auto &table = crc_table();
    std::uint32_t c = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < size; ++i)
        c = table[(c ^ static_cast<std::uint8_t>(data[i])) & 0xff] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

QByteArray serialize(const ForestModel &model)
{
    const std::pair<const char *, QByteArray> entries[] = {
        {"vectorizer", write_vectorizer(model.vectorizer)},
        {"model", write_forest(model)},
        {"is_trained", QByteArray(1, model.trained ? '\x01' : '\x00')},
        {"feature_names",
         [&] {
             Writer w;
             w.u32(static_cast<std::uint32_t>(model.feature_names.size()));
             for (const QString &n : model.feature_names)
                 w.text(n);
             return w.take();
         }()},
    };
    Writer payload;
    payload.u32(static_cast<std::uint32_t>(std::size(entries)));
    for (const auto &[name, body] : entries) {
        payload.text(QString::fromLatin1(name));
        payload.u64(static_cast<std::uint64_t>(body.size()));
        payload.bytes(body);
    }
    const QByteArray body = payload.take();

    Writer file;
    file.bytes(QByteArray(kMagic, sizeof kMagic));
    file.u32(kVersion);
    file.u32(crc32(body.constData(), static_cast<std::size_t>(body.size())));
    file.u64(static_cast<std::uint64_t>(body.size()));
    file.bytes(body);
    return file.take();
}

ForestModel deserialize(const QByteArray &bytes)
{
    const auto size = static_cast<std::size_t>(bytes.size());
    if (size < sizeof kMagic || std::memcmp(bytes.constData(), kMagic, sizeof kMagic) != 0)
        throw FormatError("not a Tempovia model file");
    Reader header(bytes.constData() + sizeof kMagic, size - sizeof kMagic);
    const std::uint32_t version = header.u32();
    if (version != kVersion)
        throw FormatError("unsupported model file version " + std::to_string(version));
    const std::uint32_t crc = header.u32();
    const std::uint64_t length = header.u64();
    if (length != header.left())
        throw FormatError(length > header.left() ? "the model file is truncated"
                                                 : "the model file has stray data at its end");
    const char *body = bytes.constData() + kHeaderSize;
    if (crc32(body, static_cast<std::size_t>(length)) != crc)
        throw FormatError("the model file is damaged (checksum mismatch)");

    Reader r(body, static_cast<std::size_t>(length));
    const std::size_t n_entries = r.count(r.u32(), 4 + 8, 64, "entries");
    std::map<std::string, Reader> entries;
    for (std::size_t i = 0; i < n_entries; ++i) {
        const std::string name = r.text().toStdString();
        const std::uint64_t len = r.u64();
        if (len > r.left())
            throw FormatError("the model file is truncated");
        if (!entries.emplace(name, r.sub(static_cast<std::size_t>(len))).second)
            throw FormatError("the model file holds the entry '" + name + "' twice");
    }
    r.expect_end("the entry list");
    auto entry = [&](const char *name) -> Reader {
        const auto it = entries.find(name);
        if (it == entries.end())
            throw FormatError(std::string("the model file has no '") + name + "' entry");
        return it->second;
    };

    ForestModel m;
    m.vectorizer = read_vectorizer(entry("vectorizer"));
    read_forest(entry("model"), m);
    {
        Reader t = entry("is_trained");
        const std::uint8_t v = t.u8();
        if (v > 1)
            throw FormatError("invalid 'is_trained' entry");
        t.expect_end("'is_trained'");
        m.trained = v == 1;
    }
    if (const auto it = entries.find("feature_names"); it != entries.end()) {
        Reader t = it->second;
        const std::size_t n = t.count(t.u32(), 4, kMaxTerms + 4, "feature names");
        for (std::size_t i = 0; i < n; ++i)
            m.feature_names.push_back(t.text());
        t.expect_end("'feature_names'");
    }
    return m;
}

} // namespace model_file
