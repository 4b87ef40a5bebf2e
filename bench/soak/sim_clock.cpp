// The simulated realtime clock: the process's own definitions of the C
// library's realtime readers take precedence over the library's (the program
// exports them, see CMakeLists.txt), so every reader in the process, the
// shared libraries included, sees the simulated time.
#include "sim_clock.h"

#include <atomic>
#include <mutex>

#include <dlfcn.h>
#include <sys/syscall.h>
#include <sys/time.h>
#include <time.h>
#include <unistd.h>

namespace {

std::atomic<bool> g_running{false};
// Written together under the mutex; each also readable alone.
std::mutex g_mutex;
std::atomic<std::int64_t> g_true{0};
std::atomic<std::int64_t> g_offset{0};

using ClockGettime = int (*)(clockid_t, struct timespec *);

int real_clock_gettime(clockid_t id, struct timespec *ts)
{
    // The next definition in the search order (the C library's, or a
    // sanitizer's wrapper of it); the system call when there is none.
    static const ClockGettime next = reinterpret_cast<ClockGettime>(dlsym(RTLD_NEXT, "clock_gettime"));
    if (next)
        return next(id, ts);
    return static_cast<int>(syscall(SYS_clock_gettime, id, ts));
}

bool is_realtime(clockid_t id)
{
    return id == CLOCK_REALTIME || id == CLOCK_REALTIME_COARSE;
}

} // namespace

namespace sim_clock {

void start(std::int64_t true_time, std::int64_t offset)
{
    std::lock_guard guard(g_mutex);
    g_true.store(true_time);
    g_offset.store(offset);
    g_running.store(true);
}

void set_true_time(std::int64_t t)
{
    std::lock_guard guard(g_mutex);
    g_true.store(t);
}

void set_offset(std::int64_t o)
{
    std::lock_guard guard(g_mutex);
    g_offset.store(o);
}

std::int64_t true_time() { return g_true.load(); }
std::int64_t offset() { return g_offset.load(); }
bool running() { return g_running.load(); }

std::int64_t system_time() { return read().system_time; }

Reading read()
{
    std::lock_guard guard(g_mutex);
    return Reading{g_true.load(), g_true.load() + g_offset.load()};
}

} // namespace sim_clock

extern "C" int clock_gettime(clockid_t id, struct timespec *ts) noexcept
{
    if (g_running.load(std::memory_order_relaxed) && is_realtime(id)) {
        ts->tv_sec = static_cast<time_t>(sim_clock::system_time());
        ts->tv_nsec = 0;
        return 0;
    }
    return real_clock_gettime(id, ts);
}

extern "C" int gettimeofday(struct timeval *__restrict tv, void *__restrict tz) noexcept
{
    (void)tz;
    struct timespec ts;
    if (clock_gettime(CLOCK_REALTIME, &ts) != 0)
        return -1;
    tv->tv_sec = ts.tv_sec;
    tv->tv_usec = static_cast<suseconds_t>(ts.tv_nsec / 1000);
    return 0;
}

extern "C" time_t time(time_t *out) noexcept
{
    struct timespec ts;
    clock_gettime(CLOCK_REALTIME, &ts);
    if (out)
        *out = ts.tv_sec;
    return ts.tv_sec;
}
