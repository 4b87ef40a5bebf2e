#include "support/ml_fixtures.h"

#include "core/ml/rng.h"
#include "utils/logging.h"

#include <spdlog/spdlog.h>

namespace ml_fixtures {

MLTrainingRow row(const QString &app, const QString &title, const QString &category, const QString &timestamp)
{
    MLTrainingRow r;
    r.timestamp = timestamp;
    r.app_name = app;
    r.window_title = title;
    r.category = category;
    return r;
}

namespace {

MLTrainingRow category_row(int category, int n)
{
    static const char *const words[] = {"alpha", "bravo", "charlie", "delta", "echo", "foxtrot",
                                        "golf", "hotel", "india", "juliet", "kilo", "lima"};
    const QString word = QString::fromLatin1(words[category % 12]) + QString::number(category / 12);
    const QString app = QStringLiteral("%1app.exe").arg(word);
    const QString title = QStringLiteral("%1 document %2 - %1 editor").arg(word).arg(n);
    const QString ts = QStringLiteral("2024-05-%1T%2:15:00")
                           .arg(13 + n % 7, 2, 10, QLatin1Char('0'))
                           .arg(8 + (n * 5 + category) % 12, 2, 10, QLatin1Char('0'));
    return row(app, title, QStringLiteral("cat_%1").arg(category), ts);
}

} // namespace

std::vector<MLTrainingRow> separable_rows(int categories, int per_category)
{
    std::vector<int> counts(static_cast<std::size_t>(categories), per_category);
    return rows_with_counts(counts);
}

std::vector<MLTrainingRow> rows_with_counts(const std::vector<int> &counts)
{
    std::vector<MLTrainingRow> rows;
    int longest = 0;
    for (int c : counts)
        longest = std::max(longest, c);
    for (int n = 0; n < longest; ++n) {
        for (std::size_t c = 0; c < counts.size(); ++c) {
            if (n < counts[c])
                rows.push_back(category_row(static_cast<int>(c), n));
        }
    }
    return rows;
}

std::vector<MLTrainingRow> noisy_rows(int categories, int rows, std::uint64_t seed)
{
    Rng rng(seed);
    std::vector<MLTrainingRow> out;
    for (int i = 0; i < rows; ++i) {
        const int cat = i % categories;
        const auto other = static_cast<int>(rng.below(static_cast<std::uint64_t>(categories)));
        const auto third = static_cast<int>(rng.below(static_cast<std::uint64_t>(categories)));
        const QString title = QStringLiteral("word%1 word%2 note%3 page %4")
                                  .arg(rng.below(4) == 0 ? other : cat)
                                  .arg(other)
                                  .arg(third)
                                  .arg(rng.below(50));
        const QString app = QStringLiteral("program%1.exe").arg(rng.below(3) == 0 ? third : cat);
        const QString ts = QStringLiteral("2024-05-%1T%2:%3:00")
                               .arg(13 + rng.below(7), 2, 10, QLatin1Char('0'))
                               .arg(rng.below(24), 2, 10, QLatin1Char('0'))
                               .arg(rng.below(60), 2, 10, QLatin1Char('0'));
        out.push_back(row(app, title, QStringLiteral("cat_%1").arg(cat), ts));
    }
    return out;
}

} // namespace ml_fixtures
