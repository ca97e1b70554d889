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
FileRead readRegularFile(const std::string& path, std::size_t maxBytes, std::string& text,
                         std::string& what);

}  // namespace pel
