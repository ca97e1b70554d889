#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace pel {

// Keeps every other game off one save record for as long as it is held: an advisory lock
// (flock) on `<record>.lock` beside the record, which the system lets go when the process ends
// however it ends. The lock file holds the number of the process that holds it, for the
// message a second game gets.
class SaveRecordLock {
 public:
  enum class Outcome {
    Held,         // this process holds the record
    InUse,        // another process holds it: the game must not start
    Unavailable,  // no lock can be had here (e.g. a folder that cannot be written)
  };

  // Tries once, without waiting. `message` says why on anything but Held.
  static std::unique_ptr<SaveRecordLock> take(const std::string& dir, std::string_view appId,
                                              Outcome& outcome, std::string& message);
  ~SaveRecordLock();
  SaveRecordLock(const SaveRecordLock&) = delete;
  SaveRecordLock& operator=(const SaveRecordLock&) = delete;

 private:
  explicit SaveRecordLock(int fd) : fd_(fd) {}
  int fd_;
};

}  // namespace pel
