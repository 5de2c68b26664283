/*
 * Holds one fixed table of settings and answers questions about it. The table is handed out whole
 * in its own order, while single look-ups go through hash maps built from it once and pointing
 * back into it. Sections and keys are matched with the INI name comparison, and the permission
 * check accepts more than the table lists.
 */
#include "presets/graphics_settings.h"

#include <array>
#include <unordered_map>

#include "presets/ini_text.h"

namespace larkbox {
namespace {

constexpr std::string_view kGroups = "ScalabilityGroups";
constexpr std::string_view kGame = "/Script/TslGame.TslGameUserSettings";

using enum SettingValueKind;

// A new entry must use one of the two sections above: the look-up files any section other than
// kGroups under kGame.
constexpr std::array kSettings = {
    GraphicsSetting{kGroups, "sg.ShadowQuality", "阴影质量", Level},
    GraphicsSetting{kGroups, "sg.AntiAliasingQuality", "抗锯齿", Level},
    GraphicsSetting{kGroups, "sg.TextureQuality", "纹理质量", Level},
    GraphicsSetting{kGroups, "sg.ViewDistanceQuality", "可视距离", Level},
    GraphicsSetting{kGroups, "sg.PostProcessQuality", "后期处理", Level},
    GraphicsSetting{kGroups, "sg.EffectsQuality", "特效质量", Level},
    GraphicsSetting{kGroups, "sg.FoliageQuality", "植被质量", Level},
    GraphicsSetting{kGroups, "sg.ResolutionQuality", "渲染比例", Number},
    GraphicsSetting{kGame, "FrameRateLimit", "帧率上限", Number},
    GraphicsSetting{kGame, "bUseVSync", "垂直同步", OnOff},
    GraphicsSetting{kGame, "bMotionBlur", "动态模糊", OnOff},
    GraphicsSetting{kGame, "MasterSoundVolume", "总音量", Number},
    GraphicsSetting{kGame, "EffectSoundVolume", "音效音量", Number},
    GraphicsSetting{kGame, "UISoundVolume", "界面音量", Number},
    GraphicsSetting{kGame, "BGMSoundVolume", "背景音乐音量", Number},
    GraphicsSetting{kGame, "bIsMasterSoundMute", "总音量静音", OnOff},
    GraphicsSetting{kGame, "bIsEffectSoundMute", "音效静音", OnOff},
    GraphicsSetting{kGame, "bIsUISoundMute", "界面音量静音", OnOff},
    GraphicsSetting{kGame, "bIsBGMSoundMute", "背景音乐静音", OnOff},
    GraphicsSetting{kGame, "ScreenScale", "屏幕缩放", Number},
    GraphicsSetting{kGame, "Gamma", "亮度", Number},
    GraphicsSetting{kGame, "AudioQualityLevel", "音频质量", Level},
    GraphicsSetting{kGame, "bSavedGraphicOption", "使用保存的画质设置", OnOff},
    GraphicsSetting{kGame, "bUseCharacterCapture", "角色预览", OnOff},
    GraphicsSetting{kGame, "bPreloadingMap", "预加载地图", OnOff},
};

}  // namespace

std::span<const GraphicsSetting> graphicsSettings() { return kSettings; }

const GraphicsSetting* findGraphicsSetting(std::string_view section, std::string_view key) {
  using Keys =
      std::unordered_map<std::string_view, const GraphicsSetting*, IniNameHash, IniNameEqual>;
  // One map per section, so a key counts only under its own: "Gamma" asked for in kGroups gives
  // nullptr.
  struct BySection {
    Keys groups;
    Keys game;
  };
  // Every setting of a large file is asked about: one look-up each.
  static const BySection bySection = [] {
    // Built on the first call, then only read. The pointers stay valid because kSettings lives as
    // long as the program.
    BySection made;
    for (const GraphicsSetting& setting : kSettings)
      (setting.section == kGroups ? made.groups : made.game).emplace(setting.key, &setting);
    return made;
  }();
  const bool groups = sameIniName(section, kGroups);
  if (!groups && !sameIniName(section, kGame)) return nullptr;
  const Keys& keys = groups ? bySection.groups : bySection.game;
  const auto found = keys.find(key);
  return found == keys.end() ? nullptr : found->second;
}

bool isAllowListedSetting(std::string_view section, std::string_view key) {
  // A key of kGroups missing from the table is allowed although findGraphicsSetting gives nullptr
  // for it, so permission doesn't promise an entry with a label.
  return sameIniName(section, kGroups) || findGraphicsSetting(section, key) != nullptr;
}

bool isPersonalSettingsFile(const Text& name) {
  // Shares the INI name comparison, so changing how that matches also changes which file counts
  // here.
  return sameIniName(name.str(), "GameUserSettings.ini");
}

}  // namespace larkbox
