#pragma once

#include <memory>
#include <utility>

#include "client/widgets/TRootForm.h"

class QWidget;

// Frees a form now: a form with a FormDestroy the way it expects (deferred
// deletion, delivered at once, while the whole object exists), also from
// inside a modal dialog's event loop; any other widget at once.
void kzFreeForm(QWidget *form);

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
