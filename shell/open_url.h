// Hands a URL to the desktop so that the user's default browser shows it.
#pragma once

#include <string>

#include "text/text.h"

namespace larkbox {

// Starts opener (looked up on PATH, "xdg-open" on a Linux desktop) with url as its one
// and only argument, converted from GBK to UTF-8. No shell is involved, so no byte of
// the URL can start another command. The call returns at once: it does not wait for
// the browser, and the started process is never left behind as a zombie. Nothing is
// reported; an opener that cannot be started is silently ignored.
//
// On Windows the URL goes to the shell's "open" verb (ShellExecuteW, the URL converted
// from GBK to UTF-16, no parameters) and opener is not used. Only a URL that starts
// with "http://" or "https://" (any case) is handed over, since the shell runs programs
// and opens files for other texts; blanks, quotes and control bytes in it are escaped
// as %XX, so that the browser's command line cannot be given arguments of the URL's
// choosing.
void openUrl(const Text& url, const std::string& opener = "xdg-open");

}  // namespace larkbox
