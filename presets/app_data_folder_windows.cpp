// The user's roaming application-data folder as the Windows shell reports it; the
// game's configuration lies beside it, in the local one.
#include "presets/file_ops.h"
#include "presets/known_folder_windows.h"

namespace larkbox {

Text appDataFolder() { return knownFolder(FOLDERID_RoamingAppData); }

}  // namespace larkbox
