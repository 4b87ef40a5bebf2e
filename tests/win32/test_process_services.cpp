// Process-wide services: the single-instance mutex against a second process,
// the application user model id, COM on a worker thread, our own path.
#include "win_test.h"

#include "child_process.h"
#include "platform/win32/win32_app_identity.h"
#include "platform/win32/win32_autostart.h"
#include "platform/win32/win32_com.h"
#include "platform/win32/win32_services.h"
#include "platform/win32/win32_single_instance.h"
#include "platform/win32/win32_text.h"

#include <windows.h>
#include <objbase.h>

#include <memory>
#include <string>
#include <thread>

namespace {

// What the guard says in another process: 0 acquired, 1 already running.
std::optional<unsigned long> guard_in_child(const std::string& name)
{
    win_test::ChildProcess child;
    if (!child.start(win_test::exe_dir() + L"fixture_mutex.exe", {win32::to_wide(name)}))
        return std::nullopt;
    return child.wait();
}

std::string unique_name(const char* what)
{
    return std::string("Tempovia_Test_") + what + "_" + std::to_string(GetCurrentProcessId());
}

} // namespace

WIN_TEST(a_second_process_is_refused_while_the_first_holds_the_guard)
{
    const std::string name = unique_name("guard");
    CHECK_EQ(guard_in_child(name).value_or(99), 0ul); // nobody holds it yet
    {
        win32::Win32Services services;
        auto guard = services.acquire_single_instance(name, "");
        REQUIRE(guard != nullptr);
        CHECK(guard->status() == platform::InstanceGuard::Status::acquired);
        CHECK_EQ(guard->error(), std::string());

        CHECK_EQ(guard_in_child(name).value_or(99), 1ul);
        // A second guard in this process counts as a second holder too.
        auto again = services.acquire_single_instance(name, "");
        CHECK(again->status() == platform::InstanceGuard::Status::already_running);
    }
    // Released with the guard object (and by the system when a process ends).
    CHECK_EQ(guard_in_child(name).value_or(99), 0ul);
}

WIN_TEST(the_production_guard_name)
{
    REQUIRE_PRIVATE_DESKTOP();
    CHECK_EQ(std::string(win32::kInstanceMutexName), std::string("Tempovia_Unique_Mutex_v3_Production"));
    win32::Win32InstanceMutex guard;
    CHECK(guard.state() == win32::Win32InstanceMutex::State::Acquired);
    CHECK_EQ(guard_in_child(win32::kInstanceMutexName).value_or(99), 1ul);
}

WIN_TEST(a_guard_that_cannot_be_made_lets_start_up_go_on)
{
    // A name that an event already uses cannot be a mutex.
    const std::string name = unique_name("event");
    HANDLE event = CreateEventW(nullptr, TRUE, FALSE, win32::to_wide(name).c_str());
    REQUIRE(event != nullptr);
    win32::Win32Services services;
    auto guard = services.acquire_single_instance(name, "");
    CHECK(guard->status() == platform::InstanceGuard::Status::failed);
    CHECK(!guard->error().empty());
    CloseHandle(event);
}

WIN_TEST(the_application_identity_is_set)
{
    win32::Win32Services services;
    REQUIRE(services.set_application_identity(win32::kAppUserModelId));
    const auto id = win32::app_user_model_id();
    if (!id) {
        win_test::skip("this system does not report the identity back");
        return;
    }
    CHECK_EQ(*id, std::string("Kelvarn.Tempovia"));
}

WIN_TEST(worker_threads_hold_com_for_their_life)
{
    win32::Win32Services services;
    bool initialized = false;
    HRESULT inside = E_FAIL;
    HRESULT after = S_OK;
    std::thread worker([&] {
        {
            auto thread = services.init_worker_thread();
            initialized = thread->com_initialized();
            // Already initialised: a nested call answers S_FALSE.
            inside = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
            if (SUCCEEDED(inside))
                CoUninitialize();
        }
        // Released with the object: COM is not initialised any more.
        after = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
        if (SUCCEEDED(after))
            CoUninitialize();
    });
    worker.join();
    CHECK(initialized);
    CHECK_EQ(inside, S_FALSE);
    CHECK_EQ(after, S_OK);
}

WIN_TEST(com_already_running_in_the_other_model_is_usable_and_left_alone)
{
    HRESULT after = E_FAIL;
    bool usable = false;
    std::thread worker([&] {
        REQUIRE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_MULTITHREADED)));
        {
            win32::Win32ComScope scope;
            usable = scope.usable();
        }
        // Still initialised (multithreaded): the scope did not uninitialise it.
        after = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
        if (SUCCEEDED(after))
            CoUninitialize();
        CoUninitialize();
    });
    worker.join();
    CHECK(usable);
    CHECK_EQ(after, S_FALSE);
}

WIN_TEST(our_own_identity)
{
    win32::Win32Services services;
    CHECK_EQ(services.backend_name(), std::string("win32"));
    CHECK(services.window_services_available());
    CHECK_EQ(services.current_process_id(), static_cast<std::uint32_t>(GetCurrentProcessId()));
    const auto path = win32::current_executable_path();
    REQUIRE(path.has_value());
    CHECK_EQ(win32::to_wide(*path), win_test::exe_dir() + L"test_process_services.exe");
}
