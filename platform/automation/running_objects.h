// The running-object table: objects a program announces under a ProgID so
// that code loaded into the same process finds the running instance (the
// toolbox finds its host with get_active_object("Excel.Application")).
// One table per process, which is why this library is shared.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "automation/dispatch.h"

namespace automation {

// Announces `object` under `prog_id` and holds a reference to it until it is
// revoked. Returns the registration's cookie. Raises invalid_argument for an
// empty ProgID or Nothing.
std::uint32_t register_active(std::string_view prog_id, std::shared_ptr<Dispatch> object);
// Withdraws a registration; false when the cookie is unknown.
bool revoke_active(std::uint32_t cookie);
// The earliest object still registered under `prog_id` (letter case ignored).
// Raises AutomationError operation_unavailable when there is none.
std::shared_ptr<Dispatch> get_active_object(std::string_view prog_id);

}  // namespace automation
