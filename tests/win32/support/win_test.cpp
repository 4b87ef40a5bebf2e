#include "win_test.h"

#include <windows.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>
#include <vector>

namespace win_test {

namespace {

struct Test {
    const char* name;
    TestFn fn;
};

std::vector<Test>& tests()
{
    static std::vector<Test> all;
    return all;
}

int g_failures_in_test = 0;
bool g_skipped = false;
std::vector<std::string> g_rows;

} // namespace

std::string narrow(const std::wstring& text)
{
    if (text.empty())
        return {};
    const int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<size_t>(n > 0 ? n : 0), '\0');
    if (n > 0)
        WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), n, nullptr, nullptr);
    return out;
}

Registrar::Registrar(const char* name, TestFn fn)
{
    tests().push_back({name, fn});
}

void fail(const char* file, int line, const std::string& what)
{
    ++g_failures_in_test;
    const char* base = std::strrchr(file, '/');
    std::string where = base ? base + 1 : file;
    std::string rows;
    for (const auto& r : g_rows)
        rows += " [" + r + "]";
    std::printf("    FAIL %s:%d%s: %s\n", where.c_str(), line, rows.c_str(), what.c_str());
    std::fflush(stdout);
}

void skip(const std::string& why)
{
    g_skipped = true;
    std::printf("    SKIP: %s\n", why.c_str());
}

Row::Row(std::string label)
{
    g_rows.push_back(std::move(label));
}

Row::~Row()
{
    g_rows.pop_back();
}

bool private_desktop()
{
    static const bool allowed = [] {
        HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
        if (ntdll && GetProcAddress(ntdll, "wine_get_version"))
            return true;
        wchar_t value[8] = {};
        const DWORD n = GetEnvironmentVariableW(L"TEMPOVIA_TEST_ON_THIS_DESKTOP", value, 8);
        return n == 1 && value[0] == L'1';
    }();
    return allowed;
}

bool wait_for(const std::function<bool()>& condition, int timeout_ms)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= deadline)
            return condition();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

} // namespace win_test

int main(int argc, char** argv)
{
    // Our own output in UTF-8, so Cyrillic in failure messages stays readable.
    SetConsoleOutputCP(CP_UTF8);
    const char* filter = argc > 1 ? argv[1] : nullptr;
    int passed = 0;
    int failed = 0;
    int skipped = 0;
    for (const auto& t : win_test::tests()) {
        if (filter && !std::strstr(t.name, filter))
            continue;
        std::printf("RUN  %s\n", t.name);
        std::fflush(stdout);
        win_test::g_failures_in_test = 0;
        win_test::g_skipped = false;
        try {
            t.fn();
        } catch (const std::exception& e) {
            win_test::fail(__FILE__, __LINE__, std::string("exception: ") + e.what());
        } catch (...) {
            win_test::fail(__FILE__, __LINE__, "unknown exception");
        }
        if (win_test::g_failures_in_test == 0 && win_test::g_skipped) {
            ++skipped;
            std::printf("SKIP %s\n", t.name);
        } else if (win_test::g_failures_in_test == 0) {
            ++passed;
            std::printf("OK   %s\n", t.name);
        } else {
            ++failed;
            std::printf("FAIL %s\n", t.name);
        }
        std::fflush(stdout);
    }
    if (skipped > 0)
        std::printf("%d skipped\n", skipped);
    std::printf("%d passed, %d failed\n", passed, failed);
    std::fflush(stdout);
    return failed == 0 ? 0 : 1;
}
