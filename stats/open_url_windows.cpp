#include <windows.h>
#include <shellapi.h>

#include "stats/open_url.h"

namespace larkbox {

// The shell's "open" verb shows the URL in the user's default browser. The result is
// not examined; the shell reports its own problems.
void openUrl(const Text& url, const std::string& /*opener*/) {
  ShellExecuteA(nullptr, "open", url.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

}  // namespace larkbox
