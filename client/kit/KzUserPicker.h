#pragma once

#include <QString>

#include <functional>

// The user picker over the window the user works in, for a data module that
// must not include the picker's dialog. `check` runs on OK with the chosen
// user's id and may refuse the choice by throwing its message: the picker
// then stays open. The chosen user; both empty when the picker was cancelled,
// also after a refused choice. A test acts in the picker for its scope with
// `KzDialogPlay<TSelect_UserForm>`.
struct KzPickedUser
{
    QString id;
    QString name;
};
KzPickedUser kzPickUser(const std::function<void(const QString &userId)> &check = {});
