// The product module's commands: one row each, in the order of their
// categories, which the menus follow. Each runs the data module's operation
// of its name.
#include "client/products/ProductCommandNames.h"
#include "client/products/ProductManagerDM.h"

void TProductManagerDMForm::createCommands()
{
    using DM = TProductManagerDMForm;
    // clang-format off
    m_commands.create<DM>(this, {
        {"Type", KzProductCommand::NewType, &DM::NewType},
        {"Type", KzProductCommand::EditType, &DM::EditType},
        {"Type", KzProductCommand::DeleteType, &DM::DeleteType},
        {"Product", KzProductCommand::NewProduct, &DM::NewProduct},
        {"Product", KzProductCommand::EditProduct, &DM::EditProduct},
        {"Product", KzProductCommand::DeleteProduct, &DM::DeleteProduct},
        {"Product", KzProductCommand::ChangeStorage_Stock, &DM::ChangeStorage_Stock},
        {"Product", KzProductCommand::ChangeStorage_Shipment, &DM::ChangeStorage_Shipment},
        {"Product", KzProductCommand::CheckProductState, &DM::CheckProductState},
        {"Storage", KzProductCommand::AddMulti_Storage, &DM::AddMulti_Storage},
        {"Storage", KzProductCommand::EditMulti_Storage, &DM::EditMulti_Storage},
        {"Storage", KzProductCommand::DeleteMulti_Storage, &DM::DeleteMulti_Storage},
        {"Storage", KzProductCommand::StorageRight, &DM::StorageRight},
    });
    // clang-format on
}
