/*
 * Saves a contract from its dialog and finds which party a name or key stands for. kzSaveContract
 * first puts the kind on the row, since the party lookups in checkContract depend on it, and lets
 * the checks refuse before a number is claimed or data is saved. Number, contract and optional
 * sale-order link are then saved in one unit of work, and other modules are told only after the
 * commit. A failure inside that unit leaves as an exception, on which a guard puts the row and the
 * link list back.
 */
#include "client/pipeline/ContractSaving.h"

#include "client/core/DM_Client.h"
#include "client/core/DM_DataAccess.h"
#include "client/core/KzDataSetSnapshot.h"
#include "client/core/KzScopeGuard.h"
#include "client/core/KzSystemOptions.h"
#include "client/core/KzUiText.h"
#include "client/core/KzUnitOfWork.h"
#include "client/faces/KzCustomersServices.h"
#include "client/pipeline/ContractManagerDM.h"
#include "common/dataset/KzDataSetRoutines.h"
#include "common/dataset/KzField.h"
#include "common/types/KzError.h"
#include "common/util/KzUtils.h"

namespace {

const QString kContractSavingContract_ID = QStringLiteral("Contract_ID");
const QString kSerialNO = QStringLiteral("Contract_SerialNO");
const QString kContractNO = QStringLiteral("ContractNO");

[[noreturn]] void refuse(const char *key)
{
    throw KzError(kzUiText(QString::fromLatin1(key)));
}

bool blank(const KzDataSet &ds, const char *field)
{
    return kzFieldValue(ds, QString::fromLatin1(field)).toString().trimmed().isEmpty();
}

// Leaves out the row with this Contract_ID, so an edit that keeps its own number does not clash
// with itself.
bool numberTakenByAnother(const QString &number, const QString &Contract_ID)
{
    return !DM_DataAccessForm
                ->GetData(QStringLiteral("ContractManager_ContractExisted"),
                          {kSerialNO, QStringLiteral("Contract_ID<>")}, {number, Contract_ID})
                .rows.isEmpty();
}

// The six checks of the dialog's OK, in order; the key the party text names.
QString checkContract(KzDataSet &ds, const QString &PartyText)
{
    const int kind = kzFieldValue(ds, QStringLiteral("Contract_SType")).toInt();
    KzField &custID = ds.FieldByName(QStringLiteral("Cust_ID"));
    // A row without a key takes it from the typed name; a row that has one keeps it here, even
    // when the text now names another party.
    if (custID.AsString().isEmpty()) {
        if (PartyText.trimmed().isEmpty())
            refuse("ContractEditForm_EmptyCust_ID");
        const QString found = kzContractPartyIDByName(kind, PartyText.trimmed());
        if (found.isEmpty())
            refuse("ContractEditForm_EmptyCust_ID");
        custID.setAsString(found);
    }
    if (blank(ds, "Contract_Name"))
        refuse("ContractEditForm_EmptyContract_Name");
    if (kzFieldValue(ds, QStringLiteral("Contract_SignDate")).isNull()
        && kzFieldValue(ds, QStringLiteral("Contract_InureDate")).isNull())
        refuse("ContractEditForm_DateError");
    if (numberTakenByAnother(kzFieldText(ds, kSerialNO), kzFieldText(ds, kContractSavingContract_ID)))
        refuse("ContractEditForm_ContractIsExisted");
    if (!kzContractPartyExists(kind, custID.AsString()))
        refuse("DM_ClientForm_CustomerNotExisted");
    // Looked up from the text because the row's key may be an older choice: with key A on the row
    // and B's name typed, A passes the check above and B's key is returned for the save.
    const QString typed = kzContractPartyIDByName(kind, PartyText.trimmed());
    if (typed.isEmpty())
        refuse("ContractEditForm_EmptyCust_ID");
    return typed;
}

bool autoNumbering()
{
    const TSystemOptions *options = DM_ClientForm->SystemOptions();
    return options && options->AutoCreateContract_SerialNO;
}

} // namespace

TFastLookupType kzContractTypeAheadKind(TContractType ContractType)
{
    switch (ContractType) {
    case crtProvide: return fltProvide;
    case crtChannel: return fltChannel;
    case crtCustomer: break;
    }
    return fltCustomer;
}

QString kzContractPartyIDByName(int Contract_SType, const QString &Name)
{
    if (Name.isEmpty())
        return QString();
    // Kinds other than supplier and channel are looked up as customers, so a null kind, read as 0,
    // is a customer too.
    switch (Contract_SType) {
    case crtProvide: return DM_ClientForm->GetProvide_IDByName(Name);
    case crtChannel: return DM_ClientForm->GetChannel_IDByName(Name);
    default: return DM_ClientForm->GetCust_IDByName(Name);
    }
}

bool kzContractPartyExists(int Contract_SType, const QString &Cust_ID)
{
    if (Cust_ID.isEmpty())
        return false;
    switch (Contract_SType) {
    case crtProvide: return !DM_ClientForm->GetProvide_NameByID(Cust_ID).isEmpty();
    case crtChannel: return !DM_ClientForm->GetChannel_NameByID(Cust_ID).isEmpty();
    default: return !DM_ClientForm->GetCust_NameByID(Cust_ID).isEmpty();
    }
}

void kzSaveContract(const KzContractEditRequest &Request, const QString &PartyText)
{
    KzDataSet &ds = *Request.DataSet;
    if (!kzEditing(ds))
        ds.Edit();
    const bool isNew = Request.EditType == cetNew;
    // The kind decides which party the name is looked up as.
    ds.FieldByName(QStringLiteral("Contract_SType")).setValue(int(Request.ContractType));
    const QString typedParty = checkContract(ds, PartyText);
    const QString id = kzFieldText(ds, kContractSavingContract_ID);
    KzField &serialNO = ds.FieldByName(kSerialNO);
    const QVariant numberBefore = serialNO.Value();
    // The value before this edit, while numberBefore is what the dialog holds now: with C-7 stored
    // and C-8 typed, they are C-7 and C-8.
    const QVariant storedNumber = serialNO.OldValue();
    KzDataSet *sales = Request.Sale_Order_ID.isEmpty() ? nullptr : Request.SaleDataSet;
    std::unique_ptr<KzDataSetSnapshot> salesBefore(sales ? new KzDataSetSnapshot(*sales) : nullptr);
    {
        // Declared ahead of the unit of work, so on an exception the unit is destroyed first and
        // the row restored after it. The captured locals live outside this block and still exist
        // then.
        const KzRestoreOnFailure onFailure([&] {
            // Unsaved again: the row back in its edit state with the number it
            // had, the link row gone.
            if (!kzEditing(ds) && ds.Locate(kContractSavingContract_ID, id))
                ds.Edit();
            if (kzEditing(ds))
                ds.FieldByName(kSerialNO).setValue(numberBefore);
            if (salesBefore)
                salesBefore->restore();
        });
        KzUnitOfWork work(*DM_DataAccessForm);
        // Must run inside the unit: the check locks the contract's row, so no review can slip in
        // between check and save.
        if (!isNew)
            TContractManagerDMForm::CheckOrderReviewState(id);
        const QString typed = serialNO.AsString().trimmed();
        // A new contract under automatic numbering takes the next number even over a typed one. An
        // edit claims only on a change: C-7 left alone claims nothing, C-8 typed over it is
        // claimed or refused with the message, and an emptied number gets the next one.
        if (isNew && (autoNumbering() || typed.isEmpty()))
            serialNO.setAsString(DM_ClientForm->ClaimSerialNO(kContractNO));
        else if (typed.isEmpty())
            serialNO.setAsString(DM_ClientForm->ClaimSerialNO(kContractNO));
        else if (isNew || typed != storedNumber.toString())
            DM_ClientForm->ClaimSerialNO(kContractNO, typed,
                                         kzUiText(QStringLiteral("ContractEditForm_ContractIsExisted")));
        // The name in the party box decides the party.
        ds.FieldByName(QStringLiteral("Cust_ID")).setAsString(typedParty);
        if (sales) {
            sales->Append();
            sales->FieldByName(QStringLiteral("Contract_SalesList_ID")).setValue(NewGUIDText());
            sales->FieldByName(QStringLiteral("Sale_Order_ID")).setValue(Request.Sale_Order_ID);
            sales->FieldByName(kContractSavingContract_ID).setValue(id);
            sales->Post();
            DM_DataAccessForm->UpdateData(QStringLiteral("Contract,Contract_SalesList"),
                                          QStringLiteral("Contract_ID,Contract_SalesList_ID"), {&ds, sales},
                                          Request.Logname);
        } else {
            DM_DataAccessForm->UpdateData(QStringLiteral("Contract"), kContractSavingContract_ID, {&ds},
                                          Request.Logname);
        }
        work.commit();
    }
    // Outside the guard and after the commit, so a throw here does not turn the saved row back
    // into an unsaved one.
    KzCustomersFace::get().SyncContract(kContractSavingContract_ID, id, ds, isNew ? usInserted : usModified);
}
