#include "soak_files.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

namespace soak {

SharedStatus *map_shared(const std::string &folder)
{
    const std::string path = folder + "/" + kShared;
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT, 0600);
    if (fd < 0)
        return nullptr;
    if (::ftruncate(fd, 4096) != 0) {
        ::close(fd);
        return nullptr;
    }
    void *p = ::mmap(nullptr, 4096, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    ::close(fd);
    return p == MAP_FAILED ? nullptr : static_cast<SharedStatus *>(p);
}

void append_line(const std::string &path, const std::string &line)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    if (fd < 0)
        return;
    const std::string text = line + "\n";
    ssize_t ignored = ::write(fd, text.data(), text.size());
    (void)ignored;
    ::close(fd);
}

} // namespace soak
