// StatsStore: the journal and the period statistics (totals of a period, of
// each of the last days, of the week, and the punch card).
#include "core/storage/stats_store.h"

#include "core/stats_queries.h"
#include "utils/pymath.h"
#include "core/stored_texts.h"

#include <spdlog/spdlog.h>

#include <map>

namespace {

const QString &kProductive = stored_text::kYes;

const QString kDayNames[7] = {QStringLiteral("Пн"), QStringLiteral("Вт"), QStringLiteral("Ср"), QStringLiteral("Чт"),
                              QStringLiteral("Пт"), QStringLiteral("Сб"), QStringLiteral("Вс")};

QString date_text(const QDate &d)
{
    return d.toString(kDateFormat);
}

NamedTotals read_totals(db::Statement &st)
{
    NamedTotals out;
    while (st.step())
        out.emplace_back(st.text(0), st.int64(1));
    return out;
}

std::int64_t bounded_limit(std::int64_t limit)
{
    if (limit < 0 || limit > StatsStore::kMaxJournalLimit)
        return StatsStore::kMaxJournalLimit;
    return limit;
}

} // namespace

std::vector<JournalRow> StatsStore::get_log_for_period(const QString &start_date_str, const QString &end_date_str,
                                                        std::int64_t limit)
{
    std::vector<JournalRow> rows;
    try {
        // No storage lock: a whole-history read must not hold up the buffer's
        // writes (the journal page flushes before it reads).
        db::Connection conn = _connect();
        db::Statement st = conn.prepare(stats_sql::kJournal);
        st.bind_all(start_date_str, end_date_str, bounded_limit(limit));
        while (st.step()) {
            JournalRow r;
            r.id = st.int64(0);
            r.date_str = st.text(1);
            r.time_str = st.text(2);
            r.app_name = st.text(3);
            r.window_title = st.text(4);
            r.duration = st.int64(5);
            r.category = st.text(6);
            r.productive = st.text(7);
            r.confidence = st.text(8);
            r.classifier_type = st.text(9);
            r.project = st.opt_text(10);
            r.task_hint = st.opt_text(11);
            r.task_title = st.opt_text(12);
            rows.push_back(std::move(r));
        }
    } catch (const std::exception &e) {
        spdlog::error("⚠️ get_log_for_period: {}", e.what());
        return {};
    }
    return rows;
}

PeriodStats StatsStore::get_period_stats(const QString &start_date_str, const QString &end_date_str)
{
    PeriodStats stats;
    try {
        db::Connection conn = _connect();
        db::Statement totals = conn.prepare(stats_sql::kPeriodTotals);
        totals.bind_all(start_date_str, end_date_str);
        if (totals.step() && !totals.is_null(2) && totals.int64(2) != 0) {
            stats.productive_sec = totals.int64(0);
            stats.unproductive_sec = totals.int64(1);
            stats.total_sec = totals.int64(2);
            stats.efficiency_pct = pymath::round(
                static_cast<double>(stats.productive_sec) / static_cast<double>(stats.total_sec) * 100, 1);
        }
        totals = db::Statement();

        db::Statement categories = conn.prepare(stats_sql::kPeriodCategories);
        categories.bind_all(start_date_str, end_date_str);
        stats.category_stats = read_totals(categories);
        categories = db::Statement();

        db::Statement apps = conn.prepare(stats_sql::kPeriodApps);
        apps.bind_all(start_date_str, end_date_str);
        stats.top_apps = read_totals(apps);
        apps = db::Statement();

        db::Statement projects = conn.prepare(stats_sql::kPeriodProjects);
        projects.bind_all(start_date_str, end_date_str);
        stats.project_stats = read_totals(projects);
    } catch (const std::exception &e) {
        spdlog::info("⚠️ get_period_stats: {}", e.what());
    }
    return stats;
}

std::vector<DailyStatsEntry> StatsStore::get_daily_stats(int days)
{
    std::vector<DailyStatsEntry> result;
    if (days <= 0)
        return result;
    const QDate today = _today();
    std::map<QString, std::pair<std::int64_t, std::int64_t>> by_date;
    try {
        db::Connection conn = _connect();
        db::Statement st = conn.prepare(stats_sql::kDailyStats);
        st.bind(1, date_text(today.addDays(-(days - 1))));
        while (st.step())
            by_date[st.text(0)] = {st.int64(1), st.int64(2)};
    } catch (const std::exception &e) {
        spdlog::info("⚠️ get_daily_stats: {}", e.what());
    }
    result.reserve(static_cast<std::size_t>(days));
    for (int i = days - 1; i >= 0; --i) {
        DailyStatsEntry entry;
        entry.date = date_text(today.addDays(-i));
        if (const auto it = by_date.find(entry.date); it != by_date.end()) {
            entry.productive_sec = it->second.first;
            entry.total_sec = it->second.second;
        }
        result.push_back(std::move(entry));
    }
    return result;
}

std::vector<WeeklyTrendEntry> StatsStore::get_weekly_trend()
{
    return get_weekly_trend(_today());
}

std::vector<WeeklyTrendEntry> StatsStore::get_weekly_trend(const QDate &last_day)
{
    const QDate &today = last_day;
    std::map<QString, std::pair<std::int64_t, std::int64_t>> by_date;
    try {
        db::Connection conn = _connect();
        db::Statement st = conn.prepare(stats_sql::kWeeklyTrend);
        st.bind_all(date_text(today.addDays(-6)), date_text(today));
        while (st.step())
            by_date[st.text(0)] = {st.int64(1), st.int64(2)};
    } catch (const std::exception &e) {
        spdlog::info("⚠️ Ошибка get_weekly_trend: {}", e.what());
    }
    std::vector<WeeklyTrendEntry> result;
    result.reserve(7);
    for (int i = 6; i >= 0; --i) {
        const QDate day = today.addDays(-i);
        WeeklyTrendEntry entry;
        entry.date = date_text(day);
        entry.day_name = kDayNames[day.dayOfWeek() - 1];
        if (const auto it = by_date.find(entry.date); it != by_date.end()) {
            entry.prod_hours = static_cast<double>(it->second.first) / 3600;
            entry.unprod_hours = static_cast<double>(it->second.second) / 3600;
        }
        result.push_back(std::move(entry));
    }
    return result;
}

std::vector<DailyCategoryTotal> StatsStore::get_daily_category_totals(const QString &start_date_str,
                                                                      const QString &end_date_str,
                                                                      const std::optional<QStringList> &only)
{
    struct Ranked
    {
        DailyCategoryTotal total;
        std::optional<QString> latest_timestamp; // none: no session found (NULL sorts last, as in the journal)
        std::int64_t latest_id = 0;
    };
    std::vector<Ranked> ranked;
    try {
        db::Connection conn = _connect();
        {
            db::Statement st = conn.prepare(stats_sql::kDailyCategories);
            st.bind_all(start_date_str, end_date_str);
            while (st.step()) {
                Ranked r;
                r.total.date_str = st.text(0);
                r.total.category = st.text(1);
                r.total.total_sec = st.int64(2);
                if (!only || only->contains(r.total.category))
                    ranked.push_back(std::move(r));
            }
        }
        // Each kept pair's latest session: a walk down the date's newest
        // sessions until one of the category comes.
        db::Statement latest = conn.prepare(stats_sql::kLatestOfDateCategory);
        for (Ranked &r : ranked) {
            latest.bind_all(r.total.date_str, r.total.category);
            if (latest.step()) {
                r.latest_timestamp = latest.opt_text(0);
                r.latest_id = latest.int64(1);
            }
            latest.reset();
        }
    } catch (const std::exception &e) {
        spdlog::info("⚠️ Ошибка get_daily_category_totals: {}", e.what());
        return {};
    }
    std::stable_sort(ranked.begin(), ranked.end(), [](const Ranked &a, const Ranked &b) {
        if (a.total.date_str != b.total.date_str)
            return a.total.date_str < b.total.date_str;
        if (a.latest_timestamp != b.latest_timestamp)
            return a.latest_timestamp > b.latest_timestamp; // a missing one is the smallest
        return a.latest_id > b.latest_id;
    });
    std::vector<DailyCategoryTotal> out;
    out.reserve(ranked.size());
    for (Ranked &r : ranked)
        out.push_back(std::move(r.total));
    return out;
}

PunchCardMatrix StatsStore::get_punch_card_data(const QString &start_date_str, const QString &end_date_str)
{
    PunchCardMatrix matrix{};
    try {
        db::Connection conn = _connect();
        // A session counts wholly at the hour in which it began.
        db::Statement st = conn.prepare(stats_sql::kPunchCard);
        st.bind_all(start_date_str, end_date_str);
        QString last_day_text;
        int weekday = -1;
        while (st.step()) {
            const QString day_text = st.text(0);
            if (day_text != last_day_text) {
                last_day_text = day_text;
                const QDate day = QDate::fromString(day_text, kDateFormat);
                weekday = day.isValid() ? day.dayOfWeek() - 1 : -1;
            }
            bool ok = false;
            const int hour = st.text(1).toInt(&ok);
            if (weekday < 0 || !ok || hour < 0 || hour > 23)
                continue; // a start time that cannot be read
            matrix[static_cast<std::size_t>(weekday)][static_cast<std::size_t>(hour)] += st.int64(2);
        }
    } catch (const std::exception &e) {
        spdlog::info("⚠️ Ошибка get_punch_card_data: {}", e.what());
    }
    return matrix;
}
