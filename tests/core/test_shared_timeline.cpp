// Today's timeline as the statistics carry it: copies share one list, a
// change makes a list of its own, the entry after the shared part reads as
// the last one.
#include "core/shared_timeline.h"

#include <QtTest>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

TimelineEntry entry(const QString &category, int minute)
{
    TimelineEntry e;
    e.category = category;
    e.start_time = LocalDateTime(QDate(2025, 3, 12), QTime(9, minute, 0), 0);
    e.end_time = e.start_time.add_secs(60);
    e.duration = 60.0;
    return e;
}

QStringList categories(const SharedTimeline &timeline)
{
    QStringList out;
    for (const TimelineEntry &e : timeline)
        out << e.category;
    return out;
}

} // namespace

class TestSharedTimeline : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void reads_like_a_list_data();
    void reads_like_a_list();
    void copies_share_and_changes_stay_own();
};

void TestSharedTimeline::reads_like_a_list_data()
{
    QTest::addColumn<QStringList>("shared");
    QTest::addColumn<QString>("last"); // empty: no entry after the shared part

    QTest::newRow("nothing") << QStringList{} << QString();
    QTest::newRow("shared part only") << QStringList{"a", "b", "c"} << QString();
    QTest::newRow("last entry only") << QStringList{} << "run";
    QTest::newRow("both") << QStringList{"a", "b"} << "run";
}

void TestSharedTimeline::reads_like_a_list()
{
    QFETCH(QStringList, shared);
    QFETCH(QString, last);
    auto part = std::make_shared<SharedTimeline::List>();
    for (int i = 0; i < shared.size(); ++i)
        part->push_back(entry(shared[i], i));
    const SharedTimeline timeline(part, last.isEmpty() ? nullptr
                                                       : std::make_shared<const TimelineEntry>(entry(last, 59)));
    const QStringList all = last.isEmpty() ? shared : shared + QStringList{last};

    QCOMPARE(timeline.size(), std::size_t(all.size()));
    QCOMPARE(timeline.empty(), all.isEmpty());
    QCOMPARE(categories(timeline), all);
    QCOMPARE(std::size_t(timeline.end() - timeline.begin()), timeline.size());
    QStringList backwards;
    for (auto it = timeline.rbegin(); it != timeline.rend(); ++it)
        backwards.prepend(it->category);
    QCOMPARE(backwards, all);
    for (int i = 0; i < all.size(); ++i) {
        QCOMPARE(timeline[std::size_t(i)].category, all[i]);
        QCOMPARE(timeline.at(std::size_t(i)).category, all[i]);
    }
    QVERIFY_THROWS_EXCEPTION(std::out_of_range, timeline.at(timeline.size()));
    if (!all.isEmpty()) {
        QCOMPARE(timeline.front().category, all.first());
        QCOMPARE(timeline.back().category, all.last());
        const auto found = std::find_if(timeline.begin(), timeline.end(),
                                        [&](const TimelineEntry &e) { return e.category == all.last(); });
        QCOMPARE(found - timeline.begin(), std::ptrdiff_t(all.size() - 1));
    }
    const std::vector<TimelineEntry> copied = timeline;
    QCOMPARE(copied.size(), timeline.size());
    if (!copied.empty())
        QCOMPARE(copied.back().start_time, timeline.back().start_time);
}

void TestSharedTimeline::copies_share_and_changes_stay_own()
{
    SharedTimeline first = std::vector<TimelineEntry>{entry("a", 0), entry("b", 1)};
    const SharedTimeline copy = first;
    QVERIFY(copy.same_parts(first));
    QCOMPARE(&copy[0], &first[0]); // the very same entry, not a copy of it

    first.push_back(entry("c", 2));
    QCOMPARE(categories(first), (QStringList{"a", "b", "c"}));
    QCOMPARE(categories(copy), (QStringList{"a", "b"}));
    QVERIFY(!copy.same_parts(first));

    SharedTimeline assigned = copy;
    assigned = {entry("x", 5)};
    QCOMPARE(categories(assigned), QStringList{"x"});
    QCOMPARE(categories(copy), (QStringList{"a", "b"}));
    assigned.clear();
    QVERIFY(assigned.empty());
    QVERIFY(!assigned.shared_entries());

    // An entry after a shared part: push_back keeps it in its place.
    SharedTimeline with_last(copy.shared_entries(), std::make_shared<const TimelineEntry>(entry("run", 9)));
    with_last.push_back(entry("next", 10));
    QCOMPARE(categories(with_last), (QStringList{"a", "b", "run", "next"}));
    QCOMPARE(categories(copy), (QStringList{"a", "b"}));
}

QTEST_GUILESS_MAIN(TestSharedTimeline)
#include "test_shared_timeline.moc"
