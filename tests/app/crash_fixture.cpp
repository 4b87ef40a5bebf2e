// Installs the crash handler over the log file given as the first argument,
// then dies the way the second argument names.
#include "app/crash_handler.h"
#include "utils/log_sink.h"
#include "utils/logging.h"

#include <QString>

#include <csignal>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <thread>

int main(int argc, char **argv)
{
    if (argc < 3)
        return 2;
    init_file_logging(argv[1]);
    install_crash_handler(QString::fromLocal8Bit(argv[1]));
    const std::string mode = argv[2];
    if (mode == "segv") {
        std::raise(SIGSEGV);
    } else if (mode == "abort") {
        std::abort();
    } else if (mode == "terminate") {
        std::thread([] { throw std::runtime_error("поток упал"); }).join();
    }
    return 3;
}
