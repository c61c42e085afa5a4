#pragma once

#include <QString>

#include <functional>

// The message boxes of the client's data modules: the application's error box,
// the information box, the Yes/No question and the busy notice of a wait.
// Core code only asks for them; how they look is the presenter's business,
// which the widget side installs at start (client/widgets). Without a
// presenter, texts go to the log, questions are answered No and busy notices
// show nothing, so the core runs without a screen.
//
// Hooks set for tests (and programs without a screen) answer before any
// presenter.
namespace KzClientMessages {

enum Answer { No = 0, Yes = 1 };
enum class Kind { Error, Information };

// How messages reach the user; every member may be empty.
struct Presenter
{
    std::function<void(const QString &text, const QString &caption, Kind kind)> show;
    std::function<Answer(const QString &text, const QString &caption)> ask;
    // A busy notice begins with its text and ends with an empty call; notices
    // do not nest visibly (the outermost one shows).
    std::function<void(const QString &text)> beginBusy;
    std::function<void()> endBusy;
};
void setPresenter(Presenter presenter);

using ErrorHook = std::function<void(const QString &text, const QString &caption)>;
using QuestionHook = std::function<Answer(const QString &text, const QString &caption)>;
using BusyHook = std::function<void(const QString &text)>;

// An empty hook gives the texts back to the presenter.
void setErrorHook(ErrorHook hook);
void setQuestionHook(QuestionHook hook);
// Told the text of every busy notice that begins.
void setBusyHook(BusyHook hook);

// The application's error box (error icon); an empty caption means the
// application's title.
void showError(const QString &text, const QString &caption = QString());
// Yes/No with the question icon, No preselected.
Answer ask(const QString &text, const QString &caption);
// An information box (the start-up's notices).
void showInformation(const QString &text, const QString &caption = QString());

// Shows that the program waits (a notice and the busy cursor) while alive.
class BusyNotice
{
public:
    explicit BusyNotice(const QString &text);
    ~BusyNotice();
    BusyNotice(const BusyNotice &) = delete;
    BusyNotice &operator=(const BusyNotice &) = delete;
};

} // namespace KzClientMessages
