#include "client/orders/SalesManager.h"

#include "client/core/DM_Client.h"
#include "client/core/KzDataModule.h"
#include "client/faces/KzMainWindowServices.h"
#include "client/orders/SalesManagerDM.h"
#include "client/widgets/KzControls.h"
#include "client/widgets/KzDateEdit.h"
#include "client/widgets/KzGrid.h"
#include "common/dataset/KzDataSet.h"

// ---------------------------------------------------------------- hooks

void TSalesManagerForm::runSearch(const KzDocumentFilter &filter)
{
    if (m_dm)
        m_dm->GetData(source() == SOTChannel ? SOTChannel : SOTCustomer, filter);
}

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
    KzComboBox2->setCurrentIndex(AType == SOTChannel ? SOTChannel : SOTCustomer);
    KzDocumentListForm::Search(str);
}

TSalesManagerForm *TSalesManagerForm::openWindow()
{
    if (!DM_ClientForm)
        return nullptr;
    auto *module = qobject_cast<TSalesManagerDMForm *>(
        DM_ClientForm->GetDataModule(QString::fromLatin1(ISalesManagerDM::RegistryName)));
    return module ? module->Window.data() : nullptr;
}

void TSalesManagerForm::GetDataBySerialNO(int AType, const QString &SerialNO)
{
    using namespace KzMainWindowServices;
    if (!CommandShown(SalesWindowCommand))
        return;
    ClickCommand(SalesWindowCommand);
    if (TSalesManagerForm *window = openWindow())
        window->Search(AType, SerialNO);
}
