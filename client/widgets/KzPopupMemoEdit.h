#pragma once

#include <QString>

#include <functional>

#include "client/widgets/KzControls.h"

class QPlainTextEdit;

// A contact's numbers or addresses: a one-line box (Enter puts no line break
// into a phone number) whose button drops down a memo that edits the values
// one a line. The memo's OK gives the text back to the box's field as typed
// text, refused when longer than the box takes; Cancel leaves it alone.
class KzPopupMemoEdit : public TKzDBButtonEdit
{
    Q_OBJECT

public:
    explicit KzPopupMemoEdit(QWidget *parent = nullptr);

    // The box's caption, named by the length message.
    QString Caption;

    // Drops the memo down under the box.
    void openPopup();
    // Takes a text as the memo's OK gives it back: into the bound field (in
    // edit state when needed) or, unbound, into the box as typed text.
    void acceptPopupText(const QString &text);

    // Tests act in the memo instead of its modal loop: they edit `memo` and
    // return whether OK was pressed.
    using Runner = std::function<bool(QPlainTextEdit &memo)>;
    static void setRunner(Runner runner);

private:
    static inline Runner s_runner;
};
