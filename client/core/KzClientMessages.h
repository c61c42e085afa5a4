#pragma once

#include <QString>

#include <functional>

// The message boxes of the client's data modules: the application's error box
// and the Yes/No question. Both go through replaceable hooks so that tests
// (and programs without a screen) can answer them; by default they are modal
// QMessageBox dialogs, and on the "offscreen" platform, where nobody can see a
// dialog, the text goes to the log and a question is answered No.
namespace KzClientMessages {

enum Answer { No = 0, Yes = 1 };

using ErrorHook = std::function<void(const QString &text, const QString &caption)>;
using QuestionHook = std::function<Answer(const QString &text, const QString &caption)>;

// An empty hook restores the default.
void setErrorHook(ErrorHook hook);
void setQuestionHook(QuestionHook hook);

// The application's error box (error icon); an empty caption means the
// application's title.
void showError(const QString &text, const QString &caption = QString());
// Yes/No with the question icon, No preselected.
Answer ask(const QString &text, const QString &caption);
// An information box (the start-up's notices).
void showInformation(const QString &text, const QString &caption = QString());

} // namespace KzClientMessages
