// The per-user registry: the Run value of autostart and the toast level of
// focus mode, written and read back in Wine's registry.
#include "win_test.h"

#include "platform/win32/win32_autostart.h"
#include "platform/win32/win32_registry.h"
#include "platform/win32/win32_services.h"
#include "platform/win32/win32_text.h"
#include "platform/win32/win32_toast_level.h"

#include <windows.h>

#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

namespace {

const std::wstring kToastKey = win32::kNotificationsKey;
const std::wstring kToastName = win32::kToastLevelName;

void remove_toast_value()
{
    win32::delete_user_value(kToastKey, kToastName);
}

std::optional<win32::RegistryValue> toast_value()
{
    std::optional<win32::RegistryValue> value;
    win32::read_user_value(kToastKey, kToastName, value);
    return value;
}

win32::RegistryValue dword_value(std::uint32_t v)
{
    win32::RegistryValue value;
    value.type = REG_DWORD;
    value.data.resize(4);
    std::memcpy(value.data.data(), &v, 4);
    return value;
}

} // namespace

WIN_TEST(the_autostart_command_quotes_the_path)
{
    struct Case {
        const char* path;
        const char* command;
    };
    const Case cases[] = {
        {"C:\\Program Files\\Tempovia\\Tempovia.exe", "\"C:\\Program Files\\Tempovia\\Tempovia.exe\" --minimized"},
        {"C:\\Users\\Пётр\\Tempovia.exe", "\"C:\\Users\\Пётр\\Tempovia.exe\" --minimized"},
    };
    for (const auto& c : cases) {
        win_test::Row row(c.path);
        CHECK_EQ(win32::autostart_command(c.path), std::string(c.command));
    }
}

WIN_TEST(the_run_value_is_written_read_back_and_removed)
{
    REQUIRE_PRIVATE_DESKTOP();
    win32::Win32Services services;
    using Status = platform::AutostartResult::Status;
    const std::string exe = "C:\\Program Files\\Tempovia\\Tempovia.exe";
    services.set_autostart("Tempovia", false, exe);

    auto on = services.set_autostart("Tempovia", true, exe);
    CHECK(on.status == Status::enabled);
    CHECK(services.autostart_registered("Tempovia"));
    // A string value (REG_SZ) under the per-user Run key.
    std::optional<win32::RegistryValue> raw;
    REQUIRE(win32::read_user_value(win32::kRunKey, L"Tempovia", raw).ok());
    REQUIRE(raw.has_value());
    CHECK_EQ(raw->type, static_cast<unsigned long>(REG_SZ));
    CHECK_EQ(win32::read_autostart("Tempovia").value_or("<none>"),
             std::string("\"C:\\Program Files\\Tempovia\\Tempovia.exe\" --minimized"));

    // Writing again replaces the path.
    CHECK(services.set_autostart("Tempovia", true, "D:\\Apps\\Tempovia.exe").status == Status::enabled);
    CHECK_EQ(win32::read_autostart("Tempovia").value_or("<none>"), std::string("\"D:\\Apps\\Tempovia.exe\" --minimized"));

    CHECK(services.set_autostart("Tempovia", false, exe).status == Status::disabled);
    CHECK(!services.autostart_registered("Tempovia"));
    CHECK(!win32::read_autostart("Tempovia").has_value());
    // Nothing left to remove: reported as absent, not as a failure.
    const auto again = services.set_autostart("Tempovia", false, exe);
    CHECK(again.status == Status::was_absent);
    CHECK_EQ(again.error, std::string());
}

WIN_TEST(other_run_values_are_left_alone)
{
    REQUIRE_PRIVATE_DESKTOP();
    REQUIRE(win32::write_user_string(win32::kRunKey, L"SomeOtherTool", "\"C:\\Tools\\other.exe\"").ok());
    win32::Win32Services services;
    services.set_autostart("Tempovia", true, "C:\\T.exe");
    services.set_autostart("Tempovia", false, "C:\\T.exe");
    CHECK_EQ(win32::read_autostart("SomeOtherTool").value_or("<none>"), std::string("\"C:\\Tools\\other.exe\""));
    win32::delete_user_value(win32::kRunKey, L"SomeOtherTool");
}

WIN_TEST(registry_strings_round_trip_any_text)
{
    const std::wstring key = L"Software\\Tempovia\\Test";
    const char* texts[] = {"", "plain", "Пётр и «кавычки»", "emoji 🍅"};
    for (const char* text : texts) {
        win_test::Row row(text);
        REQUIRE(win32::write_user_string(key, L"value", text).ok());
        CHECK_EQ(win32::read_user_string(key, L"value").value_or("<none>"), std::string(text));
    }
    // A DWORD is not a string, and a missing value is no error.
    REQUIRE(win32::write_user_dword(key, L"number", 7).ok());
    CHECK(!win32::read_user_string(key, L"number").has_value());
    CHECK_EQ(win32::read_user_dword(key, L"number").value_or(0), 7u);
    std::optional<win32::RegistryValue> missing;
    CHECK(win32::read_user_value(key, L"missing", missing).ok());
    CHECK(!missing.has_value());
    CHECK(win32::read_user_value(L"Software\\Tempovia\\NoSuchKey", L"x", missing).ok());
    bool existed = true;
    CHECK(win32::delete_user_value(L"Software\\Tempovia\\NoSuchKey", L"x", &existed).ok());
    CHECK(!existed);
}

WIN_TEST(focus_mode_gives_back_the_users_toast_level)
{
    REQUIRE_PRIVATE_DESKTOP();
    struct Case {
        const char* label;
        std::optional<win32::RegistryValue> before;
    };
    win32::RegistryValue text_value;
    text_value.type = REG_SZ;
    text_value.data = {'1', 0, 0, 0};
    const Case cases[] = {
        {"no value before: removed again", std::nullopt},
        {"toasts on (0)", dword_value(0)},
        {"toasts limited (1)", dword_value(1)},
        {"the user had toasts off already (2)", dword_value(2)},
        {"a value of another type", text_value},
    };
    for (const auto& c : cases) {
        win_test::Row row(c.label);
        remove_toast_value();
        if (c.before)
            REQUIRE(win32::write_user_value(kToastKey, kToastName, *c.before).ok());

        win32::Win32Services services;
        CHECK(services.set_notifications_suppressed(true).status == platform::NotificationResult::Status::done);
        CHECK(toast_value() == std::optional(dword_value(2)));
        CHECK(services.set_notifications_suppressed(false).status == platform::NotificationResult::Status::done);
        CHECK(toast_value() == c.before);
    }
    remove_toast_value();
}

WIN_TEST(a_toast_level_saved_by_an_ended_run_is_given_back_by_the_next)
{
    REQUIRE_PRIVATE_DESKTOP();
    // The program reports the user's level as text and keeps it in its
    // settings; a run that ended during focus mode gives nothing back, and
    // the next run, a new process, gives the kept text back.
    win32::RegistryValue text_value;
    text_value.type = REG_SZ;
    text_value.data = {'1', 0, 0, 0};
    struct Case {
        const char* label;
        std::optional<win32::RegistryValue> before;
    };
    const Case cases[] = {
        {"no value before: removed again", std::nullopt},
        {"toasts limited (1)", dword_value(1)},
        {"the user had toasts off already (2)", dword_value(2)},
        {"a value of another type", text_value},
    };
    for (const auto& c : cases) {
        win_test::Row row(c.label);
        remove_toast_value();
        if (c.before)
            REQUIRE(win32::write_user_value(kToastKey, kToastName, *c.before).ok());
        std::string kept;
        {
            win32::Win32Services ended_run;
            const auto on = ended_run.set_notifications_suppressed(true);
            CHECK(on.status == platform::NotificationResult::Status::done);
            kept = on.saved;
            CHECK_EQ(kept, win32::Win32ToastLevel::describe(c.before));
        }
        CHECK(toast_value() == std::optional(dword_value(2))); // left suppressed
        win32::Win32Services next_run;
        CHECK(next_run.restore_saved_notifications(kept).status == platform::NotificationResult::Status::done);
        CHECK(toast_value() == c.before);
    }
    remove_toast_value();
}

WIN_TEST(a_kept_toast_level_text_round_trips_and_junk_is_refused)
{
    using Level = win32::Win32ToastLevel;
    CHECK_EQ(Level::describe(std::nullopt), std::string("absent"));
    CHECK_EQ(Level::describe(dword_value(1)), std::string("4:01000000"));
    using Saved = std::optional<std::optional<win32::RegistryValue>>;
    CHECK(Level::parse("absent") == Saved(std::optional<win32::RegistryValue>()));
    CHECK(Level::parse("4:01000000") == Saved(dword_value(1)));
    for (const char* junk : {"", "4", "4:0", "x:00", ":00", "4:0g", "99999999999:00"}) {
        win_test::Row row(junk);
        CHECK(!Level::parse(junk).has_value());
    }
    // A refused text changes nothing.
    REQUIRE_PRIVATE_DESKTOP();
    remove_toast_value();
    REQUIRE(win32::write_user_dword(kToastKey, kToastName, 2).ok());
    Level level;
    CHECK(!level.restore_saved("4:0").ok);
    CHECK_EQ(win32::read_user_dword(kToastKey, kToastName).value_or(99), 2u);
    remove_toast_value();
}

WIN_TEST(suppressing_twice_keeps_the_first_saved_value)
{
    REQUIRE_PRIVATE_DESKTOP();
    remove_toast_value();
    REQUIRE(win32::write_user_dword(kToastKey, kToastName, 1).ok());
    win32::Win32ToastLevel level;
    CHECK(level.suppress().ok);
    CHECK(level.suppress().ok);
    CHECK(level.suppressing());
    CHECK_EQ(win32::read_user_dword(kToastKey, kToastName).value_or(99), 2u);
    CHECK(level.restore().ok);
    CHECK(!level.suppressing());
    CHECK_EQ(win32::read_user_dword(kToastKey, kToastName).value_or(99), 1u);
    remove_toast_value();
}

WIN_TEST(ending_focus_without_suppressing_changes_nothing)
{
    REQUIRE_PRIVATE_DESKTOP();
    // A restore with nothing saved (the exit sequence, a failed start) must
    // not turn the user's own Do Not Disturb off.
    remove_toast_value();
    REQUIRE(win32::write_user_dword(kToastKey, kToastName, 2).ok());
    win32::Win32Services services;
    CHECK(services.set_notifications_suppressed(false).status == platform::NotificationResult::Status::done);
    CHECK_EQ(win32::read_user_dword(kToastKey, kToastName).value_or(99), 2u);
    remove_toast_value();
}

WIN_TEST(a_toast_level_that_cannot_be_written_is_a_clear_failure)
{
    // A volatile key cannot hold a lasting subkey, so the value's key cannot
    // be created under it.
    HKEY parent = nullptr;
    REQUIRE(RegCreateKeyExW(HKEY_CURRENT_USER, L"Software\\Tempovia\\Volatile", 0, nullptr, REG_OPTION_VOLATILE,
                            KEY_ALL_ACCESS, nullptr, &parent, nullptr) == ERROR_SUCCESS);
    RegCloseKey(parent);

    win32::Win32ToastLevel level(L"Software\\Tempovia\\Volatile\\Settings", kToastName);
    const auto result = level.suppress();
    CHECK(!result.ok);
    // The system's text with the code: ERROR_CHILD_MUST_BE_VOLATILE.
    CHECK(result.error.find("(1021)") != std::string::npos);
    CHECK(!level.suppressing());
    // Nothing saved, so ending focus changes nothing and succeeds.
    CHECK(level.restore().ok);
}
