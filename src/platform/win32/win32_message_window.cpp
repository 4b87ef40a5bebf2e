#include "platform/win32/win32_message_window.h"

#include "platform/win32/win32_text.h"

#include <windows.h>

#include <chrono>
#include <future>
#include <utility>

namespace win32 {

namespace {

// A thread message (no window) carrying a Task* in lParam.
constexpr UINT kCallMessage = WM_APP + 0x51;

LRESULT CALLBACK message_window_proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam)
{
    if (msg == WM_NCCREATE) {
        const auto* cs = reinterpret_cast<const CREATESTRUCTW*>(lparam);
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(cs->lpCreateParams));
    }
    if (auto* self = reinterpret_cast<Win32MessageWindow*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA))) {
        if (const auto result = self->dispatch(msg, wparam, lparam))
            return *result;
    }
    return DefWindowProcW(hwnd, msg, wparam, lparam);
}

} // namespace

struct Win32MessageWindow::Task {
    std::function<void()> fn;
    std::promise<bool> done;
};

Win32MessageWindow::Win32MessageWindow(std::wstring class_name, Handler handler, Hook on_created, Hook on_closing)
    : class_name_(std::move(class_name)),
      handler_(std::move(handler)),
      on_created_(std::move(on_created)),
      on_closing_(std::move(on_closing))
{
}

Win32MessageWindow::~Win32MessageWindow()
{
    stop();
    join();
}

void Win32MessageWindow::start()
{
    std::lock_guard lock(mutex_);
    if (thread_.joinable() || settled_)
        return;
    running_.store(true);
    thread_ = std::thread([this] { loop(); });
}

void Win32MessageWindow::stop()
{
    // Clear the flag before reading the handle: a window created after this
    // read finds the flag false at its first test and ends the loop.
    running_.store(false);
    if (void* h = hwnd_.load())
        PostMessageW(static_cast<HWND>(h), WM_QUIT, 0, 0);
}

void Win32MessageWindow::join()
{
    std::thread t;
    {
        std::lock_guard lock(mutex_);
        if (!thread_.joinable() || thread_.get_id() == std::this_thread::get_id())
            return;
        t = std::move(thread_);
    }
    t.join();
}

bool Win32MessageWindow::wait_until_ready(int timeout_ms)
{
    std::unique_lock lock(mutex_);
    ready_cv_.wait_for(lock, std::chrono::milliseconds(timeout_ms), [this] { return settled_; });
    return hwnd_.load() != nullptr;
}

std::string Win32MessageWindow::error() const
{
    std::lock_guard lock(mutex_);
    return error_;
}

void Win32MessageWindow::set_error(std::string text)
{
    std::lock_guard lock(mutex_);
    if (error_.empty())
        error_ = std::move(text);
}

bool Win32MessageWindow::call(std::function<void()> fn)
{
    std::future<bool> done;
    {
        std::unique_lock lock(mutex_);
        if (!accepting_)
            return false;
        if (GetCurrentThreadId() == thread_id_) {
            // On the loop's own thread (from a handler): waiting for the loop
            // would never end, so run it here, outside the lock.
            lock.unlock();
            fn();
            return true;
        }
        auto* task = new Task{std::move(fn), {}};
        done = task->done.get_future();
        // Posted under the lock: the loop stops accepting, under the same lock,
        // before it drains its queue, so every posted task is run or refused.
        if (!PostThreadMessageW(thread_id_, kCallMessage, 0, reinterpret_cast<LPARAM>(task))) {
            delete task;
            return false;
        }
    }
    return done.get();
}

std::optional<std::intptr_t> Win32MessageWindow::dispatch(unsigned msg, std::uintptr_t wparam, std::intptr_t lparam)
{
    if (!handler_)
        return std::nullopt;
    // Exceptions must never unwind through the system's frames.
    try {
        return handler_(msg, wparam, lparam);
    } catch (...) {
        return std::nullopt;
    }
}

void Win32MessageWindow::settle(bool accepting)
{
    {
        std::lock_guard lock(mutex_);
        settled_ = true;
        accepting_ = accepting;
    }
    ready_cv_.notify_all();
}

void Win32MessageWindow::run_task(std::intptr_t lparam, bool run)
{
    auto* task = reinterpret_cast<Task*>(lparam);
    if (run) {
        try {
            task->fn();
        } catch (...) {
        }
    }
    task->done.set_value(run);
    delete task;
}

void Win32MessageWindow::notify_closing(void* hwnd)
{
    if (on_closing_) {
        try {
            on_closing_(hwnd);
        } catch (...) {
        }
    }
}

void Win32MessageWindow::give_up(const char* step)
{
    // Creating the window failed: nothing will be served.
    const DWORD code = GetLastError();
    set_error(std::string(step) + ": " + error_text(code));
    settle(false);
    notify_closing(nullptr);
    finished_.store(true);
}

void* Win32MessageWindow::create_window()
{
    HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSW wc{};
    wc.lpfnWndProc = message_window_proc;
    wc.hInstance = instance;
    wc.lpszClassName = class_name_.c_str();
    // A class left registered by an earlier window of this process is ours
    // too (same window procedure), so it is reused.
    if (!RegisterClassW(&wc) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) {
        give_up("RegisterClass");
        return nullptr;
    }
    HWND hwnd = CreateWindowExW(0, class_name_.c_str(), L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, instance, this);
    if (!hwnd)
        give_up("CreateWindowEx");
    return hwnd;
}

void Win32MessageWindow::pump_messages()
{
    MSG msg;
    while (running_.load()) {
        const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
        if (got == 0)
            break; // WM_QUIT
        if (got == -1) {
            set_error("GetMessage: " + error_text(GetLastError()));
            break;
        }
        if (msg.hwnd == nullptr && msg.message == kCallMessage) {
            run_task(msg.lParam, true);
            continue;
        }
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

void Win32MessageWindow::shut_down(void* hwnd)
{
    notify_closing(hwnd);
    {
        std::lock_guard lock(mutex_);
        accepting_ = false;
    }
    hwnd_.store(nullptr);
    DestroyWindow(static_cast<HWND>(hwnd));
    // Refuse the tasks that were posted before the loop stopped accepting.
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.hwnd == nullptr && msg.message == kCallMessage)
            run_task(msg.lParam, false);
    }
    finished_.store(true);
}

void Win32MessageWindow::loop()
{
    MSG msg;
    // Make sure the thread has a message queue before anyone posts to it.
    PeekMessageW(&msg, nullptr, WM_USER, WM_USER, PM_NOREMOVE);
    {
        std::lock_guard lock(mutex_);
        thread_id_ = GetCurrentThreadId();
    }

    void* hwnd = create_window();
    if (!hwnd)
        return;
    hwnd_.store(hwnd);
    if (on_created_) {
        try {
            on_created_(hwnd);
        } catch (...) {
        }
    }
    settle(true);
    pump_messages();
    shut_down(hwnd);
}

} // namespace win32
