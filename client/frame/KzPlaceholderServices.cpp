/*
 * Plugs the frame's placeholder dialogs into two service hooks, so that a request for the backup
 * or the batch-update dialog runs a modal placeholder; the backup hook then answers false.
 */
#include "client/frame/KzPlaceholderServices.h"

#include "client/faces/KzAdminServices.h"
#include "client/faces/KzPartnersServices.h"
#include "client/faces/KzPipelineServices.h"
#include "client/frame/KzFormOpener.h"

void kzInstallPlaceholderServices()
{
    KzAdminServices::setBackupDialog([] {
        // The placeholder completes no backup.
        KzFormOpener::runDialog(QStringLiteral("TBackupForm"));
        return false;
    });
    KzPartnersServices::setBatchUpdateDialog([](const KzPartnersServices::BatchUpdateRequest &) {
        KzFormOpener::runDialog(QStringLiteral("TBatchUpdateFieldValueForm"));
    });
}
