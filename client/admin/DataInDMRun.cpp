#include "client/admin/DataInDM.h"

#include <QLoggingCategory>

#include "client/core/DM_Client.h"
#include "client/core/DM_DataAccess.h"
#include "client/core/KzSerialNumbers.h"
#include "client/core/KzSystemOptions.h"
#include "client/core/KzUiText.h"
#include "client/core/KzUnitOfWork.h"
#include "common/dataset/KzField.h"
#include "common/sql/KzWhereBuilder.h"
#include "common/types/KzError.h"
#include "common/util/KzOrderedGuid.h"

Q_DECLARE_LOGGING_CATEGORY(lcImport)

// The frame every kind of import runs in: the source's rows read in units,
// each unit written in one unit of work (row by row when it fails), the
// row's values taken into the target's fields, the numbers claimed, and the
// report of what became of each row.

QList<TDataInDMForm::MappedColumn> TDataInDMForm::mappedColumns(const KzDataSet &mapping)
{
    QList<MappedColumn> columns;
    const int field = mapping.fieldIndex(QStringLiteral("FieldName"));
    const int source = mapping.fieldIndex(QStringLiteral("SourceField"));
    const int caption = mapping.fieldIndex(QStringLiteral("TargetField"));
    for (int r = 0; r < mapping.RecordCount(); ++r) {
        const QString column = mapping.valueAt(r, source).toString();
        if (!column.isEmpty())
            columns.append({mapping.valueAt(r, field).toString(), column, mapping.valueAt(r, caption).toString()});
    }
    return columns;
}

void TDataInDMForm::loadChecked(KzDataSet &dataSet, const QString &query, const QVariantList &params,
                                const QVariantList &values)
{
    // The engine takes a text beginning with its raw marker as an expression
    // (a column name matches every record), not as the text: a row of the
    // file that holds one is refused, never looked up.
    for (const QVariant &v : values)
        if (v.typeId() == QMetaType::QString && v.toString().startsWith(QLatin1String(RawValueMarker)))
            throw KzError(kzUiText(QStringLiteral("DataInForm_ReservedText")));
    dataSet.setData(DM_DataAccessForm->GetData(query, params, values));
}

KzDataPacket TDataInDMForm::emptyPacket(const QString &query, const QString &key)
{
    // One empty packet per query and run: its fields are all a new row needs.
    auto it = FEmptyPackets.constFind(query);
    if (it == FEmptyPackets.constEnd())
        it = FEmptyPackets.insert(query, DM_DataAccessForm->GetData(query, {key}, {NewOrderedGUIDText()}));
    return *it;
}

void TDataInDMForm::progress(const QString &caption, qint64 maximum, qint64 row)
{
    if (OnProgress)
        OnProgress(caption + u',' + QString::number(maximum) + u'/' + QString::number(row), maximum, row);
}

void TDataInDMForm::UnitReport::skip(const Row &row, const QString &why)
{
    skipped << kzFormatS(kzUiText("DataInForm_RowSkipped"), {QString::number(row.number), why});
}

void TDataInDMForm::UnitReport::change(const Row &row, const QString &what)
{
    changed << kzFormatS(kzUiText("DataInForm_RowSkipped"), {QString::number(row.number), what});
}

void TDataInDMForm::startReport()
{
    FReported.clear();
    FMerged.clear();
    FRefused.clear();
    FSkipped.clear();
    FChanged.clear();
    FRowsRead = 0;
    FRowsImported = 0;
}

QVariant TDataInDMForm::sourceValue(const Row &row, const QString &column) const
{
    const QVariant value = peekValue(row, column);
    if (kzIsUnreadable(value))
        throw KzError(kzFormatS(kzUiText("DataInForm_TextUnreadable"), {column}));
    return value;
}

QVariant TDataInDMForm::peekValue(const Row &row, const QString &column) const
{
    if (column.isEmpty())
        return QVariant();
    auto it = FColumnIndex.constFind(column);
    if (it == FColumnIndex.constEnd())
        it = FColumnIndex.constFind(column.toLower());
    if (it == FColumnIndex.constEnd() || *it >= row.values.size())
        return QVariant();
    return row.values.at(*it);
}

QVariant TDataInDMForm::mappedValue(const Row &row, KzDataSet &mapping, const QString &fieldName) const
{
    return sourceValue(row, MappedSource(mapping, fieldName));
}

QString TDataInDMForm::mappedText(const Row &row, KzDataSet &mapping, const QString &fieldName) const
{
    const QVariant value = peekValue(row, MappedSource(mapping, fieldName));
    return value.isNull() || kzIsUnreadable(value) ? QString() : value.toString();
}

QString TDataInDMForm::captionOf(KzDataSet &mapping, const QString &fieldName)
{
    const int field = mapping.fieldIndex(QStringLiteral("FieldName"));
    const int caption = mapping.fieldIndex(QStringLiteral("TargetField"));
    for (int r = 0; r < mapping.RecordCount(); ++r)
        if (mapping.valueAt(r, field).toString().compare(fieldName, Qt::CaseInsensitive) == 0)
            return mapping.valueAt(r, caption).toString();
    return fieldName;
}

void TDataInDMForm::checkLength(const KzField &field, const QString &caption)
{
    // The embedded database would keep a longer text whole and the server
    // would refuse it with its own words: refused here, the same on both.
    if (field.DataType() == KzFieldType::String && field.Size() > 0 && !field.IsNull()
        && field.AsString().size() > field.Size())
        throw KzError(kzFormatS(kzUiText("DataInForm_TextTooLong"),
                                {caption, QString::number(field.AsString().size()), QString::number(field.Size())}));
}

QStringList TDataInDMForm::assignMapped(const Row &row, KzDataSet &mapping, KzDataSet &target, const QStringList &skip,
                                        UnitReport &report, const QString &callerReports)
{
    QStringList notTaken;
    for (const MappedColumn &mapped : mappedColumns(mapping)) {
        if (skip.contains(mapped.field, Qt::CaseInsensitive))
            continue;
        KzField *f = target.FindField(mapped.field);
        if (!f)
            continue;
        const bool ownReport = mapped.field.compare(callerReports, Qt::CaseInsensitive) != 0;
        if (assignValue(row, sourceValue(row, mapped.column), *f, mapped.caption, report, ownReport)
            == TAssigned::NotTaken)
            notTaken << mapped.field;
    }
    return notTaken;
}

TDataInDMForm::TAssigned TDataInDMForm::assignValue(const Row &row, const QVariant &value, KzField &target,
                                                    const QString &caption, UnitReport &report, bool reportNotTaken)
{
    const TAssigned assigned = AssignSourceValue(value, target);
    if (assigned == TAssigned::Taken)
        checkLength(target, caption);
    else if (assigned == TAssigned::NotTaken && reportNotTaken)
        report.change(row, kzFormatS(kzUiText("DataInForm_ValueNotTaken"), {caption, value.toString()}));
    return assigned;
}

QString TDataInDMForm::fieldText(const KzField &field)
{
    return field.IsNull() ? QString() : field.AsString();
}

QString TDataInDMForm::fieldText(const QVariant &value)
{
    return value.isNull() ? QString() : value.toString();
}

void TDataInDMForm::run(const QString &captionKey, const RowStep &step,
                        const std::function<QString(const Row &)> &rowName, const RowsLock &lockRows)
{
    const QString caption = kzUiText(captionKey);
    FEmptyPackets.clear();
    FNewParty.reset();
    FNewContact.reset();
    const qint64 maximum = GetSourceRecordCount();
    progress(caption, maximum, 0);
    std::unique_ptr<KzImportRows> rows = FSource->rows(FTableName);
    QList<Row> unit;
    for (;;) {
        unit.clear();
        QString stopped;
        try {
            Row row;
            while (unit.size() < UnitRows && rows->next(row.values)) {
                row.number = rows->rowNumber();
                unit.append(row);
            }
        } catch (const KzError &e) {
            // A value over a bound, or the source failing: the rows read
            // before it are written, then the run stops.
            stopped = e.message();
        }
        FRowsRead += unit.size();
        if (!unit.isEmpty())
            runUnit(unit, step, rowName, caption, maximum, lockRows);
        if (!stopped.isEmpty())
            throw KzError(stopped);
        if (unit.size() < UnitRows)
            break;
    }
}

void TDataInDMForm::runUnit(QList<Row> &rows, const RowStep &step, const std::function<QString(const Row &)> &rowName,
                            const QString &caption, qint64 maximum, const RowsLock &lockRows)
{
    try {
        UnitReport report;
        FUnitClaims.clear();
        FUnitLockedNames.clear();
        resetBatch();
        KzUnitOfWork work(*DM_DataAccessForm);
        if (lockRows)
            lockRows(rows);
        for (const Row &row : rows) {
            progress(caption, maximum, row.number);
            step(row, report);
            if (OnIdle)
                OnIdle();
        }
        flushBatch();
        work.commit();
        keepReport(report);
        return;
    } catch (const KzError &e) {
        qCInfo(lcImport).noquote() << "import unit from row" << rows.first().number
                                   << "rolled back, written again row by row:" << e.message();
    }
    for (const Row &row : rows) {
        UnitReport report;
        try {
            FUnitClaims.clear();
            FUnitLockedNames.clear();
            resetBatch();
            KzUnitOfWork work(*DM_DataAccessForm);
            progress(caption, maximum, row.number);
            if (lockRows)
                lockRows({row});
            step(row, report);
            flushBatch();
            work.commit();
            keepReport(report);
        } catch (const KzError &e) {
            qCWarning(lcImport).noquote() << "import row" << row.number << "refused:" << e.message();
            FRefused << kzFormatS(kzUiText("DataInForm_RowRefused"),
                                  {QString::number(row.number), rowName(row), e.message()});
        }
        if (OnIdle)
            OnIdle();
    }
}

void TDataInDMForm::keepReport(const UnitReport &report)
{
    FReported += report.reported;
    FMerged += report.merged;
    FSkipped += report.skipped;
    FChanged += report.changed;
    FRowsImported += report.imported;
}

void TDataInDMForm::writeResult(const QString &headingKey)
{
    ResultLines.clear();
    // "Completed" only when every row went in as it was read; otherwise the
    // lists below say which rows did not and why.
    const bool whole = FSkipped.isEmpty() && FChanged.isEmpty() && FRefused.isEmpty();
    ResultLines += kzUiText(whole ? QStringLiteral("DataInForm_Result") : QStringLiteral("DataInForm_ResultIncomplete"))
                       .split(u'\n');
    // A row merged into a record that was there (another user's, perhaps)
    // changed that record: it is counted and named apart from the new ones.
    ResultLines << kzFormatS(kzUiText("DataInForm_ResultCounts"),
                             {QString::number(FRowsRead), QString::number(FRowsImported - FMerged.size()),
                              QString::number(FMerged.size()), QString::number(FSkipped.size()),
                              QString::number(FRefused.size())});
    ResultLines << QString();
    if (!FReported.isEmpty()) {
        ResultLines << kzUiText(headingKey);
        // The entries are joined and split at commas, as the list has always
        // been read: a name holding a comma shows over two lines.
        ResultLines += FReported.join(u',').split(u',');
    }
    if (!FMerged.isEmpty()) {
        if (!ResultLines.last().isEmpty())
            ResultLines << QString();
        ResultLines << kzUiText("DataInForm_RowsMerged");
        ResultLines += FMerged;
    }
    const auto list = [this](const char *heading, const QStringList &lines) {
        if (lines.isEmpty())
            return;
        if (!ResultLines.last().isEmpty())
            ResultLines << QString();
        ResultLines << kzUiText(heading);
        ResultLines += lines;
    };
    list("DataInForm_RowsSkipped", FSkipped);
    list("DataInForm_RowsChanged", FChanged);
    list("DataInForm_RowsRefused", FRefused);
}

QString TDataInDMForm::claimNumber(const QString &option, const QString &typed)
{
    // The unit's first claim of a series takes the series' lock, reads the
    // highest number in use and checks the next: the claim's own rule. The
    // lock stays with the unit to its end, so until then every new number of
    // the series is this unit's, and the highest in use is the last one it
    // claimed: the next is counted on from it without asking the database
    // again. Only the number of all nines, which the highest read leaves
    // out and which may be in use, goes back to the full claim; so does a
    // typed number, which is checked against the records and may lie
    // anywhere in the series.
    const auto last = FUnitClaims.constFind(option);
    QString prefix;
    int length = 0;
    // The series' prefix and length as the claim takes them: the options,
    // or their defaults.
    const auto settings = [&] {
        if (DM_ClientForm->SystemOptions() && DM_ClientForm->SystemOptions()->serialSettings(option, &prefix, &length))
            return true;
        return TSystemOptions().serialSettings(option, &prefix, &length);
    };
    if (typed.isEmpty() && last != FUnitClaims.constEnd() && settings() && last->size() == prefix.size() + length
        && last->startsWith(prefix)) {
        const QString next = prefix + KzSerialNumbers::GetSerialNO(last->mid(prefix.size()), length);
        if (next.mid(prefix.size()) != KzSerialNumbers::GetMaxStr(length)) {
            FUnitClaims.insert(option, next);
            return next;
        }
    }
    // The full claim reads the records: the unit's pending parties first.
    flushBatch();
    const QString number = DM_ClientForm->ClaimSerialNO(option, typed);
    if (typed.isEmpty())
        FUnitClaims.insert(option, number);
    else
        FUnitClaims.remove(option);
    return number;
}
