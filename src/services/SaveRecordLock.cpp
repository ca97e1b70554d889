/*
 * Takes a non-blocking exclusive flock on a file beside the save record and ties it to an object's
 * lifetime. A successful take hands the open descriptor to the returned object, whose destructor
 * closes it. Every other path returns null, with the outcome and message telling a busy record
 * from a lock that could not be had.
 */
#include "services/SaveRecordLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "services/SaveRecord.h"

namespace pel {

std::unique_ptr<SaveRecordLock> SaveRecordLock::take(const std::string& dir, std::string_view appId,
                                                     Outcome& outcome, std::string& message) {
  std::string record = dir + "/" + SaveStore::fileName(appId);
  std::string path = record + ".lock";
  // Preset for the early failure returns; only a busy lock or success overwrites it.
  outcome = Outcome::Unavailable;
  auto unavailable = [&](const std::string& why) {
    message = "cannot lock the save record " + record + " (" + why +
              "); nothing keeps a second game from writing it at the same time";
    return nullptr;
  };
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  if (ec) return unavailable("cannot create the folder " + dir + ": " + ec.message());
  int fd = -1;
  do {
    // Never a pipe or a link left in its place: the lock must be a file of its own.
    fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC,
                0644);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return unavailable("cannot open " + path + ": " + std::strerror(errno));
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return unavailable(path + " is not a plain file");
  }
  int rc;
  do {
    rc = ::flock(fd, LOCK_EX | LOCK_NB);
  } while (rc != 0 && errno == EINTR);
  if (rc != 0) {
    // Saved at once, since close may change errno.
    int err = errno;
    if (err != EWOULDBLOCK) {
      ::close(fd);
      return unavailable("cannot lock " + path + ": " + std::strerror(err));
    }
    char buf[32] = {};
    ssize_t n = ::pread(fd, buf, sizeof buf - 1, 0);
    ::close(fd);
    std::string holder;
    // Stops at the first non-digit, so "4242\n" gives "4242"; a failed read or an empty file
    // leaves the holder empty and the message omits it.
    for (ssize_t i = 0; i < n && buf[i] >= '0' && buf[i] <= '9'; ++i) holder += buf[i];
    outcome = Outcome::InUse;
    message = "the save record " + record + " is in use by another game" +
              (holder.empty() ? std::string() : " (process " + holder + ")") +
              "; only one game at a time may play on a record: close the other one first";
    return nullptr;
  }
  // Who holds it, for the message another game gets; the lock itself does not depend on it.
  std::string pid = std::to_string(::getpid()) + "\n";
  // Emptied only once the lock is held, so a refused process cannot erase the holder's number.
  if (::ftruncate(fd, 0) == 0) {
    ssize_t ignored = ::pwrite(fd, pid.data(), pid.size(), 0);
    (void)ignored;
  }
  outcome = Outcome::Held;
  message.clear();
  // The constructor is private, so make_unique could not call it.
  return std::unique_ptr<SaveRecordLock>(new SaveRecordLock(fd));
}

SaveRecordLock::~SaveRecordLock() {
  ::close(fd_);  // lets the lock go
}

}  // namespace pel
