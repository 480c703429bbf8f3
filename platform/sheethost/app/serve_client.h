// sheethost --automation-fd N: the host started by a client's
// CreateObject("Excel.Application"), serving its Application over the channel
// on descriptor N.
#pragma once

namespace sheethost::app {

// Serves the client until it lets go of the Application. Then the host exits,
// unless the Application was made visible (and Quit has not run): a visible
// host stays for its user. Until the host has a window, a visible host with
// no client left waits for SIGTERM, SIGINT or SIGHUP and then closes its
// workbooks without saving. Returns the exit status.
int serve_client(int fd);

}  // namespace sheethost::app
