/*
 * Binds a single text box to the current row of the campaign list and hands the dialog's two
 * outcomes to the campaign module: accepting goes to CheckAndSaveMarket, cancelling to
 * CancelMarketActive. The module has to put the list on the right row, or append a new one, before
 * the dialog opens.
 */
#include "client/pipeline/MarketActiveEdit.h"

#include "client/core/KzUiText.h"
#include "client/pipeline/MarketManagerDM.h"
#include "client/widgets/KzControls.h"

TMarketActiveEditForm::TMarketActiveEditForm(TMarketManagerDMForm &dm, QWidget *AOwner) : KzFieldForm(AOwner), m_dm(dm)
{
    setObjectName(QStringLiteral("MarketActiveEditForm"));
    setButtonKeys(QStringLiteral("MarketActiveEdit_OK"), QStringLiteral("MarketActiveEdit_Cancel"));
    DataSource1->setDataSet(&dm.MarketList);
    QWidget *page = addPage(QStringLiteral("TabBase"));
    PageControl1->setTabBarAutoHide(true);
    Edit_Market_Active_Name = new TKzDBEdit;
    Edit_Market_Active_Name->setObjectName(QStringLiteral("Edit_Market_Active_Name"));
    Edit_Market_Active_Name->setMinimumWidth(280);
    layOutPage(page,
               KzLayouting::Form{labelled(QStringLiteral("Market_Active_Name"), Edit_Market_Active_Name,
                                          QStringLiteral("MarketActiveEdit_Name"))}
                   .columnStretch(1, 1)
                   .rowStretch(1, 1));
    bindFields();
    KzButton1->setDefault(true);
    // One box: the dialog is no bigger than it needs.
    resize(420, 150);
    InitUI();
}

void TMarketActiveEditForm::InitUI()
{
    KzFieldForm::InitUI();
    setWindowTitle(kzUiText(QStringLiteral("MarketActiveEdit_Caption")));
}

void TMarketActiveEditForm::DoAction()
{
    checkTextLengths();
    // The text passed here serves the module's name checks and the caption of the tree node. What
    // gets stored is the campaign row itself, through the field the box is bound to.
    m_dm.CheckAndSaveMarket(Edit_Market_Active_Name->text());
}

void TMarketActiveEditForm::CancelAction()
{
    m_dm.CancelMarketActive();
}

TMarketActiveEditForm *CreateMarketActiveEditForm(TMarketManagerDMForm &dm, QWidget *owner)
{
    return CreateForm<TMarketActiveEditForm>(dm, owner);
}
