/*
 * Connects the sale-order window's review hook to its data module and lets other modules open the
 * window on a search. The static entry gets the window through the main window's command, then
 * takes the same Search as a direct caller.
 */
#include "client/orders/SalesManager.h"

#include "client/faces/KzMainWindowServices.h"
#include "client/orders/SalesManagerDM.h"
#include "client/widgets/KzControls.h"

// ---------------------------------------------------------------- hooks

bool TSalesManagerForm::reviewCurrent(bool review)
{
    if (!m_dm)
        return false;
    const KzReviewOutcome outcome = review ? m_dm->ReviewSale_Order() : m_dm->UnReviewSale_Order();
    return outcome == KzReviewOutcome::Done;
}

// ---------------------------------------------------------------- entry points

void TSalesManagerForm::Search(int AType, const QString &str)
{
    // Any type other than SOTChannel falls back to the customers.
    KzComboBox2->setCurrentIndex(AType == SOTChannel ? SOTChannel : SOTCustomer);
    KzDocumentListForm::Search(str);
}

void TSalesManagerForm::GetDataBySerialNO(int AType, const QString &SerialNO)
{
    if (TSalesManagerForm *window = openThroughCommand(KzMainWindowServices::SalesWindowCommand))
        window->Search(AType, SerialNO);
}
