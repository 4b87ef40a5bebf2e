// Idle time: the arithmetic across the 32-bit wrap of the tick counter, and
// the live reading after real keyboard input.
#include "win_test.h"

#include "platform/win32/win32_idle.h"
#include "platform/win32/win32_services.h"

#include <windows.h>

#include <cstdint>

WIN_TEST(idle_seconds_follow_the_tick_counter_across_its_wrap)
{
    struct Case {
        const char* label;
        std::uint32_t last_input;
        std::uint32_t now;
        double seconds;
    };
    const Case cases[] = {
        {"no time passed", 5000, 5000, 0.0},
        {"plain difference", 1000, 3500, 2.5},
        {"milliseconds kept", 0, 1, 0.001},
        {"last input 1 s before the wrap, now 0.5 s after", 0xFFFFFC18u, 500, 1.5},
        {"last input at the final tick, now the first", 0xFFFFFFFFu, 0, 0.001},
        {"a whole cycle but one millisecond", 1, 0, 4294967.295},
        {"49 days without a wrap", 0, 49u * 86400u * 1000u, 49.0 * 86400.0},
    };
    for (const auto& c : cases) {
        win_test::Row row(c.label);
        CHECK_EQ(win32::idle_seconds_between(c.last_input, c.now), c.seconds);
    }
}

WIN_TEST(input_resets_the_idle_time)
{
    REQUIRE_PRIVATE_DESKTOP();
    win32::Win32Services services;
    Sleep(300);
    const auto before = win32::query_idle_seconds();
    REQUIRE(before.has_value());
    CHECK(*before >= 0.25);

    // A press and release of a key nobody listens for (F24).
    INPUT keys[2] = {};
    keys[0].type = INPUT_KEYBOARD;
    keys[0].ki.wVk = VK_F24;
    keys[1] = keys[0];
    keys[1].ki.dwFlags = KEYEVENTF_KEYUP;
    REQUIRE(SendInput(2, keys, sizeof(INPUT)) == 2);

    CHECK(win_test::wait_for([&] { return services.idle_seconds() < 0.25; }, 3000));
    const double after = services.idle_seconds();
    CHECK(after >= 0.0);
    CHECK(after < *before);
}
