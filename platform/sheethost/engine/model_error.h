// The exception the workbook model raises when it is used wrongly (a bad sheet
// name, an array written into one cell, a paste of the wrong size ...). Failures
// of a formula inside a cell are error values, never exceptions.
#pragma once

#include <stdexcept>
#include <string>

namespace engine {

class ModelError : public std::runtime_error {
 public:
  enum class Code {
    bad_argument,   // an argument outside what the call accepts
    no_such_sheet,
    bad_sheet_name,  // empty, too long, forbidden characters, or already used
    bad_name,        // a defined name that is not a valid name
    bad_target,      // goal seek: target or changing cell of the wrong kind
    bad_shape,       // paste, sort or array write on an area of the wrong shape
  };
  ModelError(Code code, const std::string& message) : std::runtime_error(message), code_(code) {}
  Code code() const { return code_; }

 private:
  Code code_;
};

}  // namespace engine
