// Keeping the player's API key out of what the system may write or show of the
// process's memory.
//
// The key passes through many buffers: the settings text, the look-up's values, the
// request's header lines, the HTTP client's send buffer and the TLS library's records.
// Marking one buffer (madvise MADV_DONTDUMP) would leave the others, so the whole
// process is kept out of core dumps instead.
#pragma once

namespace larkbox {

// Linux: prctl(PR_SET_DUMPABLE, 0), so a crash writes no core file of the process and
// other processes of the user can neither attach to it nor read its memory through
// /proc (a debugger that starts the program still works). Elsewhere nothing: Windows
// writes a crash dump only where an administrator has asked for one.
// Called once at start-up, before any key is read.
void keepSecretsOutOfCoreDumps();

// Whether the process is kept out of core dumps (always false where the call does
// nothing). For tests.
bool secretsKeptOutOfCoreDumps();

}  // namespace larkbox
