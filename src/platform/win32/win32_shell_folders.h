#pragma once
// The folder an Explorer window shows, asked of the shell's automation object
// "Shell.Application": its Windows() collection, in order, the first entry
// whose HWND is the window, and that entry's LocationURL.
//
// The walk over the collection is separate from COM (ShellWindowSource), so
// the logic can be tested with a scripted list where no Explorer runs.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace win32 {

// A LocationURL as a folder path: "file:///" removed, percent-decoded as
// UTF-8, "/" turned into "\": file:///C:/Projects/My%20Files gives
// C:\Projects\My Files, and a network folder file://server/share/a gives
// \\server\share\a. An empty URL (a virtual folder) gives nullopt.
std::optional<std::string> folder_from_location_url(std::string_view url);

class ShellWindowSource {
public:
    virtual ~ShellWindowSource() = default;
    // Number of entries in the collection; nullopt when it cannot be read.
    virtual std::optional<long> count() = 0;
    // The entry's window handle; nullopt for an empty or unreadable entry.
    virtual std::optional<std::int64_t> hwnd_of(long index) = 0;
    // The entry's LocationURL; nullopt when it cannot be read.
    virtual std::optional<std::string> location_url_of(long index) = 0;
};

// The folder shown by the window `hwnd`: the first entry with that handle
// decides, whether or not it has a URL. nullopt when no entry matches, the
// entry shows no file-system folder, or the source fails.
std::optional<std::string> explorer_folder_for(ShellWindowSource& source, std::int64_t hwnd);

// The shell's own collection, through late-bound COM (IDispatch); nullptr
// when "Shell.Application" cannot be created. COM must be initialised on the
// calling thread, and the object used on that thread only.
std::unique_ptr<ShellWindowSource> open_shell_windows();

} // namespace win32
