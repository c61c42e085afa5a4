/*
 * Runs the document search form modally and returns the chosen file's id, or a null string when it
 * was not accepted.
 */
#include "client/office/OfficeServices.h"

#include <QApplication>

#include "client/office/DocumentManagerTemplate.h"

QString KzOfficeDocumentServices::SearchDocumentFile()
{
    auto *picker = CreateForm<TDocumentManagerSearchForm>(QApplication::activeWindow());
    picker->exec();
    const QString id = picker->result() == QDialog::Accepted ? picker->AFileNameId : QString();
    picker->deleteLater();
    return id;
}
