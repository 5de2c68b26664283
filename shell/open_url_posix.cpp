#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "shell/open_url.h"
#include "text/gbk.h"

namespace larkbox {

// The opener runs detached: the child forks the opener off and exits at once, so we
// reap the child straight away and the opener, whose parent is gone, is reaped by the
// system. Waiting on the opener itself could block the window for as long as a
// browser stays open, since some openers run the browser in the foreground.
void openUrl(const Text& url, const std::string& opener) {
  if (opener.empty()) return;

  // Everything the children need is built before fork: after fork only async-signal-
  // safe calls are allowed, and this process has other threads (Qt, the HTTP client).
  std::string program = opener;
  std::string argument = gbkToUtf8(url);
  char* const argv[] = {program.data(), argument.data(), nullptr};

  const pid_t child = fork();
  if (child < 0) return;
  if (child == 0) {
    setsid();  // leave the window's session, so closing the program leaves the browser
    const pid_t grandChild = fork();
    if (grandChild == 0) {
      // The window's sockets and files are not the browser's business.
      close_range(3, ~0U, 0);
      execvp(argv[0], argv);
      _exit(127);
    }
    _exit(0);
  }
  while (waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
  }
}

}  // namespace larkbox
