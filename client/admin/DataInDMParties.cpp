#include "client/admin/DataInDM.h"

#include <algorithm>

#include "client/core/DM_Client.h"
#include "client/core/DM_DataAccess.h"
#include "client/core/KzSerialClaim.h"
#include "client/core/KzUiText.h"
#include "common/dataset/KzField.h"
#include "common/types/KzError.h"
#include "common/util/KzDateUtils.h"
#include "common/util/KzOrderedGuid.h"

// Customers, suppliers and channels with their contacts: a row's name is
// matched with the records that exist (completed) or makes a new one
// (batched with the unit's other new parties).
//
// The keys of new records (NewOrderedGUIDText) sort in the order they are
// made: a unit's inserts then land at the end of each key index (the table's
// own key and a contact's party key) instead of on a page each, so a commit
// writes a few pages rather than hundreds (100,000 customers on the embedded
// database: about a third of the time they took with random keys).

struct TDataInDMForm::PartyKind
{
    QString table, key, nameField, serialField, dateField, query, findQuery, serialOption, captionKey;
    KzDataSet *mapping;
    KzDataSet *contactMapping;
    bool customer;
};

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
    loadChecked(found, kind.findQuery, {kind.nameField}, {name});
    if (!found.IsEmpty())
        loadChecked(found, kind.query, {kind.nameField}, {name});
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
        loadChecked(holder, kind.query, {kind.serialField}, {typed});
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
        loadChecked(contact, QStringLiteral("DataInForm_GetContact"),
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
