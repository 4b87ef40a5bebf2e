#pragma once

#include <QHash>
#include <QString>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// The 244 stop words (151 Russian, then 93 English), lower case, written
// without the letter "ё", in their fixed order.
const std::vector<QString> &custom_stop_words();

// Orders texts by their Unicode code points (as Python compares strings).
bool code_point_less(const QString &a, const QString &b);

// Splits text into lower-case tokens: every maximal run of two or more word
// characters (letters and digits of any script, and "_"). Stop words are kept;
// the vectoriser drops them.
std::vector<QString> tokenize_text(const QString &text);

// One document's term weights: (column, weight) pairs in ascending column order.
using SparseRow = std::vector<std::pair<std::uint32_t, double>>;

// Term-frequency / inverse-document-frequency vectoriser.
// Fitting keeps the `max_features` terms most frequent over the whole corpus
// (ties go to the alphabetically first), orders the columns alphabetically,
// and weights each term by the smooth idf ln((1 + n) / (1 + df)) + 1.
// A document's weights are its raw term counts times the idf, scaled to unit
// Euclidean length.
class TfidfVectorizer
{
public:
    static constexpr std::size_t kDefaultMaxFeatures = 500;

    explicit TfidfVectorizer(std::size_t max_features = kDefaultMaxFeatures);

    // Learns the vocabulary and the idf weights from `texts` (replacing any
    // earlier fit). Throws std::invalid_argument when the texts hold no term
    // besides stop words.
    void fit(const std::vector<QString> &texts);

    // The weights of `text` over the fitted vocabulary; terms outside it are ignored.
    SparseRow transform(const QString &text) const;
    std::vector<SparseRow> transform(const std::vector<QString> &texts) const;

    bool is_fitted() const { return !terms_.empty(); }
    std::size_t max_features() const { return max_features_; }
    // The terms in column order and their idf weights.
    const std::vector<QString> &terms() const { return terms_; }
    const std::vector<double> &idf() const { return idf_; }

    // Rebuilds a fitted vectoriser from stored terms and weights. The terms must
    // be distinct, non-empty and in ascending order, one finite weight >= 1 each;
    // throws std::invalid_argument otherwise.
    static TfidfVectorizer from_parts(std::size_t max_features, std::vector<QString> terms,
                                      std::vector<double> idf);

private:
    std::size_t max_features_;
    std::vector<QString> terms_;
    std::vector<double> idf_;
    QHash<QString, std::uint32_t> column_of_;
};
