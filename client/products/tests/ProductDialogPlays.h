#pragma once

// The product data module's dialogs as its tests act in them: one act for
// whichever of them opens, in place of its modal loop, until set again.

#include <QDialog>

#include <functional>
#include <optional>

#include "client/kit/KzModuleDialogs.h"
#include "client/products/Multi_StorageEdit.h"
#include "client/products/Product_ChangeStorage.h"
#include "client/products/SetProductType.h"
#include "client/products/StorageRightEdit.h"
#include "client/widgets/TSetForm.h"

class ProductDialogPlays
{
public:
    // Empty: the dialogs run modally again.
    void set(const std::function<void(TSetForm &)> &act)
    {
        m_plays.reset();
        if (act)
            m_plays.emplace([act](QDialog &dialog) { act(static_cast<TSetForm &>(dialog)); });
    }

private:
    std::optional<KzDialogPlays<void, TSetProductTypeForm, TProduct_ChangeStorageForm, TMulti_StorageEditForm,
                                TStorageRightEditForm>>
        m_plays;
};
