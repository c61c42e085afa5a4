#include "ExampleModule.h"

#include "ExampleNotes.h"
#include "ExampleScriptSteps.h"
#include "client/faces/KzFormRegistry.h"
#include "client/kit/KzScriptSteps.h"

void kzRegisterExampleModule()
{
    // Not a meta-object class of its own, so registered under its name by hand.
    kzFormRegistry().registerForm(QStringLiteral("TExampleNotesForm"), KzFormKind::Window,
                                  [](QWidget *owner) { return new TExampleNotesForm(owner); });
    kzAddExampleScriptSteps(kzScriptSteps());
}
