// The two preset buttons of the real window, clicked offscreen, install into a
// throw-away configuration folder handed to the window as its application-data folder.
#include <QObject>
#include <QTest>
#include <QWidget>
#include <map>
#include <vector>
#include <string>

#include "app/main_window.h"
#include "stats/lookup_session.h"
#include "test_files.h"

using larkbox::ControlId;
using larkbox::MainWindow;
using larkbox::ProgramConstants;
using larkbox::Text;
using larkbox::testing::readFile;
using larkbox::testing::snapshot;
using larkbox::testing::TempFolder;
namespace fs = std::filesystem;

using Sizes = std::map<std::string, std::size_t>;
Q_DECLARE_METATYPE(Sizes)
using Buttons = std::vector<ControlId>;
Q_DECLARE_METATYPE(Buttons)

class PresetButtonsTest final : public QObject {
  Q_OBJECT

 private slots:
  void clicksInstallIntoTheGivenFolder_data();
  void clicksInstallIntoTheGivenFolder();
};

namespace {

const Sizes kPreset1 = {
    {"Compat.ini", 2},      {"DeviceProfiles.ini", 2},      {"EditorPerProjectUserSettings.ini", 2},
    {"Engine.ini", 3997},   {"Game.ini", 2},                {"GameplayTags.ini", 2},
    {"GameUserSettings.ini", 12216}, {"Hardware.ini", 2},  {"Input.ini", 2},
    {"Lightmass.ini", 2},   {"Scalability.ini", 76},
};

Sizes withPresetTwo(Sizes sizes) {
  sizes["Engine.ini"] = 3476;
  sizes["GameUserSettings.ini"] = 12220;
  sizes["Scalability.ini"] = 76;
  return sizes;
}

ProgramConstants constantsFor(const fs::path& appData) {
  ProgramConstants constants;
  // Closed loopback ports: nothing else the window might start can leave the machine.
  constants.statsServiceHost = "127.0.0.1:1";
  constants.imageNetworkHost = "127.0.0.1:1";
  constants.urlOpener = "true";
  constants.appDataFolder = Text(appData.string() + "\\");
  return constants;
}

}  // namespace

void PresetButtonsTest::clicksInstallIntoTheGivenFolder_data() {
  QTest::addColumn<Buttons>("buttons");
  QTest::addColumn<Sizes>("expected");
  QTest::newRow("按钮EX1") << Buttons{ControlId::Preset1Install} << kPreset1;
  QTest::newRow("按钮EX2") << Buttons{ControlId::Preset2Install}
                          << Sizes{{"Engine.ini", 3476}, {"GameUserSettings.ini", 12220},
                                   {"Scalability.ini", 76}};
  QTest::newRow("按钮EX1 then 按钮EX2") << Buttons{ControlId::Preset1Install, ControlId::Preset2Install} << withPresetTwo(kPreset1);
}

void PresetButtonsTest::clicksInstallIntoTheGivenFolder() {
  QFETCH(Buttons, buttons);
  QFETCH(Sizes, expected);

  TempFolder temp;
  const fs::path roaming = temp.path() / "Roaming";
  const fs::path config = temp.path() / "Local/TslGame/Saved/Config/WindowsNoEditor";
  fs::create_directories(roaming);
  fs::create_directories(config);

  larkbox::LookUpSession session;
  MainWindow window(constantsFor(roaming), session);
  window.show();
  QVERIFY(QTest::qWaitForWindowExposed(&window));
  window.setCurrentPage(ControlId::Pages, 2);  // the presets page
  for (const ControlId id : buttons) {
    QWidget* button = window.controlWidget(id);
    QVERIFY(button != nullptr);
    QVERIFY(button->isVisible());
    QTest::mouseClick(button, Qt::LeftButton);
  }

  const auto files = snapshot(config);
  QCOMPARE(files.size(), expected.size());
  for (const auto& [name, size] : expected) {
    QVERIFY2(files.count(name) == 1, name.c_str());
    QCOMPARE(files.at(name).size(), size);
  }
  QVERIFY(!fs::exists(config / "fangan1.zip"));
  QVERIFY(!fs::exists(config / "fangan2.zip"));
}

QTEST_MAIN(PresetButtonsTest)
#include "preset_buttons_test.moc"
