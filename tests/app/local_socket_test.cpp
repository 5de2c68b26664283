// The socket by which a later start reaches the first larkbox (app/local_socket.h), on
// real socket files in the test's own temporary folder.
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#include <cstring>

#include "app/local_socket.h"

using larkbox::app::connectToLocalSocket;
using larkbox::app::LocalSocketListener;

namespace {

const QString kName = QStringLiteral("larkbox.socket");

// The socket file's permission bits; -1 when there is no such file or it is no socket.
int socketMode(const QString& path) {
  struct stat status {};
  if (stat(QFile::encodeName(path).constData(), &status) != 0 || !S_ISSOCK(status.st_mode))
    return -1;
  return static_cast<int>(status.st_mode & 07777);
}

}  // namespace

class LocalSocketTest final : public QObject {
  Q_OBJECT

 private slots:
  void init() { QVERIFY(temporary_.isValid()); }

  // A runtime folder whose socket path is longer than an address holds is reached
  // through the opened folder.
  void connectionIsHeard_data() {
    QTest::addColumn<QString>("folderName");
    QTest::addColumn<bool>("longerThanAnAddress");
    QTest::newRow("short path") << QStringLiteral("runtime") << false;
    QTest::newRow("path longer than an address, with spaces")
        << QStringLiteral(
               "a runtime folder with spaces/deep enough that its socket path is "
               "longer than the 108 bytes a socket address holds")
        << true;
  }
  void connectionIsHeard() {
    QFETCH(QString, folderName);
    QFETCH(bool, longerThanAnAddress);
    const QString folder = temporary_.filePath(folderName);
    QVERIFY(QDir().mkpath(folder));
    const QString path = QDir(folder).filePath(kName);
    QCOMPARE(QFile::encodeName(path).size() >= 108, longerThanAnAddress);
    {
      int heard = 0;
      LocalSocketListener listener(folder, kName, [&heard] { ++heard; });
      QVERIFY(listener.listening());
      // Only the user may connect.
      QCOMPARE(socketMode(path), 0600);
      QVERIFY(connectToLocalSocket(folder, kName));
      QTRY_COMPARE(heard, 1);
      QVERIFY(connectToLocalSocket(folder, kName));
      QVERIFY(connectToLocalSocket(folder, kName));
      QTRY_COMPARE(heard, 3);
    }
    // Gone with the listener: a later start finds nobody to ask.
    QVERIFY(!QFile::exists(path));
    QVERIFY(!connectToLocalSocket(folder, kName));
  }

  // A listener that crashed leaves its socket file, which nobody listens on.
  void fileLeftByACrashIsReplaced() {
    const QString folder = temporary_.path();
    const QString path = QDir(folder).filePath(kName);
    const int left = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray encoded = QFile::encodeName(path);
    QVERIFY(static_cast<std::size_t>(encoded.size()) < sizeof address.sun_path);
    std::memcpy(address.sun_path, encoded.constData(), static_cast<std::size_t>(encoded.size()));
    QCOMPARE(bind(left, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    close(left);
    QVERIFY(socketMode(path) >= 0);
    QVERIFY(!connectToLocalSocket(folder, kName));

    int heard = 0;
    LocalSocketListener listener(folder, kName, [&heard] { ++heard; });
    QVERIFY(listener.listening());
    QVERIFY(connectToLocalSocket(folder, kName));
    QTRY_COMPARE(heard, 1);
  }

  // No folder to listen in: the caller runs as if alone, and nothing connects.
  void missingFolder() {
    const QString folder = temporary_.filePath(QStringLiteral("missing"));
    LocalSocketListener listener(folder, kName, [] {});
    QVERIFY(!listener.listening());
    QVERIFY(!connectToLocalSocket(folder, kName));
    QVERIFY(!QFile::exists(folder));
  }

 private:
  QTemporaryDir temporary_;
};

QTEST_GUILESS_MAIN(LocalSocketTest)
#include "local_socket_test.moc"
