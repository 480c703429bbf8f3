// The class registry: which server provides each creatable class. Servers
// write their record when registered (DllRegisterServer, --regserver);
// create_object reads it.
//
// The file is UTF-8 text, one record per line, fields separated by a tab:
//
//   # automation class registry
//   {6B29FC40-CA47-1067-B31D-00DD010662DA}<TAB>Excel.Application<TAB>local<TAB>/usr/bin/sheethost
//   {0D1C2B3A-4958-6776-8594-A3B2C1D0E0F0}<TAB>vek.romvek<TAB>inproc<TAB>/opt/vek/libvek.so
//
// Lines starting with '#' and blank lines are ignored. The kind is "inproc"
// (a shared library loaded into the caller) or "local" (an executable started
// as a child process). The path is absolute and runs to the end of the line.
// Each update rewrites the whole file under a lock and renames it into place,
// so a reader sees the old or the new file, never a part.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "automation/class_id.h"

namespace automation {

enum class ServerKind { in_process, local };

struct ClassRecord {
  ClassId class_id;
  std::string prog_id;
  ServerKind kind;
  std::filesystem::path path;

  friend bool operator==(const ClassRecord&, const ClassRecord&) = default;
};

// $AUTOMATION_REGISTRY when set, else $XDG_DATA_HOME/automation/registry
// (XDG_DATA_HOME defaulting to ~/.local/share).
std::filesystem::path registry_path();

// All records of a registry file; none when it does not exist. Raises
// AutomationError registry_read or registry_invalid (naming the line).
std::vector<ClassRecord> read_registry(const std::filesystem::path& file);
// Replaces the file atomically (a temporary file beside it, then rename),
// creating its directory. Raises AutomationError registry_write.
void write_registry(const std::filesystem::path& file, const std::vector<ClassRecord>& records);

// Adds or replaces the record of its class id in the registry at
// registry_path(); an older record with the same ProgID (letter case ignored)
// under another class id is dropped, so a ProgID names one class.
void register_class(const ClassRecord& record);
// Drops the record of a class id; false when there was none.
bool unregister_class(const ClassId& class_id);
// The record of a ProgID, compared without regard to case.
std::optional<ClassRecord> find_class(std::string_view prog_id);

}  // namespace automation
