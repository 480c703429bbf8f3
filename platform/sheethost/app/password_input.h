// The workbook password of a headless run, read from standard input so that
// it never shows on a command line.
#pragma once

#include <string>

namespace sheethost::app {

// The first line of standard input without its line end; empty for empty
// input (no password). On a terminal it prompts on standard error, naming
// `file`, and does not echo what is typed.
std::string read_password(const std::string& file);

}  // namespace sheethost::app
