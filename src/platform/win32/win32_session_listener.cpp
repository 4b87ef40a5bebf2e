#include "platform/win32/win32_session_listener.h"

#include "platform/win32/win32_message_window.h"

#include <windows.h>
#include <wtsapi32.h>

#include <utility>

namespace win32 {

SessionChange session_change_for(std::uintptr_t code)
{
    switch (code) {
    case kWtsSessionLock:
    case kWtsConsoleDisconnect:
        return SessionChange::Lock;
    case kWtsSessionUnlock:
    case kWtsConsoleConnect:
        return SessionChange::Unlock;
    default:
        return SessionChange::None;
    }
}

Win32SessionListener::Win32SessionListener(Callback on_lock, Callback on_unlock, ErrorCallback on_error)
    : on_lock_(std::move(on_lock)), on_unlock_(std::move(on_unlock)), on_error_(std::move(on_error))
{
    auto handler = [this](unsigned msg, std::uintptr_t wparam, std::intptr_t) -> std::optional<std::intptr_t> {
        if (msg == kWmWtsSessionChange) {
            switch (session_change_for(wparam)) {
            case SessionChange::Lock:
                if (on_lock_)
                    on_lock_();
                break;
            case SessionChange::Unlock:
                if (on_unlock_)
                    on_unlock_();
                break;
            case SessionChange::None:
                break;
            }
        }
        // Every message, the session change included, goes on to DefWindowProc.
        return std::nullopt;
    };
    auto created = [this](void* hwnd) {
        registered_.store(WTSRegisterSessionNotification(static_cast<HWND>(hwnd), NOTIFY_FOR_THIS_SESSION) != FALSE);
    };
    auto closing = [this](void* hwnd) {
        if (hwnd && registered_.load())
            WTSUnRegisterSessionNotification(static_cast<HWND>(hwnd));
        if (on_error_) {
            const std::string error = window_->error();
            if (!error.empty())
                on_error_(error);
        }
    };
    window_ = std::make_unique<Win32MessageWindow>(kSessionListenerClass, handler, created, closing);
}

Win32SessionListener::~Win32SessionListener()
{
    window_->stop();
    window_->join();
}

void Win32SessionListener::start()
{
    window_->start();
}

void Win32SessionListener::stop()
{
    window_->stop();
}

bool Win32SessionListener::wait_until_listening(int timeout_ms)
{
    return window_->wait_until_ready(timeout_ms);
}

bool Win32SessionListener::finished() const
{
    return window_->finished();
}

void* Win32SessionListener::hwnd() const
{
    return window_->hwnd();
}

} // namespace win32
