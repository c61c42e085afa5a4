// The contract window's record operations: contracts (with review), their
// signatories, activities, sale orders and documents.
#include "client/pipeline/ContractManagerDM.h"

#include <QTimer>

#include "client/core/DM_Client.h"
#include "client/core/DM_DataAccess.h"
#include "client/core/KzDataSetSnapshot.h"
#include "client/core/KzDocumentReview.h"
#include "client/core/KzListedRow.h"
#include "client/core/KzScopeGuard.h"
#include "client/core/KzUiText.h"
#include "client/core/KzUnitOfWork.h"
#include "client/core/KzWhereParams.h"
#include "client/faces/KzCustomersServices.h"
#include "client/faces/KzDocumentServices.h"
#include "client/faces/KzMainWindowServices.h"
#include "client/faces/KzSalesServices.h"
#include "client/kit/KzLinkedDocuments.h"
#include "client/pipeline/QuoteManagerDM.h"
#include "common/dataset/KzDataSetRoutines.h"
#include "common/dataset/KzField.h"
#include "common/types/KzError.h"
#include "common/util/KzUtils.h"

namespace {

// These names serve in several roles: kContract_ID, for instance, is a field of the lists, the
// parameter of the list queries, and the key column for locking and saving. A change here reaches
// all of them.
const QString kContract_ID = QStringLiteral("Contract_ID");
const QString kCust_ID = QStringLiteral("Cust_ID");
const QString kReviewed = QStringLiteral("Contract_Reviewed");
const QString kSale_Order_ID = QStringLiteral("Sale_Order_ID");
const QString kDocumentListID = QStringLiteral("Contract_DocumentList_ID");
const QString kSignatoryID = QStringLiteral("Contract_Signatory_ID");
const QString kCust_Active_ID = QStringLiteral("Cust_Active_ID");
// Log names handed to ExecSQL and UpdateData, one for each kind of record.
const QString kContractLog = QStringLiteral("contract");
const QString kSaleLog = QStringLiteral("contract_sale");
const QString kDocumentLog = QStringLiteral("contract_document");
const QString kSignatoryLog = QStringLiteral("contract_signatory");
const QString kActiveLog = QStringLiteral("contract_active");

bool flagSet(const KzDataSet &ds, const QString &field)
{
    return kzFieldValue(ds, field).toBool();
}

// The contract's row as stored now; inside a unit the row is locked first,
// so that no one reviews or deletes it until the unit ends.
KzDataPacket storedContract(const QString &Contract_ID)
{
    // The lock goes only with a running unit, so the same function also serves plain reads, such
    // as the refresh after a failed delete. The & parameters stand for pieces of the statement:
    // table and column are passed as bare names, and the contract's key has to be quoted first.
    if (DM_DataAccessForm->InWork())
        DM_DataAccessForm->GetData(QStringLiteral("DM_Client_LockOrder"), {}, {},
                                   QStringLiteral("&ReviewTable,&PrimaryName,&PrimaryValue"),
                                   {QStringLiteral("Contract"), kContract_ID, kzQuotedLiteral(Contract_ID)});
    return DM_DataAccessForm->GetData(QStringLiteral("CustomerManager_GetContractList"), {kContract_ID}, {Contract_ID});
}

// Takes a row out of a list after the database has already deleted it. DeleteUnlogged is used
// because the deletion must not be sent again with the list's next save. A closed list, a missing
// key field or an unlisted key leaves the list as it is.
void dropListedRow(KzDataSet &ds, const QString &keyField, const QString &key)
{
    if (!ds.Active() || !ds.FindField(keyField))
        return;
    // A half-finished edit is given up before the cursor moves to the row to be removed.
    if (kzEditing(ds))
        ds.Cancel();
    if (ds.Locate(keyField, key))
        ds.DeleteUnlogged();
}

} // namespace

// ---------------------------------------------------------------- contracts

void TContractManagerDMForm::CheckOrderReviewState(const QString &Contract_ID)
{
    KzDataSet stored;
    stored.setData(storedContract(Contract_ID));
    if (flagSet(stored, kReviewed))
        throw KzError(kzUiText(QStringLiteral("ContractManagerForm_ContractReviewed")));
}

// Starts a new contract row and fills in what the caller knows, without posting it: the row is
// still being inserted when openContractEditor hands the data set to the dialog. Empty texts and a
// zero total are skipped, so those fields stay unset; NewContract uses this to start with only the
// key, user, review flag and type.
void TContractManagerDMForm::appendContract(TContractType ContractType, const QString &PartyID,
                                            const QString &PartyName, const QString &ContactName,
                                            const QString &Quote_Order_ID, const KzMoney &Total)
{
    // An unfinished edit of another contract is dropped here and not saved along the way.
    if (kzEditing(ContractDataSet))
        ContractDataSet.Cancel();
    ContractDataSet.Append();
    ContractDataSet.FieldByName(kContract_ID).setValue(NewGUIDText());
    ContractDataSet.FieldByName(QStringLiteral("User_Name")).setValue(DM_ClientForm->User_Name());
    ContractDataSet.FieldByName(kReviewed).setValue(false);
    ContractDataSet.FieldByName(QStringLiteral("Contract_SType")).setValue(int(ContractType));
    if (!PartyID.isEmpty())
        ContractDataSet.FieldByName(kCust_ID).setValue(PartyID);
    if (!PartyName.isEmpty())
        ContractDataSet.FieldByName(QStringLiteral("Contract_Cust_Name")).setValue(PartyName);
    if (!ContactName.isEmpty())
        ContractDataSet.FieldByName(QStringLiteral("Contract_Contact_Name")).setValue(ContactName);
    if (Total != KzMoney())
        ContractDataSet.FieldByName(QStringLiteral("Contract_Money")).setAsCurrency(Total);
    if (!Quote_Order_ID.isEmpty())
        ContractDataSet.FieldByName(QStringLiteral("Quote_Order_ID")).setValue(Quote_Order_ID);
}

// Packs the data set, already in insert or edit state, into a request for the contract dialog. The
// sale list is passed only when a sale order is to be tied to the contract; otherwise the
// request's SaleDataSet is left alone.
void TContractManagerDMForm::openContractEditor(TContractType ContractType, TContractEditType EditType,
                                                const QString &Logname, const QString &Sale_Order_ID)
{
    KzContractEditRequest request;
    request.DataSet = &ContractDataSet;
    request.ContractType = ContractType;
    request.EditType = EditType;
    request.Logname = Logname;
    request.Sale_Order_ID = Sale_Order_ID;
    if (!Sale_Order_ID.isEmpty()) {
        // The link row needs an open list even where the window hides the
        // sale tab: the list is opened empty for it.
        if (!ContractSaleDataSet.Active())
            ContractSaleDataSet.setData(DM_DataAccessForm->GetData(
                QStringLiteral("ContractManager_GetContract_SaleList"), {kContract_ID}, {NewGUIDText()}));
        request.SaleDataSet = &ContractSaleDataSet;
    }
    KzContractDialogsFace::get().ShowContractEdit(request);
}

// Opens the editor on a new customer contract. The sale list is reloaded first with a fresh GUID
// as contract key, which matches no stored contract: the list ends up open but empty, and rows of
// the contract shown before can't be taken for the new one's.
void TContractManagerDMForm::NewContractbyCustomer(const QString &CustID, const QString &CustName,
                                                   const QString &ContactName, const QString &ASale_Order_ID,
                                                   const QString &ALogname, const QString &Quote_Order_ID,
                                                   const KzMoney &Total)
{
    ContractSaleDataSet.setData(DM_DataAccessForm->GetData(QStringLiteral("ContractManager_GetContract_SaleList"),
                                                           {kContract_ID}, {NewGUIDText()}));
    appendContract(crtCustomer, CustID, CustName, ContactName, Quote_Order_ID, Total);
    openContractEditor(crtCustomer, cetNew, ALogname, ASale_Order_ID);
}

// Works as NewContractbyCustomer does, but with the channel type and no log name from the caller.
// The channel's key and name go into the same Cust_ID and Contract_Cust_Name fields that a
// customer's would.
void TContractManagerDMForm::NewContractbyChannel(const QString &ChannelID, const QString &ChannelName,
                                                  const QString &ContactName, const QString &ASale_Order_ID,
                                                  const QString &Quote_Order_ID, const KzMoney &Total)
{
    ContractSaleDataSet.setData(DM_DataAccessForm->GetData(QStringLiteral("ContractManager_GetContract_SaleList"),
                                                           {kContract_ID}, {NewGUIDText()}));
    appendContract(crtChannel, ChannelID, ChannelName, ContactName, Quote_Order_ID, Total);
    openContractEditor(crtChannel, cetNew, QString(), ASale_Order_ID);
}

void TContractManagerDMForm::NewContractbyProvide(const QString &ProvideID, const QString &ProvideName,
                                                  const QString &ContactName, const QString &Quote_Order_ID,
                                                  const KzMoney &Total)
{
    // A supplier's contract is never tied to a sale order.
    appendContract(crtProvide, ProvideID, ProvideName, ContactName, Quote_Order_ID, Total);
    openContractEditor(crtProvide, cetNew, QString(), QString());
}

void TContractManagerDMForm::NewContract()
{
    appendContract(crtCustomer, QString(), QString(), QString(), QString(), KzMoney());
    openContractEditor(crtCustomer, cetNew, QString(), QString());
}

// Opens the selected contract in the dialog under the type it already has. The type is read before
// the row goes into edit state.
void TContractManagerDMForm::EditContract()
{
    if (!kzHasRows(ContractDataSet))
        return;
    const TContractType type = GetContractType();
    ContractDataSet.Edit();
    openContractEditor(type, cetEdit, QStringLiteral("channel_contract"), QString());
}

void TContractManagerDMForm::DeleteContract()
{
    if (!kzHasRows(ContractDataSet))
        return;
    // The key is kept in a variable because it is needed after the row has left the list.
    const QString id = currentContractID();
    // A contract already listed as reviewed is refused before the user is asked; the check against
    // the stored row follows inside the unit.
    if (flagSet(ContractDataSet, kReviewed))
        throw KzError(kzUiText(QStringLiteral("ContractManagerForm_ContractReviewed")));
    if (!askYes("ContractManagerForm_DeleteContractQuestion"))
        return;
    {
        // Declared before the unit and so destroyed after it: on failure the unit has ended by the
        // time the row is read again. An error thrown by CheckOrderReviewState takes this path
        // too, so a review made by someone else shows up in the list.
        const KzRestoreOnFailure onFailure([&] {
            // The list shows the contract as it is stored now.
            kzRefreshListedRow(ContractDataSet, kContract_ID, id, storedContract(id));
        });
        // The listed flag may be old: the stored one decides, read with the
        // row held so that no review slips in before the delete.
        KzUnitOfWork work(*DM_DataAccessForm);
        CheckOrderReviewState(id);
        DM_DataAccessForm->ExecSQL(QStringLiteral("ContractManager_DeleteContract"), {}, {},
                                   QStringLiteral("&Contract_ID"), {kzQuotedLiteral(id)}, kContractLog);
        work.commit();
    }
    // The list changes only once the commit has gone through. SyncContract gets the key separately
    // because the data set no longer holds the row.
    dropListedRow(ContractDataSet, kContract_ID, id);
    KzCustomersFace::get().SyncContract(kContract_ID, id, ContractDataSet, usDeleted);
}

// Sets or clears the review of the selected contract, for ReViewContract and UnReviewContract. It
// does nothing if the list already shows the wanted state, then checks the right, and writes only
// if the stored row, read under lock, still has the opposite state. Otherwise the listed row is
// refreshed and no one is notified.
void TContractManagerDMForm::saveReview(bool reviewed)
{
    if (!kzHasRows(ContractDataSet) || flagSet(ContractDataSet, kReviewed) == reviewed)
        return;
    kzCheckReviewRight(QStringLiteral("rcContractReview"));
    const QString id = currentContractID();
    // Carries the result out of the unit's block, so that the refresh or the notice to other
    // windows happens after the unit has ended.
    bool changed = false;
    {
        KzUnitOfWork work(*DM_DataAccessForm);
        KzDataSet stored;
        stored.setData(storedContract(id));
        // Say the list shows a contract as open and the user reviews it, but a colleague has done
        // so already: the stored flag is true, equal to reviewed, so nothing is written and the
        // colleague's name and date stay.
        if (!stored.IsEmpty() && flagSet(stored, kReviewed) != reviewed) {
            ContractDataSet.Edit();
            ContractDataSet.FieldByName(kReviewed).setValue(reviewed);
            if (reviewed) {
                ContractDataSet.FieldByName(QStringLiteral("Contract_ReviewUserName"))
                    .setValue(DM_ClientForm->User_Name());
                // The date comes from DM_ClientForm and is stored with the time at midnight, so it
                // tells the day of the review but not the hour.
                ContractDataSet.FieldByName(QStringLiteral("Contract_ReviewDate"))
                    .setValue(QDateTime(DM_ClientForm->GetDate(), QTime(0, 0)));
            } else {
                // Taking a review back also clears who made it and when, so the three fields
                // always change together.
                ContractDataSet.FieldByName(QStringLiteral("Contract_ReviewUserName")).Clear();
                ContractDataSet.FieldByName(QStringLiteral("Contract_ReviewDate")).Clear();
            }
            ContractDataSet.Post();
            {
                // The guard covers the commit as well as the update: if either throws, the posted
                // change is discarded and the list doesn't show a review that was not stored.
                const KzRestoreOnFailure onFailure([&] { kzDiscardChanges(ContractDataSet); });
                DM_DataAccessForm->UpdateData(QStringLiteral("Contract"), kContract_ID, {&ContractDataSet}, QString());
                work.commit();
            }
            changed = true;
        }
    }
    if (!changed) {
        // Someone else changed it meanwhile (or it is gone): show it as stored.
        kzRefreshListedRow(ContractDataSet, kContract_ID, id, storedContract(id));
        return;
    }
    KzCustomersFace::get().SyncContract(kContract_ID, id, ContractDataSet, usModified);
}

void TContractManagerDMForm::ReViewContract()
{
    saveReview(true);
}

void TContractManagerDMForm::UnReviewContract()
{
    saveReview(false);
}

void TContractManagerDMForm::ViewQuote()
{
    if (!kzHasRows(ContractDataSet))
        return;
    KzQuoteContractFace::get().ViewQuote(kzFieldText(ContractDataSet, QStringLiteral("Quote_Order_ID")));
}

// ---------------------------------------------------------------- signatories

void TContractManagerDMForm::New_Contract_Signatory()
{
    if (!kzHasRows(ContractDataSet) || !Contract_SignatoryDataSet.Active())
        return;
    Contract_SignatoryDataSet.Append();
    Contract_SignatoryDataSet.FieldByName(kSignatoryID).setValue(NewGUIDText());
    Contract_SignatoryDataSet.FieldByName(kContract_ID).setValue(currentContractID());
    Contract_SignatoryDataSet.FieldByName(QStringLiteral("Contract_Signatory_User"))
        .setValue(DM_ClientForm->User_Name());
    Contract_SignatoryDataSet.FieldByName(QStringLiteral("Contract_Signatory_Date"))
        .setValue(DM_ClientForm->GetDateTime());
    KzContractDialogsFace::get().ShowContract_SignatoryEdit(Contract_SignatoryDataSet);
}

void TContractManagerDMForm::Edit_Contract_Signatory()
{
    if (!kzHasRows(ContractDataSet) || !kzHasRows(Contract_SignatoryDataSet))
        return;
    Contract_SignatoryDataSet.Edit();
    KzContractDialogsFace::get().ShowContract_SignatoryEdit(Contract_SignatoryDataSet);
}

void TContractManagerDMForm::Delete_Contract_Signatory()
{
    if (!kzHasRows(ContractDataSet) || !kzHasRows(Contract_SignatoryDataSet)
        || !askYes("ContractManagerForm_DeleteSignatoryQuestion"))
        return;
    // The snapshot is declared before the guard that refers to it, so it still exists when the
    // guard runs. If the update throws, the deleted signatory is back in the list.
    KzDataSetSnapshot before(Contract_SignatoryDataSet);
    const KzRestoreOnFailure onFailure([&] { before.restore(); });
    Contract_SignatoryDataSet.Delete();
    DM_DataAccessForm->UpdateData(QStringLiteral("Contract_Signatory"), kSignatoryID, {&Contract_SignatoryDataSet},
                                  kSignatoryLog);
}

// ---------------------------------------------------------------- activities

void TContractManagerDMForm::NewActive()
{
    if (!kzHasRows(ContractDataSet) || !Contract_ActiveDataSet.Active())
        return;
    ClearActiveIDs();
    const QDateTime now = DM_ClientForm->GetDateTime();
    // Remembered before the dialog opens, since saveActive reads it to tell an insert from an edit
    // or a delete.
    InsertActive_ID = NewGUIDText();
    Contract_ActiveDataSet.Append();
    Contract_ActiveDataSet.FieldByName(kCust_Active_ID).setValue(InsertActive_ID);
    kzSetIfPresent(Contract_ActiveDataSet, QStringLiteral("Cust_Active_Edit"), true);
    kzSetIfPresent(Contract_ActiveDataSet, QStringLiteral("User_ID"), DM_ClientForm->User_ID());
    kzSetIfPresent(Contract_ActiveDataSet, QStringLiteral("Cust_Active_Start"), now);
    // The proposed length is 1800 seconds, half an hour: an activity begun at 14:10 is set to end
    // at 14:40.
    kzSetIfPresent(Contract_ActiveDataSet, QStringLiteral("Cust_Active_End"), now.addSecs(1800));
    Contract_ActiveDataSet.FieldByName(QStringLiteral("Contract_ActiveList_ID")).setValue(NewGUIDText());
    Contract_ActiveDataSet.FieldByName(kContract_ID).setValue(currentContractID());
    kzSetIfPresent(Contract_ActiveDataSet, QStringLiteral("Cust_Active_Done"), false);
    kzSetIfPresent(Contract_ActiveDataSet, QStringLiteral("IsScheduler"), false);
    kzSetIfPresent(Contract_ActiveDataSet, QStringLiteral("User_Name"), DM_ClientForm->User_Name());
    KzCustomersFace::get().ShowActivityEditor(Contract_ActiveDataSet, kzFieldText(ContractDataSet, kCust_ID), 0);
    // A cancelled dialog saves nothing: no key waits for the next save.
    if (Contract_ActiveDataSet.State() != KzDataSetState::Browse
        || !Contract_ActiveDataSet.Locate(kCust_Active_ID, InsertActive_ID))
        ClearActiveIDs();
}

void TContractManagerDMForm::EditActive()
{
    if (!kzHasRows(ContractDataSet) || !kzHasRows(Contract_ActiveDataSet))
        return;
    // Old keys are cleared before the new one is set, because saveActive looks at InsertActive_ID
    // first and would report an edit as an insert if one were left over. They are cleared again
    // after the dialog, for when it ends without a save.
    ClearActiveIDs();
    EditActive_ID = kzFieldText(Contract_ActiveDataSet, kCust_Active_ID);
    Contract_ActiveDataSet.Edit();
    KzCustomersFace::get().ShowActivityEditor(Contract_ActiveDataSet, kzFieldText(ContractDataSet, kCust_ID), 0);
    ClearActiveIDs();
}

// Marks the selected activity as done without opening a dialog. Nothing is saved explicitly here:
// that belongs to Contract_ActiveDataSetAfterPost, so EditActive_ID has to be set before Post.
void TContractManagerDMForm::DoneActive()
{
    if (!kzHasRows(ContractDataSet) || !kzHasRows(Contract_ActiveDataSet))
        return;
    ClearActiveIDs();
    EditActive_ID = kzFieldText(Contract_ActiveDataSet, kCust_Active_ID);
    Contract_ActiveDataSet.Edit();
    Contract_ActiveDataSet.FieldByName(QStringLiteral("Cust_Active_Done")).setValue(true);
    Contract_ActiveDataSet.Post();
}

void TContractManagerDMForm::DeleteActive()
{
    if (!kzHasRows(ContractDataSet) || !kzHasRows(Contract_ActiveDataSet)
        || !askYes("ContractManagerForm_DeleteActiveQuestion"))
        return;
    ClearActiveIDs();
    // The key must be read before Delete, after which the cursor no longer stands on that row. A
    // deletion isn't a post, so saveActive is called directly.
    DeleteActive_ID = kzFieldText(Contract_ActiveDataSet, kCust_Active_ID);
    Contract_ActiveDataSet.Delete();
    saveActive();
}

void TContractManagerDMForm::Contract_ActiveDataSetAfterPost()
{
    saveActive();
}

// Writes the pending activity change to the database and then tells the customer windows about it.
// Which of the three keys is set decides the kind of change reported; NewActive, EditActive,
// DoneActive and DeleteActive each clear them all and set just one. With none set, the data is
// saved but no notice goes out.
void TContractManagerDMForm::saveActive()
{
    {
        // On failure the keys are dropped, so that the next save doesn't report this activity. The
        // notices below are reached only if the update succeeded.
        const KzRestoreOnFailure onFailure([&] { ClearActiveIDs(); });
        // One change goes to the link table and the activity table together.
        DM_DataAccessForm->UpdateData(QStringLiteral("Contract_ActiveList,Cust_Active"),
                                      QStringLiteral("Contract_ActiveList_ID,Cust_Active_ID"),
                                      {&Contract_ActiveDataSet, &Contract_ActiveDataSet}, kActiveLog);
    }
    if (!InsertActive_ID.isEmpty())
        KzCustomersFace::get().SyncActive(InsertActive_ID, Contract_ActiveDataSet, usInserted);
    else if (!EditActive_ID.isEmpty())
        KzCustomersFace::get().SyncActive(EditActive_ID, Contract_ActiveDataSet, usModified);
    else if (!DeleteActive_ID.isEmpty())
        KzCustomersFace::get().SyncActive(DeleteActive_ID, Contract_ActiveDataSet, usDeleted);
    ClearActiveIDs();
}

// ---------------------------------------------------------------- sale orders

KzSale_OrderEditorRequest TContractManagerDMForm::saleEditorRequest(int EditType, TContractType ContractType,
                                                                    const QString &Logname)
{
    KzSale_OrderEditorRequest request;
    request.DataSet = &ContractSaleDataSet;
    request.EditType = TSale_OrderEditType(EditType);
    request.Logname = Logname;
    request.Sale_OrderType = ContractType == crtChannel ? 1 : 0;
    // A new order also needs its link to the contract stored. The link's fields sit in the same
    // row as the order, so the one data set is named for both; an edited order already has its
    // link.
    if (EditType == SOETNew) {
        request.SaleListDataSet = &ContractSaleDataSet;
        request.SaleListTableName = QStringLiteral("Contract_SalesList");
        request.SaleListIndexName = QStringLiteral("Contract_SalesList_ID");
    }
    return request;
}

void TContractManagerDMForm::openSaleEditor(int EditType, TContractType ContractType, const QString &Logname)
{
    KzSalesFace::get().ShowSale_OrderEditor(saleEditorRequest(EditType, ContractType, Logname));
}

// Adds a sale order to the selected contract. If the contract names a quotation, NewSaleByQuote is
// tried first, and true means it has already opened the editor. False means that it appended
// nothing, so an order with only the contract's party filled in is started here.
void TContractManagerDMForm::NewSale()
{
    if (!kzHasRows(ContractDataSet) || !ContractSaleDataSet.Active())
        return;
    const TContractType type = GetContractType();
    const QString quote = kzFieldText(ContractDataSet, QStringLiteral("Quote_Order_ID"));
    // The contract's Quote_Order_ID is searched for as a quotation's serial number, not as its
    // Quote_ID.
    if (!quote.isEmpty() && NewSaleByQuote(quote, kSaleLog, type))
        return;
    ContractSaleDataSet.Append();
    ContractSaleDataSet.FieldByName(kSale_Order_ID).setValue(NewGUIDText());
    ContractSaleDataSet.FieldByName(kCust_ID).setValue(kzFieldValue(ContractDataSet, kCust_ID));
    kzSetIfPresent(ContractSaleDataSet, QStringLiteral("Cust_Name"),
                   kzFieldValue(ContractDataSet, QStringLiteral("Contract_Cust_Name")));
    kzSetIfPresent(ContractSaleDataSet, QStringLiteral("User_Name"), DM_ClientForm->User_Name());
    kzSetIfPresent(ContractSaleDataSet, QStringLiteral("Sale_Order_Review"), false);
    ContractSaleDataSet.FieldByName(QStringLiteral("Contract_SalesList_ID")).setValue(NewGUIDText());
    ContractSaleDataSet.FieldByName(kContract_ID).setValue(currentContractID());
    kzSetIfPresent(ContractSaleDataSet, QStringLiteral("Sale_Order_PayMoney"), 0);
    openSaleEditor(SOETNew, type, kSaleLog);
}

bool TContractManagerDMForm::NewSaleByQuote(const QString &QuoteSerialNO, const QString &Logname,
                                            TContractType ContractType)
{
    // Both early returns come before Append. That must stay so, since NewSale appends a row of its
    // own after false.
    if (ContractType == crtProvide) {
        KzClientMessages::showInformation(kzUiText(QStringLiteral("ContractEditForm_TypeError")));
        return false;
    }
    // Any quotation of that number the user may see, of the contract's party
    // kind.
    KzDataSet quote;
    quote.setData(TQuoteManagerDMForm::FetchList(ContractType == crtChannel ? qetChannel : qetCustomer,
                                                 {QStringLiteral("Quote_SerialNO")}, {QuoteSerialNO}, QString()));
    if (quote.IsEmpty())
        return false;
    const auto fromQuote = [&quote](const char *field) { return kzFieldValue(quote, QString::fromLatin1(field)); };
    ContractSaleDataSet.Append();
    ContractSaleDataSet.FieldByName(kSale_Order_ID).setValue(NewGUIDText());
    ContractSaleDataSet.FieldByName(kCust_ID).setValue(fromQuote("Quote_CustID"));
    kzSetIfPresent(ContractSaleDataSet, QStringLiteral("Cust_Name"), fromQuote("Quote_Customer"));
    kzSetIfPresent(ContractSaleDataSet, QStringLiteral("User_Name"), DM_ClientForm->User_Name());
    kzSetIfPresent(ContractSaleDataSet, QStringLiteral("Sale_Order_Review"), false);
    kzSetIfPresent(ContractSaleDataSet, QStringLiteral("Sale_Order_Money"), fromQuote("Quote_Money"));
    kzSetIfPresent(ContractSaleDataSet, QStringLiteral("CurrencyFormat"), fromQuote("CurrencyFormat"));
    kzSetIfPresent(ContractSaleDataSet, QStringLiteral("Sale_Order_Memo"), fromQuote("Quote_Memo"));
    // The order keeps the serial number as its quotation reference, while the editor below gets
    // the quotation's internal Quote_ID.
    kzSetIfPresent(ContractSaleDataSet, QStringLiteral("Quote_Order_ID"), QuoteSerialNO);
    ContractSaleDataSet.FieldByName(QStringLiteral("Contract_SalesList_ID")).setValue(NewGUIDText());
    ContractSaleDataSet.FieldByName(kContract_ID).setValue(currentContractID());
    kzSetIfPresent(ContractSaleDataSet, QStringLiteral("Sale_Order_PayMoney"), 0);
    // The editor copies the quotation's lines and shows its warehouse.
    KzSale_OrderEditorRequest request = saleEditorRequest(SOETNew, ContractType, Logname);
    request.FQuote_ID = kzFieldText(quote, QStringLiteral("Quote_ID"));
    request.SetStorage = true;
    request.Product_Storage_ID = kzFieldText(quote, QStringLiteral("Product_Storage_ID"));
    KzSalesFace::get().ShowSale_OrderEditor(request);
    return true;
}

void TContractManagerDMForm::EditSale()
{
    if (!kzHasRows(ContractSaleDataSet))
        return;
    openSaleEditor(SOETEdit, GetContractType(), kSaleLog);
}

void TContractManagerDMForm::DeleteSale()
{
    if (!kzHasRows(ContractSaleDataSet) || !askYes("SetSale_OrderForm_DeleteQuery"))
        return;
    // Read first, because the key is still needed for the sales window and the notice once the row
    // has left the list.
    const QString id = kzFieldText(ContractSaleDataSet, kSale_Order_ID);
    {
        // The listed flag may be old: the sale module re-reads the stored
        // order with it held, so the batch never deletes a reviewed order.
        KzUnitOfWork work(*DM_DataAccessForm);
        // Has to run inside the unit and before the delete: outside it, the order could be
        // reviewed between the check and the statement. If it throws, neither the delete nor the
        // list change below is reached.
        KzSalesFace::get().CheckSale_OrderReviewState(id);
        DM_DataAccessForm->ExecSQL(QStringLiteral("CustomerManagerDM_DeleteSale_OrderByID"), {}, {},
                                   QStringLiteral("&Sale_Order_ID"), {kzQuotedLiteral(id)}, kSaleLog);
        work.commit();
    }
    dropListedRow(ContractSaleDataSet, kSale_Order_ID, id);
    // The cast gives null when there is no sales module to be had, and its list is then simply
    // left out. Otherwise the deleted order is removed there as well.
    if (auto *sales = dynamic_cast<ISalesManagerDM *>(
            DM_ClientForm->GetDataModule(QString::fromLatin1(ISalesManagerDM::RegistryName))))
        sales->DeleteBySale_Order_ID(id);
    KzCustomersFace::get().SyncSale(kSale_Order_ID, id, ContractSaleDataSet, usDeleted);
}

// ---------------------------------------------------------------- documents

void TContractManagerDMForm::NewDocument()
{
    if (!kzHasRows(ContractDataSet) || !ContractDocumentDataSet.Active())
        return;
    const QString fileID = PickDocument ? PickDocument() : KzDocumentFace::get().SearchDocumentFile();
    if (fileID.isEmpty())
        return;
    KzDataSet file;
    kzLoadDocumentFile(file, fileID);
    // A file that left the store meanwhile is not attached.
    if (file.IsEmpty())
        return;
    KzDataSetSnapshot documents(ContractDocumentDataSet);
    // Made outside the guarded block, so that the same key serves the new row and the notice sent
    // after the save.
    const QString id = NewGUIDText();
    {
        // Covers everything from Append to the update: a failure at any of these steps puts the
        // list back as it was before the new row.
        const KzRestoreOnFailure onFailure([&] { documents.restore(); });
        ContractDocumentDataSet.Append();
        ContractDocumentDataSet.FieldByName(kDocumentListID).setValue(id);
        kzSetIfPresent(ContractDocumentDataSet, kCust_ID, kzFieldValue(ContractDataSet, kCust_ID));
        ContractDocumentDataSet.FieldByName(kContract_ID).setValue(currentContractID());
        kzLinkDocumentFile(ContractDocumentDataSet, file);
        ContractDocumentDataSet.Post();
        DM_DataAccessForm->UpdateData(QStringLiteral("Contract_DocumentList"), kDocumentListID,
                                      {&ContractDocumentDataSet}, kDocumentLog);
    }
    KzCustomersFace::get().SyncDocument(kDocumentListID, id, ContractDocumentDataSet, usInserted);
}

void TContractManagerDMForm::ViewDocument()
{
    kzViewLinkedDocument(ContractDocumentDataSet);
}

void TContractManagerDMForm::DeleteDocument()
{
    if (!kzHasRows(ContractDocumentDataSet) || !askYes("ContractManagerForm_DeleteDocumentQuestion"))
        return;
    // Only the link goes; the stored document stays.
    const QString id = kzFieldText(ContractDocumentDataSet, kDocumentListID);
    KzDataSetSnapshot documents(ContractDocumentDataSet);
    {
        // If the update throws, the link reappears in the list and the notice below isn't sent.
        const KzRestoreOnFailure onFailure([&] { documents.restore(); });
        ContractDocumentDataSet.Delete();
        DM_DataAccessForm->UpdateData(QStringLiteral("Contract_DocumentList"), kDocumentListID,
                                      {&ContractDocumentDataSet}, kDocumentLog);
    }
    KzCustomersFace::get().SyncDocument(kDocumentListID, id, ContractDocumentDataSet, usDeleted);
}
