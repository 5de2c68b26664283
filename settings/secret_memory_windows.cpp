#include "settings/secret_memory.h"

namespace larkbox {

// Windows writes a crash dump of a process only where an administrator has set up
// Windows Error Reporting's local dumps; nothing here changes that.
void keepSecretsOutOfCoreDumps() {}

bool secretsKeptOutOfCoreDumps() { return false; }

}  // namespace larkbox
