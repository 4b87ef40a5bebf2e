// Takes the single-instance guard in a process of its own and reports it:
// prints "acquired", "already_running" or "failed <why>", then holds the
// guard until stdin closes (or a line "quit" arrives).
#include "platform/platform.h"

#include <iostream>
#include <string>

int main(int argc, char **argv)
{
    if (argc < 3) {
        std::cerr << "usage: platform_fixture_instance <name> <lock dir>\n";
        return 2;
    }
    auto guard = platform::services().acquire_single_instance(argv[1], argv[2]);
    if (!guard) {
        std::cout << "failed no guard" << std::endl;
    } else {
        switch (guard->status()) {
        case platform::InstanceGuard::Status::acquired:
            std::cout << "acquired" << std::endl;
            break;
        case platform::InstanceGuard::Status::already_running:
            std::cout << "already_running" << std::endl;
            break;
        case platform::InstanceGuard::Status::failed:
            std::cout << "failed " << guard->error() << std::endl;
            break;
        }
    }
    std::string line;
    while (std::getline(std::cin, line) && line != "quit") {
    }
    return 0;
}
