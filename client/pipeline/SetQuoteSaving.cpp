/*
 * Checks a quotation and stores its head and lines together. kzSaveQuote puts the row into edit
 * state and has kzCheckQuote validate it and turn the party's name into an id. Inside a
 * KzUnitOfWork it then tests the review state, claims the number, writes party and warehouse, and
 * sends both datasets in one UpdateData before the commit. Failures travel as exceptions: a
 * refused check leaves before any field is written, a later one puts number and party key back
 * first.
 */
#include "client/pipeline/SetQuoteSaving.h"

#include "client/core/DM_Client.h"
#include "client/core/DM_ClientStock.h"
#include "client/core/DM_DataAccess.h"
#include "client/core/KzSystemOptions.h"
#include "client/core/KzUiText.h"
#include "client/core/KzUnitOfWork.h"
#include "common/dataset/KzDataSet.h"
#include "common/dataset/KzDataSetRoutines.h"
#include "common/dataset/KzField.h"
#include "common/types/KzError.h"

namespace {

const QString kSetQuoteSavingQuote_ID = QStringLiteral("Quote_ID");
const QString kSetQuoteSavingSerialNO = QStringLiteral("Quote_SerialNO");
const QString kQuoteNO = QStringLiteral("QuoteNO");

[[noreturn]] void setQuoteSavingRefuse(const char *key)
{
    throw KzError(kzUiText(QString::fromLatin1(key)));
}

// The name column serves twice: as the query's parameter and for the exact comparison of the
// returned rows.
struct PartyList
{
    const char *query;
    const char *nameField;
};

PartyList partyListOf(TQuoteEditType kind)
{
    switch (kind) {
    case qetProvide: return {"Select_Provide_GetProvideList", "Provide_Name"};
    case qetChannel: return {"Select_Channel_GetChannelList", "Channel_Name"};
    case qetCustomer: break;
    }
    return {"Select_ContactDM_GetCustList", "Cust_Name"};
}

// The id of the party of that exact name among those the user may see;
// empty when none.
QString visiblePartyID(TQuoteEditType kind, const QString &name)
{
    if (name.isEmpty())
        return QString();
    const PartyList list = partyListOf(kind);
    // Values are matched to names by position: the data scope's first, then the one for &num,
    // which is 100 when there are no options.
    QVariantList custom = DM_ClientForm->DataScopeValues();
    const TSystemOptions *options = DM_ClientForm->SystemOptions();
    custom << (options ? options->SelectNum : 100);
    KzDataSet rows;
    rows.setData(DM_DataAccessForm->GetData(QString::fromLatin1(list.query), {QString::fromLatin1(list.nameField)},
                                            {name}, TDM_ClientForm::DataScopeParams() + QStringLiteral(",&num"),
                                            custom));
    const QString nameField = QString::fromLatin1(list.nameField);
    // The comparison is exact and case-sensitive: "Nord" does not accept a row "Nord Trade". Of
    // several equal names the first row wins, and its first column must be the id.
    for (rows.First(); !rows.Eof(); rows.Next())
        if (kzFieldText(rows, nameField) == name)
            return rows.Fields(0).AsString();
    return QString();
}

bool setQuoteSavingAutoNumbering()
{
    const TSystemOptions *options = DM_ClientForm->SystemOptions();
    return options && options->AutoCreateQuote_SerialNO;
}

} // namespace

QString kzCheckQuote(const KzQuoteSave &save)
{
    KzDataSet &ds = *save.Quote;
    const QString partyID = visiblePartyID(save.Kind, save.PartyText.trimmed());
    if (partyID.isEmpty())
        setQuoteSavingRefuse("SetQuoteForm_CustomerIsEmpty");
    if (kzFieldValue(ds, QStringLiteral("Quote_Date")).isNull())
        setQuoteSavingRefuse("SetQuoteForm_QuoteDateIsEmpty");
    // A total of zero passes, a null one does not; a quotation without lines is refused with the
    // same text.
    if (ds.FieldByName(QStringLiteral("Quote_Money")).IsNull() || !save.Lines || !kzHasRows(*save.Lines))
        setQuoteSavingRefuse("SetQuoteForm_QuoteMoneyIsEmpty");
    if (kzFieldText(ds, QStringLiteral("Quote_Title")).trimmed().isEmpty())
        setQuoteSavingRefuse("SetQuoteForm_QuoteTitleIsEmpty");
    if (kzFieldValue(ds, QStringLiteral("Quote_ValidDate")).isNull())
        setQuoteSavingRefuse("SetQuoteForm_QuoteValidDateIsEmpty");
    return partyID;
}

void kzSaveQuote(const KzQuoteSave &save)
{
    KzDataSet &ds = *save.Quote;
    if (!kzEditing(ds))
        ds.Edit();
    // Stays outside the try: no field has been written yet, so there is nothing to put back.
    const QString partyID = kzCheckQuote(save);
    const QString id = kzFieldText(ds, kSetQuoteSavingQuote_ID);
    KzField &serialNO = ds.FieldByName(kSetQuoteSavingSerialNO);
    const QVariant numberBefore = serialNO.Value();
    const QVariant partyBefore = kzFieldValue(ds, QStringLiteral("Quote_CustID"));
    // The number before editing, not the one shown: changing Q-7 to Q-9 makes the two differ below
    // and Q-9 is claimed, while an untouched Q-7 in an old quotation claims nothing.
    const QString storedNumber = serialNO.OldValue().toString();
    try {
        KzUnitOfWork work(*DM_DataAccessForm);
        // Another user may have reviewed the quotation since it was listed.
        DM_ClientForm->StockServices().CheckOrderReviewState(QStringLiteral("Quote_Review"), QStringLiteral("Quote"),
                                                             kSetQuoteSavingQuote_ID, id);
        if (!kzEditing(ds))
            ds.Edit();
        const QString typed = serialNO.AsString().trimmed();
        if ((save.IsNew && setQuoteSavingAutoNumbering()) || typed.isEmpty())
            serialNO.setAsString(DM_ClientForm->ClaimSerialNO(kQuoteNO));
        else if (save.IsNew || typed != storedNumber)
            serialNO.setAsString(DM_ClientForm->ClaimSerialNO(
                kQuoteNO, typed, kzUiText(QStringLiteral("QuoteEditForm_SerialNOExists"))));
        // The name in the party box decides the party, so that the quotation
        // and what is made of it name the same one.
        ds.FieldByName(QStringLiteral("Quote_CustID")).setAsString(partyID);
        ds.FieldByName(QStringLiteral("Product_Storage_ID")).setAsString(save.StorageID);
        kzSetIfPresent(ds, QStringLiteral("Product_Storage_Name"), save.StorageName);
        // Tables, key fields and datasets correspond by position, so their order must change
        // together.
        DM_DataAccessForm->UpdateData(QStringLiteral("Quote,Quote_Detail"), QStringLiteral("Quote_ID,Quote_Detail_ID"),
                                      {&ds, save.Lines}, save.Logname);
        work.commit();
    } catch (...) {
        // Unsaved again: the row shows what it showed before OK.
        if (!kzEditing(ds) && ds.Locate(kSetQuoteSavingQuote_ID, id))
            ds.Edit();
        // The id is compared again so that the old values never land on another row.
        if (kzEditing(ds) && kzFieldText(ds, kSetQuoteSavingQuote_ID) == id) {
            serialNO.setValue(numberBefore);
            ds.FieldByName(QStringLiteral("Quote_CustID")).setValue(partyBefore);
        }
        // Raises the same exception again, with its type and text intact.
        throw;
    }
}
