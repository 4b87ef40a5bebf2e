// The durable rewrite of a file on Windows: a temporary file beside it, every
// byte checked and flushed, then one replacing move.
#include "win_test.h"

#include "platform/file_io.h"

#include <windows.h>

#include <fstream>
#include <iterator>
#include <string>

namespace {

std::string folder()
{
    wchar_t tmp[MAX_PATH];
    GetTempPathW(MAX_PATH, tmp);
    std::string path = win_test::narrow(tmp) + "tempovia-file-io-" + std::to_string(GetCurrentProcessId());
    CreateDirectoryA(path.c_str(), nullptr);
    return path;
}

std::string read_all(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

int entries(const std::string &dir)
{
    WIN32_FIND_DATAA data;
    HANDLE h = FindFirstFileA((dir + "\\*").c_str(), &data);
    int n = 0;
    if (h == INVALID_HANDLE_VALUE)
        return 0;
    do {
        if (std::string(data.cFileName) != "." && std::string(data.cFileName) != "..")
            ++n;
    } while (FindNextFileA(h, &data));
    FindClose(h);
    return n;
}

} // namespace

WIN_TEST(a_rewrite_replaces_the_file_and_leaves_nothing_beside_it)
{
    const std::string dir = folder();
    const std::string file = dir + "\\config.json";
    std::string error;
    CHECK(platform::write_file_durably(file, "first", platform::FileAccess::owner_only, &error));
    CHECK_EQ(read_all(file), std::string("first"));
    const std::string big(16000, 'x');
    CHECK(platform::write_file_durably(file, big, platform::FileAccess::shared, &error));
    CHECK_EQ(read_all(file), big);
    CHECK_EQ(entries(dir), 1);
    DeleteFileA(file.c_str());
    RemoveDirectoryA(dir.c_str());
}

WIN_TEST(a_failed_rewrite_keeps_the_old_file)
{
    const std::string dir = folder();
    const std::string file = dir + "\\rules.json";
    std::string error;
    CHECK(platform::write_file_durably(file, "old", platform::FileAccess::owner_only, &error));
    // A folder where the file would be renamed to cannot be replaced.
    const std::string blocked = dir + "\\blocked";
    CreateDirectoryA(blocked.c_str(), nullptr);
    CHECK(!platform::write_file_durably(blocked, "new", platform::FileAccess::owner_only, &error));
    CHECK(!error.empty());
    CHECK_EQ(read_all(file), std::string("old"));
    CHECK_EQ(entries(dir), 2); // the file and the folder, no temporary file
    RemoveDirectoryA(blocked.c_str());
    DeleteFileA(file.c_str());
    RemoveDirectoryA(dir.c_str());
}
