// sheethost --headless --run SCRIPT FILE: a workbook opened without a window
// and a Lua script run against the same object model its macros see.
#pragma once

#include <filesystem>
#include <string>

namespace sheethost::app {

// Opens `file` through Workbooks.Open (with `password` when it is not empty),
// which runs its Workbook_Open, then runs `script` with the globals
// Application and ActiveWorkbook besides CreateObject, GetObject and print (to
// standard output). At the end every workbook closes without saving.
//
// Returns the exit status: 0 when the script returns nothing, or the whole
// number from 0 to 255 it returns; 1, with the reason on standard error, when
// the script cannot be read, the workbook will not open (a wrong password
// says so), the script raises an error ("demo.lua:3: message") or it returns
// anything else.
int run_headless(const std::filesystem::path& script, const std::string& file, const std::string& password);

}  // namespace sheethost::app
