#include "client/orders/SalesManager.h"

#include "client/orders/SalesManagerDM.h"

// Placeholder bodies; the window replaces them.
TSalesManagerForm::TSalesManagerForm(QWidget *AOwner) : TMDIForm(AOwner)
{
}
TSalesManagerDMForm *TSalesManagerForm::DM() const
{
    return m_dm;
}
