/*
 * Clears the process's dumpable flag on Linux and queries the kernel for it, keeping no copy.
 */
#include "settings/secret_memory.h"

#if defined(__linux__)
#include <sys/prctl.h>
#endif

namespace larkbox {

void keepSecretsOutOfCoreDumps() {
#if defined(__linux__)
  ::prctl(PR_SET_DUMPABLE, 0, 0, 0, 0);
#endif
}

bool secretsKeptOutOfCoreDumps() {
#if defined(__linux__)
  // A failed call (-1) or root-only dumps (2) also give false.
  return ::prctl(PR_GET_DUMPABLE, 0, 0, 0, 0) == 0;
#else
  return false;
#endif
}

}  // namespace larkbox
