/*
 * Notes the call, then runs presenter, if set, before reading answer.
 */
#include "client/faces/KzDocumentServices.h"

QString KzDocumentServicesStandIn::SearchDocumentFile()
{
    calls.append(QStringLiteral("SearchDocumentFile"));
    if (presenter)
        presenter();
    return answer;
}
