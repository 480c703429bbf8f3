/*
 * Frames a Unix stream socket: send writes a native-order 32-bit length and then the payload, and
 * receive reads a length, checks it against max_frame, then reads that many bytes. read_fully and
 * write_fully absorb short transfers and EINTR. A Channel owns its descriptor and gives it up on
 * close, move or release.
 */
#include "automation/channel.h"

#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string>

#include "automation/error.h"

namespace automation {

namespace {

// Reads exactly `size` bytes; false at end of stream.
bool read_fully(int fd, std::byte* data, std::size_t size) {
  // recv may return fewer bytes than asked for, so it loops until the whole block has arrived.
  while (size > 0) {
    const ssize_t n = ::recv(fd, data, size, 0);
    if (n < 0 && errno == EINTR) continue;
    // ECONNRESET is treated like an orderly close, so a peer that died reads as end of stream
    // rather than as an error.
    if (n < 0 && errno != ECONNRESET)
      throw AutomationError(codes::disconnected, std::string("automation channel: ") + std::strerror(errno));
    if (n <= 0) return false;
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

void write_fully(int fd, const std::byte* data, std::size_t size) {
  while (size > 0) {
    // MSG_NOSIGNAL: a peer that has gone is an error here, not SIGPIPE.
    const ssize_t n = ::send(fd, data, size, MSG_NOSIGNAL);
    // An interrupted send is retried; a short send advances through the buffer.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0)
      throw AutomationError(codes::disconnected, std::string("automation channel: ") + std::strerror(errno));
    data += n;
    size -= static_cast<std::size_t>(n);
  }
}

}  // namespace

std::pair<Channel, Channel> Channel::pair() {
  int fds[2];
  // SOCK_CLOEXEC keeps both ends out of programs exec'd later; spawn_detached clears the flag only
  // on the end it hands over.
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0)
    throw AutomationError(codes::failed, std::string("socketpair: ") + std::strerror(errno));
  return {Channel(fds[0]), Channel(fds[1])};
}

Channel& Channel::operator=(Channel&& other) noexcept {
  // Without this check a self-move would close the socket first and then take the -1 that close
  // left behind.
  if (this != &other) {
    close();
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

void Channel::close() {
  // fd_ becomes -1 before the descriptor is closed, so a second close or the destructor does
  // nothing.
  if (fd_ >= 0) ::close(std::exchange(fd_, -1));
}

void Channel::send(std::span<const std::byte> frame) {
  if (!is_open()) throw AutomationError(codes::disconnected, "automation channel is closed");
  // The limit is checked before anything is written, so a rejected frame leaves the stream in
  // step. Since max_frame is 256 MiB, the cast to 32 bits below cannot truncate.
  if (frame.size() > max_frame) throw AutomationError(codes::invalid_argument, "automation message too large");
  const auto length = static_cast<std::uint32_t>(frame.size());
  std::byte header[sizeof length];
  std::memcpy(header, &length, sizeof length);
  write_fully(fd_, header, sizeof header);
  write_fully(fd_, frame.data(), frame.size());
}

std::optional<std::vector<std::byte>> Channel::receive() {
  if (!is_open()) return std::nullopt;
  std::uint32_t length = 0;
  std::byte header[sizeof length];
  // An orderly close between frames ends here with nullopt.
  if (!read_fully(fd_, header, sizeof header)) return std::nullopt;
  std::memcpy(&length, header, sizeof length);
  // The length is checked before allocating, so a corrupt header cannot request up to 4 GiB. A
  // zero length gives an empty frame.
  if (length > max_frame) throw AutomationError(codes::invalid_data, "automation message too large");
  std::vector<std::byte> frame(length);
  // A peer that closes mid-frame loses the partial frame, and receive reports nullopt.
  if (!read_fully(fd_, frame.data(), frame.size())) return std::nullopt;
  return frame;
}

}  // namespace automation
