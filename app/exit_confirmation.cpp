#include "app/exit_confirmation.h"

#include <QMessageBox>
#include <QPushButton>

#include "app/main_window.h"

namespace larkbox {

bool confirmExit(MainWindow& window) {
  // No owner window, so the box stands on its own; application-modal, so the window
  // takes no input while it is open. Its title is the one a Chinese desktop gives a
  // box without a title of its own.
  QMessageBox box(QMessageBox::Question, QStringLiteral("信息："),
                  QStringLiteral("是否退出本工具！"), QMessageBox::Ok | QMessageBox::Cancel);
  box.setObjectName(QStringLiteral("exitConfirmation"));
  box.setWindowModality(Qt::ApplicationModal);
  box.button(QMessageBox::Ok)->setText(QStringLiteral("确定"));
  box.button(QMessageBox::Cancel)->setText(QStringLiteral("取消"));
  box.setDefaultButton(QMessageBox::Cancel);
  box.setEscapeButton(QMessageBox::Cancel);
  if (box.exec() != QMessageBox::Ok) return false;
  window.destroyLater();
  return true;
}

}  // namespace larkbox
