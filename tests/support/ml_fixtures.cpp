#include "support/ml_fixtures.h"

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

} // namespace ml_fixtures
