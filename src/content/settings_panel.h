#pragma once
// The settings panel: music and effects volume, full screen, quality and frame rate, and a controls page
// ("SettingsPanel/Controls", in place of the box) where each action's key and pad button can be changed.
//
// addSettingsPanel builds it as its own canvas, a root object named "SettingsPanel" (sortOrder 50, above
// every screen), hidden until shown. To open it from a "Settings" button:
//     GameObject& settings = addSettingsPanel(world);
//     button.bind(*settings.getComponent<SettingsPanel>(), "Open");
// (or settings.setActive(true)). Its "DONE" button, "SettingsPanel/Box/DoneBtn", hides it again.
// Changes are saved to the settings file and applied at once in a windowed run.
#include "engine/ui/settings_panel.h"
#include "platform/world.h"

namespace rumble::content {

inline constexpr const char* kSettingsPanelName = "SettingsPanel";

GameObject& addSettingsPanel(World& world);

}  // namespace rumble::content
