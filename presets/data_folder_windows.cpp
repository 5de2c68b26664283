// The user's local application-data folder, in which larkbox keeps its backup: it
// stays on this machine, beside the game's own configuration.
#include "presets/known_folder_windows.h"
#include "presets/system_state.h"

namespace larkbox {

Text userDataFolder() { return knownFolder(FOLDERID_LocalAppData); }

}  // namespace larkbox
