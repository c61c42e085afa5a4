/*
 * Posts a form's deletion and sends only that event, leaving other queued events waiting.
 */
#include "client/widgets/KzPreparedDialog.h"

#include <QCoreApplication>
#include <QEvent>

void kzFreeForm(TRootForm *form)
{
    if (!form)
        return;
    form->deleteLater();
    QCoreApplication::sendPostedEvents(form, QEvent::DeferredDelete);
}
