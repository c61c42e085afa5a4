/*
 * Frees a widget, through deferred deletion for a TRootForm and plain delete for others.
 */
#include "client/kit/KzPreparedDialog.h"

#include <QCoreApplication>
#include <QEvent>

void kzFreeForm(QWidget *form)
{
    if (!form)
        return;
    if (qobject_cast<TRootForm *>(form)) {
        form->deleteLater();
        // Delivers only this form's deletion; other posted events stay queued.
        QCoreApplication::sendPostedEvents(form, QEvent::DeferredDelete);
        return;
    }
    delete form;
}
