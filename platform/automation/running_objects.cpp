#include "automation/running_objects.h"

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "automation/error.h"

namespace automation {

namespace {

struct Registration {
  std::uint32_t cookie;
  std::string key;  // lower-case ProgID
  std::shared_ptr<Dispatch> object;
};

struct Table {
  std::vector<Registration> entries;  // in order of registration
  std::uint32_t next_cookie = 1;
};

// Never destroyed: objects still registered at exit would otherwise run
// their destructors after parts of their program are gone.
Table& table() {
  static Table& running = *new Table;
  return running;
}

std::string lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

}  // namespace

std::uint32_t register_active(std::string_view prog_id, std::shared_ptr<Dispatch> object) {
  if (prog_id.empty()) throw AutomationError(codes::invalid_argument, "register_active: empty ProgID");
  if (!object) throw AutomationError(codes::invalid_argument, "register_active: no object for " + std::string(prog_id));
  Table& t = table();
  const std::uint32_t cookie = t.next_cookie++;
  t.entries.push_back({cookie, lower(prog_id), std::move(object)});
  return cookie;
}

bool revoke_active(std::uint32_t cookie) {
  auto& entries = table().entries;
  const auto it = std::find_if(entries.begin(), entries.end(), [&](const Registration& r) { return r.cookie == cookie; });
  if (it == entries.end()) return false;
  // The object may run code as it goes; take it out of the table first.
  const std::shared_ptr<Dispatch> released = std::move(it->object);
  entries.erase(it);
  return true;
}

std::shared_ptr<Dispatch> get_active_object(std::string_view prog_id) {
  const std::string key = lower(prog_id);
  for (const Registration& r : table().entries)
    if (r.key == key) return r.object;
  throw AutomationError(codes::operation_unavailable, "no running object registered as \"" + std::string(prog_id) + "\"");
}

}  // namespace automation
