/*
 * Reads rows from the opened source and saves them as activities or address-book entries. Both
 * import methods check the right and the table, start a report, then give run() one function that
 * saves a row and one that yields its name. Afterwards they write the result, empty their mapping
 * dataset and close the source. Activity rows insert new records, while an address row completes
 * the owner's entry of that name if there is one. ActiveKind, or OwnerName and AddressListType,
 * must be set before the call.
 */
#include "client/admin/DataInDM.h"

#include "client/core/DM_Client.h"
#include "client/core/DM_DataAccess.h"
#include "client/core/KzSerialClaim.h"
#include "client/core/KzUiText.h"
#include "common/dataset/KzField.h"
#include "common/types/KzError.h"
#include "common/util/KzDateUtils.h"
#include "common/util/KzOrderedGuid.h"

// Activities of customers, channels or suppliers, and address-book entries.

void TDataInDMForm::ImportActiveData()
{
    requireRight(TImportType::itActive);
    requireTable();
    // ActiveKind later indexes the three names in importActiveRow, so a value outside 0 to 2 must
    // stop here, before run() starts.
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
    // Made up front because the link row further down must carry the same ID.
    const QString activeId = NewOrderedGUIDText();
    active.Append();
    active.FieldByName(QStringLiteral("Cust_Active_ID")).setAsString(activeId);
    // The user and party names are read back from the record, so the mapped columns have to be
    // assigned before the look-ups.
    assignMapped(row, ActiveDataSet, active, {}, report);
    const QString userName = active.FieldByName(QStringLiteral("User_Name")).AsString();
    if (!userName.isEmpty()) {
        const QString userId = DM_ClientForm->GetUser_IDByName(userName);
        // A user name with no match leaves User_ID null; the row is still imported.
        active.FieldByName(QStringLiteral("User_ID")).setValue(userId.isEmpty() ? QVariant() : QVariant(userId));
    }
    // The order must match the look-ups below: ActiveKind 1 picks Channel_Name and
    // GetChannel_IDByName, then blanks Cust_Name and Provide_Name.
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
    // An empty name and an unknown one both end here. Nothing has been posted or saved yet, so
    // returning drops the activity.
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
    // Cust_ID takes the party's ID for all three kinds, so a channel's or supplier's ID goes here
    // too.
    link.FieldByName(QStringLiteral("Cust_ID")).setAsString(partyId);
    link.FieldByName(QStringLiteral("Active_Type")).setAsInteger(0);
    link.Post();
    // One call saves the activity with its link; tables, keys and datasets are listed in the same
    // order.
    DM_DataAccessForm->UpdateData(QStringLiteral("Cust_Active,Cust_Active_List"),
                                  QStringLiteral("Cust_Active_ID,Cust_Active_List_ID"), {&active, &link}, QString());
}

void TDataInDMForm::ImportAddressListData()
{
    requireRight(TImportType::itAddressList);
    requireTable();
    startReport();
    // Looked up once for the whole run: the ID selects the owner's types here and the owner's
    // entries in each row.
    const QString ownerId = DM_ClientForm->GetUser_IDByName(OwnerName);
    // The type of exactly the chosen name among the owner's types; none:
    // the default type, made now.
    KzDataSet types;
    loadChecked(types, QStringLiteral("Address_ListDM_GetType"),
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
        // Saved before run(), since the new entries refer to this type by its ID.
        DM_DataAccessForm->UpdateData(QStringLiteral("lookup"), QStringLiteral("lookup_id"), {&types}, QString());
    }
    run(
        QStringLiteral("DataInForm_ImportAddressList"),
        [&](const Row &row, UnitReport &report) { importAddressListRow(typeId, ownerId, row, report); },
        [&](const Row &row) {
            // Trimmed as in importAddressListRow, so both work with the same name.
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
    // Taken before the look-up, or two imports could both find no entry and both insert one. The
    // owner is part of the key, so the same name under another owner does not wait.
    kzLockValue(KzSerialCalls::of(*DM_DataAccessForm), QLatin1String("Address_List_Name:") + ownerId, name);
    KzDataSet entry;
    loadChecked(entry, QStringLiteral("DataInForm_GetAddressList"),
                {QStringLiteral("Address_List_Name"), QStringLiteral("User_ID")}, {name, ownerId});
    // A name the file gives twice is inserted by its first row and completed by its second, which
    // counts as both merged and imported.
    if (!entry.IsEmpty()) {
        report.merged << name;
        entry.First();
        entry.Edit();
    } else {
        entry.Append();
        entry.FieldByName(QStringLiteral("Address_List_ID")).setAsString(NewOrderedGUIDText());
        entry.FieldByName(QStringLiteral("User_ID")).setValue(ownerId.isEmpty() ? QVariant() : QVariant(ownerId));
        // Only a new entry is given typeId; one that was found is not moved to it.
        entry.FieldByName(QStringLiteral("Address_List_Type_ID")).setAsString(typeId);
        entry.FieldByName(QStringLiteral("Address_List_Name")).setAsString(name);
        // The name is passed to assignMapped as an exception below, so its length is checked here.
        checkLength(entry.FieldByName(QStringLiteral("Address_List_Name")),
                    captionOf(AddressListDataSet, QStringLiteral("Address_List_Name")));
    }
    assignMapped(row, AddressListDataSet, entry, {QStringLiteral("Address_List_Name")}, report);
    entry.Post();
    ++report.imported;
    // Saved row by row, so that a later row's look-up can find this entry.
    DM_DataAccessForm->UpdateData(QStringLiteral("Address_List"), QStringLiteral("Address_List_ID"), {&entry},
                                  QString());
}
