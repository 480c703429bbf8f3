#include "app/password_input.h"

#include <termios.h>
#include <unistd.h>

#include <iostream>

namespace sheethost::app {

namespace {

// Turns the terminal's echo off while it lives.
class NoEcho {
 public:
  NoEcho() {
    if (::tcgetattr(STDIN_FILENO, &saved_) != 0) return;
    termios quiet = saved_;
    quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    // TCSANOW, not TCSAFLUSH: a password typed ahead must not be thrown away.
    active_ = ::tcsetattr(STDIN_FILENO, TCSANOW, &quiet) == 0;
  }
  ~NoEcho() {
    if (active_) ::tcsetattr(STDIN_FILENO, TCSANOW, &saved_);
  }
  NoEcho(const NoEcho&) = delete;
  NoEcho& operator=(const NoEcho&) = delete;

 private:
  termios saved_{};
  bool active_ = false;
};

}  // namespace

std::string read_password(const std::string& file) {
  std::string line;
  if (::isatty(STDIN_FILENO)) {
    std::cerr << "Password for " << file << " (empty for none): " << std::flush;
    const NoEcho quiet;
    std::getline(std::cin, line);
    std::cerr << std::endl;
  } else {
    std::getline(std::cin, line);
  }
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

}  // namespace sheethost::app
