// The product module's commands: one row each, in the order of their
// categories, which the menus follow. Each runs the data module's operation
// of its name.
#include "client/products/ProductManagerDM.h"

void TProductManagerDMForm::createCommands()
{
    using DM = TProductManagerDMForm;
    // clang-format off
    m_commands.create<DM>(this, {
        {"Type", "NewType", &DM::NewType},
        {"Type", "EditType", &DM::EditType},
        {"Type", "DeleteType", &DM::DeleteType},
        {"Product", "NewProduct", &DM::NewProduct},
        {"Product", "EditProduct", &DM::EditProduct},
        {"Product", "DeleteProduct", &DM::DeleteProduct},
        {"Product", "ChangeStorage_Stock", &DM::ChangeStorage_Stock},
        {"Product", "ChangeStorage_Shipment", &DM::ChangeStorage_Shipment},
        {"Product", "CheckProductState", &DM::CheckProductState},
        {"Storage", "AddMulti_Storage", &DM::AddMulti_Storage},
        {"Storage", "EditMulti_Storage", &DM::EditMulti_Storage},
        {"Storage", "DeleteMulti_Storage", &DM::DeleteMulti_Storage},
        {"Storage", "StorageRight", &DM::StorageRight},
    });
    // clang-format on
}
