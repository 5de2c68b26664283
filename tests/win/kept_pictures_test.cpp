// The window's pictures kept from one start to the next (win/drawn_picture_cache.h),
// through the program's own store on a test folder: a later start shows exactly what
// the first drew, without drawing; a damaged or foreign file is drawn afresh and put
// right; each size has its own file.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "layout/drawn_pictures_file.h"
#include "shell/program_data_store.h"
#include "test_files.h"
#include "tests/layout/counting_file_store.h"
#include "tests/win/window_test_support.h"
#include "win/gdiplus_session.h"
#include "win/main_window.h"
#include "win/memory_bitmap.h"

namespace larkbox::win {
namespace {

namespace fs = std::filesystem;
namespace files = larkbox::testing;  // real files in a folder of the test's own
using testing::pumpUntil;

const Text kMicroblog = "weibo.example/larkbox";
const Size kWindowAt96{621, 742};

// The program's store on a data folder of the test's own, counting what goes through.
class CountingStore final {
 public:
  CountingStore() : store_(programDataStore(Text(folder_.path().string() + "\\"))) {}

  WindowFileStore store() { return files::countingStore(store_, counts); }

  fs::path file(Size window) const {
    return folder_.path() / "larkbox" / drawnPicturesFileName(window);
  }

  files::FileStoreCounts counts;

 private:
  files::TempFolder folder_;
  WindowFileStore store_;
};

// What a start showed: the painted client area, and what it holds of its pictures.
struct Shown {
  std::vector<std::uint32_t> scene;
  std::size_t heldPictureBytes = 0;
  std::vector<Size> pictureSizes;  // every picture box's picture's own size, table order
};

Shown shownBy(MainWindow& window) {
  Shown shown;
  RECT client{};
  GetClientRect(window.handle(), &client);
  MemoryBitmap shot(client.right, client.bottom);
  if (shot.empty()) return shown;
  SendMessageW(window.handle(), WM_PRINTCLIENT, reinterpret_cast<WPARAM>(shot.dc()), PRF_CLIENT);
  shown.scene.assign(shot.pixels(), shot.pixels() + shot.bytes() / 4);
  for (std::uint32_t& pixel : shown.scene) pixel &= 0xFFFFFF;
  shown.heldPictureBytes = window.heldPictureBytes();
  for (const ControlRow& row : layoutTable()) {
    if (row.kind == ControlKind::PictureBox)
      shown.pictureSizes.push_back(window.view(row.id).pictureSize);
  }
  return shown;
}

// One start of the window on the store: shown, painted, and what it drew handed over
// (posted after the first paint); the window's end waits for a write under way.
Shown startOnce(WindowFileStore store) {
  MainWindow window(kMicroblog, std::move(store));
  bool painted = false;
  window.afterFirstPaint([&painted] { painted = true; });
  window.show();
  EXPECT_TRUE(pumpUntil([&painted] { return painted; }));
  testing::pumpPending();
  return shownBy(window);
}

// What a start without any store shows: every picture drawn from its file.
const Shown& drawnAfresh() {
  static const Shown shown = startOnce({});
  return shown;
}

void expectSameShown(const Shown& shown, const Shown& expected) {
  EXPECT_EQ(shown.scene.size(), expected.scene.size());
  EXPECT_TRUE(shown.scene == expected.scene) << "the scene differs";
  EXPECT_EQ(shown.heldPictureBytes, expected.heldPictureBytes);
  EXPECT_EQ(shown.pictureSizes, expected.pictureSizes);
}

TEST(KeptPictures, ALaterStartShowsWhatTheFirstDrewWithoutDrawing) {
  CountingStore store;
  const Shown first = startOnce(store.store());
  EXPECT_EQ(store.counts.readsFound, 0);
  EXPECT_EQ(store.counts.writes, 1);
  ASSERT_TRUE(fs::is_regular_file(store.file(kWindowAt96)));
  const std::string file = files::readFile(store.file(kWindowAt96));
  // The background, the title icon and the five plates and switch of the table.
  EXPECT_EQ(drawnPicturesIn(file).size(), 7U);

  const Shown later = startOnce(store.store());
  EXPECT_EQ(store.counts.readsFound, 1);
  EXPECT_EQ(store.counts.writes, 1);  // nothing drawn, nothing to keep
  EXPECT_EQ(files::readFile(store.file(kWindowAt96)), file);
  expectSameShown(first, drawnAfresh());
  expectSameShown(later, drawnAfresh());
}

// Whatever lies in the file, the window shows its pictures as drawn from their files,
// and keeps them again whole, so that the start after reads them.
TEST(KeptPictures, ADamagedOrForeignFileIsDrawnAfreshAndPutRight) {
  CountingStore made;
  startOnce(made.store());
  const std::string whole = files::readFile(made.file(kWindowAt96));
  ASSERT_FALSE(whole.empty());
  std::string otherCrc = whole;
  otherCrc[whole.find('\n') + 1 + 8] ^= 0x01;  // the first picture's file CRC
  std::string otherDrawing = whole;
  otherDrawing.replace(whole.find('\n') - 1, 1, "0");  // another drawing's version

  struct Row {
    const char* what;
    std::string bytes;
  };
  const Row rows[] = {
      {"empty", ""},
      {"cut in the middle", whole.substr(0, whole.size() / 2)},
      {"one byte short", whole.substr(0, whole.size() - 1)},
      {"a byte too many", whole + "x"},
      {"the first picture's file changed", otherCrc},
      {"another drawing's file", otherDrawing},
      {"not ours at all", std::string(4096, '\xA5')},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    CountingStore store;
    fs::create_directories(store.file(kWindowAt96).parent_path());
    files::writeFile(store.file(kWindowAt96), row.bytes);
    expectSameShown(startOnce(store.store()), drawnAfresh());
    EXPECT_EQ(store.counts.writes, 1);
    EXPECT_EQ(files::readFile(store.file(kWindowAt96)), whole);
    expectSameShown(startOnce(store.store()), drawnAfresh());
    EXPECT_EQ(store.counts.writes, 1);
  }
}

// Moved to a monitor of another dpi, the window draws at the new size and keeps that
// in a file of its own; the 96-dpi file stays as it was.
TEST(KeptPictures, EachSizeHasAFileOfItsOwn) {
  CountingStore store;
  startOnce(store.store());
  const std::string at96 = files::readFile(store.file(kWindowAt96));
  {
    MainWindow window(kMicroblog, store.store());
    bool painted = false;
    window.afterFirstPaint([&painted] { painted = true; });
    window.show();
    ASSERT_TRUE(pumpUntil([&painted] { return painted; }));
    RECT outer{};
    GetWindowRect(window.handle(), &outer);
    const RECT suggested{outer.left, outer.top, outer.left + 932, outer.top + 1113};
    SendMessageW(window.handle(), WM_DPICHANGED, MAKEWPARAM(144, 144),
                 reinterpret_cast<LPARAM>(&suggested));
    testing::pumpPending();
  }
  EXPECT_EQ(store.counts.writes, 2);
  const std::string at144 = files::readFile(store.file({932, 1113}));
  EXPECT_EQ(drawnPicturesIn(at144).size(), 7U);
  EXPECT_EQ(files::readFile(store.file(kWindowAt96)), at96);
}

// A store that cannot keep anything (its data folder is a file) costs nothing but the
// drawing at every start.
TEST(KeptPictures, AStoreThatCannotKeepOnlyCostsTheDrawing) {
  files::TempFolder folder;
  const fs::path notAFolder = folder.path() / "data";
  files::writeFile(notAFolder, "a file where the data folder should be");
  const WindowFileStore store = programDataStore(Text(notAFolder.string() + "\\"));
  expectSameShown(startOnce(store), drawnAfresh());
  expectSameShown(startOnce(store), drawnAfresh());
  EXPECT_EQ(files::readFile(notAFolder), "a file where the data folder should be");
}

}  // namespace
}  // namespace larkbox::win

int main(int argc, char** argv) {
  const larkbox::win::GdiplusSession gdiplus;
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
