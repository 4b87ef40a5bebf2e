#include "platform/win32/win32_single_instance.h"

#include "platform/win32/win32_text.h"

#include <windows.h>

namespace win32 {

Win32InstanceMutex::Win32InstanceMutex(const std::string& name)
{
    const std::wstring wide = to_wide(name);
    SetLastError(ERROR_SUCCESS);
    HANDLE h = CreateMutexW(nullptr, FALSE, wide.c_str());
    error_ = GetLastError();
    handle_ = h;
    if (error_ == ERROR_ALREADY_EXISTS)
        state_ = State::AlreadyRunning;
    else if (h)
        state_ = State::Acquired;
    else
        state_ = State::Failed;
}

Win32InstanceMutex::~Win32InstanceMutex()
{
    if (handle_)
        CloseHandle(static_cast<HANDLE>(handle_));
}

} // namespace win32
