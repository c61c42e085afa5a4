#pragma once

#include "client/kit/KzPreparedDialog.h"

#include <QWidget>

// A unique_ptr deleter for a form made by CreateForm.
struct FreeForm
{
    void operator()(QWidget *form) const { kzFreeForm(form); }
};
