#include "app/event_bindings.h"

#include <optional>

#include "app/main_window.h"
#include "presets/presets.h"

namespace larkbox {

void bindPresetHandlers(MainWindow& window, const ProgramConstants& constants) {
  // A folder handed in by the caller (a test, a demo) stands for the user's own; the
  // user's folder is looked up at each click, as the game may have been set up since.
  const std::optional<Text> folder = constants.appDataFolder;
  window.onClick("按钮EX1", [folder] { folder ? installPreset(1, *folder) : installPreset(1); });
  window.onClick("按钮EX2", [folder] { folder ? installPreset(2, *folder) : installPreset(2); });
}

}  // namespace larkbox
