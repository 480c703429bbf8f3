// Saving and opening workbook files. A file holds the JSON text described in
// workbook_json.h, sealed with password_envelope.h when saved with a password.
//
// Opening reads into a fresh workbook and hands it over only when everything
// loaded: a failure changes nothing. Saving writes a temporary file beside the
// target and renames it over the target, so a failed save leaves the old file
// as it was.
//
//   file::save(book, "toolbox.wb", "secret");
//   std::unique_ptr<engine::Workbook> again = file::load("toolbox.wb", "secret");
#pragma once

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

#include "engine/workbook.h"

namespace sheethost::file {

class WorkbookFileError : public std::runtime_error {
 public:
  enum class Kind {
    io,                         // the file could not be read or written
    password_required,          // a sealed file opened without a password
    wrong_password_or_altered,  // authentication failed: either cause looks the same
    truncated,                  // a sealed file cut short
    not_a_workbook,             // not JSON, or JSON that is not this format
    unsupported_version,        // written by a newer version of the format
    invalid_content,            // the format, but with content the workbook refuses
  };
  WorkbookFileError(Kind kind, const std::string& message) : std::runtime_error(message), kind_(kind) {}
  Kind kind() const { return kind_; }

 private:
  Kind kind_;
};

// Writes `book` to `path`, sealed when `password` is not empty. Throws
// WorkbookFileError: io when the file cannot be written, invalid_content when a
// text of the workbook is not valid UTF-8.
void save(engine::Workbook& book, const std::filesystem::path& path, std::string_view password = {});

// Opens the workbook at `path`. A sealed file needs its password; a plain file
// opens whatever the password (as the host opens an unprotected workbook).
// Throws WorkbookFileError: io, password_required, wrong_password_or_altered,
// truncated, not_a_workbook, unsupported_version or invalid_content, whose
// message says where the content is wrong ("sheet 'x', cell B5: ...").
std::unique_ptr<engine::Workbook> load(const std::filesystem::path& path, std::string_view password = {});

// The bytes save() would write, and the workbook load() would read from bytes.
std::string save_to_text(engine::Workbook& book, std::string_view password = {});
std::unique_ptr<engine::Workbook> load_from_text(std::string_view bytes, std::string_view password = {});

}  // namespace sheethost::file
