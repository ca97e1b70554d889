/*
 * Reads a whole regular file into a string under a size cap, and finds the folder for a user's
 * data. The reader opens the path first and then checks the open descriptor, so the file it
 * examines is the file it reads even if the path changes meanwhile. Both functions explain a
 * failure through an output string that success leaves untouched, so the result must be looked at
 * first.
 */
#include "services/Files.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

namespace pel {

namespace {

const char* kindOf(mode_t mode) {
  if (S_ISDIR(mode)) return "a folder";
  if (S_ISFIFO(mode)) return "a named pipe";
  if (S_ISSOCK(mode)) return "a socket";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
  if (S_ISLNK(mode)) return "a symbolic link";
  return "not a plain file";
}

}  // namespace

FileRead readRegularFile(const std::string& path, std::size_t maxBytes, std::string& text,
                         std::string& what, bool followLink) {
  text.clear();
  int fd = -1;
  // O_NONBLOCK lets the open of a FIFO without a writer return at once, so that the type check
  // below can refuse it.
  const int flags = O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | (followLink ? 0 : O_NOFOLLOW);
  do {
    fd = ::open(path.c_str(), flags);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    // Saved because lstat may overwrite errno before the message and the result are made from it.
    int err = errno;
    struct stat st {};
    // ELOOP can also come from links in the parent folders, so lstat confirms that the last name
    // is itself a link.
    if (!followLink && err == ELOOP && ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
      what = std::string("is ") + kindOf(st.st_mode) + ", not a file";
      return FileRead::NotRegular;
    }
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
  std::size_t done = 0;
  char extra[4096];
  // If fstat said 10 bytes and the file now has 15, the first 10 fill `text` and the other 5
  // arrive through `extra` and are appended.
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
  // A file that shrank since fstat leaves `done` below the size set earlier; this drops the unread
  // tail of zeros.
  text.resize(done);
  ::close(fd);
  return FileRead::Ok;
}

std::string userDataDir(std::string& why) {
  auto absolute = [](const char* v) { return v && v[0] == '/'; };
  if (const char* x = std::getenv("XDG_DATA_HOME"); absolute(x)) return x;
  if (const char* h = std::getenv("HOME"); absolute(h)) return std::string(h) + "/.local/share";
  long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
  // sysconf gives -1 when the system names no limit.
  std::vector<char> buf(static_cast<std::size_t>(size > 0 ? size : 16384));
  struct passwd pw {};
  struct passwd* found = nullptr;
  int err = ::getpwuid_r(::getuid(), &pw, buf.data(), buf.size(), &found);
  if (found && absolute(found->pw_dir) && std::string_view(found->pw_dir) != "/")
    return std::string(found->pw_dir) + "/.local/share";
  // A lookup that finds nothing may still return 0, hence the separate "no entry".
  why = "neither XDG_DATA_HOME nor HOME is set to a folder, and the system gives this account (" +
        std::to_string(::getuid()) + ") " +
        (err     ? std::string("no entry: ") + std::strerror(err)
         : found ? "no home folder of its own"
                 : "no entry");
  return {};
}

}  // namespace pel
