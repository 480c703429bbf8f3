#include "app/serve_client.h"

#include <signal.h>

#include "app/host_session.h"
#include "automation/channel.h"
#include "automation/remote.h"

namespace sheethost::app {

namespace {

void wait_for_termination() {
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGTERM);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGHUP);
  // Blocked, the signals wait for sigwait instead of ending the process, so
  // that the session can close its workbooks.
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);
  int received = 0;
  sigwait(&signals, &received);
}

}  // namespace

int serve_client(int fd) {
  const HostSession session;
  const auto& app = session.application();
  const bool stay =
      automation::serve(automation::Channel(fd), app, [&] { return app->visible() && !session.quit_requested(); });
  if (stay) wait_for_termination();
  return 0;
}

}  // namespace sheethost::app
