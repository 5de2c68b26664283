// The Qt window's start pictures kept from one start to the next
// (layout/drawn_picture_cache.h, app/kept_start_pictures.h), through the program's own
// store on a folder of the test's: a later start shows exactly what the first drew,
// without decoding or writing; a damaged or foreign file is decoded afresh and put right.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QIcon>
#include <QTemporaryDir>
#include <QTest>
#include <memory>
#include <string>
#include <vector>

#include "app/controls.h"
#include "app/main_window.h"
#include "layout/drawn_pictures_file.h"
#include "layout/layout.h"
#include "shell/program_data_store.h"
#include "tests/app/offline_constants.h"
#include "tests/layout/counting_file_store.h"

using larkbox::ControlRow;
using larkbox::WindowFileStore;
using larkbox::app::MainWindow;

namespace {

// The program's store on a data folder of the test's own, counting what goes through.
class CountingStore final {
 public:
  CountingStore() : store_(larkbox::programDataStore(folder_.path().toStdString())) {}

  WindowFileStore store() { return larkbox::testing::countingStore(store_, counts); }

  // The one kept file the window writes at the test's 621 x 742 device pixels.
  QString file() const {
    return QDir(folder_.path())
        .filePath(QStringLiteral("larkbox/") +
                  QString::fromStdString(larkbox::drawnPicturesFileName({621, 742})));
  }

  larkbox::testing::FileStoreCounts counts;

 private:
  QTemporaryDir folder_;
  WindowFileStore store_;
};

QByteArray readAll(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeAll(const QString& path, const QByteArray& bytes) {
  QDir().mkpath(QFileInfo(path).path());
  QFile file(path);
  QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  file.write(bytes);
}

// What a start showed: the window as painted, every picture box's pixmap, the icon.
struct Shown {
  QImage window;
  std::vector<QImage> pictures;
  QImage windowIcon;
  qint64 heldPictureBytes = 0;
};

// One start of the window on the store: shown, painted, and what it drew kept (after
// the first paint); the window's end waits for a write under way.
Shown startOnce(WindowFileStore store) {
  Shown shown;
  auto window =
      std::make_unique<MainWindow>(larkbox::offlineConstants().microblogUrl, std::move(store));
  bool painted = false;
  window->afterFirstPaint([&painted] { painted = true; });
  window->show();
  if (!QTest::qWaitFor([&painted] { return painted; })) return shown;
  QTest::qWait(20);
  shown.window = window->grab().toImage();
  for (const ControlRow& row : larkbox::layoutTable()) {
    if (row.picture == larkbox::Picture::None) continue;
    auto* box = qobject_cast<larkbox::app::PictureBox*>(window->control(row.id));
    shown.pictures.push_back(box != nullptr ? box->pixmap().toImage() : QImage());
  }
  shown.windowIcon = window->windowIcon().pixmap(QSize(48, 48)).toImage();
  shown.heldPictureBytes = window->heldPictureBytes();
  return shown;
}

void compareShown(const Shown& shown, const Shown& expected) {
  QVERIFY(!shown.window.isNull());
  QCOMPARE(shown.window.size(), expected.window.size());
  QVERIFY2(shown.window == expected.window, "the window differs");
  QCOMPARE(shown.pictures.size(), expected.pictures.size());
  for (std::size_t i = 0; i < shown.pictures.size(); ++i) {
    QCOMPARE(shown.pictures[i].size(), expected.pictures[i].size());
    QVERIFY(shown.pictures[i].convertToFormat(QImage::Format_ARGB32_Premultiplied) ==
            expected.pictures[i].convertToFormat(QImage::Format_ARGB32_Premultiplied));
  }
  QVERIFY(shown.windowIcon.convertToFormat(QImage::Format_ARGB32_Premultiplied) ==
          expected.windowIcon.convertToFormat(QImage::Format_ARGB32_Premultiplied));
  QCOMPARE(shown.heldPictureBytes, expected.heldPictureBytes);
}

}  // namespace

class KeptPicturesTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { drawn_ = startOnce({}); }

  void aLaterStartShowsWhatTheFirstDrewWithoutDecoding() {
    CountingStore store;
    const Shown first = startOnce(store.store());
    QCOMPARE(store.counts.readsFound.load(), 0);
    QCOMPARE(store.counts.writes.load(), 1);
    const QByteArray file = readAll(store.file());
    // The background, the title icon, the window's icon and the table's five pictures.
    QCOMPARE(larkbox::drawnPicturesIn(file.toStdString()).size(), 8U);

    const Shown later = startOnce(store.store());
    QCOMPARE(store.counts.readsFound.load(), 1);
    QCOMPARE(store.counts.writes.load(), 1);  // nothing decoded, nothing to keep
    QCOMPARE(readAll(store.file()), file);
    compareShown(first, drawn_);
    compareShown(later, drawn_);
  }

  void aDamagedOrForeignFileIsDecodedAfreshAndPutRight_data() {
    QTest::addColumn<int>("damage");
    QTest::newRow("empty") << 0;
    QTest::newRow("cut in the middle") << 1;
    QTest::newRow("a byte too many") << 2;
    QTest::newRow("the first picture's file changed") << 3;
    QTest::newRow("not ours at all") << 4;
  }

  void aDamagedOrForeignFileIsDecodedAfreshAndPutRight() {
    QFETCH(int, damage);
    CountingStore made;
    startOnce(made.store());
    const QByteArray whole = readAll(made.file());
    QVERIFY(!whole.isEmpty());
    QByteArray bytes;
    switch (damage) {
      case 1:
        bytes = whole.left(whole.size() / 2);
        break;
      case 2:
        bytes = whole + "x";
        break;
      case 3:
        bytes = whole;
        bytes[whole.indexOf('\n') + 1 + 8] = static_cast<char>(bytes[whole.indexOf('\n') + 9] ^ 1);
        break;
      case 4:
        bytes = QByteArray(4096, '\xA5');
        break;
      default:
        break;
    }
    CountingStore store;
    writeAll(store.file(), bytes);
    compareShown(startOnce(store.store()), drawn_);
    QCOMPARE(store.counts.writes.load(), 1);
    QCOMPARE(readAll(store.file()), whole);
    compareShown(startOnce(store.store()), drawn_);
    QCOMPARE(store.counts.writes.load(), 1);
  }

 private:
  Shown drawn_;  // a start without a store: every picture decoded from its file
};

QTEST_MAIN(KeptPicturesTest)
#include "kept_pictures_test.moc"
