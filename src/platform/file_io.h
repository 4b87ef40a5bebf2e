#pragma once

// Durable file writes and owner-only rights, for the files the program keeps.
// Paths are UTF-8. Nothing here logs: every call answers its outcome and the
// system's reason.

#include <optional>
#include <string>
#include <string_view>

namespace platform {

// Who may read a file that a write creates.
enum class FileAccess {
    owner_only, // read and write for the owner alone (0600)
    shared,     // the rights of the file it replaces, else the process default
};

// Writes `data` to a new temporary file beside `path`, checks that every byte
// was written, flushes it to the disk, renames it over `path` and flushes the
// folder. On any failure before the rename, `path` is untouched, the temporary
// file is removed and `error` holds the step and the system's reason. A
// failure to flush the folder after the rename also answers false.
bool write_file_durably(const std::string &path, std::string_view data, FileAccess access, std::string *error);

// Flushes a file's content, or a folder's entries, to the disk.
bool sync_file(const std::string &path, std::string *error);
bool sync_folder(const std::string &path, std::string *error);

// Creates `path` empty for its owner alone, unless it exists. False with the
// reason when it can be neither created nor found.
bool create_owner_only_file(const std::string &path, std::string *error);

// A file or folder owned by this user and open to others is narrowed to its
// owner: files to 0600, folders to 0700. Answers the rights it had before
// (e.g. 0644) when it narrowed them; nothing when there was nothing to do,
// the entry is someone else's, or the system has no such rights (Windows).
std::optional<unsigned> narrow_to_owner(const std::string &path, bool folder);

} // namespace platform
