/*
 * Loads, searches and saves the call log, looks up callers by number, and turns calls into
 * parties, contacts and activities. ClientDataSet1 is the shared state: the searches fill it,
 * SaveData() writes it back, and AddActive(), AddCustomer() and PlayRecord() work from its current
 * row. A party is one of three kinds, and the kind number selects its table, columns and queries
 * through namesOf(). AddActive() and AddCustomerInfo() open a unit of work and commit it; the
 * helpers that store rows in between rely on them for that.
 */
#include "client/communication/IncomingManagerDM.h"

#include "client/core/DM_Client.h"
#include "client/core/DM_DataAccess.h"
#include "client/core/KzClientMessages.h"
#include "client/core/KzDataSource.h"
#include "client/core/KzSerialClaim.h"
#include "client/core/KzUiText.h"
#include "client/core/KzUnitOfWork.h"
#include "client/core/KzWhereParams.h"
#include "client/faces/KzCustomersServices.h"
#include "common/dataset/KzDataSetRoutines.h"
#include "common/types/KzError.h"
#include "common/util/KzUtils.h"

namespace {

// Per kind: table, key, name, last-contact column, serial series, the
// duplicate-test query and the party-row query.
struct KindNames
{
    const char *table;
    const char *key;
    const char *name;
    const char *lastTime;
    // The day the party was registered. Only createParty() sets it, while lastTime is also moved
    // on by addActivity().
    const char *regTime;
    // The column that receives the party's number; serialKind names the series from which that
    // number is claimed.
    const char *serialField;
    const char *serialKind;
    const char *activeQuery;
    const char *partyQuery;
};

// The rows are picked by kind number, so their order has to match KindTexts() and the constants
// Customer, Channel and Provide.
const KindNames &namesOf(int kind)
{
    static const KindNames kinds[] = {
        {"Customers", "Cust_ID", "Cust_Name", "Cust_LastTime", "Cust_RegTime", "Cust_SerialNO", "CustomerNO",
         "Incoming_GetActive", "Incoming_GetCustomer"},
        {"Channel", "Channel_ID", "Channel_Name", "Channel_LastTime", "Channel_RegTime", "Channel_SerialNO",
         "ChannelNO", "Incoming_GetActivebyChannel", "Incoming_GetChannel"},
        {"Provide", "Provide_ID", "Provide_Name", "Provide_LastTime", "Provide_RegTime", "Provide_SerialNO",
         "ProvideNO", "Incoming_GetActivebyProvide", "Incoming_GetProvide"},
    };
    // A number outside 0 to 2, such as -1 or 7, gets the Customers row instead of reading past the
    // table.
    return kinds[(kind >= 0 && kind <= 2) ? kind : 0];
}

QString s(const char *text)
{
    return QString::fromLatin1(text);
}

// Sets a field the dataset has; other names are passed over (a table of one
// database kind may lack a column another has).
void setIf(KzDataSet &ds, const QString &field, const QVariant &value)
{
    // FindField() gives null for an unknown name, which is what makes the field optional. Columns
    // a row cannot do without, such as its key, are set through FieldByName() instead.
    if (KzField *f = ds.FindField(field))
        f->setValue(value);
}

// Replaces the content of ds with the result of a named query. The names in custom and the entries
// of customValues are matched by position, so "&Right_Module_ID,&User_ID" needs exactly two values
// in that order. Text values are passed through kzQuotedLiteral() by the callers.
void incomingManagerDMLoad(KzDataSet &ds, const QString &query, const KzWhereParams &where,
                           const QString &custom = QString(), const QVariantList &customValues = {})
{
    ds.setData(DM_DataAccessForm->GetData(query, where.Params, where.ParamValues, custom, customValues));
}

QDateTime dayStart(const QDate &d)
{
    return QDateTime(d, QTime(0, 0, 0));
}

} // namespace

TIncomingManagerDMForm::TIncomingManagerDMForm(QObject *owner) : TDM_RootForm(owner)
{
    DataSource1 = new KzDataSource(&ClientDataSet1, this);
    InitData();
}

// The place in the list is the kind number: ShorthandTypeOf() and CheckInsertParty() both index it
// that way, so the order must not change on its own.
QStringList TIncomingManagerDMForm::KindTexts()
{
    return {kzUiText(QStringLiteral("IncomingForm_Customer")), kzUiText(QStringLiteral("IncomingForm_Channel")),
            kzUiText(QStringLiteral("IncomingForm_Provide"))};
}

// The log keeps the kind as its displayed text, so it is found by exact comparison. Empty or
// unknown text counts as Customer.
int TIncomingManagerDMForm::ShorthandTypeOf(const QString &text)
{
    const QStringList texts = KindTexts();
    if (text == texts.at(Channel))
        return Channel;
    if (text == texts.at(Provide))
        return Provide;
    return Customer;
}

int TIncomingManagerDMForm::GetShorthandType() const
{
    return ShorthandTypeOf(kzFieldText(ClientDataSet1, QStringLiteral("Shorthand_Type")));
}

// The list is queried with fresh GUIDs that match no user. It comes back with its columns but no
// rows, so the grid can be bound before the first search. The user names are loaded for real.
void TIncomingManagerDMForm::InitData()
{
    // The constructor calls this too, so it has to cope with the core modules not being there yet;
    // the datasets are then left as they are.
    if (!DM_DataAccessForm || !DM_ClientForm)
        return;
    KzWhereParams where;
    where.add(QStringLiteral("User_ID"), NewGUIDText());
    incomingManagerDMLoad(ClientDataSet1, QStringLiteral("Incoming_GetShorthandList"), where,
                          QStringLiteral("&Right_Module_ID,&User_ID"),
                          {kzQuotedLiteral(NewGUIDText()), kzQuotedLiteral(NewGUIDText())});
    incomingManagerDMLoad(UserDataSet, QStringLiteral("SchedulerDM_GetUserList"), {},
                          QStringLiteral("&Right_Module_ID"), {kzQuotedLiteral(DM_ClientForm->Right_Module_ID())});
}

// Finds the calls from the start of the first day to the end of the last. With 5 March for both
// dates the range is 00:00:00 to 23:59:59, as 24 * 3600 - 1 adds 86399 seconds.
void TIncomingManagerDMForm::Search(const QDate &AStart, const QDate &AEnd, const QString &AUser)
{
    KzWhereParams where;
    where.add(QStringLiteral("Shorthand_Date>="), dayStart(AStart));
    // The end day counts whole: up to its last second.
    where.add(QStringLiteral("Shorthand_Date<="), dayStart(AEnd).addSecs(24 * 3600 - 1));
    // With an empty name no user condition is added, and the dates alone narrow the list.
    if (!AUser.isEmpty())
        where.add(QStringLiteral("User_Name"), AUser);
    // The signed-in user's module and ID go along whichever user is searched for, here and in the
    // search without dates.
    incomingManagerDMLoad(
        ClientDataSet1, QStringLiteral("Incoming_GetShorthandList"), where, QStringLiteral("&Right_Module_ID,&User_ID"),
        {kzQuotedLiteral(DM_ClientForm->Right_Module_ID()), kzQuotedLiteral(DM_ClientForm->User_ID())});
}

void TIncomingManagerDMForm::Search(const QString &AUser)
{
    const QVariantList scope = {kzQuotedLiteral(DM_ClientForm->Right_Module_ID()),
                                kzQuotedLiteral(DM_ClientForm->User_ID())};
    // With neither dates nor a user no condition remains, so a query of its own is used instead of
    // Incoming_GetShorthandList with an empty condition list.
    if (AUser.isEmpty()) {
        incomingManagerDMLoad(ClientDataSet1, QStringLiteral("Incoming_GetShorthandListAll"), {},
                              QStringLiteral("&Right_Module_ID,&User_ID"), scope);
        return;
    }
    KzWhereParams where;
    where.add(QStringLiteral("User_Name"), AUser);
    incomingManagerDMLoad(ClientDataSet1, QStringLiteral("Incoming_GetShorthandList"), where,
                          QStringLiteral("&Right_Module_ID,&User_ID"), scope);
}

void TIncomingManagerDMForm::SaveData()
{
    DM_DataAccessForm->UpdateData(QStringLiteral("Shorthand"), QStringLiteral("Shorthand_ID"), {&ClientDataSet1},
                                  QString());
}

// ---------------------------------------------------------------- callers

bool TIncomingManagerDMForm::IsMobilePhone(const QString &phone)
{
    // Judges by length and prefix only and does not check that the characters are digits.
    // "13800000000" and "013800000000" count as mobile; "01000000000" and "075500000000" do not.
    const qsizetype n = phone.size();
    if (n != 11 && n != 12)
        return false;
    if (!phone.startsWith(u'0'))
        return true;
    if (!phone.startsWith(QLatin1String("01")) && !phone.startsWith(QLatin1String("02")))
        return false;
    // 010 and 02 are taken as area codes, so what remains after this test is 01 followed by
    // another digit than 0. PlanLookup() splits numbers by the same prefixes; a change here
    // belongs there too.
    if (phone.startsWith(QLatin1String("010")) || phone.startsWith(QLatin1String("02")))
        return false;
    return true;
}

// Splits a number into the part to look up and an area code. An empty area means the number is
// searched as a whole, and FindCaller() picks its query by that.
TIncomingManagerDMForm::LookupPlan TIncomingManagerDMForm::PlanLookup(const QString &phone)
{
    const qsizetype n = phone.size();
    // Other lengths, and numbers without a leading 0, are left whole: "12345678" is looked up
    // unchanged.
    if ((n != 11 && n != 12) || !phone.startsWith(u'0'))
        return {phone, {}};
    // Takes four characters as area code: "075500000000" becomes area "0755" and phone "00000000".
    if (!phone.startsWith(QLatin1String("01")) && !phone.startsWith(QLatin1String("02")))
        return {phone.mid(4), phone.left(4)};
    // These area codes have three characters: "01000000000" becomes area "010" and phone
    // "00000000". The case left over drops only the 0, so "013800000000" is looked up as
    // "13800000000".
    if (phone.startsWith(QLatin1String("010")) || phone.startsWith(QLatin1String("02")))
        return {phone.mid(3), phone.left(3)};
    // A mobile number written with a leading 0.
    return {phone.mid(1), {}};
}

TIncomingManagerDMForm::Caller TIncomingManagerDMForm::FindCaller(const QString &phone)
{
    const LookupPlan plan = PlanLookup(phone);
    const QVariant user = kzQuotedLiteral(DM_ClientForm->User_ID());
    const QVariant group = kzQuotedLiteral(DM_ClientForm->Right_Module_ID());
    KzDataSet found;
    // Each query has its own list of placeholders, and the values have to follow that order; the
    // second one puts the area between phone and user.
    if (plan.area.isEmpty())
        incomingManagerDMLoad(found, QStringLiteral("Incoming_GetCust_IDByPhone"), {},
                              QStringLiteral("&Phone,&User_ID,&Right_Module_ID"), {plan.phone, user, group});
    else
        incomingManagerDMLoad(found, QStringLiteral("Incoming_GetCust_IDByPhoneAndArea"), {},
                              QStringLiteral("&Phone,&Area,&User_ID,&Right_Module_ID"),
                              {plan.phone, plan.area, user, group});
    Caller caller;
    // An unknown number is no error: the caller gets a Caller still at its defaults.
    if (found.IsEmpty())
        return caller;
    // Several parties may share a number. Only the first row is used, so the query's order decides
    // which one is shown.
    found.First();
    caller.Cust_ID = kzFieldText(found, QStringLiteral("Cust_ID"));
    caller.Cust_Name = kzFieldText(found, QStringLiteral("Cust_Name"));
    caller.Contact_Name = kzFieldText(found, QStringLiteral("Contact_Name"));
    caller.Cust_Type = found.FieldByName(QStringLiteral("type")).AsInteger();
    return caller;
}

// Returns the text of the first row the query gives, or an empty string when the party has no
// activity.
QString TIncomingManagerDMForm::LastActiveMsg(const QString &Cust_ID)
{
    KzDataSet ds;
    KzWhereParams where;
    where.add(QStringLiteral("Cust_Active_List.Cust_ID"), Cust_ID);
    incomingManagerDMLoad(ds, QStringLiteral("Incoming_GetCust_Active_Msg"), where);
    if (ds.IsEmpty())
        return QString();
    ds.First();
    return kzFieldText(ds, QStringLiteral("Cust_Active_Msg"));
}

// ---------------------------------------------------------------- activities and parties

bool TIncomingManagerDMForm::CanInsertParty(int kind)
{
    // Every kind asks for the same insert right under edit; only the right class differs.
    const auto may = [](const char *rightClass) {
        return DM_ClientForm->HasRight(QString::fromLatin1(rightClass), rtEdit, roInsert);
    };
    switch (kind) {
    case Channel: return may("rcChannel");
    case Provide: return may("rcProvide");
    default:
        // Customer data is spread over five right classes. Holding the insert right in one of them
        // is enough, and the loop stops at the first found.
        for (const char *rightClass :
             {"rcCustomersBase", "rcCustomersDetail", "rcCustomersFinance", "rcCustomersDemand", "rcCustomersCustom"})
            if (may(rightClass))
                return true;
        return false;
    }
}

void TIncomingManagerDMForm::CheckInsertParty(int kind, const QString &name)
{
    // Returns quietly when there is no name, when the user may insert, or when the party already
    // exists and nothing would be created. The database lookup stands last, so it is made only if
    // the first two tests fail.
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty() || CanInsertParty(kind) || !PartyIdByName(kind, trimmed).isEmpty())
        return;
    // The message names the kind; value() falls back to the first text if the number is outside
    // the list.
    const QStringList kinds = KindTexts();
    throw KzError(
        kzFormatS(kzUiText(QStringLiteral("IncomingManager_NoInsertRight")), {kinds.value(kind, kinds.first())}));
}

// Callers read an empty result as "no such party". Other kind numbers are treated as customers, in
// line with namesOf().
QString TIncomingManagerDMForm::PartyIdByName(int kind, const QString &name)
{
    switch (kind) {
    case Channel: return DM_ClientForm->GetChannel_IDByName(name);
    case Provide: return DM_ClientForm->GetProvide_IDByName(name);
    default: return DM_ClientForm->GetCust_IDByName(name);
    }
}

// Stores an activity with its link row and then updates the party's last contact. That makes two
// separate saves, which is why the caller has to hold a unit of work around this.
void TIncomingManagerDMForm::addActivity(int kind, const QString &partyId, const QDateTime &start, const QString &title,
                                         const QString &msg, const QString &contact, const QString &recordId)
{
    const KindNames &k = namesOf(kind);
    // A call has no end time of its own, so the activity gets half an hour: one starting at 10:00
    // ends at 10:30.
    const QDateTime end = start.addSecs(1800);
    // A call turned into an activity once (from the pop-up, later from the
    // log) is not added again.
    KzDataSet existing;
    KzWhereParams dup;
    // An activity counts as the same when party, start and end agree; title and text are not
    // compared. Since the end is derived from the start, changing the 1800 seconds would make
    // activities stored earlier go unrecognized.
    dup.add(QStringLiteral("Cust_Active_List.Cust_ID"), partyId);
    dup.add(QStringLiteral("Cust_Active_Start"), start);
    dup.add(QStringLiteral("Cust_Active_End"), end);
    incomingManagerDMLoad(existing, s(k.activeQuery), dup);
    if (!existing.IsEmpty())
        return;

    KzDataSet active, list;
    KzWhereParams none;
    // No party has this fresh ID, so both queries return only their columns, and the rows appended
    // below are the only ones saved.
    none.add(QStringLiteral("Cust_ID"), NewGUIDText());
    incomingManagerDMLoad(active, QStringLiteral("CustomerManagerDM_GetCust_Active"), none);
    incomingManagerDMLoad(list, QStringLiteral("CustomerManagerDM_GetCust_Active_List"), none);
    const QString activeId = NewGUIDText();
    active.Append();
    setIf(active, QStringLiteral("Cust_Active_ID"), activeId);
    setIf(active, QStringLiteral("Cust_ID"), partyId);
    // Cust_ID holds the party's key for every kind, as the duplicate test relies on it. Channels
    // and provides get the key in their own column as well.
    if (kind == Channel)
        setIf(active, QStringLiteral("Channel_ID"), partyId);
    else if (kind == Provide)
        setIf(active, QStringLiteral("Provide_ID"), partyId);
    setIf(active, QStringLiteral("Cust_Active_Name"), title);
    setIf(active, QStringLiteral("Cust_Active_Msg"), msg);
    setIf(active, QStringLiteral("Cust_Active_Start"), start);
    setIf(active, QStringLiteral("Cust_Active_End"), end);
    setIf(active, QStringLiteral("Cust_Active_Edit"), true);
    setIf(active, QStringLiteral("Cust_Active_Done"), false);
    setIf(active, QStringLiteral("IsScheduler"), false);
    setIf(active, QStringLiteral("User_ID"), DM_ClientForm->User_ID());
    setIf(active, QStringLiteral("User_Name"), DM_ClientForm->User_Name());
    setIf(active, QStringLiteral("Contact_Name"), contact);
    // Without a recording the field is null, not an empty text.
    setIf(active, QStringLiteral("Shorthand_Record_ID"), recordId.isEmpty() ? QVariant() : QVariant(recordId));
    active.Post();
    list.Append();
    list.FieldByName(QStringLiteral("Cust_Active_List_ID")).setValue(NewGUIDText());
    // Ties the link row to the activity above; both carry the ID generated here and go out in one
    // save.
    list.FieldByName(QStringLiteral("Cust_Active_ID")).setValue(activeId);
    list.FieldByName(QStringLiteral("Cust_ID")).setValue(partyId);
    list.FieldByName(QStringLiteral("Active_Type")).setValue(0);
    list.Post();
    DM_DataAccessForm->UpdateData(QStringLiteral("Cust_Active,Cust_Active_List"),
                                  QStringLiteral("Cust_Active_ID,Cust_Active_List_ID"), {&active, &list},
                                  QStringLiteral("incoming_active"));

    // The party's last contact: the call's day.
    KzDataSet party;
    KzWhereParams byKey;
    byKey.add(s(k.key), partyId);
    incomingManagerDMLoad(party, s(k.partyQuery), byKey);
    // If the party's row is not found, the activity stays and only the date update is skipped.
    if (party.IsEmpty())
        return;
    party.First();
    party.Edit();
    // Only the day is kept: a call on 3 May at 10:25 is stored as 3 May 00:00.
    party.FieldByName(s(k.lastTime)).setValue(QDateTime(start.date(), QTime(0, 0)));
    party.Post();
    DM_DataAccessForm->UpdateData(s(k.table), s(k.key), {&party}, QStringLiteral("incoming_customer"));
}

// Stores a new party and returns its key. It does not check name or rights itself:
// AddCustomerInfo() has already trimmed the name, locked it, found no such party and tested the
// insert right.
QString TIncomingManagerDMForm::createParty(int kind, const QString &name, const QDateTime &start)
{
    const KindNames &k = namesOf(kind);
    KzDataSet party;
    KzWhereParams none;
    // A key that no party has brings back the columns of the kind's table without rows.
    none.add(s(k.key), NewGUIDText());
    incomingManagerDMLoad(party, s(k.partyQuery), none);
    const QString id = NewGUIDText();
    party.Append();
    party.FieldByName(s(k.key)).setValue(id);
    party.FieldByName(s(k.name)).setValue(name);
    // Numbered as the party's own save numbers it: claimed in this unit.
    setIf(party, s(k.serialField), DM_ClientForm->ClaimSerialNO(s(k.serialKind)));
    setIf(party, QStringLiteral("User_ID"), DM_ClientForm->User_ID());
    setIf(party, QStringLiteral("User_Name"), DM_ClientForm->User_Name());
    // Only a channel is given the user's department.
    if (kind == Channel)
        setIf(party, QStringLiteral("Department"), DM_ClientForm->Department());
    // Registration takes the day from GetDate(), last contact the day of the call. A call of 3 May
    // added on 7 May is registered on the 7th with its last contact on the 3rd.
    setIf(party, s(k.regTime), DM_ClientForm->GetDate().startOfDay());
    setIf(party, s(k.lastTime), QDateTime(start.date(), QTime(0, 0)));
    party.Post();
    DM_DataAccessForm->UpdateData(s(k.table), s(k.key), {&party}, QStringLiteral("incoming_customer"));
    return id;
}

// Adds the contact only if the party has none of that name. An existing contact is left as it is,
// even when the call came from another number.
void TIncomingManagerDMForm::addContact(const QString &partyId, const QString &contact, const QString &phone)
{
    KzDataSet ds;
    KzWhereParams where;
    where.add(QStringLiteral("Cust_ID"), partyId);
    where.add(QStringLiteral("Contact_Name"), contact);
    incomingManagerDMLoad(ds, QStringLiteral("Incoming_GetContact"), where);
    if (!ds.IsEmpty())
        return;
    ds.Append();
    ds.FieldByName(QStringLiteral("Contact_ID")).setValue(NewGUIDText());
    ds.FieldByName(QStringLiteral("Cust_ID")).setValue(partyId);
    ds.FieldByName(QStringLiteral("Contact_Name")).setValue(contact);
    // The number's form decides the column: "13800000000" goes to Contact_Mobile, "01000000000" to
    // Contact_PhoneWork.
    ds.FieldByName(IsMobilePhone(phone) ? QStringLiteral("Contact_Mobile") : QStringLiteral("Contact_PhoneWork"))
        .setValue(phone);
    ds.Post();
    DM_DataAccessForm->UpdateData(QStringLiteral("Contact"), QStringLiteral("Contact_ID"), {&ds},
                                  QStringLiteral("incoming_contact"));
}

// Plays the current row's recording; with no rows or no linked recording it does nothing and shows
// no message.
void TIncomingManagerDMForm::PlayRecord()
{
    if (!ClientDataSet1.Active() || ClientDataSet1.IsEmpty())
        return;
    const QString id = kzFieldText(ClientDataSet1, QStringLiteral("Shorthand_Record_ID"));
    if (!id.isEmpty())
        KzCustomersFace::get().RecordPlayEx(id);
}

// Works only for a party that already exists, found by the name and kind in the current row.
// Creating a missing one is left to AddCustomer().
void TIncomingManagerDMForm::AddActive()
{
    if (ClientDataSet1.IsEmpty())
        return;
    const KzDataSet &row = ClientDataSet1;
    const QString name = kzFieldText(row, QStringLiteral("Shorthand_CustName"));
    const QDateTime start = row.FieldByName(QStringLiteral("Shorthand_Date")).AsDateTime();
    const int kind = GetShorthandType();
    const QString partyId = PartyIdByName(kind, name);
    // Thrown before the unit of work is opened, so nothing has been written at this point.
    if (partyId.isEmpty())
        throw KzError(kzFormatS(kzUiText(QStringLiteral("IncomingManager_CustomerNotFound")), {name}));
    KzUnitOfWork work(*DM_DataAccessForm);
    addActivity(kind, partyId, start, kzFieldText(row, QStringLiteral("Shorthand_Title")),
                kzFieldText(row, QStringLiteral("Shorthand_Content")),
                kzFieldText(row, QStringLiteral("Shorthand_Contact")),
                kzFieldText(row, QStringLiteral("Shorthand_Record_ID")));
    work.commit();
}

// Passes the current row on to AddCustomerInfo(). The empty third argument fills a parameter that
// the function leaves unnamed and does not use.
void TIncomingManagerDMForm::AddCustomer()
{
    if (ClientDataSet1.IsEmpty())
        return;
    const KzDataSet &row = ClientDataSet1;
    AddCustomerInfo(
        row.FieldByName(QStringLiteral("Shorthand_Date")).AsDateTime(),
        kzFieldText(row, QStringLiteral("Shorthand_CustName")), QString(),
        kzFieldText(row, QStringLiteral("Shorthand_Title")), kzFieldText(row, QStringLiteral("Shorthand_Content")),
        kzFieldText(row, QStringLiteral("Shorthand_Contact")), kzFieldText(row, QStringLiteral("Shorthand_Phone")),
        kzFieldText(row, QStringLiteral("Shorthand_Record_ID")), GetShorthandType());
}

// Finds or creates the party, then adds the contact and the activity under its key. Each later
// step needs partyId, so the order is fixed.
void TIncomingManagerDMForm::AddCustomerInfo(const QDateTime &AStartDate, const QString &Cust_Name, const QString &,
                                             const QString &title, const QString &msg, const QString &Contact_Name,
                                             const QString &APhone, const QString &Shorthand_Record_ID, int AType)
{
    const QString name = Cust_Name.trimmed();
    // A blank name ends the call before anything is opened or stored, and without the success
    // message.
    if (name.isEmpty())
        return;
    // An unknown kind becomes Customer once, here, so the lookup, the rights test and the tables
    // all work with the same kind.
    const int kind = (AType >= Customer && AType <= Provide) ? AType : Customer;
    const KindNames &k = namesOf(kind);
    // Party, contact and activity are stored together or not at all.
    KzUnitOfWork work(*DM_DataAccessForm);
    // Two calls adding one new name at once: the second waits on the name's
    // lock row, then finds the party the first stored.
    kzLockValue(KzSerialCalls::of(*DM_DataAccessForm), s(k.name), name);
    // The lookup has to come after the lock. Made earlier, it could miss a party that another
    // workstation is just storing, and the name would be added twice.
    QString partyId = PartyIdByName(kind, name);
    if (partyId.isEmpty()) {
        // A new party of a kind the user may not create: nothing is stored.
        CheckInsertParty(kind, name);
        partyId = createParty(kind, name, AStartDate);
    }
    const QString contact = Contact_Name.trimmed();
    if (!contact.isEmpty())
        addContact(partyId, contact, APhone.trimmed());
    // An activity needs a title; without one only the party and the contact are stored.
    if (!title.isEmpty())
        addActivity(kind, partyId, AStartDate, title, msg, contact, Shorthand_Record_ID);
    // The message follows the commit, so it appears only once everything has been stored. An
    // exception in any step above leaves before this line.
    work.commit();
    KzClientMessages::showInformation(kzUiText(QStringLiteral("IncomingManager_AddSuccess")));
}
