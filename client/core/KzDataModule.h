#pragma once

#include <QString>

#include "client/core/DM_Client.h"

// The login's one data module of class T, made on first use: the registry
// keeps it under T::RegistryName until the next login frees them all. Null
// before the first login.
template <typename T>
T *kzDataModule()
{
    if (!DM_ClientForm)
        return nullptr;
    // Another class under the name (a module's mistake) gives null, never a
    // module of the wrong class.
    return dynamic_cast<T *>(
        DM_ClientForm->GetDataModule(QString::fromLatin1(T::RegistryName), [] { return new T(nullptr); }));
}

// The data module another part declared as interface I (a face's
// `RegistryName`), when one is open; null otherwise. Never makes one: the
// caller asks whether the module's window has been used.
template <typename I>
I *kzOpenDataModule()
{
    if (!DM_ClientForm)
        return nullptr;
    return dynamic_cast<I *>(DM_ClientForm->GetDataModule(QString::fromLatin1(I::RegistryName)));
}
