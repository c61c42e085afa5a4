#include "client/frame/KzPlaceholderServices.h"

#include <QStringList>

#include "client/core/KzClientMessages.h"
#include "client/core/KzUiText.h"
#include "client/faces/KzAdminServices.h"
#include "client/faces/KzMessagingServices.h"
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
    KzMessagingFace::standIn().presenter = [](KzMessagingServicesStandIn::Kind kind, const QStringList &recipients) {
        KzClientMessages::showInformation(
            kzUiText(KzMessagingServicesStandIn::placeholderKey(kind)).arg(recipients.join(QLatin1Char('\n'))));
    };
}
