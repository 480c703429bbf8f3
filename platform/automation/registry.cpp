/*
 * Reads, rewrites and queries the tab-separated class registry file. read_registry loads the whole
 * file and parses each non-comment line into a ClassRecord. write_registry renders the records
 * into a temporary file beside the target, syncs it and renames it over the target. register_class
 * and unregister_class read, modify and write under an exclusive flock on a sibling ".lock" file,
 * while find_class reads without the lock and depends on the rename to see a whole file.
 */
#include "automation/registry.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include "automation/error.h"

namespace automation {

namespace fs = std::filesystem;

namespace {

std::string lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// Any kind other than in_process is written as "local".
std::string_view kind_text(ServerKind kind) { return kind == ServerKind::in_process ? "inproc" : "local"; }

std::string errno_text() { return std::strerror(errno); }

// Splits off three tab-terminated fields; everything after the third tab, tabs included, is the
// path, so "{id}\tA.B\tlocal\t/x\ty" gives the path "/x\ty".
ClassRecord parse_line(const std::string& line, const fs::path& file, int number) {
  const auto invalid = [&](const std::string& why) {
    return AutomationError(codes::registry_invalid, file.string() + ":" + std::to_string(number) + ": " + why);
  };
  std::string_view rest = line;
  std::string_view fields[3];
  for (auto& field : fields) {
    const auto tab = rest.find('\t');
    if (tab == std::string_view::npos) throw invalid("expected four tab-separated fields");
    field = rest.substr(0, tab);
    rest.remove_prefix(tab + 1);
  }
  ClassRecord record{.class_id = {}, .prog_id = std::string(fields[1]), .kind = ServerKind::local, .path = rest};
  try {
    // A malformed class id is reported again as registry_invalid, prefixed with the file and line.
    record.class_id = ClassId::parse(fields[0]);
  } catch (const AutomationError& e) {
    throw invalid(e.description());
  }
  if (fields[2] == "inproc")
    record.kind = ServerKind::in_process;
  else if (fields[2] != "local")
    throw invalid("unknown server kind \"" + std::string(fields[2]) + "\"");
  if (record.prog_id.empty()) throw invalid("empty ProgID");
  if (!record.path.is_absolute()) throw invalid("server path is not absolute");
  return record;
}

// The ProgID may not contain a tab, which would shift the fields. Neither field may contain a line
// break, which would split the record; the path may contain tabs because it is the last field.
void check_writable(const ClassRecord& r) {
  if (r.prog_id.empty() || r.prog_id.find_first_of("\t\r\n") != std::string::npos)
    throw AutomationError(codes::invalid_argument, "ProgID \"" + r.prog_id + "\" is empty or holds a tab or line break");
  if (!r.path.is_absolute() || r.path.string().find_first_of("\r\n") != std::string::npos)
    throw AutomationError(codes::invalid_argument,
                          "server path \"" + r.path.string() + "\" is not absolute or holds a line break");
}

// Holds an exclusive lock beside the registry for one read-modify-write, so
// two servers registering at once do not lose each other's record.
class UpdateLock {
 public:
  explicit UpdateLock(const fs::path& file) {
    std::error_code ignored;
    // Errors are ignored here; a missing directory surfaces as the open failure below.
    fs::create_directories(file.parent_path(), ignored);
    const fs::path lock_file = file.string() + ".lock";
    // The lock is taken on a separate file because write_registry replaces the registry file
    // itself with rename, and a lock on the old file would not cover the new one.
    fd_ = ::open(lock_file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    // flock blocks until any other holder lets go.
    if (fd_ < 0 || ::flock(fd_, LOCK_EX) != 0) {
      // errno is saved before close can change it.
      const std::string why = errno_text();
      if (fd_ >= 0) ::close(fd_);
      throw AutomationError(codes::registry_write, "cannot lock " + lock_file.string() + ": " + why);
    }
  }
  // Closing the descriptor releases the lock.
  ~UpdateLock() { ::close(fd_); }
  UpdateLock(const UpdateLock&) = delete;
  UpdateLock& operator=(const UpdateLock&) = delete;

 private:
  int fd_;
};

fs::path home_directory() {
  // HOME is used when set and non-empty; otherwise the password database entry for the real user
  // is used.
  if (const char* home = std::getenv("HOME"); home && *home) return home;
  if (const passwd* entry = ::getpwuid(::getuid()); entry && entry->pw_dir) return entry->pw_dir;
  throw AutomationError(codes::registry_read, "no home directory for the class registry");
}

}  // namespace

fs::path registry_path() {
  // A non-empty AUTOMATION_REGISTRY overrides everything; it is read again on every call.
  if (const char* file = std::getenv("AUTOMATION_REGISTRY"); file && *file) return file;
  fs::path data_home;
  // A relative XDG_DATA_HOME is invalid and ignored.
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg && fs::path(xdg).is_absolute())
    data_home = xdg;
  else
    data_home = home_directory() / ".local" / "share";
  // With HOME=/h and no usable XDG_DATA_HOME this is /h/.local/share/automation/registry.
  return data_home / "automation" / "registry";
}

std::vector<ClassRecord> read_registry(const fs::path& file) {
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    // A registry that does not exist yet reads as empty, so the first registration creates it.
    if (errno == ENOENT) return {};
    throw AutomationError(codes::registry_read, "cannot read " + file.string() + ": " + errno_text());
  }
  std::string content;
  char buffer[4096];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    // A read interrupted by a signal is retried rather than treated as an error.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      const std::string why = errno_text();
      ::close(fd);
      throw AutomationError(codes::registry_read, "cannot read " + file.string() + ": " + why);
    }
    if (n == 0) break;
    content.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fd);

  std::vector<ClassRecord> records;
  std::istringstream lines(content);
  std::string line;
  // number counts every line, skipped ones included, so an error names the line as it appears in
  // the file.
  for (int number = 1; std::getline(lines, line); ++number) {
    // A line holding only spaces is not skipped, so it fails to parse.
    if (line.empty() || line[0] == '#') continue;
    records.push_back(parse_line(line, file, number));
  }
  return records;
}

void write_registry(const fs::path& file, const std::vector<ClassRecord>& records) {
  std::ostringstream text;
  text << "# automation class registry: class id, ProgID, inproc|local, server path\n";
  for (const ClassRecord& r : records) {
    // Each record is validated before anything touches the disk, so one bad record leaves the file
    // as it was.
    check_writable(r);
    text << r.class_id.to_string() << '\t' << r.prog_id << '\t' << kind_text(r.kind) << '\t' << r.path.string()
         << '\n';
  }
  const std::string content = text.str();

  std::error_code ignored;
  if (file.has_parent_path()) fs::create_directories(file.parent_path(), ignored);
  // The process id keeps writers in different processes from sharing one temporary file.
  const fs::path temporary = file.string() + ".tmp." + std::to_string(::getpid());
  const auto fail = [&](const std::string& what) {
    // errno is read before the remove call can change it.
    const std::string why = errno_text();
    fs::remove(temporary, ignored);
    return AutomationError(codes::registry_write, what + " " + file.string() + ": " + why);
  };
  const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0)
    throw AutomationError(codes::registry_write,
                          "cannot create a temporary file for " + file.string() + ": " + errno_text());
  std::size_t written = 0;
  while (written < content.size()) {
    const ssize_t n = ::write(fd, content.data() + written, content.size() - written);
    if (n < 0 && errno == EINTR) continue;
    // A zero-byte write is treated as a failure so that the loop cannot spin forever.
    if (n <= 0) {
      ::close(fd);
      throw fail("cannot write");
    }
    written += static_cast<std::size_t>(n);
  }
  // The content reaches the disk before the rename makes it the registry.
  if (::fsync(fd) != 0) {
    ::close(fd);
    throw fail("cannot flush");
  }
  ::close(fd);
  // The temporary file sits in the same directory, so rename replaces the file in one step and
  // readers see the old file or the new one.
  if (::rename(temporary.c_str(), file.c_str()) != 0) throw fail("cannot replace");
}

void register_class(const ClassRecord& record) {
  // Checked before the lock is taken, so an invalid record never touches the file.
  check_writable(record);
  const fs::path file = registry_path();
  UpdateLock lock(file);
  std::vector<ClassRecord> records = read_registry(file);
  std::erase_if(records, [&](const ClassRecord& r) {
    // A re-registration also moves the class's record to the end of the file.
    return r.class_id == record.class_id || lower(r.prog_id) == lower(record.prog_id);
  });
  records.push_back(record);
  write_registry(file, records);
}

bool unregister_class(const ClassId& class_id) {
  const fs::path file = registry_path();
  UpdateLock lock(file);
  std::vector<ClassRecord> records = read_registry(file);
  // The file is rewritten only when a record was actually removed.
  if (std::erase_if(records, [&](const ClassRecord& r) { return r.class_id == class_id; }) == 0) return false;
  write_registry(file, records);
  return true;
}

// Re-reads the file on every call without the lock; the first record whose ProgID matches wins.
std::optional<ClassRecord> find_class(std::string_view prog_id) {
  const std::string key = lower(prog_id);
  for (ClassRecord& r : read_registry(registry_path()))
    if (lower(r.prog_id) == key) return std::move(r);
  return std::nullopt;
}

}  // namespace automation
