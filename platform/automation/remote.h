// Automation across processes: a Connection proxies Dispatch calls over a
// Channel. Calls are synchronous; while one side waits for its reply it still
// serves the other side's calls, so a server may call back into an object of
// its client in the middle of a call.
//
// Messages (wire.h encoding, one per frame):
//   root     u8 1, object                the server's application object, sent first
//   invoke   u8 2, u32 call, u64 object, i32 dispid, u8 kind, u32 n, n variants,
//                  u32 m, m × (text name, variant)
//   names    u8 3, u32 call, u64 object, text name
//   result   u8 4, u32 call, variant     reply to invoke / names (its dispid as int32)
//   failure  u8 5, u32 call, u32 code, text description
//   release  u8 6, u64 object, u32 count the peer dropped count references
// An object travels as u8 form, u64 id: form 0 Nothing; form 1 an object of the
// sender, which the receiver wraps in a proxy; form 2 an object of the
// receiver, sent back through a proxy, which arrives as the original object.
// Each side keeps the objects it has sent until the peer releases them, and
// drops them all when the channel closes.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>

#include "automation/channel.h"
#include "automation/dispatch.h"
#include "automation/wire.h"

namespace automation {

class RemoteObject;

class Connection : public std::enable_shared_from_this<Connection>, private ObjectMarshal {
 public:
  static std::shared_ptr<Connection> open(Channel channel);
  ~Connection();

  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  // The socket, for a program that watches it in its own event loop and calls
  // dispatch_incoming when it is readable.
  int fd() const { return channel_.fd(); }
  bool is_open() const { return channel_.is_open(); }
  // Closes the channel and drops the objects the peer held; proxies of the
  // peer's objects raise disconnected from then on.
  void close();

  // Server side: offers the application object, the first message.
  void send_root(const std::shared_ptr<Dispatch>& root);
  // Client side: waits for the server's application object. Raises
  // AutomationError server_exec_failure when the server closes first.
  std::shared_ptr<Dispatch> receive_root();
  // Blocks for one incoming message and handles it; false once the channel has
  // closed (a malformed message closes it too).
  bool dispatch_incoming();

 private:
  friend class RemoteObject;
  struct Export {
    std::shared_ptr<Dispatch> object;
    std::uint32_t references = 0;
  };

  explicit Connection(Channel channel) : channel_(std::move(channel)) {}

  // Calls made by proxies.
  Variant remote_invoke(std::uint64_t object, DispId id, InvokeKind kind, std::span<const Variant> args,
                        std::span<const NamedArg> named);
  DispId remote_id_of_name(std::uint64_t object, std::string_view name);
  void release_import(std::uint64_t object, std::uint32_t references) noexcept;

  Variant round_trip(const Writer& request, std::uint32_t call);
  // The next frame; closes and raises disconnected at the end of the stream.
  std::vector<std::byte> receive_frame();
  void send(const Writer& message);
  void handle(std::uint8_t type, Reader& in);
  void handle_invoke(Reader& in);
  void handle_names(Reader& in);
  void handle_release(Reader& in);
  void reply(std::uint32_t call, const std::function<Variant()>& body);
  [[noreturn]] void protocol_error(const std::string& why);

  void write_object(Writer& out, const std::shared_ptr<Dispatch>& object) override;
  std::shared_ptr<Dispatch> read_object(Reader& in) override;

  Channel channel_;
  std::uint32_t next_call_ = 1;
  std::uint64_t next_export_ = 1;
  std::unordered_map<std::uint64_t, Export> exports_;
  std::unordered_map<const Dispatch*, std::uint64_t> export_ids_;
  std::unordered_map<std::uint64_t, std::weak_ptr<RemoteObject>> imports_;
};

// The local server's loop: offers `root` over the channel and serves calls
// until the client closes it. Then returns stay_running(): true when the
// program should go on (an application made visible stays for its user),
// false when it should exit.
bool serve(Channel channel, const std::shared_ptr<Dispatch>& root, const std::function<bool()>& stay_running);

}  // namespace automation
