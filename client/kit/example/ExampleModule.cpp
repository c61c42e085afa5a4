/*
 * Enters the example's window, rights and script steps into the kit's registries, each through its
 * own call.
 */
#include "ExampleModule.h"

#include "ExampleNotes.h"
#include "ExampleRights.h"
#include "ExampleScriptSteps.h"
#include "client/faces/KzFormRegistry.h"
#include "client/kit/KzRightRows.h"
#include "client/kit/KzScriptSteps.h"

void kzRegisterExampleModule()
{
    kzFormRegistry().window<TExampleNotesForm>(); // under its own class name
    kzAddExampleRights(kzRightRows());
    kzAddExampleScriptSteps(kzScriptSteps());
}
