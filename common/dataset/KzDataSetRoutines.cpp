/*
 * Finds rows by field text or value, copies a column into a string list, and wraps field access,
 * editing state and sorting of a dataset for callers. Both searches turn the caller's values into
 * keys once, then hand locateRow a test that reads cells through valueAt, so the cursor moves only
 * on a hit. Searching and listing settle a pending edit first, which can post or cancel a row and
 * fire its events even when nothing is found. No state is kept here; what changes lies in the
 * dataset passed in.
 */
#include "common/dataset/KzDataSetRoutines.h"

#include <QTime>

#include "common/dataset/KzFieldValue.h"
#include "common/types/KzError.h"
#include "common/types/KzMoney.h"
#include "common/types/KzVariant.h"

namespace {

// Changes a to z only, one character for one: "abé1" gives "ABé1". Accented and Chinese text
// therefore has to match exactly even in the kinds that ignore case.
QString asciiUpper(const QString &text)
{
    QString out = text;
    for (QChar &c : out)
        if (c >= u'a' && c <= u'z')
            c = QChar(c.unicode() - 'a' + 'A');
    return out;
}

// The text of a caller's value, as the program writes values.
QString variantText(const QVariant &value)
{
    // A null value gives an empty key. Every text contains the empty string, so the contains kinds
    // then stop at the first row.
    if (kzIsNull(value))
        return {};
    switch (value.typeId()) {
    case QMetaType::QString: return value.toString();
    case QMetaType::QDateTime: return kzFieldValueText(KzFieldType::DateTime, value);
    case QMetaType::QDate: return value.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    case QMetaType::Bool: return kzFieldValueText(KzFieldType::Boolean, value);
    case QMetaType::Double:
    case QMetaType::Float: return kzFieldValueText(KzFieldType::Float, value);
    default: break;
    }
    // The id of a custom type is given at run time, so it cannot be a case label above.
    if (value.typeId() == qMetaTypeId<KzMoney>())
        return value.value<KzMoney>().toString();
    return value.toString();
}

bool textMatches(const QString &fieldText, const QString &key, int kind)
{
    switch (kind) {
    case kzMatchEqual: return fieldText == key;
    case kzMatchEqualIgnoringCase: return asciiUpper(fieldText) == asciiUpper(key);
    case kzMatchContains: return fieldText.contains(key);
    case kzMatchContainsIgnoringCase: return asciiUpper(fieldText).contains(asciiUpper(key));
    default: return false;
    }
}

// Moves to the first row for which `matches(row)` holds; rows are examined
// in place, so a miss moves nothing and raises no scroll event. A pending
// edit is settled first, as a walk from the first row would: a new row the
// user typed nothing into goes, a typed one is posted, so the search sees the
// rows as they will be kept.
template <typename Pred>
bool locateRow(KzDataSet &dataSet, Pred matches)
{
    if (!dataSet.Active())
        return false;
    // Must come before the rows are counted: a post may move the row or drop it from the view, and
    // a cancelled insert removes one.
    dataSet.CheckBrowseMode();
    for (int row = 0; row < dataSet.RecordCount(); ++row) {
        if (matches(row)) {
            // Rows count from 0 and RecNo from 1, so a hit at row 4 is RecNo 5. When that row is
            // current already, setRecNo is skipped and no scroll events fire.
            if (dataSet.RecNo() != row + 1)
                dataSet.setRecNo(row + 1);
            return true;
        }
    }
    return false;
}

} // namespace

bool LocateRecord(const QString &fieldName, const QVariant &value, int matchKind, KzDataSet &dataSet)
{
    // Tested before the field lookup, so a closed dataset or unknown kind gives false, while a
    // missing field in an open one raises KzError.
    if (matchKind < kzMatchEqual || matchKind > kzMatchContainsIgnoringCase || !dataSet.Active())
        return false;
    const KzField &field = dataSet.FieldByName(fieldName);
    const int col = field.Index();
    const KzFieldType type = field.DataType();
    const QString key = variantText(value);
    return locateRow(dataSet, [&](int row) {
        return textMatches(kzFieldValueText(type, dataSet.valueAt(row, col)), key, matchKind);
    });
}

bool LocateRecordByFields(const QStringList &fieldNames, const QVariantList &values, KzDataSet &dataSet, int matchKind)
{
    if (matchKind < kzMatchEqual || matchKind > kzMatchContainsIgnoringCase || !dataSet.Active())
        return false;
    // Two empty lists pass this test; with no key to fail, the first row matches.
    if (fieldNames.size() != values.size())
        throw KzError(
            QStringLiteral("定位的字段数（%1）与值的个数（%2）不符").arg(fieldNames.size()).arg(values.size()));
    struct Key
    {
        int col;
        KzFieldType type;
        QVariant value;
        // Result of the coercion done for kzMatchEqual. While false, the key equals no row, so an
        // unsuitable value ends as a miss.
        bool fits;
        QString text;
    };
    QList<Key> keys;
    for (int i = 0; i < fieldNames.size(); ++i) {
        const KzField &f = dataSet.FieldByName(fieldNames[i]);
        Key k{f.Index(), f.DataType(), {}, true, variantText(values[i])};
        if (matchKind == kzMatchEqual)
            k.value = kzTryCoerceFieldValue(k.type, values[i], &k.fits);
        keys.append(k);
    }
    return locateRow(dataSet, [&](int row) {
        for (const Key &k : keys) {
            const QVariant &have = dataSet.valueAt(row, k.col);
            const bool ok = matchKind == kzMatchEqual ? k.fits && kzSameFieldValue(k.type, have, k.value)
                                                      : textMatches(kzFieldValueText(k.type, have), k.text, matchKind);
            if (!ok)
                return false;
        }
        return true;
    });
}

void FillStringsFromField(KzDataSet &dataSet, QStringList &list, const QString &fieldName)
{
    list.clear();
    if (!dataSet.Active())
        return;
    const KzField &field = dataSet.FieldByName(fieldName);
    // Settled before the count is taken, since posting or cancelling can change the number of
    // rows.
    dataSet.CheckBrowseMode();
    const int n = dataSet.RecordCount();
    list.reserve(n);
    for (int row = 0; row < n; ++row)
        list.append(kzFieldValueText(field.DataType(), dataSet.valueAt(row, field.Index())));
}

void SortLikeGridView(KzDataSet &dataSet, const QList<KzSortField> &sortedColumns)
{
    if (sortedColumns.isEmpty())
        return;
    dataSet.setIndex(QTime::currentTime().toString(QStringLiteral("HH:mm:ss")), sortedColumns);
}

QString kzFieldText(const KzDataSet &dataSet, const QString &fieldName)
{
    const KzField *field = dataSet.FindField(fieldName);
    return field ? field->AsString() : QString();
}

QVariant kzFieldValue(const KzDataSet &dataSet, const QString &fieldName)
{
    const KzField *field = dataSet.FindField(fieldName);
    return field ? field->Value() : QVariant();
}

void kzSetIfPresent(KzDataSet &dataSet, const QString &fieldName, const QVariant &value)
{
    // FindField gives nullptr for an absent name, where FieldByName would throw.
    if (KzField *field = dataSet.FindField(fieldName))
        field->setValue(value);
}

bool kzHasRows(const KzDataSet &dataSet)
{
    return dataSet.Active() && !dataSet.IsEmpty();
}

bool kzEditing(const KzDataSet &dataSet)
{
    return dataSet.State() == KzDataSetState::Edit || dataSet.State() == KzDataSetState::Insert;
}

// On an empty dataset Edit appends, so the caller may end up in the insert state.
void kzEditRow(KzDataSet &dataSet)
{
    if (!kzEditing(dataSet))
        dataSet.Edit();
}

// Changes already merged, tentatively or not, are no longer pending and stay. If a BeforeCancel
// handler throws, CancelUpdates is not reached and the logged changes remain.
void kzDiscardChanges(KzDataSet &dataSet)
{
    if (!dataSet.Active())
        return;
    if (kzEditing(dataSet))
        dataSet.Cancel();
    dataSet.CancelUpdates();
}
