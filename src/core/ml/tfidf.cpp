#include "core/ml/tfidf.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <stdexcept>

namespace {

bool is_word_char(char32_t cp)
{
    return cp == U'_' || QChar::isLetterOrNumber(cp);
}

// Reads the code point at `i` (a surrogate pair counts as one) and its length in code units.
char32_t code_point_at(const QChar *d, qsizetype i, qsizetype n, qsizetype &len)
{
    const QChar c = d[i];
    if (c.isHighSurrogate() && i + 1 < n && d[i + 1].isLowSurrogate()) {
        len = 2;
        return QChar::surrogateToUcs4(c, d[i + 1]);
    }
    len = 1;
    return c.unicode();
}

const QHash<QString, bool> &stop_word_set()
{
    static const QHash<QString, bool> set = [] {
        QHash<QString, bool> s;
        for (const QString &w : custom_stop_words())
            s.insert(w, true);
        return s;
    }();
    return set;
}

} // namespace

const std::vector<QString> &custom_stop_words()
{
    static const std::vector<QString> words = [] {
        static const char16_t *const list[] = {
            // Russian
    u"и", u"в", u"во", u"не", u"что", u"он", u"на", u"я", u"с", u"со", u"как", u"а", u"то",
    u"все", u"она", u"так", u"его", u"но", u"да", u"ты", u"к", u"у", u"же", u"вы", u"за", u"бы",
    u"по", u"только", u"ее", u"мне", u"было", u"вот", u"от", u"меня", u"еще", u"нет", u"о",
    u"из", u"ему", u"теперь", u"когда", u"даже", u"ну", u"вдруг", u"ли", u"если", u"уже",
    u"или", u"ни", u"быть", u"был", u"него", u"до", u"вас", u"нибудь", u"опять", u"уж", u"вам",
    u"ведь", u"там", u"потом", u"себя", u"ничего", u"ей", u"может", u"они", u"тут", u"где",
    u"есть", u"надо", u"ней", u"для", u"мы", u"тебя", u"их", u"чем", u"была", u"сам", u"чтоб",
    u"без", u"будто", u"чего", u"раз", u"тоже", u"себе", u"под", u"будет", u"ж", u"тогда",
    u"кто", u"этот", u"того", u"потому", u"этого", u"какой", u"совсем", u"ним", u"здесь",
    u"этом", u"один", u"почти", u"мой", u"тем", u"чтобы", u"нее", u"сейчас", u"были", u"куда",
    u"зачем", u"всех", u"никогда", u"можно", u"при", u"наконец", u"два", u"об", u"другой",
    u"хоть", u"после", u"над", u"больше", u"тот", u"через", u"эти", u"нас", u"про", u"всего",
    u"них", u"какая", u"много", u"разве", u"три", u"эту", u"моя", u"впрочем", u"хорошо",
    u"свою", u"этой", u"перед", u"иногда", u"лучше", u"чуть", u"том", u"нельзя", u"такой",
    u"им", u"более", u"всегда", u"конечно", u"всю", u"между",
            // English
    u"i", u"me", u"my", u"myself", u"we", u"our", u"ours", u"ourselves", u"you", u"your",
    u"yours", u"yourself", u"yourselves", u"he", u"him", u"his", u"himself", u"she", u"her",
    u"hers", u"herself", u"it", u"its", u"itself", u"they", u"them", u"their", u"theirs",
    u"themselves", u"what", u"which", u"who", u"whom", u"this", u"that", u"these", u"those",
    u"am", u"is", u"are", u"was", u"were", u"be", u"been", u"being", u"have", u"has", u"had",
    u"having", u"do", u"does", u"did", u"doing", u"a", u"an", u"the", u"and", u"but", u"if",
    u"or", u"because", u"as", u"until", u"while", u"of", u"at", u"by", u"for", u"with",
    u"about", u"against", u"between", u"into", u"through", u"during", u"before", u"after",
    u"above", u"below", u"to", u"from", u"up", u"down", u"in", u"out", u"on", u"off", u"over",
    u"under", u"again", u"further", u"then", u"once",
        };
        std::vector<QString> out;
        for (const char16_t *w : list)
            out.push_back(QString::fromUtf16(w));
        return out;
    }();
    return words;
}

bool code_point_less(const QString &a, const QString &b)
{
    const QChar *da = a.constData();
    const QChar *db = b.constData();
    qsizetype i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        qsizetype la = 0, lb = 0;
        const char32_t ca = code_point_at(da, i, a.size(), la);
        const char32_t cb = code_point_at(db, j, b.size(), lb);
        if (ca != cb)
            return ca < cb;
        i += la;
        j += lb;
    }
    return i == a.size() && j < b.size();
}

std::vector<QString> tokenize_text(const QString &text)
{
    const QString lower = text.toLower();
    const QChar *d = lower.constData();
    const qsizetype n = lower.size();
    std::vector<QString> tokens;
    qsizetype i = 0;
    while (i < n) {
        const qsizetype start = i;
        int chars = 0;
        while (i < n) {
            qsizetype len = 0;
            if (!is_word_char(code_point_at(d, i, n, len)))
                break;
            i += len;
            ++chars;
        }
        if (chars >= 2)
            tokens.push_back(lower.mid(start, i - start));
        if (chars == 0) {
            qsizetype len = 0;
            code_point_at(d, i, n, len);
            i += len;
        }
    }
    return tokens;
}

TfidfVectorizer::TfidfVectorizer(std::size_t max_features) : max_features_(max_features) {}

void TfidfVectorizer::fit(const std::vector<QString> &texts)
{
    const auto &stop = stop_word_set();
    // Per term: total count over the corpus, number of documents holding it.
    struct Stats
    {
        std::uint64_t total = 0;
        std::uint64_t df = 0;
        std::size_t last_doc = SIZE_MAX;
    };
    QHash<QString, Stats> stats;
    for (std::size_t doc = 0; doc < texts.size(); ++doc) {
        for (QString &token : tokenize_text(texts[doc])) {
            if (stop.contains(token))
                continue;
            Stats &s = stats[token];
            ++s.total;
            if (s.last_doc != doc) {
                s.last_doc = doc;
                ++s.df;
            }
        }
    }
    if (stats.isEmpty())
        throw std::invalid_argument("empty vocabulary; perhaps the documents only contain stop words");

    struct Entry
    {
        QString term;
        std::uint64_t total;
        std::uint64_t df;
    };
    std::vector<Entry> entries;
    entries.reserve(stats.size());
    for (auto it = stats.cbegin(); it != stats.cend(); ++it)
        entries.push_back({it.key(), it.value().total, it.value().df});
    // The most frequent terms first; equal counts in alphabetical order.
    std::sort(entries.begin(), entries.end(), [](const Entry &a, const Entry &b) {
        if (a.total != b.total)
            return a.total > b.total;
        return code_point_less(a.term, b.term);
    });
    if (entries.size() > max_features_)
        entries.resize(max_features_);
    std::sort(entries.begin(), entries.end(),
              [](const Entry &a, const Entry &b) { return code_point_less(a.term, b.term); });

    const double n_docs = static_cast<double>(texts.size());
    terms_.clear();
    idf_.clear();
    column_of_.clear();
    for (std::size_t col = 0; col < entries.size(); ++col) {
        terms_.push_back(entries[col].term);
        idf_.push_back(std::log((1.0 + n_docs) / (1.0 + static_cast<double>(entries[col].df))) + 1.0);
        column_of_.insert(entries[col].term, static_cast<std::uint32_t>(col));
    }
}

SparseRow TfidfVectorizer::transform(const QString &text) const
{
    SparseRow row;
    for (const QString &token : tokenize_text(text)) {
        const auto it = column_of_.constFind(token);
        if (it == column_of_.cend())
            continue;
        row.emplace_back(it.value(), 1.0);
    }
    if (row.empty())
        return row;
    std::sort(row.begin(), row.end());
    // Merge repeated terms into counts.
    std::size_t out = 0;
    for (std::size_t i = 0; i < row.size(); ++i) {
        if (out > 0 && row[out - 1].first == row[i].first)
            row[out - 1].second += 1.0;
        else
            row[out++] = row[i];
    }
    row.resize(out);
    double norm = 0.0;
    for (auto &[col, value] : row) {
        value *= idf_[col];
        norm += value * value;
    }
    norm = std::sqrt(norm);
    if (norm > 0.0) {
        for (auto &entry : row)
            entry.second /= norm;
    }
    return row;
}

std::vector<SparseRow> TfidfVectorizer::transform(const std::vector<QString> &texts) const
{
    std::vector<SparseRow> rows;
    rows.reserve(texts.size());
    for (const QString &t : texts)
        rows.push_back(transform(t));
    return rows;
}

TfidfVectorizer TfidfVectorizer::from_parts(std::size_t max_features, std::vector<QString> terms,
                                            std::vector<double> idf)
{
    if (terms.empty())
        throw std::invalid_argument("the vocabulary is empty");
    if (terms.size() != idf.size())
        throw std::invalid_argument("the vocabulary and its weights differ in length");
    if (terms.size() > max_features)
        throw std::invalid_argument("the vocabulary is larger than its limit");
    TfidfVectorizer v(max_features);
    for (std::size_t i = 0; i < terms.size(); ++i) {
        if (terms[i].isEmpty())
            throw std::invalid_argument("the vocabulary holds an empty term");
        if (i > 0 && !code_point_less(terms[i - 1], terms[i]))
            throw std::invalid_argument("the vocabulary is not in order");
        if (!std::isfinite(idf[i]) || idf[i] < 1.0)
            throw std::invalid_argument("a term weight is out of range");
        v.column_of_.insert(terms[i], static_cast<std::uint32_t>(i));
    }
    v.terms_ = std::move(terms);
    v.idf_ = std::move(idf);
    return v;
}
