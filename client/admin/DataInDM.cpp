/*
 * Prepares an import: it takes ownership of an outside source, reads the columns of one table, and
 * fills nine mapping sets that pair each system field with a caption and, where one matches, a
 * source column. SetSource must come before GetTableName, and GetTableName before the Get...List
 * methods, because the lists match against the columns it stored. MappedSource then reads a chosen
 * column back out of a set, and AssignSourceValue turns a source value into a field's value by the
 * field's type. Calls made out of order or without the needed right end in a KzError carrying a
 * translated text.
 */
#include "client/admin/DataInDM.h"

#include <QCoreApplication>

#include "client/core/DM_Client.h"
#include "client/core/DM_DataAccess.h"
#include "client/core/KzDataSource.h"
#include "client/core/KzRights.h"
#include "client/core/KzUiText.h"
#include "common/dataset/KzField.h"
#include "common/types/KzError.h"
#include "common/types/KzMoney.h"
#include "common/util/KzDateUtils.h"
#include "common/util/KzOrderedGuid.h"

// The engine's source, its mapping lists and how a source value becomes a
// field's; the imports themselves are in DataInDMRun.cpp (the frame of every
// run) and the files of each kind.

namespace {

using Targets = QList<QPair<QString, QString>>; // field, caption key

// Appends numbered fields with both ends included. With prefix "Cust_Select", key prefix
// "CustomerForm_" and 1 to 6, the first pair is Cust_Select1 with key CustomerForm_Cust_Select1
// and the last is Cust_Select6.
void addRange(Targets &targets, const QString &prefix, const QString &keyPrefix, int from, int to)
{
    for (int i = from; i <= to; ++i)
        targets.append({prefix + QString::number(i), keyPrefix + prefix + QString::number(i)});
}

// Works only for fields whose caption key is the key prefix followed by the field name itself; a
// field with any other key has to be appended as an explicit pair.
Targets prefixed(const QString &keyPrefix, const QStringList &fields)
{
    Targets targets;
    for (const QString &field : fields)
        targets.append({field, keyPrefix + field});
    return targets;
}

// The order of the pairs is the order of the rows in the mapping set, since buildList appends them
// as they come.
Targets customerTargets()
{
    const QString k = QStringLiteral("CustomerForm_");
    Targets t = prefixed(k,
                         {QStringLiteral("Cust_Name"), QStringLiteral("Cust_SerialNO"), QStringLiteral("Cust_PostCode"),
                          QStringLiteral("Cust_Address"), QStringLiteral("Cust_HomePage")});
    // The caption keys of these three lack the "Cust_" part, so prefixed() would look up keys such
    // as CustomerForm_Cust_Country instead of CustomerForm_Country.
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

// Serves suppliers and channels: p starts the field names and k starts the caption keys. With p
// "Provide" and k "ProvideManagerForm_", the first pair is Provide_Name with key
// ProvideManagerForm_Provide_Name. The channel flag covers the differences: a channel has no
// _Region, its memo comes last, and its custom fields have another infix.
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
    // Part of the field name itself: a channel's first custom text is Channel_TextChannel1, a
    // supplier's is Provide_TextCustom1. The _Select fields carry no such infix and are built
    // alike for both.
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

// One list for the contacts of customers, suppliers and channels; each of the three fills a
// mapping set of its own from it, so their column choices stay independent.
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
    // These captions come from several forms, and User_Name has a key that does not end in its
    // field name, so the pairs are written out. The three party names stand side by side whatever
    // kind of activity is imported.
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
    // With an empty key prefix the field name serves as its own caption key.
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
    // The number is taken from the field name and put into one shared caption: Cust_Demand7 gives
    // the heading text for 7. A name without a valid number after the prefix has no alias.
    static const QLatin1String demand("Cust_Demand");
    if (field.startsWith(demand)) {
        bool number = false;
        const int n = QStringView(field).sliced(demand.size()).toInt(&number);
        return number ? kzFormatS(kzUiText("DataInForm_Heading_Cust_Demand"), {QString::number(n)}) : QString();
    }
    // Field names are compared with exact case here. A field outside the table gets an empty
    // alias, which buildList must ignore so that it cannot match a column with a blank heading.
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

// Selects the number branch of AssignSourceValue. A type missing here that is neither Boolean nor
// a date or time is written as plain text.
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

} // namespace

TDataInDMForm::TDataInDMForm(QObject *owner) : TDM_RootForm(owner)
{
    setObjectName(QString::fromLatin1(RegistryName));
    // One empty packet of the mapping columns for all nine sets.
    const KzDataPacket empty = DM_DataAccessForm->GetData(QStringLiteral("DataInForm_GetData"),
                                                          {QStringLiteral("Lookup_ID")}, {NewOrderedGUIDText()});
    // The second member points at the class's pointer member, so the loop can store the new data
    // source in it.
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
        // The set gets its columns before a data source is attached. The packet is requested with
        // a freshly made Lookup_ID, and the same packet is given to each set.
        p.set->setData(empty);
        *p.source = new KzDataSource(p.set, this);
    }
    // With this flag Qt still handles repaints and other pending events but holds back mouse and
    // keyboard input, which is delivered later, when events are processed without the flag.
    OnIdle = [] { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); };
}

TDataInDMForm::~TDataInDMForm() = default;

// ---------------------------------------------------------------- source

void TDataInDMForm::SetSource(std::unique_ptr<KzImportSource> source)
{
    // The previous source is destroyed by this assignment. Its table name and columns go with it,
    // so a table must be chosen again before rows can be counted.
    FSource = std::move(source);
    FTableName.clear();
    FColumns.clear();
    FColumnIndex.clear();
}

void TDataInDMForm::CloseSource()
{
    SetSource(nullptr);
}

// Works from the given settings alone; the current source and table are not touched.
QStringList TDataInDMForm::GetDataBaseList(const KzOdbcSettings &settings)
{
    return kzSqlServerDatabases(settings);
}

void TDataInDMForm::GetTableName(const QString &table)
{
    if (!FSource)
        throw KzError(kzUiText("DataInForm_NotConnected"));
    // Cleared before the columns are read and set again only afterwards: if columns() throws, no
    // table counts as chosen and requireTable() refuses.
    FTableName.clear();
    FColumns = FSource->columns(table);
    FTableName = table;
    // Each column is indexed under its exact name and, if that key is still free, under its
    // lower-case form. For columns "Name" and "NAME" the index holds Name 0, name 0 and NAME 1. An
    // exact name replaces an earlier lower-case entry, so exact spelling wins.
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

// Looks through the columns of the last table read; before any table is chosen the list is empty
// and the answer is false.
bool TDataInDMForm::SourceFieldExists(const QString &name) const
{
    for (const QString &column : FColumns)
        if (column.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// Guards calls that need an open table. A source without a chosen table is refused with the same
// message as no source at all.
void TDataInDMForm::requireTable() const
{
    if (!FSource || FTableName.isEmpty())
        throw KzError(kzFormatS(kzUiText("DataInForm_NotSelectedTable"), {kzUiText("DataInForm_Select_SourceTable")}));
}

// ---------------------------------------------------------------- mapping lists

void TDataInDMForm::buildList(KzDataSet &mapping, KzDataSource *source, const Targets &targets)
{
    // The source is detached while the rows are rebuilt and attached again once they are all
    // posted, so whatever is bound to it does not follow each single append.
    source->setDataSet(nullptr);
    // Building a list starts from nothing: column choices made earlier in this set are lost and
    // only the automatic matches remain.
    mapping.EmptyDataSet();
    for (const auto &[field, key] : targets) {
        mapping.Append();
        mapping.FieldByName(QStringLiteral("FieldName")).setAsString(field);
        const QString caption = kzUiText(key);
        mapping.FieldByName(QStringLiteral("TargetField")).setAsString(caption);
        QString matched;
        // The caption is tried against all the columns before the alias is. If the table has both
        // a column named like the caption and one named like the alias, the caption's column is
        // taken, wherever it stands in the table.
        for (const QString &heading : {caption, headingAlias(field)}) {
            for (const QString &column : FColumns)
                if (!heading.isEmpty() && column.compare(heading, Qt::CaseInsensitive) == 0) {
                    // Stores the column's own spelling, not the caption's. Among columns that
                    // differ only in case, the first in the table is taken.
                    matched = column;
                    break;
                }
            if (!matched.isEmpty())
                break;
        }
        // Without a match SourceField is left unset, which MappedSource hands back as an empty
        // text.
        if (!matched.isEmpty())
            mapping.FieldByName(QStringLiteral("SourceField")).setAsString(matched);
        mapping.Post();
    }
    mapping.MergeChangeLog();
    source->setDataSet(&mapping);
    mapping.First();
}

// Like the other list methods, this needs GetTableName to have run for the current table. After a
// change of table it must be called again, or the set still names the old table's columns.
void TDataInDMForm::GetCustomerList()
{
    buildList(CustDataSet, CustDataSource, customerTargets());
}
void TDataInDMForm::GetContactList()
{
    buildList(ContactDataSet, ContactDataSource, contactTargets());
}
// The false asks partnerTargets for the supplier form of the list, with _Region and the "Custom"
// infix.
void TDataInDMForm::GetProvideList()
{
    buildList(ProvideDataSet, ProvideDataSource,
              partnerTargets(QStringLiteral("Provide"), QStringLiteral("ProvideManagerForm_"), false));
}
void TDataInDMForm::GetProvideContactList()
{
    buildList(ProvideContactDataSet, ProvideContactDataSource, contactTargets());
}
// The true asks for the channel form of the list: no _Region, the "Channel" infix and the memo at
// the end.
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

// Reads the rows by index instead of stepping through the set. An empty result can mean that the
// field is not in the set, that no column is chosen for it, or that the set lacks the mapping
// columns.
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
        // Numbers are tried first, and any value but zero is true: "0" gives false, "1", "-1" and
        // "2.5" give true. Other than numbers, only the words true and false are understood, in
        // any letter case.
        const double number = t.toDouble(&isNumber);
        if (isNumber) {
            parsed = true;
            value = number != 0;
        } else if (t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0) {
            parsed = value = true;
        } else if (t.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0) {
            parsed = true;
        }
        // Blank text counts as nothing to take, while a text such as "yes" is reported back as
        // NotTaken.
        if (!parsed)
            return t.isEmpty() ? TAssigned::Taken : TAssigned::NotTaken;
        // Merges like a logical or: an empty or false target takes the new value, and a true one
        // is never turned off. False arriving at a true target therefore gives Kept, true arriving
        // there gives Taken.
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
    // This branch never returns NotTaken: a text that is no number is passed to the field's own
    // string conversion at the end.
    if (isNumeric(type)) {
        if (source.isNull())
            return TAssigned::Taken;
        // Removes the full-width yen sign wherever it stands, then trims, so "￥ 12.50" becomes
        // "12.50". Trimming has to come second, because removing the sign can leave a space at the
        // front.
        const QString number = QString(text).remove(QChar(0xFFE5)).trimmed();
        if (number.isEmpty())
            return TAssigned::Taken; // an empty source leaves the target empty
        // A stored zero is a held value and is kept; only a null or a blank text leaves room for
        // the source's number.
        if (!target.IsNull() && !target.AsString().isEmpty())
            return TAssigned::Kept;
        // Money is read straight from the text instead of through a double, which could not hold
        // most decimal fractions exactly.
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
                // A whole-number field takes only values without a fraction: "12.0" is stored as
                // 12, while "12.5" clears ok and falls through to the string conversion below.
                // Smallint and Integer fields are also set through the large-integer setter.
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
    // Unlike the number branch, this tests for null only, so a target that is not null keeps its
    // value even when its text is empty. The source text is written untrimmed.
    if (!target.IsNull())
        return TAssigned::Kept;
    target.setAsString(text);
    return TAssigned::Taken;
}

// ---------------------------------------------------------------- rights

QString TDataInDMForm::RightOf(TImportType type)
{
    // The switch has no default, so a compiler that checks enum switches can point out a new
    // import kind left out here. Until it gets a case, such a kind would share the address list's
    // right.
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
    // Asks for the insert permission on the kind's right. If the client form does not exist, the
    // test fails closed: the import is refused just as for a user without the right.
    if (!DM_ClientForm || !DM_ClientForm->HasRight(RightOf(type), rtSystem, roInsert))
        throw KzError(kzUiText("MainForm_NotRight"));
}
