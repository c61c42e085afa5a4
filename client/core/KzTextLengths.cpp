/*
 * Goes through the current row's fields and throws at the first string value longer than its
 * field's size.
 */
#include "client/core/KzTextLengths.h"

#include "client/core/KzUiText.h"
#include "common/dataset/KzDataSet.h"
#include "common/dataset/KzField.h"
#include "common/types/KzError.h"

void kzCheckTextLengths(const KzDataSet &ds)
{
    for (int i = 0; i < ds.FieldCount(); ++i) {
        const KzField &f = ds.Fields(i);
        if (f.DataType() != KzFieldType::String || f.Size() <= 0 || f.IsNull())
            continue;
        const QString text = f.AsString();
        // Code points are counted only when the UTF-16 length exceeds the size: five surrogate
        // pairs are 10 units but still fit size 5.
        if (text.size() > f.Size() && text.toUcs4().size() > f.Size())
            throw KzError(kzUiText(QStringLiteral("CustomerManagerDM_TextTooLong")).arg(f.FieldName()).arg(f.Size()));
    }
}
