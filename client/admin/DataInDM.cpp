#include "client/admin/DataInDM.h"

#include <QCoreApplication>
#include <QLoggingCategory>

#include <algorithm>

#include "client/core/DM_Client.h"
#include "client/core/DM_ClientStock.h"
#include "client/core/DM_DataAccess.h"
#include "client/core/KzDataSource.h"
#include "client/core/KzRights.h"
#include "client/core/KzSerialClaim.h"
#include "client/core/KzSerialNumbers.h"
#include "client/core/KzUiText.h"
#include "client/core/KzUnitOfWork.h"
#include "common/dataset/KzField.h"
#include "common/sql/KzWhereBuilder.h"
#include "common/types/KzError.h"
#include "common/types/KzMoney.h"
#include "common/util/KzDateUtils.h"
#include "common/util/KzOrderedGuid.h"

Q_DECLARE_LOGGING_CATEGORY(lcImport)

// The keys of new records (NewOrderedGUIDText) sort in the order they are
// made: a unit's inserts then land at the end of each key index (the table's
// own key and a contact's party key) instead of on a page each, so a commit
// writes a few pages rather than hundreds (100,000 customers on the embedded
// database: about a third of the time they took with random keys).

namespace {

using Targets = QList<QPair<QString, QString>>; // field, caption key

void addRange(Targets &targets, const QString &prefix, const QString &keyPrefix, int from, int to)
{
    for (int i = from; i <= to; ++i)
        targets.append({prefix + QString::number(i), keyPrefix + prefix + QString::number(i)});
}

Targets prefixed(const QString &keyPrefix, const QStringList &fields)
{
    Targets targets;
    for (const QString &field : fields)
        targets.append({field, keyPrefix + field});
    return targets;
}

Targets customerTargets()
{
    const QString k = QStringLiteral("CustomerForm_");
    Targets t = prefixed(k,
                         {QStringLiteral("Cust_Name"), QStringLiteral("Cust_SerialNO"), QStringLiteral("Cust_PostCode"),
                          QStringLiteral("Cust_Address"), QStringLiteral("Cust_HomePage")});
    t.append({QStringLiteral("Cust_Country"), QStringLiteral("CustomerForm_Country")});
    t.append({QStringLiteral("Cust_Province"), QStringLiteral("CustomerForm_Province")});
    t.append({QStringLiteral("Cust_City"), QStringLiteral("CustomerForm_City")});
    t += prefixed(
        k, {QStringLiteral("Cust_NextTime"), QStringLiteral("Cust_LastTime"),    QStringLiteral("Cust_RegTime"),
            QStringLiteral("Cust_Rate"),     QStringLiteral("Cust_Habit"),       QStringLiteral("Cust_Type"),
            QStringLiteral("Cust_Source"),   QStringLiteral("Cust_Trade"),       QStringLiteral("Cust_Region"),
            QStringLiteral("Cust_Credit"),   QStringLiteral("Cust_Back"),        QStringLiteral("Cust_Back_Open"),
            QStringLiteral("Cust_TaxName"),  QStringLiteral("Cust_TaxNo"),       QStringLiteral("Cust_TaxBack"),
            QStringLiteral("Cust_TaxOpen"),  QStringLiteral("Cust_TaxPhone"),    QStringLiteral("Cust_TaxAddress"),
            QStringLiteral("Cust_Memo"),     QStringLiteral("Cust_MemoCustom1"), QStringLiteral("Cust_MemoCustom2")});
    addRange(t, QStringLiteral("Cust_TextCustom"), k, 1, 6);
    addRange(t, QStringLiteral("Cust_Select"), k, 1, 6);
    addRange(t, QStringLiteral("Cust_DateCustom"), k, 1, 3);
    addRange(t, QStringLiteral("Cust_NumberCustom"), k, 1, 3);
    addRange(t, QStringLiteral("Cust_Demand"), k, 1, 24);
    return t;
}

Targets partnerTargets(const QString &p, const QString &k, bool channel)
{
    Targets t = prefixed(k,
                         {p + QLatin1String("_Name"), p + QLatin1String("_SerialNO"), p + QLatin1String("_PostCode"),
                          p + QLatin1String("_Country"), p + QLatin1String("_Province"), p + QLatin1String("_City"),
                          p + QLatin1String("_RegTime"), p + QLatin1String("_NextTime"), p + QLatin1String("_LastTime"),
                          p + QLatin1String("_Address"), p + QLatin1String("_HomePage"), p + QLatin1String("_Rate"),
                          p + QLatin1String("_Habit"), p + QLatin1String("_Type"), p + QLatin1String("_Source"),
                          p + QLatin1String("_Trade")});
    if (!channel)
        t.append({p + QLatin1String("_Region"), k + p + QLatin1String("_Region")});
    t.append({p + QLatin1String("_Credit"), k + p + QLatin1String("_Credit")});
    const QString custom = channel ? QStringLiteral("Channel") : QStringLiteral("Custom");
    if (!channel)
        t.append({p + QLatin1String("_Memo"), k + p + QLatin1String("_Memo")});
    addRange(t, p + QLatin1String("_Text") + custom, k, 1, 6);
    addRange(t, p + QLatin1String("_Select"), k, 1, 6);
    addRange(t, p + QLatin1String("_Date") + custom, k, 1, 3);
    addRange(t, p + QLatin1String("_Number") + custom, k, 1, 3);
    if (channel)
        t.append({p + QLatin1String("_Memo"), k + p + QLatin1String("_Memo")});
    return t;
}

Targets contactTargets()
{
    return prefixed(QStringLiteral("ContactForm_"),
                    {QStringLiteral("Contact_Name"),        QStringLiteral("Contact_Sex"),
                     QStringLiteral("Contact_Birthday"),    QStringLiteral("Contact_Department"),
                     QStringLiteral("Contact_Func"),        QStringLiteral("Contact_IsMain"),
                     QStringLiteral("Contact_PhoneWork"),   QStringLiteral("Contact_Mobile"),
                     QStringLiteral("Contact_PhoneHome"),   QStringLiteral("Contact_Mail"),
                     QStringLiteral("Contact_Address"),     QStringLiteral("Contact_QQ"),
                     QStringLiteral("Contact_MSN"),         QStringLiteral("Contact_Fax"),
                     QStringLiteral("Contact_ICQ"),         QStringLiteral("Contact_TextCustom1"),
                     QStringLiteral("Contact_TextCustom2"), QStringLiteral("Contact_DateCustom1"),
                     QStringLiteral("Contact_DateCustom2"), QStringLiteral("Contact_Select1"),
                     QStringLiteral("Contact_Select2"),     QStringLiteral("Contact_Memo")});
}

Targets productTargets()
{
    const QString k = QStringLiteral("ProductManagerForm_");
    Targets t =
        prefixed(k,
                 {QStringLiteral("Product_Type_Name"), QStringLiteral("Product_SerialNO"),
                  QStringLiteral("Product_Name"), QStringLiteral("Product_Spec"), QStringLiteral("Product_Unit"),
                  QStringLiteral("Product_Cost"), QStringLiteral("Product_Price"), QStringLiteral("Product_Storage"),
                  QStringLiteral("Product_IsStorage"), QStringLiteral("Product_Memo")});
    addRange(t, QStringLiteral("Product_TextCustom"), k, 1, 6);
    addRange(t, QStringLiteral("Product_Select"), k, 1, 3);
    return t;
}

Targets activeTargets()
{
    Targets t = {{QStringLiteral("Cust_Name"), QStringLiteral("CustomerForm_Cust_Name")},
                 {QStringLiteral("Channel_Name"), QStringLiteral("ChannelManagerForm_Channel_Name")},
                 {QStringLiteral("Provide_Name"), QStringLiteral("ProvideManagerForm_Provide_Name")},
                 {QStringLiteral("Cust_Active_Name"), QStringLiteral("CustomerForm_Cust_Active_Name")},
                 {QStringLiteral("User_Name"), QStringLiteral("CustomerForm_Cust_Active_User_Name")},
                 {QStringLiteral("Contact_Name"), QStringLiteral("ContactForm_Contact_Name")}};
    const QString k = QStringLiteral("CustomerForm_");
    t += prefixed(
        k, {QStringLiteral("Cust_Active_Msg"), QStringLiteral("Cust_Active_Start"), QStringLiteral("Cust_Active_End")});
    addRange(t, QStringLiteral("Cust_Active_Text"), k, 1, 6);
    addRange(t, QStringLiteral("Cust_Active_Select"), k, 1, 4);
    addRange(t, QStringLiteral("Cust_Active_Date"), k, 1, 2);
    return t;
}

Targets addressListTargets()
{
    return prefixed(QString(),
                    {QStringLiteral("Address_List_Name"), QStringLiteral("Address_List_Sex"),
                     QStringLiteral("Address_List_Phone"), QStringLiteral("Address_List_Mobile"),
                     QStringLiteral("Address_List_Mail"), QStringLiteral("Address_List_OICQ"),
                     QStringLiteral("Address_List_ICQ"), QStringLiteral("Address_List_MSN"),
                     QStringLiteral("Address_List_Address"), QStringLiteral("Address_List_Birthday"),
                     QStringLiteral("Address_List_Memo"), QStringLiteral("Address_List_HomePage")});
}

// A heading recognised for a target beside its current caption: the name
// the target has in the import's own description where the program's
// caption differs (a sheet headed "库存数量" fills the stock of a product
// whose column the product window calls "库存").
QString headingAlias(const QString &field)
{
    static const QLatin1String demand("Cust_Demand");
    if (field.startsWith(demand)) {
        bool number = false;
        const int n = QStringView(field).sliced(demand.size()).toInt(&number);
        return number ? kzFormatS(kzUiText("DataInForm_Heading_Cust_Demand"), {QString::number(n)}) : QString();
    }
    static const struct
    {
        const char *field;
        const char *key;
    } aliases[] = {{"Contact_Address", "DataInForm_Heading_Contact_Address"},
                   {"Product_Storage", "DataInForm_Heading_Product_Storage"},
                   {"Cust_Active_Msg", "DataInForm_Heading_Cust_Active_Msg"}};
    for (const auto &a : aliases)
        if (field == QLatin1String(a.field))
            return kzUiText(a.key);
    return QString();
}

bool isNumeric(KzFieldType type)
{
    switch (type) {
    case KzFieldType::Smallint:
    case KzFieldType::Integer:
    case KzFieldType::Largeint:
    case KzFieldType::Float:
    case KzFieldType::Currency: return true;
    default: return false;
    }
}

void load(KzDataSet &dataSet, const QString &query, const QVariantList &params, const QVariantList &values)
{
    // The engine takes a text beginning with its raw marker as an expression
    // (a column name matches every record), not as the text: a row of the
    // file that holds one is refused, never looked up.
    for (const QVariant &v : values)
        if (v.typeId() == QMetaType::QString && v.toString().startsWith(QLatin1String(RawValueMarker)))
            throw KzError(kzUiText(QStringLiteral("DataInForm_ReservedText")));
    dataSet.setData(DM_DataAccessForm->GetData(query, params, values));
}

} // namespace

struct TDataInDMForm::PartyKind
{
    QString table, key, nameField, serialField, dateField, query, findQuery, serialOption, captionKey;
    KzDataSet *mapping;
    KzDataSet *contactMapping;
    bool customer;
};

TDataInDMForm::TDataInDMForm(QObject *owner) : TDM_RootForm(owner)
{
    setObjectName(QString::fromLatin1(RegistryName));
    // One empty packet of the mapping columns for all nine sets.
    const KzDataPacket empty = DM_DataAccessForm->GetData(QStringLiteral("DataInForm_GetData"),
                                                          {QStringLiteral("Lookup_ID")}, {NewOrderedGUIDText()});
    struct Pair
    {
        KzDataSet *set;
        KzDataSource **source;
    };
    for (const Pair &p :
         {Pair{&CustDataSet, &CustDataSource}, Pair{&ContactDataSet, &ContactDataSource},
          Pair{&ProvideDataSet, &ProvideDataSource}, Pair{&ProvideContactDataSet, &ProvideContactDataSource},
          Pair{&ChannelDataSet, &ChannelDataSource}, Pair{&ChannelContactDataSet, &ChannelContactDataSource},
          Pair{&ProductDataSet, &ProductDataSource}, Pair{&ActiveDataSet, &ActiveDataSource},
          Pair{&AddressListDataSet, &AddressListDataSource}}) {
        p.set->setData(empty);
        *p.source = new KzDataSource(p.set, this);
    }
    OnIdle = [] { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); };
}

TDataInDMForm::~TDataInDMForm() = default;

// ---------------------------------------------------------------- source

void TDataInDMForm::SetSource(std::unique_ptr<KzImportSource> source)
{
    FSource = std::move(source);
    FTableName.clear();
    FColumns.clear();
    FColumnIndex.clear();
}

void TDataInDMForm::CloseSource()
{
    SetSource(nullptr);
}

QStringList TDataInDMForm::GetDataBaseList(const KzOdbcSettings &settings)
{
    return kzSqlServerDatabases(settings);
}

void TDataInDMForm::GetTableName(const QString &table)
{
    if (!FSource)
        throw KzError(kzUiText("DataInForm_NotConnected"));
    FTableName.clear();
    FColumns = FSource->columns(table);
    FTableName = table;
    FColumnIndex.clear();
    for (int i = 0; i < FColumns.size(); ++i) {
        FColumnIndex.insert(FColumns.at(i), i);
        const QString lower = FColumns.at(i).toLower();
        if (!FColumnIndex.contains(lower))
            FColumnIndex.insert(lower, i);
    }
}

qint64 TDataInDMForm::GetSourceRecordCount()
{
    requireTable();
    return FSource->rowCount(FTableName);
}

bool TDataInDMForm::SourceFieldExists(const QString &name) const
{
    for (const QString &column : FColumns)
        if (column.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

void TDataInDMForm::requireTable() const
{
    if (!FSource || FTableName.isEmpty())
        throw KzError(kzFormatS(kzUiText("DataInForm_NotSelectedTable"), {kzUiText("DataInForm_Select_SourceTable")}));
}

// ---------------------------------------------------------------- mapping lists

void TDataInDMForm::buildList(KzDataSet &mapping, KzDataSource *source, const Targets &targets)
{
    source->setDataSet(nullptr);
    mapping.EmptyDataSet();
    for (const auto &[field, key] : targets) {
        mapping.Append();
        mapping.FieldByName(QStringLiteral("FieldName")).setAsString(field);
        const QString caption = kzUiText(key);
        mapping.FieldByName(QStringLiteral("TargetField")).setAsString(caption);
        QString matched;
        for (const QString &heading : {caption, headingAlias(field)}) {
            for (const QString &column : FColumns)
                if (!heading.isEmpty() && column.compare(heading, Qt::CaseInsensitive) == 0) {
                    matched = column;
                    break;
                }
            if (!matched.isEmpty())
                break;
        }
        if (!matched.isEmpty())
            mapping.FieldByName(QStringLiteral("SourceField")).setAsString(matched);
        mapping.Post();
    }
    mapping.MergeChangeLog();
    source->setDataSet(&mapping);
    mapping.First();
}

void TDataInDMForm::GetCustomerList()
{
    buildList(CustDataSet, CustDataSource, customerTargets());
}
void TDataInDMForm::GetContactList()
{
    buildList(ContactDataSet, ContactDataSource, contactTargets());
}
void TDataInDMForm::GetProvideList()
{
    buildList(ProvideDataSet, ProvideDataSource,
              partnerTargets(QStringLiteral("Provide"), QStringLiteral("ProvideManagerForm_"), false));
}
void TDataInDMForm::GetProvideContactList()
{
    buildList(ProvideContactDataSet, ProvideContactDataSource, contactTargets());
}
void TDataInDMForm::GetChannelList()
{
    buildList(ChannelDataSet, ChannelDataSource,
              partnerTargets(QStringLiteral("Channel"), QStringLiteral("ChannelManagerForm_"), true));
}
void TDataInDMForm::GetChannelContactList()
{
    buildList(ChannelContactDataSet, ChannelContactDataSource, contactTargets());
}
void TDataInDMForm::GetProductList()
{
    buildList(ProductDataSet, ProductDataSource, productTargets());
}
void TDataInDMForm::GetActiveList()
{
    buildList(ActiveDataSet, ActiveDataSource, activeTargets());
}
void TDataInDMForm::GetAddressListList()
{
    buildList(AddressListDataSet, AddressListDataSource, addressListTargets());
}

QString TDataInDMForm::MappedSource(KzDataSet &mapping, const QString &fieldName)
{
    const int field = mapping.fieldIndex(QStringLiteral("FieldName"));
    const int sourceField = mapping.fieldIndex(QStringLiteral("SourceField"));
    if (field < 0 || sourceField < 0)
        return QString();
    for (int r = 0; r < mapping.RecordCount(); ++r)
        if (mapping.valueAt(r, field).toString().compare(fieldName, Qt::CaseInsensitive) == 0)
            return mapping.valueAt(r, sourceField).toString();
    return QString();
}

// ---------------------------------------------------------------- conversion

TDataInDMForm::TAssigned TDataInDMForm::AssignSourceValue(const QVariant &source, KzField &target)
{
    const KzFieldType type = target.DataType();
    const QString text = source.isNull() ? QString() : source.toString();
    if (type == KzFieldType::Boolean) {
        if (source.isNull())
            return TAssigned::Taken;
        const QString t = text.trimmed();
        bool parsed = false;
        bool value = false;
        bool isNumber = false;
        const double number = t.toDouble(&isNumber);
        if (isNumber) {
            parsed = true;
            value = number != 0;
        } else if (t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0) {
            parsed = value = true;
        } else if (t.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0) {
            parsed = true;
        }
        if (!parsed)
            return t.isEmpty() ? TAssigned::Taken : TAssigned::NotTaken;
        if (target.IsNull() || !target.AsBoolean()) {
            target.setAsBoolean(value);
            return TAssigned::Taken;
        }
        return value ? TAssigned::Taken : TAssigned::Kept;
    }
    if (type == KzFieldType::Date || type == KzFieldType::Time || type == KzFieldType::DateTime) {
        if (source.isNull() || text.trimmed().isEmpty())
            return TAssigned::Taken;
        if (!target.IsNull())
            return TAssigned::Kept;
        QDateTime date;
        if (!TryParseDate(text.trimmed(), date))
            return TAssigned::NotTaken;
        target.setAsDateTime(date);
        return TAssigned::Taken;
    }
    if (isNumeric(type)) {
        if (source.isNull())
            return TAssigned::Taken;
        const QString number = QString(text).remove(QChar(0xFFE5)).trimmed();
        if (number.isEmpty())
            return TAssigned::Taken; // an empty source leaves the target empty
        if (!target.IsNull() && !target.AsString().isEmpty())
            return TAssigned::Kept;
        if (type == KzFieldType::Currency) {
            KzMoney money;
            if (KzMoney::fromString(number, &money)) {
                target.setAsCurrency(money);
                return TAssigned::Taken;
            }
        } else {
            bool ok = false;
            const double value = number.toDouble(&ok);
            if (ok) {
                if (type == KzFieldType::Float)
                    target.setAsFloat(value);
                else if (value == double(qint64(value)))
                    target.setAsLargeInt(qint64(value));
                else
                    ok = false;
                if (ok)
                    return TAssigned::Taken;
            }
        }
        // Not a number the field takes: the field's own conversion decides
        // (and refuses the row).
        target.setAsString(number);
        return TAssigned::Taken;
    }
    if (source.isNull())
        return TAssigned::Taken;
    if (!target.IsNull())
        return TAssigned::Kept;
    target.setAsString(text);
    return TAssigned::Taken;
}

// ---------------------------------------------------------------- the frame of a run

KzDataPacket TDataInDMForm::emptyPacket(const QString &query, const QString &key)
{
    // One empty packet per query and run: its fields are all a new row needs.
    auto it = FEmptyPackets.constFind(query);
    if (it == FEmptyPackets.constEnd())
        it = FEmptyPackets.insert(query, DM_DataAccessForm->GetData(query, {key}, {NewOrderedGUIDText()}));
    return *it;
}

QString TDataInDMForm::RightOf(TImportType type)
{
    switch (type) {
    case TImportType::itCustomer: return QStringLiteral("rcDataIn");
    case TImportType::itProduct: return QStringLiteral("rcDataInProduct");
    case TImportType::itProvide: return QStringLiteral("rcDataInProvide");
    case TImportType::itChannel: return QStringLiteral("rcDataInChannel");
    case TImportType::itActive: return QStringLiteral("rcDataInActive");
    case TImportType::itAddressList: break;
    }
    return QStringLiteral("rcDataInAddressList");
}

void TDataInDMForm::requireRight(TImportType type) const
{
    if (!DM_ClientForm || !DM_ClientForm->HasRight(RightOf(type), rtSystem, roInsert))
        throw KzError(kzUiText("MainForm_NotRight"));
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

namespace {

// A mapping row that names a source column: the target field, the column
// and the field's caption.
struct MappedColumn
{
    QString field;
    QString column;
    QString caption;
};

QList<MappedColumn> mappedColumns(const KzDataSet &mapping)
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

} // namespace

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
        FReported += report.reported;
        FMerged += report.merged;
        FSkipped += report.skipped;
        FChanged += report.changed;
        FRowsImported += report.imported;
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
            FReported += report.reported;
            FMerged += report.merged;
            FMerged += report.merged;
            FSkipped += report.skipped;
            FChanged += report.changed;
            FRowsImported += report.imported;
        } catch (const KzError &e) {
            qCWarning(lcImport).noquote() << "import row" << row.number << "refused:" << e.message();
            FRefused << kzFormatS(kzUiText("DataInForm_RowRefused"),
                                  {QString::number(row.number), rowName(row), e.message()});
        }
        if (OnIdle)
            OnIdle();
    }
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

// ---------------------------------------------------------------- numbers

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

// ---------------------------------------------------------------- customers, suppliers, channels

namespace {

// The names each kind of party is imported under.
struct PartyNames
{
    TImportType type;
    const char *table, *key, *nameField, *serialField, *dateField, *query, *findQuery, *serialOption, *captionKey;
};
// clang-format off
const PartyNames kPartyNames[] = {
    {TImportType::itCustomer, "Customers", "Cust_ID", "Cust_Name", "Cust_SerialNO", "Cust_RegTime",
     "DataInForm_GetCustomer", "DataInForm_FindCustomer", "CustomerNO", "DataInForm_ImportCustomer"},
    {TImportType::itProvide, "Provide", "Provide_ID", "Provide_Name", "Provide_SerialNO", "Provide_RegTime",
     "DataInForm_GetProvide", "DataInForm_FindProvide", "ProvideNO", "DataInForm_ImportProvide"},
    {TImportType::itChannel, "Channel", "Channel_ID", "Channel_Name", "Channel_SerialNO", "Channel_RegTime",
     "DataInForm_GetChannel", "DataInForm_FindChannel", "ChannelNO", "DataInForm_ImportChannel"},
};
// clang-format on

} // namespace

void TDataInDMForm::ImportData()
{
    importParty(TImportType::itCustomer, CustDataSet, ContactDataSet);
}

void TDataInDMForm::ImportProvideData()
{
    importParty(TImportType::itProvide, ProvideDataSet, ProvideContactDataSet);
}

void TDataInDMForm::ImportChannelData()
{
    importParty(TImportType::itChannel, ChannelDataSet, ChannelContactDataSet);
}

void TDataInDMForm::importParty(TImportType type, KzDataSet &mapping, KzDataSet &contactMapping)
{
    const PartyNames &names = *std::find_if(std::begin(kPartyNames), std::end(kPartyNames),
                                            [type](const PartyNames &n) { return n.type == type; });
    const PartyKind kind{.table = QLatin1String(names.table),
                         .key = QLatin1String(names.key),
                         .nameField = QLatin1String(names.nameField),
                         .serialField = QLatin1String(names.serialField),
                         .dateField = QLatin1String(names.dateField),
                         .query = QLatin1String(names.query),
                         .findQuery = QLatin1String(names.findQuery),
                         .serialOption = QLatin1String(names.serialOption),
                         .captionKey = QLatin1String(names.captionKey),
                         .mapping = &mapping,
                         .contactMapping = &contactMapping,
                         .customer = type == TImportType::itCustomer};
    requireRight(type);
    requireTable();
    startReport();
    const QString ownerId = DM_ClientForm->GetUser_IDByName(OwnerName);
    const auto nameOf = [&](const Row &row) { return mappedText(row, *kind.mapping, kind.nameField).trimmed(); };
    // The unit's names are locked in one call at its start, each row's
    // look-up then runs under its name's lock as before.
    const auto lockNames = [&](const QList<Row> &rows) {
        QStringList names;
        names.reserve(rows.size());
        for (const Row &row : rows) {
            const QString name = nameOf(row);
            if (!name.isEmpty())
                names.append(name);
        }
        kzLockValues(KzSerialCalls::of(*DM_DataAccessForm), kind.nameField, names);
        for (const QString &name : std::as_const(names))
            FUnitLockedNames.insert(name.toLower());
    };
    run(
        kind.captionKey, [&](const Row &row, UnitReport &report) { importPartyRow(kind, ownerId, row, report); },
        nameOf, lockNames);
    writeResult(QStringLiteral("DataInForm_CustomerExisted"));
    // A finished run empties the kind's mappings and lets the source go.
    kind.mapping->EmptyDataSet();
    kind.contactMapping->EmptyDataSet();
    CloseSource();
}

void TDataInDMForm::importPartyRow(const PartyKind &kind, const QString &ownerId, const Row &row, UnitReport &report)
{
    const QString name = mappedValue(row, *kind.mapping, kind.nameField).toString().trimmed();
    if (name.isEmpty()) {
        skipNamelessParty(kind, row, report);
        return;
    }
    lockPartyName(kind, name);
    // The whole record is read only for a name that exists.
    KzDataSet found;
    load(found, kind.findQuery, {kind.nameField}, {name});
    if (!found.IsEmpty())
        load(found, kind.query, {kind.nameField}, {name});
    const bool isNew = found.IsEmpty();
    QString partyId;
    KzDataSet &target = isNew ? startNewParty(kind, ownerId, name, &partyId) : editFoundParty(kind, found, &partyId);
    if (!isNew)
        report.merged << name;
    const QString held = fieldText(target.FieldByName(kind.serialField));
    // The registration date's report depends on what the record does with
    // a date the row could not give: said in the steps below.
    const QStringList notTaken = assignMapped(row, *kind.mapping, target, {kind.nameField}, report, kind.dateField);
    const bool dateNotTaken = notTaken.contains(kind.dateField, Qt::CaseInsensitive);
    if (isNew) {
        if (!completeNewParty(kind, row, target, dateNotTaken, report))
            return;
    } else {
        completeFoundParty(kind, row, target, held, dateNotTaken, report);
    }
    target.Post();
    writeParty(kind, name, partyId, isNew, target, row, report);
}

QString TDataInDMForm::fieldText(const KzField &field)
{
    return field.IsNull() ? QString() : field.AsString();
}

// Said with the contact the row names, which goes with it.
void TDataInDMForm::skipNamelessParty(const PartyKind &kind, const Row &row, UnitReport &report)
{
    const QString contact = MappedSource(*kind.contactMapping, QStringLiteral("Contact_Name")).isEmpty()
        ? QString()
        : mappedText(row, *kind.contactMapping, QStringLiteral("Contact_Name"));
    const QString caption = captionOf(*kind.mapping, kind.nameField);
    report.skip(row,
                contact.isEmpty() ? kzFormatS(kzUiText("DataInForm_SkipNoName"), {caption})
                                  : kzFormatS(kzUiText("DataInForm_SkipNoNameContact"), {caption, contact}));
}

void TDataInDMForm::lockPartyName(const PartyKind &kind, const QString &name)
{
    // Who else imports or saves this name waits until this unit ends.
    if (!FUnitLockedNames.contains(name.toLower()))
        kzLockValue(KzSerialCalls::of(*DM_DataAccessForm), kind.nameField, name);
    // A name this unit has just made (the file names it twice) is looked up
    // in the database like any other: the pending parties are written first.
    if (FBatch.names.contains(name.toLower()))
        flushBatch();
}

KzDataSet &TDataInDMForm::editFoundParty(const PartyKind &kind, KzDataSet &found, QString *partyId)
{
    found.First();
    *partyId = found.FieldByName(kind.key).AsString();
    found.Edit();
    return found;
}

KzDataSet &TDataInDMForm::startNewParty(const PartyKind &kind, const QString &ownerId, const QString &name,
                                        QString *partyId)
{
    KzDataSet &party = scratch(FNewParty, kind.query, kind.key);
    *partyId = NewOrderedGUIDText();
    party.Append();
    party.FieldByName(kind.key).setAsString(*partyId);
    party.FieldByName(QStringLiteral("User_ID")).setValue(ownerId.isEmpty() ? QVariant() : QVariant(ownerId));
    if (kind.customer)
        for (int i = 1; i <= 24; ++i)
            party.FieldByName(QStringLiteral("Cust_Demand%1").arg(i)).setAsBoolean(false);
    party.FieldByName(kind.nameField).setAsString(name);
    checkLength(party.FieldByName(kind.nameField), captionOf(*kind.mapping, kind.nameField));
    return party;
}

// A record that exists keeps its date; its number is claimed when it had
// none or the row gives another.
void TDataInDMForm::completeFoundParty(const PartyKind &kind, const Row &row, KzDataSet &target, const QString &held,
                                       bool dateNotTaken, UnitReport &report)
{
    if (dateNotTaken)
        report.change(
            row,
            kzFormatS(kzUiText("DataInForm_ValueNotTaken"),
                      {captionOf(*kind.mapping, kind.dateField), mappedText(row, *kind.mapping, kind.dateField)}));
    KzField &serial = target.FieldByName(kind.serialField);
    const QString typed = fieldText(serial);
    if (typed.isEmpty())
        serial.setAsString(claimNumber(kind.serialOption));
    else if (typed != held)
        // A number the row gives a record that had none is claimed as a
        // typed one: checked under the series' lock like any other.
        serial.setAsString(claimNumber(kind.serialOption, typed));
}

// A new record gets today's date when the row gives none, and its number;
// false when the number the row gives is another record's (the row skipped).
bool TDataInDMForm::completeNewParty(const PartyKind &kind, const Row &row, KzDataSet &target, bool dateNotTaken,
                                     UnitReport &report)
{
    KzField &date = target.FieldByName(kind.dateField);
    if (date.IsNull()) {
        date.setAsDateTime(QDateTime(DM_ClientForm->GetDate(), QTime(0, 0)));
        // A date the row gave that was no date: said so, and that the
        // record got today's.
        if (dateNotTaken)
            report.change(
                row,
                kzFormatS(kzUiText("DataInForm_DateBecameToday"),
                          {captionOf(*kind.mapping, kind.dateField), mappedText(row, *kind.mapping, kind.dateField),
                           date.AsDateTime().toString(QStringLiteral("yyyy-MM-dd"))}));
    }
    KzField &serial = target.FieldByName(kind.serialField);
    const QString typed = fieldText(serial);
    if (!typed.isEmpty()) {
        flushBatch();
        KzDataSet holder;
        load(holder, kind.query, {kind.serialField}, {typed});
        if (!holder.IsEmpty()) {
            report.reported << holder.FieldByName(kind.serialField).AsString();
            report.skip(
                row,
                kzFormatS(kzUiText("DataInForm_SkipSerialTaken"), {captionOf(*kind.mapping, kind.serialField), typed}));
            return false;
        }
    }
    serial.setAsString(claimNumber(kind.serialOption, typed));
    return true;
}

// The row's contact goes with its party: a new one joins the unit's pending
// rows, one that exists is written at once.
void TDataInDMForm::writeParty(const PartyKind &kind, const QString &name, const QString &partyId, bool isNew,
                               KzDataSet &target, const Row &row, UnitReport &report)
{
    KzDataSet foundContact;
    KzDataSet &contact = isNew
        ? scratch(FNewContact, QStringLiteral("DataInForm_GetContact"), QStringLiteral("Contact_ID"))
        : foundContact;
    if (!MappedSource(*kind.contactMapping, QStringLiteral("Contact_Name")).isEmpty())
        importContactRow(partyId, isNew, *kind.contactMapping, row, contact, report);
    ++report.imported;
    if (isNew) {
        batchParty(kind, name, target, contact);
        return;
    }
    if (contact.Active() && contact.ChangeCount() > 0)
        DM_DataAccessForm->UpdateData(kind.table + QLatin1String(",Contact"), kind.key + QLatin1String(",Contact_ID"),
                                      {&target, &contact}, QString());
    else
        DM_DataAccessForm->UpdateData(kind.table, kind.key, {&target}, QString());
}

KzDataSet &TDataInDMForm::scratch(std::unique_ptr<KzDataSet> &slot, const QString &query, const QString &key)
{
    if (!slot) {
        slot = std::make_unique<KzDataSet>();
        slot->setData(emptyPacket(query, key));
        return *slot;
    }
    if (slot->State() != KzDataSetState::Browse)
        slot->Cancel();
    slot->EmptyDataSet();
    return *slot;
}

void TDataInDMForm::resetBatch()
{
    FBatch.kind = nullptr;
    FBatch.parties.reset();
    FBatch.contacts.reset();
    FBatch.names.clear();
}

void TDataInDMForm::flushBatch()
{
    if (!FBatch.kind || !FBatch.parties)
        return;
    const PartyKind &kind = *FBatch.kind;
    // Parties before contacts. A failure here fails the unit, whose rows are
    // then written again one unit per row.
    if (FBatch.contacts)
        DM_DataAccessForm->UpdateData(kind.table + QLatin1String(",Contact"), kind.key + QLatin1String(",Contact_ID"),
                                      {FBatch.parties.get(), FBatch.contacts.get()}, QString());
    else
        DM_DataAccessForm->UpdateData(kind.table, kind.key, {FBatch.parties.get()}, QString());
    resetBatch();
}

namespace {

// Appends the current row of `from` (a dataset of the same packet) to `to`:
// an insert of the same values.
void appendCopy(KzDataSet &to, const KzDataSet &from)
{
    to.Append();
    for (int i = 0; i < from.FieldCount(); ++i) {
        const KzField &field = from.Fields(i);
        if (!field.IsNull())
            to.Fields(i).setValue(field.Value());
    }
    to.Post();
}

} // namespace

// A new party and its contact join the unit's pending rows: one call per
// unit writes them, in place of one per row.
void TDataInDMForm::batchParty(const PartyKind &kind, const QString &name, const KzDataSet &party,
                               const KzDataSet &contact)
{
    if (!FBatch.parties) {
        FBatch.kind = &kind;
        FBatch.parties = std::make_unique<KzDataSet>();
        FBatch.parties->setData(emptyPacket(kind.query, kind.key));
    }
    appendCopy(*FBatch.parties, party);
    if (contact.Active() && contact.ChangeCount() > 0) {
        if (!FBatch.contacts) {
            FBatch.contacts = std::make_unique<KzDataSet>();
            FBatch.contacts->setData(
                emptyPacket(QStringLiteral("DataInForm_GetContact"), QStringLiteral("Contact_ID")));
        }
        appendCopy(*FBatch.contacts, contact);
    }
    FBatch.names.insert(name.toLower());
}

// Fills `contact` with the row's contact of the party, new or completed;
// leaves it closed when the row names none.
void TDataInDMForm::importContactRow(const QString &partyId, bool newParty, KzDataSet &mapping, const Row &row,
                                     KzDataSet &contact, UnitReport &report)
{
    const QVariant nameValue = mappedValue(row, mapping, QStringLiteral("Contact_Name"));
    // Not trimmed: a name of blanks is a name.
    const QString name = nameValue.isNull() ? QString() : nameValue.toString();
    if (name.isEmpty())
        return;
    // A party made by this row has no contact yet: nothing to look up.
    if (!newParty)
        load(contact, QStringLiteral("DataInForm_GetContact"),
             {QStringLiteral("Cust_ID"), QStringLiteral("Contact_Name")}, {partyId, name});
    if (contact.Active() && !contact.IsEmpty()) {
        contact.First();
        contact.Edit();
    } else {
        if (!contact.Active())
            contact.setData(emptyPacket(QStringLiteral("DataInForm_GetContact"), QStringLiteral("Contact_ID")));
        contact.Append();
        contact.FieldByName(QStringLiteral("Contact_ID")).setAsString(NewOrderedGUIDText());
        contact.FieldByName(QStringLiteral("Cust_ID")).setAsString(partyId);
        contact.FieldByName(QStringLiteral("Contact_Name")).setAsString(name);
        checkLength(contact.FieldByName(QStringLiteral("Contact_Name")),
                    captionOf(mapping, QStringLiteral("Contact_Name")));
    }
    assignMapped(row, mapping, contact, {QStringLiteral("Contact_Name")}, report);
    contact.Post();
}

// ---------------------------------------------------------------- products

QString TDataInDMForm::GetStorageID(const QString &storageName)
{
    KzDataSet storages;
    load(storages, QStringLiteral("ProductManagerDMForm_GetMulti_Storage"), {QStringLiteral("Product_Storage_Name")},
         {storageName});
    if (storages.IsEmpty())
        return QStringLiteral("1");
    storages.First();
    return storages.FieldByName(QStringLiteral("Product_Storage_ID")).AsString();
}

void TDataInDMForm::ImportProductData(const QString &storageName)
{
    requireRight(TImportType::itProduct);
    requireTable();
    startReport();
    // Every type is read; only those directly under the root "1" count.
    load(ImportProduct_TypeDataSet, QStringLiteral("Product_GetType"), {}, {});
    const QString typeColumn = MappedSource(ProductDataSet, QStringLiteral("Product_Type_Name"));
    const QString storageId = GetStorageID(storageName);
    // The type pass: every type the rows name that the root lacks, added
    // once and saved in one call before the first product.
    {
        std::unique_ptr<KzImportRows> rows = FSource->rows(FTableName);
        Row row;
        const int nameField = ImportProduct_TypeDataSet.fieldIndex(QStringLiteral("Product_Type_Name"));
        const int parentField = ImportProduct_TypeDataSet.fieldIndex(QStringLiteral("Product_Type_ParentID"));
        while (rows->next(row.values)) {
            // An unreadable type cell refuses its row later, in its step.
            const QVariant value = peekValue(row, typeColumn);
            const QString typeName = value.isNull() || kzIsUnreadable(value) ? QString() : value.toString();
            if (typeName.isEmpty())
                continue;
            bool known = false;
            for (int r = 0; r < ImportProduct_TypeDataSet.RecordCount() && !known; ++r)
                known = ImportProduct_TypeDataSet.valueAt(r, nameField).toString() == typeName
                    && ImportProduct_TypeDataSet.valueAt(r, parentField).toString() == QLatin1String("1");
            if (known)
                continue;
            ImportProduct_TypeDataSet.Append();
            ImportProduct_TypeDataSet.FieldByName(QStringLiteral("Product_Type_ID")).setAsString(NewOrderedGUIDText());
            ImportProduct_TypeDataSet.FieldByName(QStringLiteral("Product_Type_ParentID"))
                .setAsString(QStringLiteral("1"));
            ImportProduct_TypeDataSet.FieldByName(QStringLiteral("Product_Type_Name")).setAsString(typeName);
            if (ImportProduct_TypeDataSet.FieldByName(QStringLiteral("Product_Type_Name")).Size() > 0
                && typeName.size()
                    > ImportProduct_TypeDataSet.FieldByName(QStringLiteral("Product_Type_Name")).Size()) {
                // Too long for a type: its rows are refused in their steps.
                ImportProduct_TypeDataSet.Cancel();
                continue;
            }
            ImportProduct_TypeDataSet.Post();
        }
        if (ImportProduct_TypeDataSet.ChangeCount() > 0)
            DM_DataAccessForm->UpdateData(QStringLiteral("Product_Type"), QStringLiteral("Product_Type_ID"),
                                          {&ImportProduct_TypeDataSet}, QString());
    }
    run(
        QStringLiteral("DataInForm_ImportProduct"),
        [&](const Row &row, UnitReport &report) { importProductRow(storageId, row, report); },
        [&](const Row &row) { return mappedText(row, ProductDataSet, QStringLiteral("Product_Name")); });
    writeResult(QStringLiteral("DataInForm_ProductCompleted"));
    // The product mapping stays, and so does the source.
}

void TDataInDMForm::importProductRow(const QString &storageId, const Row &row, UnitReport &report)
{
    const QString typeId = productTypeOf(row, report);
    if (typeId.isEmpty())
        return;
    const QString name = fieldText(mappedValue(row, ProductDataSet, QStringLiteral("Product_Name")));
    if (name.isEmpty()) {
        report.skip(
            row,
            kzFormatS(kzUiText("DataInForm_SkipNoName"), {captionOf(ProductDataSet, QStringLiteral("Product_Name"))}));
        return;
    }
    const QVariant serialValue = sourceValue(row, MappedSource(ProductDataSet, QStringLiteral("Product_SerialNO")));
    const QString serial = serialValue.isNull() ? QString() : serialValue.toString().trimmed();
    KzDataSet product;
    const bool existing = openProduct(product, serial, typeId);
    if (existing)
        report.merged << name;
    const QString productId = product.FieldByName(QStringLiteral("Product_ID")).AsString();
    const KzMoney quantity = assignProductRow(row, product, report);
    KzField &serialField = product.FieldByName(QStringLiteral("Product_SerialNO"));
    if (!existing)
        serialField.setAsString(claimNumber(QStringLiteral("ProductNO"), serial));
    else if (serialField.IsNull() || serialField.AsString().isEmpty())
        serialField.setAsString(claimNumber(QStringLiteral("ProductNO")));
    product.Post();
    ++report.imported;
    if (quantity == KzMoney()) {
        DM_DataAccessForm->UpdateData(QStringLiteral("Product"), QStringLiteral("Product_ID"), {&product}, QString());
        return;
    }
    writeProductStock(product, productId, storageId, quantity);
}

QString TDataInDMForm::fieldText(const QVariant &value)
{
    return value.isNull() ? QString() : value.toString();
}

// The type the row names, among those directly under the root; empty when
// the row names none (the row skipped).
QString TDataInDMForm::productTypeOf(const Row &row, UnitReport &report)
{
    const QString typeName = fieldText(mappedValue(row, ProductDataSet, QStringLiteral("Product_Type_Name")));
    const int nameField = ImportProduct_TypeDataSet.fieldIndex(QStringLiteral("Product_Type_Name"));
    const int idField = ImportProduct_TypeDataSet.fieldIndex(QStringLiteral("Product_Type_ID"));
    const int parentField = ImportProduct_TypeDataSet.fieldIndex(QStringLiteral("Product_Type_ParentID"));
    if (!typeName.isEmpty())
        for (int r = 0; r < ImportProduct_TypeDataSet.RecordCount(); ++r)
            if (ImportProduct_TypeDataSet.valueAt(r, nameField).toString() == typeName
                && ImportProduct_TypeDataSet.valueAt(r, parentField).toString() == QLatin1String("1"))
                return ImportProduct_TypeDataSet.valueAt(r, idField).toString();
    const QString caption = captionOf(ProductDataSet, QStringLiteral("Product_Type_Name"));
    if (typeName.isEmpty()) {
        report.skip(row, kzFormatS(kzUiText("DataInForm_SkipNoName"), {caption}));
        return QString();
    }
    // A name the type pass left out: longer than a type's name may be.
    const int size = ImportProduct_TypeDataSet.FieldByName(QStringLiteral("Product_Type_Name")).Size();
    throw KzError(kzFormatS(kzUiText("DataInForm_TextTooLong"),
                            {caption, QString::number(typeName.size()), QString::number(size)}));
}

// The product of the row's number, made current for editing, or a new one of
// the type; true when it exists.
bool TDataInDMForm::openProduct(KzDataSet &product, const QString &serial, const QString &typeId)
{
    if (!serial.isEmpty()) {
        // The number's holder waits for this unit, as a save of that number would.
        kzLockValue(KzSerialCalls::of(*DM_DataAccessForm), QStringLiteral("Product_SerialNO"), serial);
        load(product, QStringLiteral("DataInForm_GetProduct"), {QStringLiteral("Product_SerialNO")}, {serial});
        if (!product.IsEmpty()) {
            product.First();
            product.Edit();
            return true;
        }
    }
    product.setData(emptyPacket(QStringLiteral("DataInForm_GetProduct"), QStringLiteral("Product_ID")));
    product.Append();
    product.FieldByName(QStringLiteral("Product_ID")).setAsString(NewOrderedGUIDText());
    product.FieldByName(QStringLiteral("Product_Type_ID")).setAsString(typeId);
    return false;
}

// The mapped columns into the product's fields; returns the stock quantity
// the row gives (zero for none).
KzMoney TDataInDMForm::assignProductRow(const Row &row, KzDataSet &product, UnitReport &report)
{
    KzMoney quantity;
    for (const MappedColumn &mapped : mappedColumns(ProductDataSet)) {
        if (mapped.field.compare(QLatin1String("Product_Storage"), Qt::CaseInsensitive) == 0) {
            const QVariant v = sourceValue(row, mapped.column);
            const QString text = v.isNull() ? QString() : v.toString().remove(QChar(0xFFE5)).trimmed();
            KzMoney parsed;
            if (!text.isEmpty() && KzMoney::fromString(text, &parsed))
                quantity = parsed;
            else if (!text.isEmpty())
                report.change(row, kzFormatS(kzUiText("DataInForm_ValueNotTaken"), {mapped.caption, v.toString()}));
        } else if (KzField *f = product.FindField(mapped.field)) {
            assignValue(row, sourceValue(row, mapped.column), *f, mapped.caption, report);
        }
    }
    return quantity;
}

// The stock row under the product's lock, re-read in this unit; the amount
// is saved with its old value as the condition.
void TDataInDMForm::writeProductStock(KzDataSet &product, const QString &productId, const QString &storageId,
                                      const KzMoney &quantity)
{
    DM_ClientForm->StockServices().LockProducts({productId});
    KzDataSet stock;
    load(stock, QStringLiteral("DataInForm_GetProductNum"),
         {QStringLiteral("Product_ID"), QStringLiteral("Product_Storage_ID")}, {productId, storageId});
    if (stock.IsEmpty()) {
        stock.Append();
        stock.FieldByName(QStringLiteral("Product_Num_ID")).setAsString(NewOrderedGUIDText());
        stock.FieldByName(QStringLiteral("Product_ID")).setAsString(productId);
        stock.FieldByName(QStringLiteral("Product_Storage_ID")).setAsString(storageId);
    } else {
        stock.First();
        stock.Edit();
    }
    stock.FieldByName(QStringLiteral("Product_Num_Amount")).setAsCurrency(quantity);
    stock.Post();
    DM_DataAccessForm->UpdateData(QStringLiteral("Product,Product_Num"), QStringLiteral("Product_ID,Product_Num_ID"),
                                  {&product, &stock}, QString());
}

// ---------------------------------------------------------------- activities

void TDataInDMForm::ImportActiveData()
{
    requireRight(TImportType::itActive);
    requireTable();
    if (ActiveKind < 0 || ActiveKind > 2)
        throw KzError(kzUiText("DataInForm_NotSelectedActiveType"));
    startReport();
    run(
        QStringLiteral("DataInForm_ImportActive"),
        [&](const Row &row, UnitReport &report) { importActiveRow(row, report); },
        [&](const Row &row) { return mappedText(row, ActiveDataSet, QStringLiteral("Cust_Active_Name")); });
    writeResult(QStringLiteral("DataInForm_CustomerNotExisted"));
    // The "exists already" heading is not this kind's: its list names the
    // parties that do not exist.
    ActiveDataSet.EmptyDataSet();
    CloseSource();
}

void TDataInDMForm::importActiveRow(const Row &row, UnitReport &report)
{
    KzDataSet active;
    active.setData(emptyPacket(QStringLiteral("DataInForm_GetActive"), QStringLiteral("Cust_Active_ID")));
    const QString activeId = NewOrderedGUIDText();
    active.Append();
    active.FieldByName(QStringLiteral("Cust_Active_ID")).setAsString(activeId);
    assignMapped(row, ActiveDataSet, active, {}, report);
    const QString userName = active.FieldByName(QStringLiteral("User_Name")).AsString();
    if (!userName.isEmpty()) {
        const QString userId = DM_ClientForm->GetUser_IDByName(userName);
        active.FieldByName(QStringLiteral("User_ID")).setValue(userId.isEmpty() ? QVariant() : QVariant(userId));
    }
    static const char *const names[] = {"Cust_Name", "Channel_Name", "Provide_Name"};
    const QString nameField = QString::fromLatin1(names[ActiveKind]);
    const QString partyName = active.FieldByName(nameField).AsString();
    QString partyId;
    if (!partyName.isEmpty()) {
        if (ActiveKind == 0)
            partyId = DM_ClientForm->GetCust_IDByName(partyName);
        else if (ActiveKind == 1)
            partyId = DM_ClientForm->GetChannel_IDByName(partyName);
        else
            partyId = DM_ClientForm->GetProvide_IDByName(partyName);
        for (const char *other : names)
            if (QLatin1String(other) != nameField)
                active.FieldByName(QString::fromLatin1(other)).setAsString(QString());
    }
    if (partyId.isEmpty()) {
        report.reported << partyName;
        const QString caption = captionOf(ActiveDataSet, nameField);
        report.skip(row,
                    partyName.isEmpty() ? kzFormatS(kzUiText("DataInForm_SkipNoName"), {caption})
                                        : kzFormatS(kzUiText("DataInForm_SkipNoParty"), {caption, partyName}));
        return;
    }
    active.Post();
    ++report.imported;
    KzDataSet link;
    link.setData(emptyPacket(QStringLiteral("DataInForm_GetActiveList"), QStringLiteral("Cust_Active_List_ID")));
    link.Append();
    link.FieldByName(QStringLiteral("Cust_Active_List_ID")).setAsString(NewOrderedGUIDText());
    link.FieldByName(QStringLiteral("Cust_Active_ID")).setAsString(activeId);
    link.FieldByName(QStringLiteral("Cust_ID")).setAsString(partyId);
    link.FieldByName(QStringLiteral("Active_Type")).setAsInteger(0);
    link.Post();
    DM_DataAccessForm->UpdateData(QStringLiteral("Cust_Active,Cust_Active_List"),
                                  QStringLiteral("Cust_Active_ID,Cust_Active_List_ID"), {&active, &link}, QString());
}

// ---------------------------------------------------------------- address book

void TDataInDMForm::ImportAddressListData()
{
    requireRight(TImportType::itAddressList);
    requireTable();
    startReport();
    const QString ownerId = DM_ClientForm->GetUser_IDByName(OwnerName);
    // The type of exactly the chosen name among the owner's types; none:
    // the default type, made now.
    KzDataSet types;
    load(types, QStringLiteral("Address_ListDM_GetType"),
         {QStringLiteral("FieldName"), QStringLiteral("FieldValue"), QStringLiteral("Entry")},
         {QStringLiteral("Address_List_Type"), ownerId, AddressListType});
    QString typeId;
    if (!types.IsEmpty()) {
        types.First();
        typeId = types.FieldByName(QStringLiteral("Lookup_ID")).AsString();
    } else {
        typeId = NewOrderedGUIDText();
        types.Append();
        types.FieldByName(QStringLiteral("Entry")).setAsString(kzUiText("DataInForm_AddressListDefaultType"));
        types.FieldByName(QStringLiteral("Lookup_ID")).setAsString(typeId);
        types.FieldByName(QStringLiteral("FieldName")).setAsString(QStringLiteral("Address_List_Type"));
        types.FieldByName(QStringLiteral("FieldValue")).setAsString(ownerId);
        types.Post();
        DM_DataAccessForm->UpdateData(QStringLiteral("lookup"), QStringLiteral("lookup_id"), {&types}, QString());
    }
    run(
        QStringLiteral("DataInForm_ImportAddressList"),
        [&](const Row &row, UnitReport &report) { importAddressListRow(typeId, ownerId, row, report); },
        [&](const Row &row) {
            return mappedText(row, AddressListDataSet, QStringLiteral("Address_List_Name")).trimmed();
        });
    writeResult(QStringLiteral("DataInForm_CustomerExisted"));
    AddressListDataSet.EmptyDataSet();
    CloseSource();
}

void TDataInDMForm::importAddressListRow(const QString &typeId, const QString &ownerId, const Row &row,
                                         UnitReport &report)
{
    const QString name = mappedValue(row, AddressListDataSet, QStringLiteral("Address_List_Name")).toString().trimmed();
    if (name.isEmpty()) {
        report.skip(row,
                    kzFormatS(kzUiText("DataInForm_SkipNoName"),
                              {captionOf(AddressListDataSet, QStringLiteral("Address_List_Name"))}));
        return;
    }
    kzLockValue(KzSerialCalls::of(*DM_DataAccessForm), QLatin1String("Address_List_Name:") + ownerId, name);
    KzDataSet entry;
    load(entry, QStringLiteral("DataInForm_GetAddressList"),
         {QStringLiteral("Address_List_Name"), QStringLiteral("User_ID")}, {name, ownerId});
    if (!entry.IsEmpty()) {
        report.merged << name;
        entry.First();
        entry.Edit();
    } else {
        entry.Append();
        entry.FieldByName(QStringLiteral("Address_List_ID")).setAsString(NewOrderedGUIDText());
        entry.FieldByName(QStringLiteral("User_ID")).setValue(ownerId.isEmpty() ? QVariant() : QVariant(ownerId));
        entry.FieldByName(QStringLiteral("Address_List_Type_ID")).setAsString(typeId);
        entry.FieldByName(QStringLiteral("Address_List_Name")).setAsString(name);
        checkLength(entry.FieldByName(QStringLiteral("Address_List_Name")),
                    captionOf(AddressListDataSet, QStringLiteral("Address_List_Name")));
    }
    assignMapped(row, AddressListDataSet, entry, {QStringLiteral("Address_List_Name")}, report);
    entry.Post();
    ++report.imported;
    DM_DataAccessForm->UpdateData(QStringLiteral("Address_List"), QStringLiteral("Address_List_ID"), {&entry},
                                  QString());
}
