#pragma once
// The single-instance guard: a named mutex, created without ownership. The
// system closes the handle when the process ends, so a crashed instance never
// blocks the next start.
#include <string>

#include "platform/app_identity.h"

namespace win32 {

inline constexpr const auto &kInstanceMutexName = platform::kInstanceGuardName;

class Win32InstanceMutex {
public:
    enum class State {
        Acquired,       // this process made the mutex
        AlreadyRunning, // another holder exists (ERROR_ALREADY_EXISTS)
        Failed          // creation failed; start-up goes on without a guard
    };

    explicit Win32InstanceMutex(const std::string& name = kInstanceMutexName);
    ~Win32InstanceMutex();
    Win32InstanceMutex(const Win32InstanceMutex&) = delete;
    Win32InstanceMutex& operator=(const Win32InstanceMutex&) = delete;

    State state() const { return state_; }
    unsigned long error() const { return error_; } // GetLastError right after CreateMutexW

private:
    void* handle_ = nullptr;
    State state_ = State::Failed;
    unsigned long error_ = 0;
};

} // namespace win32
