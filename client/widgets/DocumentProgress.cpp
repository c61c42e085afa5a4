/*
 * Gives the shared progress popup an object name of its own.
 */
#include "client/widgets/DocumentProgress.h"

TDocumentProgressForm::TDocumentProgressForm(const QString &text, QWidget *parent) : KzProgressPopup(text, parent)
{
    setObjectName(QStringLiteral("DocumentProgressForm"));
}
