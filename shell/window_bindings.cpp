#include "shell/window_bindings.h"

#include "presets/preset_handlers.h"
#include "shell/navigation.h"

namespace larkbox {
namespace {

void bindHandlers(LookUpContext& lookUps) {
  WindowControls& window = lookUps.window;
  const ProgramConstants& constants = lookUps.constants;
  using enum ControlId;

  window.onCreated([&lookUps] { loadDefaultAvatar(lookUps); });
  // A close request asks first, as the power switch does.
  window.onCloseRequest([&window] { confirmExit(window); });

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

  // Folders handed in by the caller (a test, a demo) stand for the user's own; the
  // user's folders are looked up at each click, as the game may have been set up since.
  const PresetPlaces places{constants.appDataFolder, constants.dataFolder, constants.gameProgram};
  window.onClick(Preset1Install, [&window, places] { installPresetClicked(window, 1, places); });
  window.onClick(Preset2Install, [&window, places] { installPresetClicked(window, 2, places); });
  window.onClick(PresetRestore, [&window, places] { restorePresetsClicked(window, places); });

  // The squad plate and the microblog line stay without a handler: the squad look-up
  // sits on the label over the plate, and the microblog address is only shown.
}

}  // namespace

WindowBindings::WindowBindings(WindowControls& window, const ProgramConstants& constants,
                               LookUpSession& session)
    : runner_([&window](std::function<void()> call) { window.post(std::move(call)); },
              [&window](bool busy) { window.setBusy(busy); }),
      lookUps_{window, session, runner_, constants} {
  bindHandlers(lookUps_);
}

}  // namespace larkbox
