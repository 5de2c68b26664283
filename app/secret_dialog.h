// A small modal box that asks for a secret (an access key): the prompt, a masked
// field, 确定 and 取消.
#pragma once

#include <QString>
#include <optional>

class QWidget;

namespace larkbox::app {

// The text entered when the user answers 确定, nothing for 取消, Esc or the box's own
// close button. Application-modal, owned by `owner` (shown over it), titled "信息：".
std::optional<QString> askSecret(const QString& prompt, QWidget* owner);

}  // namespace larkbox::app
