#pragma once

#include <memory>
#include <utility>

#include "client/widgets/TRootForm.h"

class QWidget;

// Frees a form the way its FormDestroy expects (deferred deletion, delivered
// at once), also from inside a modal dialog's event loop.
void kzFreeForm(TRootForm *form);

// Creates a dialog, prepares it (`prepare(T &)`) and runs it modally; the
// dialog is freed in every case, also when its preparation throws (the error
// passes on). Returns the dialog's result.
template <class T, class Prepare>
int kzRunPreparedDialog(QWidget *owner, Prepare &&prepare)
{
    const auto free = [](T *form) { kzFreeForm(form); };
    const std::unique_ptr<T, decltype(free)> form(CreateForm<T>(owner), free);
    std::forward<Prepare>(prepare)(*form);
    return form->exec();
}
