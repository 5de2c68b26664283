// The baselines of the start-up bench: a plain Qt window of the program's size,
// optionally with one line of Chinese text, or with every text the layout shows at
// start in the layout's faces and sizes (the like-with-like baseline: it pays the
// same font set-up and text drawing as the real window, and nothing else).
#include <QApplication>
#include <QLabel>
#include <QWidget>
#include <cstring>
#include <map>

#include "app/layout_fonts.h"
#include "bench/app/first_paint.h"
#include "bench/start_texts.h"
#include "layout/layout.h"

namespace {

// Every text row shown at start (bench/start_texts.h), each as a plain label at its
// place, plus the title.
void addLayoutTexts(QWidget& window) {
  using namespace larkbox;
  using namespace larkbox::app;
  const WindowLayout& layout = windowLayout();
  auto* title = new QLabel(
      QString::fromUtf8(layout.title.data(), static_cast<qsizetype>(layout.title.size())), &window);
  title->setFont(layoutFont(layout.titleFace, layout.titlePixelSize));
  title->move(34, 8);
  for (const bench::StartText& text : bench::startTexts()) {
    const ControlRow& row = *text.row;
    auto* label = new QLabel(
        QString::fromUtf8(row.caption.data(), static_cast<qsizetype>(row.caption.size())), &window);
    label->setFont(layoutFont(row.face, row.pixelSize, row.weight));
    label->setWordWrap(true);
    label->setGeometry(QRect(text.place.left, text.place.top, text.place.width, text.place.height));
  }
}

}  // namespace

int main(int argc, char* argv[]) {
  QApplication application(argc, argv);
  larkbox::bench::FirstPaintReporter reporter;
  application.installEventFilter(&reporter);
  QWidget window;
  window.setWindowTitle(QStringLiteral("minimal"));
  window.resize(621, 742);
  if (argc > 1 && std::strcmp(argv[1], "--cjk-label") == 0) {
    auto* label = new QLabel(QStringLiteral("云雀盒：一行中文文字"), &window);
    QFont font;
    font.setFamilies({QStringLiteral("Noto Sans CJK SC")});
    font.setPixelSize(18);
    label->setFont(font);
    label->move(10, 10);
  } else if (argc > 1 && std::strcmp(argv[1], "--layout-texts") == 0) {
    addLayoutTexts(window);
  }
  window.show();
  return QApplication::exec();
}
