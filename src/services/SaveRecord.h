#pragma once

#include <cstddef>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "runtime/Services.h"

namespace pel {

class Log;

// One application's saved data: Booleans and integers under short keys ([A-Za-z0-9_]).
//
// On disk it is a plain text file: a first line `pelmora-save 1`, then one `key type value`
// line per key (`b true|false`, `i 123`), sorted by key, so that a cut-short file loses only
// its last line. flush() replaces the file atomically (a temporary file named after the
// writing process, fsync, rename, fsync the directory), so the record's name points at a
// whole record at every moment. Values set since the last flush live only in memory.
class SaveRecord : public SaveData {
 public:
  using Value = std::variant<bool, int>;

  // A record larger than this is not read: a real one holds under a hundred short lines.
  static constexpr std::size_t kMaxBytes = 1 << 20;

  SaveRecord(std::string path, Log* log);

  bool has(std::string_view key) const;
  // An absent key reads false / 0; an int read as a Boolean is true when not 0, a Boolean
  // read as an int is 0 or 1.
  bool getBool(std::string_view key) const override;
  int getInt(std::string_view key) const override;
  std::optional<Value> get(std::string_view key) const;
  // A key that is not a simple token is refused with a warning and nothing changes.
  void setBool(std::string_view key, bool v) override;
  void setInt(std::string_view key, int v) override;
  // Writes the record to disk. A failure is reported once (until a flush succeeds again) and
  // leaves the values in memory as they are.
  void flush() override;
  // False after a flush that failed, until one succeeds.
  bool lastFlushOk() const { return lastFlushOk_; }
  bool dirty() const { return dirty_; }
  const std::string& path() const { return path_; }
  const std::map<std::string, Value, std::less<>>& values() const { return values_; }

  static bool validKey(std::string_view key);

  // Reads the file at path(). A missing file is an empty record; unreadable lines are reported,
  // the readable ones kept and written back, and the damaged bytes kept aside. Something that
  // is not a plain file (a folder, a pipe, a symbolic link) or is larger than kMaxBytes is not
  // read, and is moved aside. Temporary files that writers which are gone left are removed.
  void load();

 private:
  // What still has to be set aside before the record's name may take a new file.
  enum class Aside {
    None,
    Move,  // whatever is in the record's place, unread: renamed away before the write
    Copy,  // a damaged record with a readable part: stays under its name until the new
           // record is written, then is replaced; its bytes are kept aside first
  };
  void set(std::string_view key, Value v);
  // One flush: set aside what must go, write the new record. `keptAs` names the file the
  // damaged bytes were kept in, when that happened now.
  bool commit(std::string& error, std::string& keptAs);
  bool writeTemp(const std::string& tmp, std::string& error) const;
  bool moveAside(std::string& aside, std::string& error);
  bool copyAside(std::string& aside, std::string& error);
  std::string tempPath() const;
  void removeLeftovers() const;

  std::string path_;
  Log* log_;
  std::map<std::string, Value, std::less<>> values_;
  bool dirty_ = false;
  bool lastFlushOk_ = true;
  bool failReported_ = false;
  Aside aside_ = Aside::None;
  std::string damaged_;  // the damaged record's bytes while aside_ is Copy
};

// The save records of a run, one file per application id in one directory (`<appId>.save`).
class SaveStore : public SaveService {
 public:
  SaveStore(std::string dir, Log* log);
  // The record of an application id, read from disk the first time; the same object for the
  // same id for the whole run.
  SaveRecord& open(std::string_view appId) override;
  // The file name of an application id's record (`<appId>.save`, with characters that have
  // no place in a file name replaced by _).
  static std::string fileName(std::string_view appId);
  // Flushes every record with unsaved changes.
  void flushAll();
  const std::string& dir() const { return dir_; }

 private:
  std::string dir_;
  Log* log_;
  std::map<std::string, std::unique_ptr<SaveRecord>, std::less<>> records_;
};

}  // namespace pel
