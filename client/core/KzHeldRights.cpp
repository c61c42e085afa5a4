/*
 * Answers the right check through the client's data module, false without one.
 */
#include "KzHeldRights.h"

#include "DM_Client.h"
#include "KzRights.h"

bool kzHoldsSystemRight(const QString &rightClass)
{
    return DM_ClientForm && DM_ClientForm->HasRight(rightClass, rtSystem, roReadOnly);
}
