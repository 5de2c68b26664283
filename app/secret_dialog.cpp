/*
 * Asks in a dialog that lives only for the call: exec runs a nested event loop, so the caller
 * waits here while other events are still handled.
 */
#include "app/secret_dialog.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace larkbox::app {

std::optional<QString> askSecret(const QString& prompt, QWidget* owner) {
  // The label, field, buttons and layout are its children and are destroyed with it on return.
  QDialog dialog(owner);
  dialog.setObjectName(QStringLiteral("secretDialog"));
  dialog.setWindowTitle(QStringLiteral("信息："));
  dialog.setWindowModality(Qt::ApplicationModal);

  auto* text = new QLabel(prompt, &dialog);
  text->setWordWrap(true);
  auto* field = new QLineEdit(&dialog);
  field->setObjectName(QStringLiteral("secret"));
  // Shown masked, and never offered to the clipboard or an input method's history.
  field->setEchoMode(QLineEdit::Password);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
  buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("确定"));
  buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("取消"));
  // The button box only emits signals; without these connections a click would not end exec.
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);

  auto* column = new QVBoxLayout(&dialog);
  column->addWidget(text);
  column->addWidget(field);
  column->addWidget(buttons);
  field->setFocus();

  // Confirming an empty field gives an empty string, not nullopt.
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  return field->text();
}

}  // namespace larkbox::app
