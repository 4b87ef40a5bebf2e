#pragma once
// A small test runner for the Windows executables (no Qt there). Each test
// is a function registered with WIN_TEST; checks record failures and go on.
// main() runs every test (or those whose names contain argv[1]) and ends
// with the line "N passed, N failed"; the exit code is 0 only when none
// failed.
#include <functional>
#include <sstream>
#include <string>
#include <type_traits>

namespace win_test {

using TestFn = void (*)();

struct Registrar {
    Registrar(const char* name, TestFn fn);
};

void fail(const char* file, int line, const std::string& what);
// Marks the running test as skipped, with a reason; return after calling it.
void skip(const std::string& why);

std::string narrow(const std::wstring& text); // UTF-16 to UTF-8

template <typename T>
std::string show(const T& value)
{
    std::ostringstream out;
    if constexpr (std::is_same_v<T, std::wstring>)
        out << '"' << narrow(value) << '"';
    else if constexpr (std::is_same_v<T, std::string> || std::is_convertible_v<T, const char*>)
        out << '"' << value << '"';
    else if constexpr (std::is_same_v<T, bool>)
        out << (value ? "true" : "false");
    else if constexpr (std::is_enum_v<T>)
        out << static_cast<long long>(value);
    else
        out << value;
    return out.str();
}

// The label of the data row a check runs for, shown with its failures.
class Row {
public:
    explicit Row(std::string label);
    ~Row();
    Row(const Row&) = delete;
    Row& operator=(const Row&) = delete;
};

// True when the test may change this desktop's state (registry values of
// ours, hotkeys, the foreground window, keyboard input): under Wine, whose
// prefix is private to the build, or when TEMPOVIA_TEST_ON_THIS_DESKTOP=1.
// On anyone's real Windows desktop such tests skip.
bool private_desktop();

// Polls `condition` every 10 ms until it holds or `timeout_ms` passed.
bool wait_for(const std::function<bool()>& condition, int timeout_ms = 5000);

} // namespace win_test

#define WIN_TEST_CAT2(a, b) a##b
#define WIN_TEST_CAT(a, b) WIN_TEST_CAT2(a, b)
#define WIN_TEST(name)                                                                 \
    static void name();                                                                \
    static const ::win_test::Registrar WIN_TEST_CAT(win_test_registrar_, name)(#name, name); \
    static void name()

// Skips the test unless it runs on a private desktop (see private_desktop()).
#define REQUIRE_PRIVATE_DESKTOP()                                                             \
    do {                                                                                      \
        if (!::win_test::private_desktop()) {                                                 \
            ::win_test::skip("changes this desktop's state; set TEMPOVIA_TEST_ON_THIS_DESKTOP=1"); \
            return;                                                                           \
        }                                                                                     \
    } while (0)

#define CHECK(cond)                                                     \
    do {                                                                \
        if (!(cond))                                                    \
            ::win_test::fail(__FILE__, __LINE__, "CHECK(" #cond ")");   \
    } while (0)

#define CHECK_EQ(actual, expected)                                                                     \
    do {                                                                                               \
        const auto& win_test_a = (actual);                                                             \
        const auto& win_test_e = (expected);                                                           \
        if (!(win_test_a == win_test_e))                                                               \
            ::win_test::fail(__FILE__, __LINE__,                                                       \
                             "CHECK_EQ(" #actual ", " #expected "): got " + ::win_test::show(win_test_a) + \
                                 ", expected " + ::win_test::show(win_test_e));                        \
    } while (0)

// Ends the test at once when the condition fails (for preconditions).
#define REQUIRE(cond)                                                     \
    do {                                                                  \
        if (!(cond)) {                                                    \
            ::win_test::fail(__FILE__, __LINE__, "REQUIRE(" #cond ")");   \
            return;                                                       \
        }                                                                 \
    } while (0)
