#include "utils/listeners.h"

#include <QtTest>

#include <atomic>
#include <chrono>
#include <memory>
#include <stdexcept>
#include <thread>

class TestListeners : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void called_in_order_until_dropped();
    void a_dropped_callback_is_never_running();
    void callbacks_that_drop_themselves_or_throw();
};

void TestListeners::called_in_order_until_dropped()
{
    ListenerList<int> list;
    QStringList calls;
    auto first = list.subscribe([&](int v) { calls << QStringLiteral("first %1").arg(v); });
    auto second = list.subscribe([&](int v) { calls << QStringLiteral("second %1").arg(v); });
    list.notify(1);
    QCOMPARE(calls, (QStringList{"first 1", "second 1"}));
    QCOMPARE(list.size(), std::size_t(2));

    first.reset();
    QVERIFY(!first);
    list.notify(2);
    QCOMPARE(calls.last(), QStringLiteral("second 2"));
    QCOMPARE(calls.size(), 3);

    // A moved subscription keeps its callback; the emptied one drops nothing.
    ListenerList<int>::Subscription moved = std::move(second);
    list.notify(3);
    QCOMPARE(calls.last(), QStringLiteral("second 3"));
    {
        auto gone = std::move(moved);
    }
    list.notify(4);
    QCOMPARE(calls.size(), 4);
    QCOMPARE(list.size(), std::size_t(0));

    // The list may go first: its subscription then does nothing.
    auto list2 = std::make_unique<ListenerList<>>();
    auto orphan = list2->subscribe([] {});
    list2.reset();
    orphan.reset();
}

void TestListeners::a_dropped_callback_is_never_running()
{
    // Once reset() returns, a callback that ran on another thread has ended
    // and never starts again: it may capture what its owner frees next.
    ListenerList<> list;
    auto owner_alive = std::make_shared<std::atomic<bool>>(true);
    std::atomic<bool> entered{false};
    std::atomic<bool> ran_after_reset{false};
    auto subscription = list.subscribe([&, owner_alive] {
        entered = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        if (!*owner_alive)
            ran_after_reset = true;
    });
    std::thread notifier([&] {
        for (int i = 0; i < 5; ++i)
            list.notify();
    });
    while (!entered)
        std::this_thread::yield();
    subscription.reset();
    *owner_alive = false;
    notifier.join();
    QVERIFY(!ran_after_reset);
}

void TestListeners::callbacks_that_drop_themselves_or_throw()
{
    ListenerList<> list;
    int once = 0, after = 0;
    ListenerList<>::Subscription self;
    self = list.subscribe([&] {
        ++once;
        self.reset(); // from inside its own call
    });
    auto thrower = list.subscribe([] { throw std::runtime_error("listener failed"); });
    auto last = list.subscribe([&] { ++after; });
    list.notify();
    list.notify();
    QCOMPARE(once, 1);
    // A throwing callback keeps neither the others nor the caller from going on.
    QCOMPARE(after, 2);
}

QTEST_GUILESS_MAIN(TestListeners)
#include "test_listeners.moc"
