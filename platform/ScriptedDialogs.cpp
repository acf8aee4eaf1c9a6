/*
 * Serves each dialog call its next queued answer, so tests never open a window. Every dialog
 * method first appends a Call to calls_. It then pops the front of its own kind's queue, which the
 * test fills beforehand with the queue functions. Answers are consumed first in, first out, and
 * each kind's queue is separate from the others. File dialogs also keep their options in call
 * order. After the run, a test can read calls_, filter it with callsOf, and confirm with
 * allAnswersUsed that nothing queued was left over.
 */
#include "ScriptedDialogs.h"

#include <QDialog>

namespace platform {

template <class T>
T ScriptedDialogs::take(std::deque<T>& q, const char* kind) {
  // The call was logged just before, so its text names the dialog that had no answer.
  if (q.empty()) {
    // Every caller pushes its Call before calling take, so back() is the dialog that found its
    // queue empty.
    const std::string text = calls_.empty() ? std::string() : calls_.back().text;
    throw std::logic_error(std::string("ScriptedDialogs: no scripted answer for ") + kind + " \"" +
                           text + "\"");
  }
  // The answer is moved out and then popped, so the next call of the same kind gets the following
  // answer.
  T answer = std::move(q.front());
  q.pop_front();
  return answer;
}

// Returns copies in call order; for calls message, yesno, message, callsOf("message") returns both
// messages.
std::vector<ScriptedDialogs::Call> ScriptedDialogs::callsOf(const std::string& kind) const {
  std::vector<Call> out;
  for (const Call& c : calls_)
    if (c.kind == kind) out.push_back(c);
  return out;
}

// Only the seven answer queues count; message has no queue, so messages never affect this result.
bool ScriptedDialogs::allAnswersUsed() const {
  return yesNo_.empty() && open_.empty() && save_.empty() && input_.empty() && colour_.empty() &&
         font_.empty() && modal_.empty();
}

void ScriptedDialogs::message(const std::string& text, const std::string& caption, MessageKind) {
  calls_.push_back({"message", text, caption});
}

bool ScriptedDialogs::askYesNo(const std::string& text, const std::string& caption) {
  calls_.push_back({"yesno", text, caption});
  return take(yesNo_, "yesno");
}

std::optional<std::string> ScriptedDialogs::openFile(const FileDialogOptions& o) {
  // A file dialog logs its title as the text and has no caption.
  calls_.push_back({"open", o.title, {}});
  fileDialogs_.push_back(o);
  return take(open_, "open");
}

std::optional<std::string> ScriptedDialogs::saveFile(const FileDialogOptions& o) {
  calls_.push_back({"save", o.title, {}});
  fileDialogs_.push_back(o);
  return take(save_, "save");
}

std::optional<std::string> ScriptedDialogs::inputBox(const std::string& caption,
                                                     const std::string& prompt,
                                                     const std::string&) {
  // The prompt goes in text and the caption in caption; the initial value is not recorded.
  calls_.push_back({"input", prompt, caption});
  return take(input_, "input");
}

std::optional<TColor> ScriptedDialogs::pickColour(TColor) {
  calls_.push_back({"colour", {}, {}});
  return take(colour_, "colour");
}

std::optional<Font> ScriptedDialogs::pickFont(const Font&) {
  calls_.push_back({"font", {}, {}});
  return take(font_, "font");
}

int ScriptedDialogs::showModal(QDialog& dialog) {
  calls_.push_back({"modal", dialog.windowTitle().toStdString(), {}});
  Modal m = take(modal_, "modal");
  // The action runs first, so it can fill the dialog's controls while the dialog is still
  // unanswered.
  if (m.action) m.action(dialog);
  // What exec() would leave behind, for code that reads result() afterwards.
  dialog.setResult(m.result);
  return m.result;
}

}  // namespace platform
