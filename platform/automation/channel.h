// One end of an automation channel: a connected Unix stream socket that
// carries frames, each a 32-bit length in native byte order (both ends run on
// one machine) followed by that many bytes.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <utility>
#include <vector>

namespace automation {

class Channel {
 public:
  // The largest frame either end accepts.
  static constexpr std::size_t max_frame = 256u << 20;

  // Takes ownership of a connected socket.
  explicit Channel(int fd) : fd_(fd) {}
  // Two connected ends (close-on-exec).
  static std::pair<Channel, Channel> pair();

  Channel(Channel&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  Channel& operator=(Channel&& other) noexcept;
  ~Channel() { close(); }

  int fd() const { return fd_; }
  bool is_open() const { return fd_ >= 0; }
  void close();
  // Gives up ownership of the socket.
  int release() { return std::exchange(fd_, -1); }

  // Sends one frame. Raises AutomationError disconnected when the peer has gone.
  void send(std::span<const std::byte> frame);
  // Blocks for the next frame; nullopt when the peer has closed the channel
  // (or died in the middle of a frame). Raises AutomationError invalid_data
  // for a frame over max_frame.
  std::optional<std::vector<std::byte>> receive();

 private:
  int fd_;
};

}  // namespace automation
