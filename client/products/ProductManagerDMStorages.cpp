// The warehouse commands of the product data module: new, edit, delete and
// who may use a warehouse.
#include "client/core/DM_Client.h"
#include "client/core/DM_DataAccess.h"
#include "client/core/KzScopeGuard.h"
#include "client/core/KzUnitOfWork.h"
#include "client/core/KzWhereParams.h"
#include "client/kit/KzModuleDialogs.h"
#include "client/products/ProductManagerDM.h"
#include "client/products/ProductManagerDMNames.h"
#include "common/dataset/KzDataSetRoutines.h"
#include "common/dataset/KzField.h"
#include "common/types/KzError.h"
#include "common/util/KzUtils.h"

void TProductManagerDMForm::AddMulti_Storage()
{
    if (!Multi_StorageDataSet.Active())
        return;
    // The row gets its key before the dialog opens, so the editor receives a row in insert state
    // that is already identified.
    Multi_StorageDataSet.Append();
    Multi_StorageDataSet.FieldByName(KzProductNames::kStorageID).setAsString(NewGUIDText());
    KzWarehouseEditing editing{Multi_StorageDataSet};
    kzModuleDialogs().ask(editing);
}

void TProductManagerDMForm::EditMulti_Storage()
{
    if (!Multi_StorageDataSet.Active() || Multi_StorageDataSet.IsEmpty())
        return;
    Multi_StorageDataSet.Edit();
    KzWarehouseEditing editing{Multi_StorageDataSet};
    kzModuleDialogs().ask(editing);
}

void TProductManagerDMForm::DeleteMulti_Storage()
{
    if (!Multi_StorageDataSet.Active() || Multi_StorageDataSet.IsEmpty())
        return;
    if (QueryMessage(kzUiText(QStringLiteral("Multi_StorageEditForm_Question"))) != KzClientMessages::Yes)
        return;
    // Read before the delete, since the current row is a different one, or none, afterwards.
    const QString storageID = Multi_StorageDataSet.FieldByName(KzProductNames::kStorageID).AsString();
    // Declared before the unit of work, so on an exception the unit is destroyed first and this
    // handler then takes back the pending delete in the list.
    const KzRestoreOnFailure onFailure([&] {
        // Nothing was deleted: the warehouse shows again.
        Multi_StorageDataSet.CancelUpdates();
    });
    // The check and the deletes share one unit. The throw below leaves it before commit, so a
    // refused delete changes nothing.
    KzUnitOfWork work(*DM_DataAccessForm);
    KzDataSet used;
    // The names pair with the values by position, and the trailing > turns the second into "amount
    // greater than 0". A warehouse whose stock rows all stand at 0 can go, but one row with 3
    // units blocks it.
    used.setData(DM_DataAccessForm->GetData(QStringLiteral("ProductManagerDMForm_StorageIsUsed"),
                                            {KzProductNames::kStorageID, QStringLiteral("Product_Num_Amount>")},
                                            {storageID, 0}));
    if (!used.IsEmpty())
        throw KzError(kzUiText(QStringLiteral("Multi_StorageEditForm_DeleteError")));
    // The serials of its stock rows go with the rows, or they would point
    // at nothing.
    DM_DataAccessForm->ExecSQL(QStringLiteral("ProductManagerDMForm_DeleteStorageSerials"), {}, {},
                               QStringLiteral("&Product_Storage_ID"), {kzQuotedLiteral(storageID)}, QString());
    // A logged delete, unlike the unlogged ones for products: this pending change is what
    // UpdateData sends.
    Multi_StorageDataSet.Delete();
    // The three arguments are matched by position. The same dataset stands for each table, so the
    // one deleted warehouse row also removes the rights and stock rows that carry its
    // Product_Storage_ID.
    DM_DataAccessForm->UpdateData(QStringLiteral("Product_Storage,Product_Storage_Right,Product_Num"),
                                  QStringLiteral("Product_Storage_ID,Product_Storage_ID,Product_Storage_ID"),
                                  {&Multi_StorageDataSet, &Multi_StorageDataSet, &Multi_StorageDataSet}, QString());
    work.commit();
}

void TProductManagerDMForm::StorageRight()
{
    if (!Multi_StorageDataSet.Active() || Multi_StorageDataSet.IsEmpty())
        return;
    // The warehouse is passed by its ID and the rights list by reference, so what the dialog loads
    // or changes there shows in this module's own list.
    KzWarehouseRightsEditing editing{Multi_StorageDataSet.FieldByName(KzProductNames::kStorageID).AsString(),
                                     Storage_RightDataSet};
    kzModuleDialogs().ask(editing);
}
