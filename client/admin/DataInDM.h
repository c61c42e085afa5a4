#pragma once

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <functional>
#include <memory>

#include "client/admin/ImportSource.h"
#include "client/core/DM_Root.h"
#include "common/dataset/KzDataSet.h"
#include "common/packet/DataPacket.h"

class KzDataSource;
class KzField;
class KzMoney;

// The kind of an import (the wizard's first page).
enum class TImportType { itProduct, itCustomer, itChannel, itProvide, itActive, itAddressList };

// The import engine: reads the rows of one table of an outside source
// (ImportSource.h) and writes them as customers, suppliers or channels with
// their contacts, products with their types and stock, activities, or
// address-book entries.
//
// Nine mapping sets hold, per kind, the system's fields (FieldName), their
// captions (TargetField) and the source column chosen for each (SourceField);
// choosing a table maps every field whose caption equals a column name
// (letter case aside).
//
// Rows are written in units of work of up to 200 rows. A unit that fails is
// rolled back with its report lines, and its rows are written again one unit
// per row, so a refused row is the only one lost; it is reported with its
// number. A row's party, its number and its contact are in one unit. The name
// of a new party is looked up under the name's lock row, so two imports of
// one name run one after the other; numbers are claimed under the series'
// lock. Each run checks the kind's import right again before it starts.
class TDataInDMForm : public TDM_RootForm
{
    Q_OBJECT
public:
    static constexpr const char *RegistryName = "DataInDMForm";
    static constexpr int UnitRows = 200;

    explicit TDataInDMForm(QObject *owner = nullptr);
    ~TDataInDMForm() override;

    // ---- the mapping sets (FieldName, TargetField, SourceField) and their sources
    KzDataSet CustDataSet;
    KzDataSet ContactDataSet;
    KzDataSet ProvideDataSet;
    KzDataSet ProvideContactDataSet;
    KzDataSet ChannelDataSet;
    KzDataSet ChannelContactDataSet;
    KzDataSet ProductDataSet;
    KzDataSet ActiveDataSet;
    KzDataSet AddressListDataSet;
    KzDataSource *CustDataSource = nullptr;
    KzDataSource *ContactDataSource = nullptr;
    KzDataSource *ProvideDataSource = nullptr;
    KzDataSource *ProvideContactDataSource = nullptr;
    KzDataSource *ChannelDataSource = nullptr;
    KzDataSource *ChannelContactDataSource = nullptr;
    KzDataSource *ProductDataSource = nullptr;
    KzDataSource *ActiveDataSource = nullptr;
    KzDataSource *AddressListDataSource = nullptr;

    // ---- what the wizard chose (the engine reads no control of it)
    // The owner of new customers, suppliers, channels and address-book entries.
    QString OwnerName;
    // Activities: 0 customer, 1 channel, 2 supplier.
    int ActiveKind = -1;
    // The address-book type's name.
    QString AddressListType;
    // Progress: the label ("caption,max/row") and the bar.
    std::function<void(const QString &label, qint64 maximum, qint64 row)> OnProgress;
    // Between rows (the wizard repaints); the default processes the pending
    // events except user input.
    std::function<void()> OnIdle;
    // The result text of the last run that ended.
    QStringList ResultLines;

    // ---- the source
    void SetSource(std::unique_ptr<KzImportSource> source);
    KzImportSource *Source() const { return FSource.get(); }
    void CloseSource();
    QStringList GetDataBaseList(const KzOdbcSettings &settings);
    // Opens a table of the source (its columns are read at once).
    void GetTableName(const QString &table);
    const QString &TableName() const { return FTableName; }
    const QStringList &SourceColumns() const { return FColumns; }
    qint64 GetSourceRecordCount();
    bool SourceFieldExists(const QString &name) const;

    // ---- the mapping lists
    void GetCustomerList();
    void GetContactList();
    void GetProvideList();
    void GetProvideContactList();
    void GetChannelList();
    void GetChannelContactList();
    void GetProductList();
    void GetActiveList();
    void GetAddressListList();
    // The source column mapped to a field of a mapping set; empty when none.
    static QString MappedSource(KzDataSet &mapping, const QString &fieldName);

    // ---- the imports
    void ImportData();
    void ImportProvideData();
    void ImportChannelData();
    void ImportProductData(const QString &storageName);
    void ImportActiveData();
    void ImportAddressListData();

    // What became of a source value.
    enum class TAssigned {
        Taken,   // the target holds it (or there was nothing to take)
        Kept,    // the target held a value already and keeps it
        NotTaken // a text the target cannot take (no date, no Boolean): left out
    };
    // Copies one source value (its text form) into a target field: Booleans
    // and dates parsed, numbers with "￥" removed and trimmed (money to four
    // decimals, half away from zero), texts as they are; a target that holds
    // a value keeps it, except that false may become true.
    static TAssigned AssignSourceValue(const QVariant &source, KzField &target);

    // The right class of a kind's import.
    static QString RightOf(TImportType type);

    // The reported entries of the last run (names, serial numbers).
    const QStringList &Reported() const { return FReported; }
    // The rows refused in the last run: "row number, name, message".
    const QStringList &Refused() const { return FRefused; }
    // The rows the last run left out ("row number: why") and the rows whose
    // values it changed ("row number: what").
    const QStringList &Skipped() const { return FSkipped; }
    const QStringList &Changed() const { return FChanged; }
    // The rows the last run read and those it wrote (new or completed).
    qint64 RowsRead() const { return FRowsRead; }
    qint64 RowsImported() const { return FRowsImported; }
    // The names of the rows written into records that existed already.
    const QStringList &Merged() const { return FMerged; }

private:
    struct PartyKind;
    struct Row
    {
        qint64 number = 0;
        QVariantList values;
    };
    // The report lines a unit adds, kept until it commits.
    struct UnitReport
    {
        QStringList reported;
        QStringList merged; // rows written into a record that existed
        QStringList refused;
        QStringList skipped;
        QStringList changed;
        qint64 imported = 0;
        void skip(const Row &row, const QString &why);
        void change(const Row &row, const QString &what);
    };
    using RowStep = std::function<void(const Row &row, UnitReport &report)>;

    void buildList(KzDataSet &mapping, KzDataSource *source, const QList<QPair<QString, QString>> &targets);
    void requireRight(TImportType type) const;
    void requireTable() const;
    // `lockRows`, when given, runs first in each unit with the unit's rows.
    using RowsLock = std::function<void(const QList<Row> &rows)>;
    void run(const QString &captionKey, const RowStep &step, const std::function<QString(const Row &)> &rowName,
             const RowsLock &lockRows = {});
    void runUnit(QList<Row> &rows, const RowStep &step, const std::function<QString(const Row &)> &rowName,
                 const QString &caption, qint64 maximum, const RowsLock &lockRows);
    // A value of the row; an unreadable one (text the source could not
    // give) refuses the row, naming the column.
    QVariant sourceValue(const Row &row, const QString &column) const;
    QVariant mappedValue(const Row &row, KzDataSet &mapping, const QString &fieldName) const;
    // The same without refusing: an unreadable value reads as null (for
    // names in messages and lock lists).
    QVariant peekValue(const Row &row, const QString &column) const;
    QString mappedText(const Row &row, KzDataSet &mapping, const QString &fieldName) const;
    // Assigns every mapped column but those of `skip`; reports the values
    // it could not take and returns their field names. A text longer than
    // its column refuses the row.
    QStringList assignMapped(const Row &row, KzDataSet &mapping, KzDataSet &target, const QStringList &skip,
                             UnitReport &report, const QString &callerReports = QString());
    // One value into one field, reported when it cannot be taken.
    TAssigned assignValue(const Row &row, const QVariant &value, KzField &target, const QString &caption,
                          UnitReport &report, bool reportNotTaken = true);
    // Refuses the row when the field's text is longer than its column.
    static void checkLength(const KzField &field, const QString &caption);
    static QString captionOf(KzDataSet &mapping, const QString &fieldName);
    // A mapping row that names a source column: the target field, the column
    // and the field's caption.
    struct MappedColumn
    {
        QString field;
        QString column;
        QString caption;
    };
    static QList<MappedColumn> mappedColumns(const KzDataSet &mapping);
    void importParty(TImportType type, KzDataSet &mapping, KzDataSet &contactMapping);
    void importPartyRow(const PartyKind &kind, const QString &ownerId, const Row &row, UnitReport &report);
    // The steps of a party's row.
    void skipNamelessParty(const PartyKind &kind, const Row &row, UnitReport &report);
    void lockPartyName(const PartyKind &kind, const QString &name);
    KzDataSet &editFoundParty(const PartyKind &kind, KzDataSet &found, QString *partyId);
    KzDataSet &startNewParty(const PartyKind &kind, const QString &ownerId, const QString &name, QString *partyId);
    void completeFoundParty(const PartyKind &kind, const Row &row, KzDataSet &target, const QString &held,
                            bool dateNotTaken, UnitReport &report);
    bool completeNewParty(const PartyKind &kind, const Row &row, KzDataSet &target, bool dateNotTaken,
                          UnitReport &report);
    void writeParty(const PartyKind &kind, const QString &name, const QString &partyId, bool isNew, KzDataSet &target,
                    const Row &row, UnitReport &report);
    void importContactRow(const QString &partyId, bool newParty, KzDataSet &mapping, const Row &row, KzDataSet &contact,
                          UnitReport &report);
    QString claimNumber(const QString &option, const QString &typed = QString());
    void importProductRow(const QString &storageId, const Row &row, UnitReport &report);
    // The steps of a product's row.
    QString productTypeOf(const Row &row, UnitReport &report);
    bool openProduct(KzDataSet &product, const QString &serial, const QString &typeId);
    KzMoney assignProductRow(const Row &row, KzDataSet &product, UnitReport &report);
    void writeProductStock(KzDataSet &product, const QString &productId, const QString &storageId,
                           const KzMoney &quantity);
    // A field's or a value's text; empty for NULL.
    static QString fieldText(const KzField &field);
    static QString fieldText(const QVariant &value);
    void importActiveRow(const Row &row, UnitReport &report);
    void importAddressListRow(const QString &typeId, const QString &ownerId, const Row &row, UnitReport &report);
    QString GetStorageID(const QString &storageName);
    // A committed unit's report lines join the run's.
    void keepReport(const UnitReport &report);
    void writeResult(const QString &headingKey);
    void progress(const QString &caption, qint64 maximum, qint64 row);
    KzDataPacket emptyPacket(const QString &query, const QString &key);
    // A statement's rows into a dataset; a value that begins with the
    // engine's raw marker refuses the row.
    static void loadChecked(KzDataSet &dataSet, const QString &query, const QVariantList &params,
                            const QVariantList &values);

    std::unique_ptr<KzImportSource> FSource;
    QString FTableName;
    QStringList FColumns;
    QHash<QString, int> FColumnIndex;
    QStringList FReported;
    QStringList FMerged;
    QStringList FRefused;
    QStringList FSkipped;
    QStringList FChanged;
    qint64 FRowsRead = 0;
    qint64 FRowsImported = 0;
    void startReport();
    KzDataSet ImportProduct_TypeDataSet;
    QHash<QString, KzDataPacket> FEmptyPackets;
    // The last number the open unit claimed per series (option key): the
    // unit holds the series' lock from its first claim to its end.
    QHash<QString, QString> FUnitClaims;
    // The names (trimmed, lower case) whose lock rows the open unit took
    // at its start.
    QSet<QString> FUnitLockedNames;
    // The new parties of the open unit and their contacts, written in one
    // call before the unit commits, or sooner when a read must see them.
    struct PartyBatch
    {
        const PartyKind *kind = nullptr;
        std::unique_ptr<KzDataSet> parties;
        std::unique_ptr<KzDataSet> contacts;
        QSet<QString> names; // trimmed, in lower case
    };
    PartyBatch FBatch;
    // The datasets a new party and its contact are built in, emptied for
    // each row (an empty packet per row costs more than the row).
    std::unique_ptr<KzDataSet> FNewParty;
    std::unique_ptr<KzDataSet> FNewContact;
    KzDataSet &scratch(std::unique_ptr<KzDataSet> &slot, const QString &query, const QString &key);
    void resetBatch();
    void flushBatch();
    void batchParty(const PartyKind &kind, const QString &name, const KzDataSet &party, const KzDataSet &contact);
};
