/*
 * Loads a file into a string through one descriptor: open, fstat on what was opened, then read
 * until end of file. Type and size are checked on the descriptor rather than the path, so
 * replacing the file in between cannot change what is judged. Each result other than Ok leaves
 * text empty and fills what.
 */
#include "services/Files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace pel {

namespace {

const char* kindOf(mode_t mode) {
  if (S_ISDIR(mode)) return "a folder";
  if (S_ISFIFO(mode)) return "a named pipe";
  if (S_ISSOCK(mode)) return "a socket";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
  return "not a plain file";
}

}  // namespace

FileRead readRegularFile(const std::string& path, std::size_t maxBytes, std::string& text,
                         std::string& what) {
  text.clear();
  int fd = -1;
  do {
    fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    // Saved first, because building the message may change errno before the result is chosen from
    // it.
    int err = errno;
    what = std::string("cannot be opened: ") + std::strerror(err);
    return err == ENOENT || err == ENOTDIR ? FileRead::Missing : FileRead::Failed;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    what = std::string("cannot be read: ") + std::strerror(errno);
    ::close(fd);
    return FileRead::Failed;
  }
  if (!S_ISREG(st.st_mode)) {
    what = std::string("is ") + kindOf(st.st_mode) + ", not a file";
    ::close(fd);
    return FileRead::NotRegular;
  }
  auto tooBig = [&](unsigned long long size) {
    what = "is " + std::to_string(size) + " bytes, more than the " + std::to_string(maxBytes) +
           " it may hold";
    ::close(fd);
    return FileRead::TooBig;
  };
  if (static_cast<unsigned long long>(st.st_size) > maxBytes)
    return tooBig(static_cast<unsigned long long>(st.st_size));
  text.resize(static_cast<std::size_t>(st.st_size));
  // Counts the bytes received. With maxBytes 10 and a file that grows from 8 to 12 bytes, the
  // first read fills text with 8, the next puts 4 into extra, and done = 12 gives TooBig.
  std::size_t done = 0;
  char extra[4096];
  for (;;) {
    // Read to the end, even if the file grew since fstat, but never past maxBytes.
    char* dst = done < text.size() ? text.data() + done : extra;
    std::size_t room = done < text.size() ? text.size() - done : sizeof extra;
    ssize_t n = ::read(fd, dst, room);
    if (n < 0) {
      if (errno == EINTR) continue;
      what = std::string("cannot be read: ") + std::strerror(errno);
      ::close(fd);
      text.clear();
      return FileRead::Failed;
    }
    if (n == 0) break;
    done += static_cast<std::size_t>(n);
    if (dst == extra) {
      if (done > maxBytes) {
        text.clear();
        return tooBig(done);
      }
      text.append(extra, static_cast<std::size_t>(n));
    }
  }
  // Drops the unused tail when the file shrank after fstat.
  text.resize(done);
  ::close(fd);
  return FileRead::Ok;
}

}  // namespace pel
