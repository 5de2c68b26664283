// Answers the modal boxes of the Qt window as they come up, for the window tests:
// notes what each said, presses 确定 on an information box, and answers the key dialog
// with the next scripted reply (a text and 确定, or 取消).
#pragma once

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QStringList>
#include <QTimer>
#include <deque>
#include <optional>

namespace larkbox::testing {

class ModalAnswers final : public QObject {
 public:
  ModalAnswers() {
    connect(&timer_, &QTimer::timeout, this, &ModalAnswers::answer);
    timer_.start(10);
  }
  void enterKey(std::optional<QString> reply) { replies_.push_back(std::move(reply)); }
  QStringList seen;

 private:
  void answer() {
    QWidget* modal = QApplication::activeModalWidget();
    if (modal == nullptr) return;
    if (auto* box = qobject_cast<QMessageBox*>(modal)) {
      seen << "message: " + box->text();
      box->button(QMessageBox::Ok)->click();
      return;
    }
    auto* dialog = qobject_cast<QDialog*>(modal);
    if (dialog == nullptr || dialog->objectName() != "secretDialog") return;
    auto* field = dialog->findChild<QLineEdit*>("secret");
    auto* prompt = dialog->findChild<QLabel*>();
    const bool masked = field != nullptr && field->echoMode() == QLineEdit::Password;
    seen << QString("secret%1: %2")
                .arg(masked ? "" : " (not masked)", prompt ? prompt->text() : QString());
    std::optional<QString> reply;
    if (!replies_.empty()) {
      reply = replies_.front();
      replies_.pop_front();
    }
    if (!reply || field == nullptr) {
      dialog->reject();
      return;
    }
    field->setText(*reply);
    dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
  }

  QTimer timer_;
  std::deque<std::optional<QString>> replies_;
};

}  // namespace larkbox::testing
