// The window as the handlers see it: a handful of operations on controls named by
// their typed ids (layout/control_id.h), the message boxes a handler may show, the
// events handlers bind to, and the way back onto the window's thread. Each front end
// implements it (and tests/window_stand_in.h without a toolkit); the handlers know
// nothing of any toolkit.
#pragma once

#include <functional>
#include <optional>

#include "layout/control_id.h"
#include "text/text.h"

namespace larkbox {

// The buttons of a message box. Question: 确定 and 取消, 取消 the default (Esc and the
// box's own close button answer 取消). Information: 确定 alone. Both are owned by the
// main window: shown over it, and it takes no input while one is open.
// ExitQuestion: the exit confirmation, a Question in a box of its own: no owner window,
// task-modal (no window of the program takes input while it is open).
enum class MessageKind { Information, Question, ExitQuestion };
enum class MessageAnswer { Ok, Cancel };

class WindowControls {
 public:
  virtual ~WindowControls() = default;

  // Label captions, GBK. A control of another kind reads as the empty text and
  // ignores a write.
  virtual Text caption(ControlId control) const = 0;
  virtual void setCaption(ControlId control, const Text& caption) = 0;

  // Emphasis of a label whose row names an emphasis colour (a won match's row): drawn
  // in that colour while set. Other controls read as not emphasised and ignore a write.
  virtual bool emphasised(ControlId control) const = 0;
  virtual void setEmphasised(ControlId control, bool emphasised) = 0;

  virtual bool visible(ControlId control) const = 0;
  virtual void setVisible(ControlId control, bool visible) = 0;

  // Picture box contents as encoded JPEG or PNG bytes. Empty or undecodable bytes
  // never fail: the box shows nothing until the next valid picture replaces it.
  virtual void setPicture(ControlId control, const Bytes& encodedImage) = 0;

  // Edit box contents, GBK.
  virtual Text content(ControlId control) const = 0;
  virtual void setContent(ControlId control, const Text& content) = 0;

  // Tab control page, 1 to 4; any other number is ignored.
  virtual int currentPage(ControlId control) const = 0;
  virtual void setCurrentPage(ControlId control, int page) = 0;

  // A modal message box titled "信息：" with the text (GBK); waits for the answer.
  // Information boxes always answer Ok.
  virtual MessageAnswer showMessage(const Text& text, MessageKind kind) = 0;
  // A modal box asking for a secret: the prompt (GBK), a masked field, 确定 and 取消.
  // The text entered (GBK), or nothing when the user cancelled.
  virtual std::optional<Text> askForSecret(const Text& prompt) = 0;

  // Binds the click of a label, picture box, button or the edit box. A later binding
  // for the same control replaces the earlier one; an empty handler removes it.
  virtual void onClick(ControlId control, std::function<void()> handler) = 0;
  // The created event: raised once, after every control exists and before the window
  // is first shown.
  virtual void onCreated(std::function<void()> handler) = 0;
  // Destroys the window once control is back in the message loop: the handler that
  // asks for it runs to its end first, and no further close confirmation is asked.
  virtual void destroyLater() = 0;
  // The close request of the window (Alt+F4, the task bar or window manager, the skin's
  // close button): the program binds the exit question, which destroys the window
  // through destroyLater when the user confirms. Without a handler the window closes
  // at once.
  virtual void onCloseRequest(std::function<void()> handler) = 0;

  // Queues a call onto the window's thread; safe from any thread. Calls that reach a
  // destroyed window are dropped without running. The background runner hands its
  // results back through it.
  virtual void post(std::function<void()> call) = 0;
  // The busy cursor over the whole window while set; nothing else changes.
  virtual void setBusy(bool busy) = 0;
};

}  // namespace larkbox
