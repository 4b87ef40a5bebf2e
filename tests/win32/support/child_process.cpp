#include "child_process.h"

#include <windows.h>

#include <chrono>
#include <thread>

namespace win_test {

std::wstring exe_dir()
{
    wchar_t path[MAX_PATH * 4] = {};
    const DWORD n = GetModuleFileNameW(nullptr, path, static_cast<DWORD>(std::size(path)));
    std::wstring p(path, n);
    const auto slash = p.find_last_of(L"\\/");
    return slash == std::wstring::npos ? std::wstring() : p.substr(0, slash + 1);
}

ChildProcess::~ChildProcess()
{
    terminate();
    if (stdout_read_)
        CloseHandle(static_cast<HANDLE>(stdout_read_));
}

bool ChildProcess::start(const std::wstring& program, const std::vector<std::wstring>& args)
{
    SECURITY_ATTRIBUTES sa{};
    sa.nLength = sizeof(sa);
    sa.bInheritHandle = TRUE;
    HANDLE read_end = nullptr;
    HANDLE write_end = nullptr;
    if (!CreatePipe(&read_end, &write_end, &sa, 0))
        return false;
    SetHandleInformation(read_end, HANDLE_FLAG_INHERIT, 0);

    std::wstring command = L"\"" + program + L"\"";
    for (const auto& a : args) {
        command += L" \"";
        for (wchar_t c : a) {
            if (c == L'"')
                command += L'\\';
            command += c;
        }
        command += L"\"";
    }

    STARTUPINFOW si{};
    si.cb = sizeof(si);
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdOutput = write_end;
    si.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    si.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    PROCESS_INFORMATION pi{};
    const BOOL ok = CreateProcessW(program.c_str(), command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si, &pi);
    CloseHandle(write_end);
    if (!ok) {
        CloseHandle(read_end);
        return false;
    }
    CloseHandle(pi.hThread);
    process_ = pi.hProcess;
    pid_ = pi.dwProcessId;
    stdout_read_ = read_end;
    return true;
}

std::optional<std::string> ChildProcess::read_line(int timeout_ms)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    HANDLE pipe = static_cast<HANDLE>(stdout_read_);
    while (pipe) {
        const auto nl = buffered_.find('\n');
        if (nl != std::string::npos) {
            std::string line = buffered_.substr(0, nl);
            buffered_.erase(0, nl + 1);
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            return line;
        }
        DWORD available = 0;
        if (!PeekNamedPipe(pipe, nullptr, 0, nullptr, &available, nullptr))
            return std::nullopt; // the child closed its end
        if (available > 0) {
            char chunk[256];
            DWORD got = 0;
            if (!ReadFile(pipe, chunk, sizeof chunk, &got, nullptr) || got == 0)
                return std::nullopt;
            buffered_.append(chunk, got);
            continue;
        }
        if (std::chrono::steady_clock::now() >= deadline)
            return std::nullopt;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return std::nullopt;
}

std::optional<unsigned long> ChildProcess::wait(int timeout_ms)
{
    if (!process_)
        return std::nullopt;
    if (WaitForSingleObject(static_cast<HANDLE>(process_), static_cast<DWORD>(timeout_ms)) != WAIT_OBJECT_0)
        return std::nullopt;
    DWORD code = 0;
    GetExitCodeProcess(static_cast<HANDLE>(process_), &code);
    return code;
}

void ChildProcess::terminate()
{
    if (!process_)
        return;
    HANDLE h = static_cast<HANDLE>(process_);
    if (WaitForSingleObject(h, 0) == WAIT_TIMEOUT) {
        TerminateProcess(h, 99);
        WaitForSingleObject(h, 5000);
    }
    CloseHandle(h);
    process_ = nullptr;
}

} // namespace win_test
