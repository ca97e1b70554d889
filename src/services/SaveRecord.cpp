#include "services/SaveRecord.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <vector>

#include "runtime/Services.h"
#include "services/Files.h"
#include "services/Logs.h"

namespace pel {

namespace {

constexpr std::string_view kHeader = "pelmora-save 1";

void warn(Log* log, const std::string& msg) {
  if (log) log->warn(msg);
}

std::string errnoText() {
  return std::strerror(errno);
}

std::string dirOf(const std::string& path) {
  std::string d = std::filesystem::path(path).parent_path().string();
  return d.empty() ? "." : d;
}

// Renames `from` to `to` unless `to` exists. Returns 0, or the errno of the failure.
int renameNoReplace(const std::string& from, const std::string& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
  // Saved because the calls below overwrite errno. Only EINVAL and ENOSYS lead to the fallback,
  // while EEXIST goes back for moveAside to try the next name.
  int err = errno;
  if (err != EINVAL && err != ENOSYS) return err;
  // The file system cannot rename without replacing: a hard link cannot replace either.
  if (::link(from.c_str(), to.c_str()) == 0) {
    ::unlink(from.c_str());
    return 0;
  }
  err = errno;
  if (err == EEXIST) return err;
  std::error_code ec;
  if (std::filesystem::exists(to, ec)) return EEXIST;
  if (std::rename(from.c_str(), to.c_str()) == 0) return 0;
  return errno;
}

// Parses one `key type value` line.
bool parseLine(std::string_view line, std::string& key, SaveRecord::Value& value) {
  // Splits at the first two spaces and leaves the rest to the value. For "coins i 12", a is 5 and
  // b is 7, which gives the key "coins", the type "i" and the value "12".
  std::size_t a = line.find(' ');
  if (a == std::string_view::npos) return false;
  std::size_t b = line.find(' ', a + 1);
  if (b == std::string_view::npos) return false;
  std::string_view k = line.substr(0, a), type = line.substr(a + 1, b - a - 1),
                   v = line.substr(b + 1);
  if (!SaveRecord::validKey(k)) return false;
  if (type == "b") {
    if (v == "true") {
      value = true;
    } else if (v == "false") {
      value = false;
    } else {
      return false;
    }
  } else if (type == "i") {
    int n = 0;
    auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), n);
    // The number must fill the whole field: "12x" stops before the x and is refused, as is a value
    // that does not fit an int.
    if (ec != std::errc() || end != v.data() + v.size() || v.empty()) return false;
    value = n;
  } else {
    return false;
  }
  key = std::string(k);
  return true;
}

std::string shortQuote(std::string_view s) {
  return "\"" + printableText(s, 40) + "\"";
}

// Writes all of `bytes` into the new file `fd` (named `path`), syncs and closes it. On a
// failure the unfinished file, which is ours alone, is removed and `error` says what failed.
bool finishNewFile(int fd, std::string_view bytes, const std::string& path, std::string& error) {
  auto fail = [&](const char* what) {
    error = std::string(what) + " " + path + ": " + errnoText();
    if (fd >= 0) ::close(fd);
    ::unlink(path.c_str());
    return false;
  };
  std::size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return fail("cannot write");
    done += static_cast<std::size_t>(n);
  }
  if (::fsync(fd) != 0) return fail("cannot sync");
  if (::close(fd) != 0) {
    fd = -1;
    return fail("cannot close");
  }
  return true;
}

}  // namespace

SaveRecord::SaveRecord(std::string path, Log* log) : path_(std::move(path)), log_(log) {}

// Without spaces or newlines in a key, a written line splits back into the same three fields.
bool SaveRecord::validKey(std::string_view key) {
  if (key.empty()) return false;
  for (char c : key) {
    bool ok =
        (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
    if (!ok) return false;
  }
  return true;
}

bool SaveRecord::has(std::string_view key) const {
  return values_.find(key) != values_.end();
}

std::optional<SaveRecord::Value> SaveRecord::get(std::string_view key) const {
  auto it = values_.find(key);
  if (it == values_.end()) return std::nullopt;
  return it->second;
}

bool SaveRecord::getBool(std::string_view key) const {
  auto v = get(key);
  if (!v) return false;
  if (auto* b = std::get_if<bool>(&*v)) return *b;
  return std::get<int>(*v) != 0;
}

int SaveRecord::getInt(std::string_view key) const {
  auto v = get(key);
  if (!v) return 0;
  if (auto* n = std::get_if<int>(&*v)) return *n;
  return std::get<bool>(*v) ? 1 : 0;
}

void SaveRecord::setBool(std::string_view key, bool v) {
  set(key, v);
}
void SaveRecord::setInt(std::string_view key, int v) {
  set(key, v);
}

void SaveRecord::set(std::string_view key, Value v) {
  if (!validKey(key)) {
    warn(log_, "save " + path_ + ": refused the key " + shortQuote(key) +
                   " (keys are letters, digits and _)");
    return;
  }
  auto it = values_.find(key);
  if (it != values_.end()) {
    // Equal means same type and same value, so int 1 over bool true is a change. An equal value
    // leaves dirty_ alone and causes no write by flushAll.
    if (it->second == v) return;
    it->second = v;
  } else {
    values_.emplace(std::string(key), v);
  }
  dirty_ = true;
}

void SaveRecord::load() {
  values_.clear();
  dirty_ = false;
  aside_ = Aside::None;
  damaged_.clear();
  removeLeftovers();
  std::string text, what;
  switch (readRegularFile(path_, kMaxBytes, text, what, /*followLink=*/false)) {
    case FileRead::Ok:
      break;
    case FileRead::Missing:
      return;
    case FileRead::Failed: {
      // Unreadable as a whole: what is there is kept for the player, the game starts empty.
      struct stat st {};
      bool there = ::lstat(path_.c_str(), &st) == 0;
      warn(log_, "save file " + path_ + " " + what + "; starting with an empty record" +
                     (there ? "; it is kept aside at the first save" : ""));
      if (there) aside_ = Aside::Move;
      return;
    }
    case FileRead::NotRegular:
    case FileRead::TooBig: {
      // No record of the game looks like this: keep it aside, start empty.
      std::string aside, asideError;
      bool moved = moveAside(aside, asideError);
      warn(log_, "save file " + path_ + " " + what + "; starting with an empty record; " +
                     (moved ? "it was kept as " + aside
                            : "it could not be moved aside (" + asideError +
                                  ") and will not be overwritten"));
      if (!moved) aside_ = Aside::Move;
      return;
    }
  }

  std::vector<std::size_t> badLines;
  std::string firstBad;
  auto bad = [&](std::size_t lineNo, std::string_view line, std::string_view why) {
    if (badLines.empty()) firstBad = std::string(why) + " " + shortQuote(line);
    badLines.push_back(lineNo);
  };

  std::size_t pos = 0, lineNo = 0;
  if (text.empty()) bad(1, "", "is empty:");
  while (pos < text.size()) {
    ++lineNo;
    std::size_t nl = text.find('\n', pos);
    bool terminated = nl != std::string::npos;
    std::string_view line(text.data() + pos, (terminated ? nl : text.size()) - pos);
    pos = terminated ? nl + 1 : text.size();
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (!terminated) {
      // Whatever was being written there did not reach its end.
      bad(lineNo, line, "is cut short:");
      break;
    }
    if (lineNo == 1) {
      if (line != kHeader) bad(lineNo, line, "is not the header \"pelmora-save 1\":");
      continue;
    }
    if (line.empty()) continue;
    std::string key;
    Value v;
    if (!parseLine(line, key, v)) {
      bad(lineNo, line, "is unreadable:");
    } else if (values_.count(key)) {
      bad(lineNo, line, "repeats a key:");
    } else {
      values_.emplace(std::move(key), v);
    }
  }
  if (badLines.empty()) return;

  std::string where = "line " + std::to_string(badLines[0]);
  if (badLines.size() > 1)
    where += " (and " + std::to_string(badLines.size() - 1) + " more line" +
             (badLines.size() > 2 ? "s" : "") + ")";
  std::string msg = "save file " + path_ + ": " + where + " " + firstBad + "; kept " +
                    std::to_string(values_.size()) + " readable key" +
                    (values_.size() == 1 ? "" : "s") + "; ";
  // The readable part is written at once, so that the next start finds it; until it is, the
  // damaged file stays where it is (its readable part is read again at the next start).
  aside_ = Aside::Copy;
  damaged_ = std::move(text);
  dirty_ = true;
  std::string error, keptAs;
  if (commit(error, keptAs)) {
    dirty_ = false;
    msg += "the damaged file was kept as " + keptAs;
  } else {
    lastFlushOk_ = false;
    failReported_ = true;
    msg += "the readable part could not be written (" + error +
           "), so the damaged file stays in place until it can be";
  }
  warn(log_, msg);
}

std::string SaveRecord::tempPath() const {
  return path_ + ".tmp-" + std::to_string(::getpid());
}

// A temporary file is the unfinished write of the process named in it. One whose process is
// gone (killed during a flush) is removed; another writer's is never touched.
void SaveRecord::removeLeftovers() const {
  std::filesystem::path record(path_);
  std::string prefix = record.filename().string() + ".tmp";
  std::error_code ec;
  for (auto it = std::filesystem::directory_iterator(dirOf(path_), ec);
       !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
    std::string name = it->path().filename().string();
    if (name.rfind(prefix, 0) != 0) continue;
    std::string_view rest = std::string_view(name).substr(prefix.size());
    bool gone = rest.empty();  // the name writers used before theirs carried the process
    if (rest.size() > 1 && rest[0] == '-') {
      long long pid = 0;
      auto [end, err] = std::from_chars(rest.data() + 1, rest.data() + rest.size(), pid);
      if (err == std::errc() && end == rest.data() + rest.size() && pid > 0 && pid <= INT_MAX)
        gone = pid == ::getpid() || (::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH);
    }
    struct stat st {};
    if (gone && ::lstat(it->path().c_str(), &st) == 0 && S_ISREG(st.st_mode))
      ::unlink(it->path().c_str());
  }
}

bool SaveRecord::moveAside(std::string& aside, std::string& error) {
  for (int n = 1; n < 100000; ++n) {
    std::string candidate = path_ + ".broken-" + std::to_string(n);
    int err = renameNoReplace(path_, candidate);
    if (err == 0) {
      aside = candidate;
      return true;
    }
    if (err == ENOENT) {
      // Gone since it was found: nothing is in the way any more.
      aside.clear();
      return true;
    }
    if (err != EEXIST) {
      error = std::strerror(err);
      return false;
    }
  }
  error = "too many earlier damaged files";
  return false;
}

// Keeps the damaged record's bytes under a name of their own while the record's name still
// points at them: a second link to the same file (no space needed), or where links cannot be
// made, a copy of the bytes read.
bool SaveRecord::copyAside(std::string& aside, std::string& error) {
  for (int n = 1; n < 100000; ++n) {
    std::string candidate = path_ + ".broken-" + std::to_string(n);
    if (::link(path_.c_str(), candidate.c_str()) == 0) {
      aside = candidate;
      return true;
    }
    int err = errno;
    if (err == EEXIST) continue;
    if (err != EPERM && err != EMLINK && err != EOPNOTSUPP && err != EXDEV && err != ENOENT) {
      error = "cannot keep it as " + candidate + ": " + std::strerror(err);
      return false;
    }
    int fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      error = "cannot write " + candidate + ": " + errnoText();
      return false;
    }
    if (!finishNewFile(fd, damaged_, candidate, error)) return false;
    aside = candidate;
    return true;
  }
  error = "too many earlier damaged files";
  return false;
}

bool SaveRecord::writeTemp(const std::string& tmp, std::string& error) const {
  std::string dir = dirOf(path_);
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  if (ec) {
    error = "cannot create the folder " + dir + ": " + ec.message();
    return false;
  }
  std::string text(kHeader);
  text += '\n';
  for (const auto& [key, v] : values_) {
    text += key;
    if (auto* b = std::get_if<bool>(&v)) {
      text += *b ? " b true\n" : " b false\n";
    } else {
      text += " i " + std::to_string(std::get<int>(v)) + "\n";
    }
  }

  // A fresh file of our own: what an earlier process with our number left there goes first,
  // and O_EXCL never opens a pipe or follows a link left there.
  ::unlink(tmp.c_str());
  int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NONBLOCK | O_CLOEXEC, 0644);
  if (fd < 0) {
    error = "cannot write " + tmp + ": " + errnoText();
    return false;
  }
  return finishNewFile(fd, text, tmp, error);
}

bool SaveRecord::commit(std::string& error, std::string& keptAs) {
  keptAs.clear();
  if (aside_ == Aside::Move) {
    if (!moveAside(keptAs, error)) {
      error = "the damaged file " + path_ + " could not be moved aside (" + error + ")";
      return false;
    }
    aside_ = Aside::None;
  }
  std::string tmp = tempPath();
  if (!writeTemp(tmp, error)) return false;
  if (aside_ == Aside::Copy) {
    if (!copyAside(keptAs, error)) {
      ::unlink(tmp.c_str());
      error = "the damaged file " + path_ + " could not be kept aside (" + error + ")";
      return false;
    }
    aside_ = Aside::None;
    damaged_.clear();
  }
  if (std::rename(tmp.c_str(), path_.c_str()) != 0) {
    error = "cannot replace " + path_ + ": " + errnoText();
    ::unlink(tmp.c_str());
    return false;
  }
  int dfd = ::open(dirOf(path_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    ::fsync(dfd);  // the rename is done; a failed directory sync only weakens durability
    ::close(dfd);
  }
  return true;
}

void SaveRecord::flush() {
  std::string error, keptAs;
  bool ok = commit(error, keptAs);
  if (!keptAs.empty())
    warn(log_, "save file " + path_ + ": the damaged file was kept as " + keptAs);
  lastFlushOk_ = ok;
  if (ok) {
    dirty_ = false;
    failReported_ = false;
    return;
  }
  if (!failReported_) {
    warn(log_, "could not save " + path_ + ": " + error +
                   "; the game goes on and keeps the values in memory");
    failReported_ = true;
  }
}

SaveStore::SaveStore(std::string dir, Log* log) : dir_(std::move(dir)), log_(log) {
  if (dir_.empty()) dir_ = ".";
}

std::string SaveStore::fileName(std::string_view appId) {
  std::string file;
  for (char c : appId) {
    bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
              c == '_' || c == '-' || c == '.';
    file += ok ? c : '_';
  }
  if (file.empty() || file[0] == '.') file.insert(0, "app");
  return file + ".save";
}

SaveRecord& SaveStore::open(std::string_view appId) {
  auto it = records_.find(appId);
  if (it != records_.end()) return *it->second;

  std::string file = fileName(appId);
  if (file != std::string(appId) + ".save")
    warn(log_, "save: the application id " + shortQuote(appId) + " is stored as " + file);
  auto rec = std::make_unique<SaveRecord>(dir_ + "/" + file, log_);
  rec->load();
  SaveRecord& ref = *rec;
  records_.emplace(std::string(appId), std::move(rec));
  return ref;
}

void SaveStore::flushAll() {
  for (auto& [id, rec] : records_)
    if (rec->dirty()) rec->flush();
}

}  // namespace pel
