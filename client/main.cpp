// KzClient: the CRM client. Start-up: the data folder and its first-run
// files, the single-instance guard, the data-access module (which opens the
// road in the client's mode), the modules, then the login dialog and the main
// window. The steps are KzClientStart's; the modules register here.

#include "client/admin/AdminModule.h"
#include "client/communication/CommunicationModule.h"
#include "client/customers/CustomersModule.h"
#include "client/frame/KzClientStart.h"
#include "client/office/OfficeModule.h"
#include "client/orders/OrdersModule.h"
#include "client/partners/PartnersModule.h"
#include "client/pipeline/PipelineModule.h"
#include "client/products/ProductsModule.h"
#include "client/report/ReportModule.h"
#include "client/search/SearchModule.h"

int main(int argc, char **argv)
{
    KzClientStart start;
    start.makeApplication(argc, argv);
    if (const auto end = start.openDataFolder())
        return *end;
    if (const auto end = start.runSetConfig())
        return *end;
    if (const auto end = start.openClient())
        return *end;

    // The modules, one line each.
    kzRegisterCustomersModule();
    kzRegisterProductsModule();
    kzRegisterOrdersModule();
    kzRegisterPipelineModule();
    kzRegisterPartnersModule();
    kzRegisterOfficeModule();
    kzRegisterAdminModule();
    kzRegisterCommunicationModule();
    kzRegisterSearchModule();
    // The print modules behind the editors' print menus.
    kzRegisterReportModule();

    return start.run();
}
