#include "platform/file_io.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace platform {

namespace {

void set_error(std::string *error, const std::string &text)
{
    if (error)
        *error = text;
}

// A name beside `path` that no other writer (thread or process) picks.
std::string temporary_name(const std::string &path)
{
    static std::atomic<unsigned> counter{0};
    const auto now = std::chrono::steady_clock::now().time_since_epoch().count();
#ifdef _WIN32
    const unsigned long pid = GetCurrentProcessId();
#else
    const unsigned long pid = static_cast<unsigned long>(::getpid());
#endif
    return path + ".tmp-" + std::to_string(pid) + "-" + std::to_string(counter++) + "-"
           + std::to_string(static_cast<unsigned long long>(now) % 1000000007ULL);
}

#ifdef _WIN32

std::wstring wide(const std::string &utf8)
{
    if (utf8.empty())
        return {};
    const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring out(static_cast<std::size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), out.data(), n);
    return out;
}

std::string system_text(DWORD code)
{
    char *buffer = nullptr;
    const DWORD n = FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM
                                       | FORMAT_MESSAGE_IGNORE_INSERTS,
                                   nullptr, code, 0, reinterpret_cast<LPSTR>(&buffer), 0, nullptr);
    std::string text = n && buffer ? std::string(buffer, n) : "error " + std::to_string(code);
    LocalFree(buffer);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' '))
        text.pop_back();
    return text;
}

#else

std::string system_text(int code)
{
    return std::strerror(code);
}

bool write_all(int fd, std::string_view data, std::string *error)
{
    std::size_t done = 0;
    while (done < data.size()) {
        const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            set_error(error, "write: " + system_text(errno));
            return false;
        }
        if (n == 0) {
            set_error(error, "write: no byte written");
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

#endif

} // namespace

#ifdef _WIN32

bool write_file_durably(const std::string &path, std::string_view data, FileAccess, std::string *error)
{
    const std::string tmp = temporary_name(path);
    const std::wstring wtmp = wide(tmp);
    HANDLE h = CreateFileW(wtmp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        set_error(error, "create: " + system_text(GetLastError()));
        return false;
    }
    std::size_t done = 0;
    bool ok = true;
    while (ok && done < data.size()) {
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(data.size() - done, 1u << 30));
        DWORD written = 0;
        if (!WriteFile(h, data.data() + done, chunk, &written, nullptr) || written == 0) {
            set_error(error, "write: " + system_text(GetLastError()));
            ok = false;
        }
        done += written;
    }
    if (ok && !FlushFileBuffers(h)) {
        set_error(error, "flush: " + system_text(GetLastError()));
        ok = false;
    }
    LARGE_INTEGER size{};
    if (ok && (!GetFileSizeEx(h, &size) || static_cast<unsigned long long>(size.QuadPart) != data.size())) {
        set_error(error, "the file holds " + std::to_string(size.QuadPart) + " of " + std::to_string(data.size())
                             + " bytes");
        ok = false;
    }
    if (!CloseHandle(h) && ok) {
        set_error(error, "close: " + system_text(GetLastError()));
        ok = false;
    }
    if (ok && !MoveFileExW(wtmp.c_str(), wide(path).c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        set_error(error, "rename: " + system_text(GetLastError()));
        ok = false;
    }
    if (!ok)
        DeleteFileW(wtmp.c_str());
    return ok;
}

bool sync_file(const std::string &path, std::string *error)
{
    HANDLE h = CreateFileW(wide(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                           OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        set_error(error, "open: " + system_text(GetLastError()));
        return false;
    }
    const bool ok = FlushFileBuffers(h);
    if (!ok)
        set_error(error, "flush: " + system_text(GetLastError()));
    CloseHandle(h);
    return ok;
}

bool sync_folder(const std::string &, std::string *)
{
    return true; // MOVEFILE_WRITE_THROUGH already wrote the folder entry
}

bool create_owner_only_file(const std::string &path, std::string *error)
{
    HANDLE h = CreateFileW(wide(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                           OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        set_error(error, "create: " + system_text(GetLastError()));
        return false;
    }
    CloseHandle(h);
    return true;
}

std::optional<unsigned> narrow_to_owner(const std::string &, bool)
{
    return std::nullopt; // the per-user profile folder is the owner's already
}

#else

static std::string folder_of(const std::string &path)
{
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

bool write_file_durably(const std::string &path, std::string_view data, FileAccess access, std::string *error)
{
    mode_t mode = 0600;
    if (access == FileAccess::shared) {
        struct stat st{};
        // 0666 lets the umask decide, as for any file the user creates.
        mode = ::stat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0666;
    }
    const std::string tmp = temporary_name(path);
    const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd < 0) {
        set_error(error, "create " + tmp + ": " + system_text(errno));
        return false;
    }
    bool ok = true;
    if (access == FileAccess::shared && mode != 0666)
        ::fchmod(fd, mode); // the rights of the file being replaced, exactly
    ok = write_all(fd, data, error);
    if (ok && ::fsync(fd) != 0) {
        set_error(error, "fsync: " + system_text(errno));
        ok = false;
    }
    if (ok) {
        struct stat st{};
        if (::fstat(fd, &st) != 0 || static_cast<unsigned long long>(st.st_size) != data.size()) {
            set_error(error, "the file holds " + std::to_string(static_cast<long long>(st.st_size)) + " of "
                                 + std::to_string(data.size()) + " bytes");
            ok = false;
        }
    }
    if (::close(fd) != 0 && ok) {
        set_error(error, "close: " + system_text(errno));
        ok = false;
    }
    if (ok && ::rename(tmp.c_str(), path.c_str()) != 0) {
        set_error(error, "rename: " + system_text(errno));
        ok = false;
    }
    if (!ok) {
        ::unlink(tmp.c_str());
        return false;
    }
    return sync_folder(folder_of(path), error);
}

bool sync_file(const std::string &path, std::string *error)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        set_error(error, "open " + path + ": " + system_text(errno));
        return false;
    }
    bool ok = ::fsync(fd) == 0;
    if (!ok)
        set_error(error, "fsync " + path + ": " + system_text(errno));
    ::close(fd);
    return ok;
}

bool sync_folder(const std::string &path, std::string *error)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        set_error(error, "open folder " + path + ": " + system_text(errno));
        return false;
    }
    bool ok = ::fsync(fd) == 0;
    if (!ok)
        set_error(error, "fsync folder " + path + ": " + system_text(errno));
    ::close(fd);
    return ok;
}

bool create_owner_only_file(const std::string &path, std::string *error)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) {
        set_error(error, "create " + path + ": " + system_text(errno));
        return false;
    }
    ::close(fd);
    return true;
}

std::optional<unsigned> narrow_to_owner(const std::string &path, bool folder)
{
    struct stat st{};
    if (::lstat(path.c_str(), &st) != 0 || st.st_uid != ::geteuid())
        return std::nullopt;
    if (folder ? !S_ISDIR(st.st_mode) : !S_ISREG(st.st_mode))
        return std::nullopt;
    const mode_t before = st.st_mode & 07777;
    if ((before & 077) == 0)
        return std::nullopt;
    if (::chmod(path.c_str(), folder ? 0700 : 0600) != 0)
        return std::nullopt;
    return static_cast<unsigned>(before);
}

#endif

} // namespace platform
