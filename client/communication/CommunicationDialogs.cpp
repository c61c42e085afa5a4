/*
 * Ties the mail store's dialog requests to real forms: two forms are paired with the data module
 * by type, and the failed-lines request is answered by a handler.
 */
#include "client/communication/CommunicationDialogs.h"

#include "client/communication/MailConfig.h"
#include "client/communication/MailFailList.h"
#include "client/communication/MailManagerDM.h"
#include "client/communication/Mail_ProxyConfig.h"
#include "client/kit/KzModuleDialogs.h"

void kzAddCommunicationDialogs(KzModuleDialogs &dialogs)
{
    dialogs.dialog<TMailConfigForm, TMailManagerDMForm>().dialog<TMail_ProxyConfigForm, TMailManagerDMForm>();
    // The lines to retry are taken whatever exec returned, so the form's Lines() decides what a
    // cancelled list means.
    dialogs.answer<KzMailFailedLinesAsking>([](KzMailFailedLinesAsking &asking) {
        TMailFailListForm form(asking.lines, asking.reasons);
        form.exec();
        asking.again = form.Lines();
    });
}
