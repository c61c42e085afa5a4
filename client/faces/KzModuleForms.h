#pragma once

#include <QList>
#include <QString>

#include "client/faces/KzFormRegistry.h"

// The module windows and dialogs that the main window and the client's core
// open before their modules exist, each under its real class name, with the
// module it belongs to. Until a module registers a class (KzFormRegistry) the
// main window opens a placeholder of the same kind and component name that
// says the module comes later.
struct KzModuleForm
{
    const char *className;
    KzFormKind kind;
    // UI-text key of the module's name, shown by the placeholder.
    const char *moduleKey;
};

const QList<KzModuleForm> &kzModuleForms();
// Null for a class that is not among them.
const KzModuleForm *kzFindModuleForm(const QString &className);
