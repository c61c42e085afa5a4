#include <gtest/gtest.h>

#include "RegisteredModule.h"
#include "client/customers/CustomersModule.h"
#include "client/faces/KzCustomersServices.h"
#include "client/faces/KzFormRegistry.h"
#include "client/kit/KzPartySteps.h"
#include "client/kit/KzScriptSteps.h"

namespace {

// One call makes the module known to the program: its forms open by class
// name, other modules reach it through its face, scripts know its verbs.
TEST(CustomersModule, RegisteringOffersItsFormsItsFaceAndItsScriptVerbs)
{
    const KzRegisteredModule registered{QStringLiteral("customers"), kzRegisterCustomersModule};

    const struct
    {
        const char *className;
        KzFormKind kind;
    } forms[] = {
        {"TCustomerManagerForm", KzFormKind::Window},  {"TAddress_ListForm", KzFormKind::Window},
        {"TShareCustomerForm", KzFormKind::Dialog},    {"TCustomerAssignForm", KzFormKind::Dialog},
        {"TSetCustomerGroupForm", KzFormKind::Dialog},
    };
    for (const auto &form : forms) {
        const KzFormEntry *entry = kzFormRegistry().find(QString::fromLatin1(form.className));
        ASSERT_NE(entry, nullptr) << form.className;
        EXPECT_EQ(entry->kind, form.kind) << form.className;
    }

    EXPECT_TRUE(KzCustomersFace::installed());
    EXPECT_NE(dynamic_cast<KzCustomersServicesStandIn *>(&KzCustomersFace::get()), &KzCustomersFace::standIn());

    for (const char *verb : {"customer-add", "customer-share", "customer-delete"}) {
        const KzScriptStep *step = kzScriptSteps().find(QString::fromLatin1(verb));
        ASSERT_NE(step, nullptr) << verb;
        EXPECT_EQ(step->module, QStringLiteral("customers")) << verb;
        EXPECT_TRUE(step->usage.startsWith(QString::fromLatin1(verb))) << verb;
    }

    // The party steps (keyword, tree, tab, contact-add, activity-add) find
    // the customer window by its row.
    const KzPartyWindowRow *row = kzPartyWindows().find(QStringLiteral("CustomerManagerForm"));
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->Tree, QStringLiteral("CustomerTreeView"));
    EXPECT_EQ(row->NewContact, QStringLiteral("NewContact"));
    EXPECT_EQ(row->NewActive, QStringLiteral("NewCust_Active"));

    KzCustomersFace::install(nullptr);
}

} // namespace
