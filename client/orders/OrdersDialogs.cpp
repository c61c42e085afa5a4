/*
 * Connects the requests of the module's data modules to the editors that answer them. The type of
 * a request selects its handler, and the handler unpacks the request's fields into the arguments
 * of one editor call. The handlers capture nothing, so what an editor needs must travel in the
 * request itself.
 */
#include "client/orders/OrdersDialogs.h"

#include "client/faces/KzSalesServices.h"
#include "client/kit/KzModuleDialogs.h"
#include "client/orders/ConsignmentEdit.h"
#include "client/orders/ExpenseManagerDM.h"
#include "client/orders/ExpressageEdit.h"
#include "client/orders/ExpressageManagerDM.h"
#include "client/orders/PriorGatheringManagerDM.h"
#include "client/orders/SetPriorGathering.h"
#include "client/orders/SetPriorGathering_In.h"

void kzAddOrdersDialogs(KzModuleDialogs &dialogs)
{
    // The expense dialog opens through the sales face, as other modules open it on their own lists.
    dialogs
        .answer<KzExpenseEditing>([](KzExpenseEditing &editing) {
            // The face is fetched when the request arrives, not when the handler is added, so it
            // must be installed before the first expense dialog opens.
            KzSalesFace::get().ShowExpenseEditor(editing.list, editing.kind, editing.logname);
        })
        .answer<KzConsignmentEditing>(
            [](KzConsignmentEditing &editing) { kzShowConsignmentEditor(editing.list, editing.kind, editing.logname); })
        .answer<KzExpressageEditing>([](KzExpressageEditing &editing) { kzShowExpressageEditor(editing.list); })
        .answer<KzPriorGatheringEditing>(
            [](KzPriorGatheringEditing &editing) { kzShowPriorGatheringEditor(editing.dm, editing.kind); })
        .answer<KzPriorGatheringLineEditing>([](KzPriorGatheringLineEditing &editing) {
            kzShowPriorGatheringLineEditor(editing.dm, editing.lines, editing.side, editing.companyID,
                                           editing.currency);
        });
}
