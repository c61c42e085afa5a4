/*
 * Reads and writes the caller's head row by field name; setDocumentField writes only once
 * editable() agrees, so a read-only or closed document stays unchanged.
 */
#include "client/kit/KzDocumentEditorForm.h"

#include "client/core/KzUiText.h"
#include "common/dataset/KzDataSet.h"
#include "common/dataset/KzDataSetRoutines.h"
#include "common/dataset/KzField.h"
#include "common/types/KzError.h"

QString KzDocumentEditorForm::documentText(const QString &field) const
{
    KzDataSet *ds = document();
    return ds && ds->Active() ? kzFieldText(*ds, field) : QString();
}

bool KzDocumentEditorForm::editable()
{
    KzDataSet *ds = document();
    if (!ds || !ds->Active() || readOnly())
        return false;
    if (!kzEditing(*ds))
        ds->Edit();
    return true;
}

void KzDocumentEditorForm::setDocumentField(const QString &field, const QVariant &value)
{
    if (!editable())
        return;
    // The row is already in edit state here, even when the field turns out to be missing.
    if (KzField *target = document()->FindField(field))
        target->setValue(value);
}

void KzDocumentEditorForm::refuseEntry(const QString &key, QWidget *box)
{
    // Focus must move first, because the throw below leaves the function.
    if (box)
        box->setFocus();
    throw KzError(kzUiText(key));
}
