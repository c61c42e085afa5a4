#pragma once

#include <QString>

#include <algorithm>
#include <utility>
#include <vector>

#include "client/admin/AdminRights.h"
#include "client/communication/CommunicationRights.h"
#include "client/customers/CustomerRights.h"
#include "client/kit/KzRightRows.h"
#include "client/office/OfficeRights.h"
#include "client/orders/OrderRights.h"
#include "client/partners/PartnerRights.h"
#include "client/pipeline/PipelineRights.h"
#include "client/products/ProductRights.h"
#include "client/search/SearchRights.h"

// Every module's rights rows, registered for one scope as the program
// registers them at start (in the program's order, or the reverse), and
// forgotten when the scope ends.
class KzEveryModuleRights
{
public:
    using Adder = void (*)(KzRightRows &);
    static std::vector<std::pair<QString, Adder>> modules()
    {
        return {{QStringLiteral("customers"), kzAddCustomerRights},
                {QStringLiteral("products"), kzAddProductRights},
                {QStringLiteral("orders"), kzAddOrderRights},
                {QStringLiteral("pipeline"), kzAddPipelineRights},
                {QStringLiteral("partners"), kzAddPartnerRights},
                {QStringLiteral("office"), kzAddOfficeRights},
                {QStringLiteral("admin"), kzAddAdminRights},
                {QStringLiteral("communication"), kzAddCommunicationRights},
                {QStringLiteral("search"), kzAddSearchRights}};
    }
    // Every module's rows into `rows`, in the program's order or the reverse.
    static void addTo(KzRightRows &rows, bool reversed = false)
    {
        auto all = modules();
        if (reversed)
            std::reverse(all.begin(), all.end());
        for (const auto &[module, add] : all)
            add(rows);
    }

    explicit KzEveryModuleRights(bool reversed = false) { addTo(kzRightRows(), reversed); }
    ~KzEveryModuleRights()
    {
        for (const auto &[module, add] : modules())
            kzRightRows().removeModule(module);
    }
    KzEveryModuleRights(const KzEveryModuleRights &) = delete;
    KzEveryModuleRights &operator=(const KzEveryModuleRights &) = delete;
};
