/*
 * Saves and loads workbooks as JSON text, sealed with the password envelope whenever a password is
 * given. save serialises first, then writes into a uniquely named temporary file beside the
 * target, syncs it to disk, renames it over the target and syncs the directory. A failure before
 * the rename leaves the target untouched, and the temporary file's destructor deletes the file.
 * load reads the whole file, and load_from_text unseals it only if is_sealed says so. Envelope
 * errors become truncated or wrong_password_or_altered, and system call failures become io errors
 * naming the path.
 */
#include "file/workbook_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

#include "file/password_envelope.h"
#include "file/workbook_json.h"

namespace sheethost::file {
namespace {

using Kind = WorkbookFileError::Kind;
namespace fs = std::filesystem;

[[noreturn]] void fail_io(const std::string& doing, const fs::path& path, int error) {
  throw WorkbookFileError(Kind::io, "cannot " + doing + " '" + path.string() + "': " + std::strerror(error));
}

std::string read_file(const fs::path& path) {
  // A directory opens here, but its read then fails, so it still ends in an io error that names
  // the path.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) fail_io("open", path, errno);
  std::string bytes;
  char buffer[1 << 16];
  while (true) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      // errno is saved before close, which could change it.
      const int error = errno;
      ::close(fd);
      fail_io("read", path, error);
    }
    if (n == 0) break;
    bytes.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return bytes;
}

// A temporary file beside the target, removed unless it was renamed over it.
class TemporaryFile {
 public:
  explicit TemporaryFile(const fs::path& target) {
    static std::atomic<unsigned> counter{0};
    // O_EXCL refuses names that already exist, so on EEXIST the loop tries the next counter value,
    // up to attempt 100. The process id and the process-wide counter keep names apart between
    // processes and threads.
    for (int attempt = 0; fd_ < 0; ++attempt) {
      path_ = target.string() + ".saving-" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
      fd_ = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
      if (fd_ < 0 && (errno != EEXIST || attempt == 100)) fail_io("save", target, errno);
    }
  }
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;
  // If commit threw or was never called, the temporary file is unlinked. After a successful rename
  // its name belongs to the target and is left alone.
  ~TemporaryFile() {
    if (fd_ >= 0) ::close(fd_);
    if (!renamed_) ::unlink(path_.c_str());
  }

  // Writes everything, flushes it to the disk and renames the file to `target`.
  void commit(std::string_view bytes, const fs::path& target) {
    // A replaced file keeps its permissions.
    struct stat old;
    // Only the permission bits, mask 07777, are copied. When there is no old file, the mode from
    // open and the umask stays.
    if (::stat(target.c_str(), &old) == 0) ::fchmod(fd_, old.st_mode & 07777);
    while (!bytes.empty()) {
      const ssize_t n = ::write(fd_, bytes.data(), bytes.size());
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) fail_io("save", target, errno);
      // write may take only part of the bytes, so the loop goes on from where it stopped.
      bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    // The contents are synced before the rename, so the target never names a file whose data is
    // not yet on disk.
    if (::fsync(fd_) != 0) fail_io("save", target, errno);
    const int closed = ::close(fd_);
    // fd_ is cleared before close's result is checked, so the destructor never closes it a second
    // time.
    fd_ = -1;
    if (closed != 0) fail_io("save", target, errno);
    if (::rename(path_.c_str(), target.c_str()) != 0) fail_io("save", target, errno);
    renamed_ = true;
  }

 private:
  std::string path_;
  int fd_ = -1;
  bool renamed_ = false;
};

// Makes the rename itself durable; the save has happened either way.
void sync_directory(const fs::path& target) {
  // A bare file name such as "book.wb" has no parent path, so the current directory is synced.
  const fs::path dir = target.has_parent_path() ? target.parent_path() : fs::path(".");
  const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

}  // namespace

std::string save_to_text(engine::Workbook& book, std::string_view password) {
  std::string json = workbook_to_json(book);
  // An empty password saves plain JSON.
  return password.empty() ? json : seal(json, password);
}

std::unique_ptr<engine::Workbook> load_from_text(std::string_view bytes, std::string_view password) {
  if (!is_sealed(bytes)) return workbook_from_json(bytes);
  if (password.empty()) throw WorkbookFileError(Kind::password_required, "the workbook is protected by a password");
  std::string json;
  try {
    json = unseal(bytes, password);
  } catch (const EnvelopeError& e) {
    // Only truncated keeps its own kind. Every other envelope error, including not_sealed, is
    // reported as wrong_password_or_altered.
    throw WorkbookFileError(
        e.kind() == EnvelopeError::Kind::truncated ? Kind::truncated : Kind::wrong_password_or_altered, e.what());
  }
  return workbook_from_json(json);
}

void save(engine::Workbook& book, const fs::path& path, std::string_view password) {
  // Serialising comes before creating the temporary file, so invalid content fails the save
  // without touching the directory.
  const std::string bytes = save_to_text(book, password);
  TemporaryFile temporary(path);
  temporary.commit(bytes, path);
  sync_directory(path);
}

std::unique_ptr<engine::Workbook> load(const fs::path& path, std::string_view password) {
  return load_from_text(read_file(path), password);
}

}  // namespace sheethost::file
