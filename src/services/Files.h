#pragma once

#include <cstddef>
#include <string>

namespace pel {

// Reading a whole input file (settings, save record, test script) without ever blocking on it:
// only a regular file is read, opened without waiting (a FIFO or a device in its place is
// refused at once), and never more than `maxBytes`.
enum class FileRead { Ok, Missing, NotRegular, TooBig, Failed };

// On anything but Ok, `what` says what was found, e.g. "is a folder, not a file",
// "is 104857600 bytes, more than 1048576", "cannot be read: Permission denied".
// With `followLink` false a symbolic link in the file's place is not followed: it is
// NotRegular ("is a symbolic link, not a file").
FileRead readRegularFile(const std::string& path, std::size_t maxBytes, std::string& text,
                         std::string& what, bool followLink = true);

// The account's own folder for application data: $XDG_DATA_HOME, else $HOME/.local/share, else
// the home folder the system gives the account (a relative variable counts as unset). Empty,
// with the reason in `why`, when there is none.
std::string userDataDir(std::string& why);

}  // namespace pel
