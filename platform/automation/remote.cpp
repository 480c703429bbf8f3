/*
 * Carries Dispatch calls over a Channel between two peers; each side exports its own objects and
 * sees the other's through RemoteObject proxies. Every frame starts with a message type byte.
 * Requests carry a call number that the reply must echo, and round_trip serves the peer's incoming
 * requests while it waits, so calls can nest in both directions. Objects cross the channel as a
 * form byte and a 64-bit id: exports_ counts the references the peer holds to each local object,
 * imports_ maps the peer's ids to weak proxies, and a proxy's destructor returns its count. Any
 * malformed frame or channel failure closes the connection and drops every export.
 */
#include "automation/remote.h"

#include <cctype>
#include <string>

#include "automation/error.h"

namespace automation {

namespace {

// result and failure are only valid as replies to an outstanding call.
enum Message : std::uint8_t { root = 1, invoke = 2, names = 3, result = 4, failure = 5, release = 6 };
// Named from the writer's side: senders is an object exported by the side writing the message, and
// receivers is an object the reader exported, coming back to it.
enum ObjectForm : std::uint8_t { nothing = 0, senders = 1, receivers = 2 };

std::string lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

AutomationError gone() { return AutomationError(codes::disconnected, "the object's server has disconnected"); }

}  // namespace

// A peer's object seen through the connection. It holds `references` of the
// peer's exports and hands them back when it dies.
class RemoteObject final : public Dispatch {
 public:
  // Starts with one reference because read_object creates the proxy for the first reference it
  // receives.
  RemoteObject(std::shared_ptr<Connection> connection, std::uint64_t id)
      : connection_(std::move(connection)), id_(id) {}
  // Returns every reference this proxy collected in a single release message.
  ~RemoteObject() override { connection_->release_import(id_, references_); }

  // Each proxy asks the peer once per name, regardless of letter case; a failed lookup throws
  // before anything is cached.
  DispId id_of_name(std::string_view name) override {
    std::string key = lower(name);
    if (const auto it = names_.find(key); it != names_.end()) return it->second;
    const DispId id = connection_->remote_id_of_name(id_, name);
    names_.emplace(std::move(key), id);
    return id;
  }

  Variant invoke(DispId id, InvokeKind kind, std::span<const Variant> args,
                 std::span<const NamedArg> named) override {
    return connection_->remote_invoke(id_, id, kind, args, named);
  }

  const Connection* connection() const { return connection_.get(); }
  std::uint64_t id() const { return id_; }
  // Each further receipt of the same id adds one, matching the reference the peer counted when it
  // sent that id.
  void add_reference() { ++references_; }

 private:
  std::shared_ptr<Connection> connection_;
  std::uint64_t id_;
  std::uint32_t references_ = 1;
  std::unordered_map<std::string, DispId> names_;  // late-binding cache, lower-case names
};

std::shared_ptr<Connection> Connection::open(Channel channel) {
  // The connection must be owned by a shared_ptr, because its methods call shared_from_this.
  return std::shared_ptr<Connection>(new Connection(std::move(channel)));
}

Connection::~Connection() { close(); }

void Connection::close() {
  // The channel closes first, so code that runs while exports are dropped finds the connection
  // closed.
  channel_.close();
  // Dropping an export may run destructors that reach back into this
  // connection, so the tables are emptied before the objects go.
  auto dropped = std::move(exports_);
  // A moved-from map is only valid in an unspecified state, so it is cleared explicitly.
  exports_.clear();
  export_ids_.clear();
  dropped.clear();
}

void Connection::send(const Writer& message) {
  try {
    channel_.send(message.bytes());
  } catch (const AutomationError&) {
    // Any send failure ends the connection before the error propagates.
    close();
    throw;
  }
}

// Never returns: it always closes the connection and throws invalid_data.
void Connection::protocol_error(const std::string& why) {
  close();
  throw AutomationError(codes::invalid_data, "automation channel closed: " + why);
}

void Connection::send_root(const std::shared_ptr<Dispatch>& object) {
  Writer out;
  out.u8(root);
  write_object(out, object);
  send(out);
}

std::shared_ptr<Dispatch> Connection::receive_root() {
  // self keeps the connection alive while close() drops exports whose destructors may release the
  // last outside owner.
  const auto self = shared_from_this();
  std::vector<std::byte> frame;
  try {
    frame = receive_frame();
  } catch (const AutomationError& e) {
    if (e.code() != codes::disconnected) throw;
    // The peer quitting before sending its root counts as a server start failure rather than a
    // disconnection.
    throw AutomationError(codes::server_exec_failure, "the server closed its channel before offering its object");
  }
  Reader in(frame);
  try {
    if (in.u8() != root) protocol_error("expected the server's object first");
    auto object = read_object(in);
    in.expect_end();
    // A client needs an object to talk to, so a Nothing root is a protocol error.
    if (!object) protocol_error("the server offered Nothing");
    return object;
  } catch (const AutomationError&) {
    close();
    throw;
  }
}

bool Connection::dispatch_incoming() {
  const auto self = shared_from_this();
  try {
    const auto frame = channel_.receive();
    if (!frame) {
      close();
      return false;
    }
    Reader in(*frame);
    const std::uint8_t type = in.u8();
    // In the serving loop no call of ours is outstanding, so any reply is stray.
    if (type == result || type == failure) protocol_error("a reply with no call waiting");
    handle(type, in);
    // Handling the message may have closed the connection, for example when sending a reply fails.
    return is_open();
  } catch (const AutomationError&) {
    // Malformed input, or the peer went while we replied: either way the
    // channel is finished.
    close();
    return false;
  }
}

// Channel errors become invalid_data through protocol_error; a clean end of stream becomes
// disconnected.
std::vector<std::byte> Connection::receive_frame() {
  std::optional<std::vector<std::byte>> frame;
  try {
    frame = channel_.receive();
  } catch (const AutomationError& e) {
    protocol_error(e.description());
  }
  if (!frame) {
    close();
    throw gone();
  }
  return std::move(*frame);
}

Variant Connection::round_trip(const Writer& request, std::uint32_t call) {
  send(request);
  for (;;) {
    const std::vector<std::byte> frame = receive_frame();
    Reader in(frame);
    Status code = codes::ok;
    std::string description;
    try {
      const std::uint8_t type = in.u8();
      if (type != result && type != failure) {
        // The peer calls us while it works on our request.
        handle(type, in);
        continue;
      }
      // Calls nest strictly, so the next reply must belong to the innermost outstanding call,
      // which is this one.
      if (in.u32() != call) protocol_error("a reply to another call");
      if (type == result) {
        Variant value = read_variant(in, *this);
        in.expect_end();
        return value;
      }
      code = in.u32();
      description = in.text();
      in.expect_end();
    } catch (const AutomationError& e) {
      // What escapes here is a malformed message or a channel gone, never the
      // callee's own failure: reply() carries those across.
      if (e.code() == codes::invalid_data) close();
      throw;
    }
    // The callee's failure is raised again with its own code and description.
    throw AutomationError(code, std::move(description));
  }
}

Variant Connection::remote_invoke(std::uint64_t object, DispId id, InvokeKind kind, std::span<const Variant> args,
                                  std::span<const NamedArg> named) {
  const auto self = shared_from_this();
  if (!is_open()) throw gone();
  // Each request takes the next number, which the matching reply must echo.
  const std::uint32_t call = next_call_++;
  Writer out;
  out.u8(invoke);
  out.u32(call);
  out.u64(object);
  out.i32(id);
  out.u8(static_cast<std::uint8_t>(kind));
  out.u32(static_cast<std::uint32_t>(args.size()));
  // Objects inside the arguments are exported through write_object as they are written.
  for (const Variant& a : args) write_variant(out, a, *this);
  out.u32(static_cast<std::uint32_t>(named.size()));
  for (const NamedArg& a : named) {
    out.text(a.name);
    write_variant(out, a.value, *this);
  }
  return round_trip(out, call);
}

DispId Connection::remote_id_of_name(std::uint64_t object, std::string_view name) {
  const auto self = shared_from_this();
  if (!is_open()) throw gone();
  const std::uint32_t call = next_call_++;
  Writer out;
  out.u8(names);
  out.u32(call);
  out.u64(object);
  out.text(name);
  const Variant id = round_trip(out, call);
  // The reply to a name lookup must be an int32 dispatch id.
  if (id.kind() != Variant::Kind::int32) protocol_error("a dispatch id that is not an integer");
  return id.as_int32();
}

void Connection::release_import(std::uint64_t object, std::uint32_t references) noexcept {
  // A newer proxy may already stand for the same object; only our own entry goes.
  if (const auto it = imports_.find(object); it != imports_.end() && it->second.expired()) imports_.erase(it);
  // Once the connection is closed there is nothing to tell the peer.
  if (!is_open()) return;
  Writer out;
  out.u8(release);
  out.u64(object);
  out.u32(references);
  // This runs from a proxy's destructor, hence noexcept; a send failure is swallowed.
  try {
    send(out);
  } catch (const AutomationError&) {
    // The peer has gone and took its objects with it.
  }
}

void Connection::handle(std::uint8_t type, Reader& in) {
  switch (type) {
    case invoke: return handle_invoke(in);
    case names: return handle_names(in);
    case release: return handle_release(in);
    default: protocol_error("unexpected message type " + std::to_string(type));
  }
}

// Sends either a result or a failure for call. An AutomationError keeps its code, any other
// std::exception becomes codes::exception, and a failure to send propagates.
void Connection::reply(std::uint32_t call, const std::function<Variant()>& body) {
  Writer out;
  try {
    Variant value = body();
    out.u8(result);
    out.u32(call);
    write_variant(out, value, *this);
  } catch (const AutomationError& e) {
    // Resetting out discards a result that was partly written before write_variant threw.
    out = Writer();
    out.u8(failure);
    out.u32(call);
    out.u32(e.code());
    out.text(e.description());
  } catch (const std::exception& e) {
    out = Writer();
    out.u8(failure);
    out.u32(call);
    out.u32(codes::exception);
    out.text(e.what());
  }
  send(out);
}

void Connection::handle_invoke(Reader& in) {
  const std::uint32_t call = in.u32();
  const std::uint64_t object = in.u64();
  const DispId id = in.i32();
  const std::uint8_t kind = in.u8();
  // Kinds above property_put are rejected before the value is cast to InvokeKind.
  if (kind > static_cast<std::uint8_t>(InvokeKind::property_put)) protocol_error("unknown invoke kind");
  std::vector<Variant> args;
  const std::uint32_t count = in.u32();
  // Each argument takes at least its kind byte: this bounds the reservation.
  if (count > in.remaining()) protocol_error("more arguments than bytes");
  args.reserve(count);
  for (std::uint32_t n = count; n > 0; --n) args.push_back(read_variant(in, *this));
  std::vector<NamedArg> named;
  for (std::uint32_t n = in.u32(); n > 0; --n) {
    std::string name = in.text();
    named.push_back({std::move(name), read_variant(in, *this)});
  }
  in.expect_end();
  const auto target = exports_.find(object);
  // An unknown object id becomes a disconnected failure reply to the caller rather than a protocol
  // error that would close the channel.
  std::shared_ptr<Dispatch> callee = target == exports_.end() ? nullptr : target->second.object;
  // callee is a strong reference, so a nested release during the call cannot destroy the object
  // while it runs.
  reply(call, [&] {
    if (!callee) throw gone();
    return callee->invoke(id, static_cast<InvokeKind>(kind), args, named);
  });
}

void Connection::handle_names(Reader& in) {
  const std::uint32_t call = in.u32();
  const std::uint64_t object = in.u64();
  const std::string name = in.text();
  in.expect_end();
  const auto target = exports_.find(object);
  std::shared_ptr<Dispatch> callee = target == exports_.end() ? nullptr : target->second.object;
  reply(call, [&] {
    if (!callee) throw gone();
    return Variant(callee->id_of_name(name));
  });
}

void Connection::handle_release(Reader& in) {
  const std::uint64_t object = in.u64();
  const std::uint32_t count = in.u32();
  in.expect_end();
  const auto it = exports_.find(object);
  // A release of zero references, or of more than the peer holds, is a protocol error.
  if (it == exports_.end() || count == 0 || count > it->second.references)
    protocol_error("release of references the peer does not hold");
  it->second.references -= count;
  if (it->second.references > 0) return;
  // The object may run code as it goes; take it out of the tables first.
  const std::shared_ptr<Dispatch> dropped = std::move(it->second.object);
  exports_.erase(it);
  export_ids_.erase(dropped.get());
}

void Connection::write_object(Writer& out, const std::shared_ptr<Dispatch>& object) {
  if (!object) {
    out.u8(nothing);
    out.u64(0);
    return;
  }
  // A proxy for this same connection goes back under the peer's own id, so the peer gets its
  // original object rather than a proxy of a proxy.
  if (const auto* proxy = dynamic_cast<const RemoteObject*>(object.get()); proxy && proxy->connection() == this) {
    out.u8(receivers);
    out.u64(proxy->id());
    return;
  }
  // The same pointer always reuses its id. Sending object X twice gives it one id with references
  // 2, and the peer's proxy later releases 2.
  auto [it, fresh] = export_ids_.try_emplace(object.get(), next_export_);
  if (fresh) exports_.emplace(next_export_++, Export{object, 0});
  ++exports_.at(it->second).references;
  out.u8(senders);
  out.u64(it->second);
}

std::shared_ptr<Dispatch> Connection::read_object(Reader& in) {
  // The id is read before the form is checked, so every form uses the same nine bytes.
  const std::uint8_t form = in.u8();
  const std::uint64_t id = in.u64();
  switch (form) {
    case nothing: return nullptr;
    case receivers: {
      const auto it = exports_.find(id);
      if (it == exports_.end()) protocol_error("a reference to an object we do not hold");
      // Receiving one of our own objects back adds no reference, because the peer only named it.
      return it->second.object;
    }
    case senders: {
      // operator[] may insert an empty weak entry, and lock() on it yields null.
      auto& entry = imports_[id];
      if (auto proxy = entry.lock()) {
        proxy->add_reference();
        return proxy;
      }
      auto proxy = std::make_shared<RemoteObject>(shared_from_this(), id);
      entry = proxy;
      return proxy;
    }
  }
  // Reached only for a form byte outside the three known values.
  protocol_error("unknown object form");
}

// Offers root, serves requests until the channel ends or fails, and returns whatever stay_running
// answers.
bool serve(Channel channel, const std::shared_ptr<Dispatch>& root, const std::function<bool()>& stay_running) {
  const auto connection = Connection::open(std::move(channel));
  try {
    connection->send_root(root);
    while (connection->dispatch_incoming()) {
    }
  } catch (const AutomationError&) {
    // The client went before it took the object; nothing to serve.
  }
  // Closing drops every export, including this side's reference to root.
  connection->close();
  return stay_running();
}

}  // namespace automation
