#include "client/customers/CustomerDetailTabs.h"

#include "client/widgets/KzGrid.h"

TCustomerDetailTabs::TCustomerDetailTabs(TCustomerManagerDMForm &dm, QWidget *parent)
    : QTabWidget(parent), m_dm(dm)
{
}

TCustomerDetailTabs::~TCustomerDetailTabs() = default;

void TCustomerDetailTabs::InitUI() {}

bool TCustomerDetailTabs::ApplyRight()
{
    return count() > 0;
}

TCustomerTabSheetType TCustomerDetailTabs::GetTabSheetType() const
{
    return ctsNull;
}

void TCustomerDetailTabs::ShowActivityTab() {}

void TCustomerDetailTabs::ShowContactTab() {}

QList<TKzGrid *> TCustomerDetailTabs::Views() const
{
    return {};
}
