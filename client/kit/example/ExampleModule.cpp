#include "ExampleModule.h"

#include "ExampleNotes.h"
#include "ExampleScriptSteps.h"
#include "client/faces/KzFormRegistry.h"
#include "client/kit/KzScriptSteps.h"

void kzRegisterExampleModule()
{
    kzFormRegistry().window<TExampleNotesForm>(); // under its own class name
    kzAddExampleScriptSteps(kzScriptSteps());
}
