#pragma once

// The names under which the operating system knows the program, in one place
// for the start-up and the backends.
namespace platform {

// The explicit application user model ID: the identity under which the
// system groups the program's windows (and its notifications).
inline constexpr char kAppUserModelId[] = "Kelvarn.Tempovia";
// The name of the single-instance guard.
inline constexpr char kInstanceGuardName[] = "Tempovia_Unique_Mutex_v3_Production";

} // namespace platform
