// The baseline of the start-up bench: a plain Qt window of the program's size.
#include <QApplication>
#include <QLabel>
#include <QWidget>
#include <cstring>

#include "bench/app/first_paint.h"

int main(int argc, char* argv[]) {
  QApplication application(argc, argv);
  larkbox::bench::FirstPaintReporter reporter;
  application.installEventFilter(&reporter);
  QWidget window;
  window.setWindowTitle(QStringLiteral("minimal"));
  window.resize(621, 742);
  // With --cjk-label the window also shows one line of Chinese text: the second
  // baseline, which pays for the font set-up and the CJK face as the real window does.
  if (argc > 1 && std::strcmp(argv[1], "--cjk-label") == 0) {
    auto* label = new QLabel(QStringLiteral("云雀盒：一行中文文字"), &window);
    QFont font;
    font.setFamilies({QStringLiteral("Noto Sans CJK SC")});
    font.setPixelSize(18);
    label->setFont(font);
    label->move(10, 10);
  }
  window.show();
  return QApplication::exec();
}
