// Waiting for a server process to end, for tests of local servers.
#pragma once

#include <chrono>
#include <fstream>
#include <string>
#include <thread>

// A process that has ended, or ended and waits to be reaped by whoever
// inherited it, counts as gone.
inline bool process_gone(int pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text;
  if (!std::getline(stat, text)) return true;
  const auto close = text.rfind(')');
  return close == std::string::npos || text.substr(close + 2, 1) == "Z";
}

inline bool gone_within(int pid, std::chrono::milliseconds limit) {
  using namespace std::chrono_literals;
  for (auto waited = 0ms; waited < limit; waited += 20ms) {
    if (process_gone(pid)) return true;
    std::this_thread::sleep_for(20ms);
  }
  return process_gone(pid);
}
