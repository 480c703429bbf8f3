/*
 * Creates objects from class records in one of two ways. An in-process server is a shared library
 * opened with dlopen and kept in a process-wide list; it is asked through its DllGetClassObject
 * entry point for a class factory, which makes the object. A local server is an executable started
 * detached, holding one end of a socket pair; the object it offers first on that channel comes
 * back through a Connection. The ProgID overload looks the record up first. free_unused_libraries
 * closes and forgets listed libraries whose DllCanUnloadNow returns ok.
 */
#include "automation/activation.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "automation/channel.h"
#include "automation/error.h"
#include "automation/remote.h"
#include "automation/server_abi.h"

namespace automation {

namespace {

// How long a starting local server may take to offer its object.
constexpr int start_timeout_ms = 60'000;

// One opened library and its two resolved entry points; the handle stays open until
// free_unused_libraries drops the entry.
struct Library {
  std::string path;
  void* handle;
  DllGetClassObjectFunction get_class_object;
  DllCanUnloadNowFunction can_unload_now;
};

// The libraries loaded so far; loading one again reuses it.
std::vector<Library>& libraries() {
  // A function-local static, so the list exists on first use whatever the order of static
  // initialization.
  static std::vector<Library> loaded;
  return loaded;
}

Library& load_library(const std::string& path) {
  // Paths are compared as strings exactly, so one file reached under two spellings gets two
  // entries.
  for (Library& library : libraries())
    if (library.path == path) return library;
  // RTLD_NOW resolves every symbol at load, so a library with an unresolvable dependency fails
  // here, not at its first call. RTLD_LOCAL keeps its symbols from binding libraries loaded later.
  void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    const char* why = ::dlerror();
    throw AutomationError(codes::module_not_found, "cannot load " + path + ": " + (why ? why : "unknown error"));
  }
  auto get_class_object = reinterpret_cast<DllGetClassObjectFunction>(::dlsym(handle, "DllGetClassObject"));
  auto can_unload_now = reinterpret_cast<DllCanUnloadNowFunction>(::dlsym(handle, "DllCanUnloadNow"));
  if (!get_class_object || !can_unload_now) {
    ::dlclose(handle);
    throw AutomationError(codes::error_in_dll, path + " lacks DllGetClassObject or DllCanUnloadNow");
  }
  return libraries().emplace_back(Library{path, handle, get_class_object, can_unload_now});
}

std::shared_ptr<Dispatch> create_in_process(const ClassRecord& record) {
  const Library& library = load_library(record.path.string());
  ClassFactory* raw_factory = nullptr;
  const Status status = library.get_class_object(&record.class_id, &raw_factory);
  // Ownership is taken before the status is checked, so a factory handed back along with a failure
  // status is still destroyed on the throw below.
  const std::unique_ptr<ClassFactory> factory(raw_factory);
  if (!succeeded(status)) {
    // Taking the description clears this thread's slot, so it cannot attach to a later, unrelated
    // failure.
    std::string description = take_error_info();
    if (description.empty()) description = record.path.string() + " does not serve " + record.class_id.to_string();
    throw AutomationError(status, std::move(description));
  }
  if (!factory) throw AutomationError(codes::error_in_dll, record.path.string() + " handed out no class factory");
  auto object = factory->create_instance();
  if (!object) throw AutomationError(codes::unexpected, "the factory of " + record.prog_id + " created nothing");
  return object;
}

std::string errno_text(int error) { return std::strerror(error); }

// Starts the server detached (a grandchild in its own session, so it may
// outlive us and nobody has to reap it) with `server_fd` open. An exec failure
// comes back as an errno through a close-on-exec pipe, which success closes
// empty.
void spawn_detached(const std::string& path, int server_fd) {
  // argv is built before fork because the child may only make async-signal-safe calls, and
  // std::to_string allocates.
  const std::string fd_text = std::to_string(server_fd);
  const std::string fd_option(automation_fd_option);
  char* const argv[] = {const_cast<char*>(path.c_str()), const_cast<char*>(fd_option.c_str()),
                        const_cast<char*>(fd_text.c_str()), nullptr};
  // With O_CLOEXEC the write end closes by itself when exec succeeds, so the parent reads end of
  // stream instead of an errno.
  int status_pipe[2];
  if (::pipe2(status_pipe, O_CLOEXEC) != 0)
    throw AutomationError(codes::server_exec_failure, "pipe: " + errno_text(errno));

  const pid_t child = ::fork();
  if (child < 0) {
    const int error = errno;
    ::close(status_pipe[0]);
    ::close(status_pipe[1]);
    throw AutomationError(codes::server_exec_failure, "fork: " + errno_text(error));
  }
  if (child == 0) {
    // Only async-signal-safe calls from here on: the caller may have threads.
    ::setsid();
    // The intermediate child exits at once and the parent reaps it below. The grandchild is
    // reparented away from us and, not being a session leader, cannot acquire a controlling
    // terminal.
    if (::fork() != 0) ::_exit(0);
    const int null = ::open("/dev/null", O_RDONLY);
    if (null >= 0) ::dup2(null, STDIN_FILENO);
    ::fcntl(server_fd, F_SETFD, 0);
    ::execv(argv[0], argv);
    // Reached only when execv failed; errno is saved first because write may change it.
    const int error = errno;
    [[maybe_unused]] auto ignored = ::write(status_pipe[1], &error, sizeof error);
    ::_exit(127);
  }
  ::close(status_pipe[1]);
  int child_status = 0;
  // The intermediate child exits straight away, so this wait is short; it is retried on EINTR.
  while (::waitpid(child, &child_status, 0) < 0 && errno == EINTR) {
  }
  int exec_error = 0;
  ssize_t n;
  // Blocks until the grandchild's exec closes the pipe (n == 0) or an errno arrives. For a path
  // that does not exist, ENOENT yields "cannot start PATH: No such file or directory".
  while ((n = ::read(status_pipe[0], &exec_error, sizeof exec_error)) < 0 && errno == EINTR) {
  }
  ::close(status_pipe[0]);
  if (n > 0) throw AutomationError(codes::server_exec_failure, "cannot start " + path + ": " + errno_text(exec_error));
}

std::shared_ptr<Dispatch> create_local(const ClassRecord& record) {
  auto [client, server] = Channel::pair();
  spawn_detached(record.path.string(), server.fd());
  // Dropping our copy of the server end means the client sees a hang-up once the server exits,
  // instead of waiting out the timeout.
  server.close();
  pollfd ready{.fd = client.fd(), .events = POLLIN, .revents = 0};
  int n;
  // Waits up to start_timeout_ms for the server's first frame, retrying on EINTR. A hang-up also
  // wakes poll with n > 0 and is left to the connection to report.
  while ((n = ::poll(&ready, 1, start_timeout_ms)) < 0 && errno == EINTR) {
  }
  if (n == 0) throw AutomationError(codes::server_exec_failure, record.path.string() + " did not answer");
  return Connection::open(std::move(client))->receive_root();
}

}  // namespace

std::shared_ptr<Dispatch> create_object(const ClassRecord& record) {
  // Any kind other than in_process is started as a local server.
  return record.kind == ServerKind::in_process ? create_in_process(record) : create_local(record);
}

std::shared_ptr<Dispatch> create_object(std::string_view prog_id) {
  const auto record = find_class(prog_id);
  if (!record) throw AutomationError(codes::class_not_registered, "class \"" + std::string(prog_id) + "\" is not registered");
  return create_object(*record);
}

void free_unused_libraries() {
  // Only codes::ok lets a library go. ok_false or a failure status keeps it loaded, and a removed
  // library is loaded again by its next create_object.
  std::erase_if(libraries(), [](const Library& library) {
    if (library.can_unload_now() != codes::ok) return false;
    ::dlclose(library.handle);
    return true;
  });
}

}  // namespace automation
