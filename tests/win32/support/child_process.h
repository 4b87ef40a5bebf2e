#pragma once
// Starts a fixture program next to the test executable and talks to it
// through its standard output and exit code. The destructor ends a child
// that is still running.
#include <optional>
#include <string>
#include <vector>

namespace win_test {

// The folder of the running test executable, with a trailing backslash.
std::wstring exe_dir();

class ChildProcess {
public:
    ChildProcess() = default;
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // `program`: a full path; `args`: passed quoted, one by one.
    bool start(const std::wstring& program, const std::vector<std::wstring>& args);
    // The first line the child wrote, or nullopt when it ended or did not
    // write one within `timeout_ms`.
    std::optional<std::string> read_line(int timeout_ms = 10000);
    // The exit code, or nullopt when the child still runs after `timeout_ms`.
    std::optional<unsigned long> wait(int timeout_ms = 10000);
    void terminate();

    unsigned long pid() const { return pid_; }

private:
    void* process_ = nullptr;
    void* stdout_read_ = nullptr;
    unsigned long pid_ = 0;
    std::string buffered_;
};

} // namespace win_test
