#include "stats/window_bindings.h"

#include <optional>

#include "presets/presets.h"
#include "stats/navigation.h"

namespace larkbox {

void bindWindowHandlers(LookUpContext& lookUps) {
  WindowControls& window = lookUps.window;
  const ProgramConstants& constants = lookUps.constants;
  using enum ControlId;

  window.onCreated([&lookUps] { loadDefaultAvatar(lookUps); });

  // The power switch asks before closing; its answer is not needed here.
  window.onClick(PowerSwitch, [&window] { confirmExit(window); });
  window.onClick(NameBox, [&window] { clearIdHint(window); });
  window.onClick(Avatar, [&lookUps] { lookUpOverview(lookUps); });
  window.onClick(AvatarLink, [&lookUps] { openFullAvatar(lookUps); });
  window.onClick(SquadButton, [&lookUps] { lookUpSquad(lookUps); });

  window.onClick(OverviewButton, [&window] { showOverviewPage(window); });
  window.onClick(ToolsButton, [&window] { showToolsPage(window); });
  window.onClick(AboutButton, [&window] { showAboutPage(window); });

  window.onClick(TutorialLink, [constants] { openTutorialPage(constants); });
  window.onClick(FeedbackLink, [constants] { openFeedbackPage(constants); });
  window.onClick(ProfileLink, [constants] { openProfilePage(constants); });

  // A folder handed in by the caller (a test, a demo) stands for the user's own; the
  // user's folder is looked up at each click, as the game may have been set up since.
  const std::optional<Text> folder = constants.appDataFolder;
  window.onClick(Preset1Install, [folder] { folder ? installPreset(1, *folder) : installPreset(1); });
  window.onClick(Preset2Install, [folder] { folder ? installPreset(2, *folder) : installPreset(2); });

  // The squad plate and the microblog line stay without a handler: the squad look-up
  // sits on the label over the plate, and the microblog address is only shown.
}

}  // namespace larkbox
