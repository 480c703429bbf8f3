/*
 * Turns whatever a member handler threw into an AutomationError whose description starts with
 * "Object.Member: ". The code an ObjectError or AutomationError carried is kept, and a code is
 * chosen for everything else.
 */
#include "objects/errors.h"

#include <new>

#include "engine/formula.h"
#include "engine/model_error.h"

namespace sheethost::objects {

using automation::AutomationError;
namespace codes = automation::codes;

void fail(const std::string& message) { throw ObjectError(codes::application_defined, message); }

void fail(automation::Status code, const std::string& message) { throw ObjectError(code, message); }

void rethrow_as_automation_error(std::string_view object, std::string_view member) {
  const std::string where = std::string(object) + "." + std::string(member) + ": ";
  try {
    // The bare throw rethrows the exception in flight, so this must run inside a catch block.
    // ObjectError is caught ahead of std::exception, from which it derives, so its code survives.
    // Memory exhaustion becomes runtime error 7, and a non-standard exception becomes
    // codes::unexpected.
    throw;
  } catch (const ObjectError& e) {
    throw AutomationError(e.code(), where + e.what());
  } catch (const AutomationError& e) {
    throw AutomationError(e.code(), where + e.description());
  } catch (const engine::FormulaSyntaxError& e) {
    throw AutomationError(codes::application_defined, where + "the formula was refused: " + e.what());
  } catch (const engine::ModelError& e) {
    throw AutomationError(codes::application_defined, where + e.what());
  } catch (const std::bad_alloc&) {
    throw AutomationError(automation::runtime_error_status(7), where + "out of memory");
  } catch (const std::exception& e) {
    throw AutomationError(codes::application_defined, where + e.what());
  } catch (...) {
    throw AutomationError(codes::unexpected, where + "unexpected failure");
  }
}

}  // namespace sheethost::objects
