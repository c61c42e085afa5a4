// The commands of the channel window's customer, market-activity, sale,
// return, quote and consignment tabs (the contracts and the rest of the
// quotes are the party base's): the records of other modules are entered in
// their editors through the faces with the channel as the party; this module
// links customers, keeps market activities and guards the deletions.
#include "client/core/DM_Client.h"
#include "client/core/DM_DataAccess.h"
#include "client/core/KzUiText.h"
#include "client/core/KzUnitOfWork.h"
#include "client/faces/KzCustomersServices.h"
#include "client/faces/KzMainWindowServices.h"
#include "client/faces/KzSalesServices.h"
#include "client/kit/KzModuleDialogs.h"
#include "client/partners/ChannelManagerDM.h"
#include "client/partners/PartnersDialogs.h"
#include "common/dataset/KzDataSetRoutines.h"
#include "common/util/KzUtils.h"

// --------------------------------------------------------------- customers

void TChannelManagerDMForm::SelectCustomer()
{
    // Needs a current channel to link to and a picker to choose with. An empty ID from the picker
    // means that nothing was chosen, and nothing is then read or written.
    if (!kzHasRows(ChannelDataSet) || !PickCustomer)
        return;
    const QString custId = PickCustomer();
    if (custId.isEmpty())
        return;
    // Kept in a variable so that the check, the new link and the reload all use the same channel.
    const QString channelId = CurrentPartyID();
    {
        // The link and the customer's class are stored together; a customer
        // linked already stays as it is.
        KzUnitOfWork work(*DM_DataAccessForm);
        // The check runs in the same unit of work as the insert below. Names and values pair up by
        // position, so their order must match in both lists.
        const KzDataPacket linked = DM_DataAccessForm->GetData(QStringLiteral("ChannelManagerDM_CustomerLinked"), {},
                                                               {}, QStringLiteral("&Channel_ID,&Cust_ID"),
                                                               {kzQuotedLiteral(channelId), kzQuotedLiteral(custId)});
        // Leaves without a commit, as nothing has been written, and skips the reload, as the list
        // has not changed.
        if (!linked.rows.isEmpty())
            return;
        // The link gets a key of its own besides the two IDs it joins. DeleteCustomer later uses
        // that key to find this one link.
        DM_DataAccessForm->ExecSQL(
            QStringLiteral("ChannelManagerDM_LinkCustomer"), {}, {},
            QStringLiteral("&Channel_CustList_ID,&Channel_ID,&Cust_ID"),
            {kzQuotedLiteral(NewGUIDText()), kzQuotedLiteral(channelId), kzQuotedLiteral(custId)},
            QStringLiteral("channel_customer"));
        work.commit();
    }
    // The new link was written by a statement and not through CustomerDataSet, so the tab has to
    // be loaded again to show it. This comes after the block, when the unit has ended.
    LoadTab(ctsCustomer, channelId);
}

// The new row carries two keys, Cust_ID for the customer and Channel_CustList_ID for its link to
// the channel. Both are filled here because editCustomer stores the one row into both tables.
void TChannelManagerDMForm::NewCustomer()
{
    newTabRow(
        CustomerDataSet,
        [this] {
            KzPartyRowValues values{{QStringLiteral("Cust_ID"), NewGUIDText()},
                                    {QStringLiteral("User_ID"), DM_ClientForm->User_ID()},
                                    {QStringLiteral("User_Name"), DM_ClientForm->User_Name()},
                                    {QStringLiteral("Department"), DM_ClientForm->Department()},
                                    {QStringLiteral("Channel_CustList_ID"), NewGUIDText()},
                                    {QStringLiteral("Channel_ID"), CurrentPartyID()},
                                    {QStringLiteral("Cust_Integral"), 0},
                                    {QStringLiteral("Cust_Class"), 1},
                                    {QStringLiteral("Cust_RegTime"), DM_ClientForm->GetDate()}};
            // Sets Cust_Demand1 to Cust_Demand24 to false, so that none of these fields starts out
            // null. The numbers have no leading zero.
            for (int i = 1; i <= 24; ++i)
                values.append({QStringLiteral("Cust_Demand%1").arg(i), false});
            return values;
        },
        [this] { editCustomer(true); });
}

void TChannelManagerDMForm::EditCustomer()
{
    editTabRow(CustomerDataSet, true, [this] { editCustomer(false); });
}

// Serves both new and existing customers. The save is handed over as a callback, so it is the
// dialog that decides when, and whether, it runs.
void TChannelManagerDMForm::editCustomer(bool isNew)
{
    // The customer and, for a new one, its link to the channel are stored in
    // the customer dialog's unit; the link is keyed by its own key, so an
    // edit never touches the customer's links to other channels.
    KzCustomersFace::get().ShowCustomerEditor(CustomerDataSet, isNew, [this] {
        // Tables, keys and datasets pair up by position: Customers goes with Cust_ID and
        // Channel_CustList with Channel_CustList_ID. The same dataset is given twice because its
        // row holds the columns of both.
        DM_DataAccessForm->UpdateData(QStringLiteral("Customers,Channel_CustList"),
                                      QStringLiteral("Cust_ID,Channel_CustList_ID"),
                                      {&CustomerDataSet, &CustomerDataSet}, QStringLiteral("channel_customer"));
    });
    // Whatever way the dialog ended, nothing is left pending.
    if (kzEditing(CustomerDataSet))
        CustomerDataSet.Cancel();
    // Cancel drops only the row still being edited. Changes that were posted but not saved remain
    // in the change log, and this takes them back.
    if (CustomerDataSet.ChangeCount() > 0)
        CustomerDataSet.CancelUpdates();
}

void TChannelManagerDMForm::DeleteCustomer()
{
    if (!kzHasRows(CustomerDataSet))
        return;
    if (QueryMessage(kzUiText(QStringLiteral("CustomerForm_DeleteCustomerQuery"))) != KzClientMessages::Yes)
        return;
    // Both keys are read before the statement runs; the link key is needed again afterwards to
    // find the row in the list.
    const QString linkId = kzFieldText(CustomerDataSet, QStringLiteral("Channel_CustList_ID"));
    const QString custId = kzFieldText(CustomerDataSet, QStringLiteral("Cust_ID"));
    {
        KzUnitOfWork work(*DM_DataAccessForm);
        DM_DataAccessForm->ExecSQL(
            QStringLiteral("ChannelManagerDM_UnlinkCustomer"), {}, {}, QStringLiteral("&Channel_CustList_ID,&Cust_ID"),
            {kzQuotedLiteral(linkId), kzQuotedLiteral(custId)}, QStringLiteral("channel_customer"));
        work.commit();
    }
    // The row leaves the list only after the commit, so a failed statement leaves the list as it
    // was. The deletion is kept out of the change log, because a later save of this dataset would
    // otherwise send it a second time.
    if (CustomerDataSet.Locate(QStringLiteral("Channel_CustList_ID"), linkId))
        CustomerDataSet.DeleteUnlogged();
}

// Opens the customer by serial number, not by Cust_ID, and hands over no dataset, so the tab's own
// row is not edited.
void TChannelManagerDMForm::ViewCustomer()
{
    if (!kzHasRows(CustomerDataSet))
        return;
    KzCustomersFace::get().ShowCustomerByFieldName(QStringLiteral("Cust_SerialNO"),
                                                   kzFieldText(CustomerDataSet, QStringLiteral("Cust_SerialNO")));
}

// ------------------------------------------------------- market activities

void TChannelManagerDMForm::NewMarketActive()
{
    // newTabRow gets the dataset, a function for the first values and a function that opens the
    // editor. Only the activity's key and its channel are preset here.
    newTabRow(
        MarketActiveDataSet,
        [this] {
            return KzPartyRowValues{{QStringLiteral("Channel_MarketActive_ID"), NewGUIDText()},
                                    {QStringLiteral("Channel_ID"), CurrentPartyID()}};
        },
        [this] { showMarketActiveDialog(); });
}

void TChannelManagerDMForm::EditMarketActive()
{
    editTabRow(MarketActiveDataSet, true, [this] { showMarketActiveDialog(); });
}

// Shared by new and edited activities. Unlike the customer and sale editors, this dialog is not
// told which of the two it has.
void TChannelManagerDMForm::showMarketActiveDialog()
{
    KzChannelCampaignEditing editing{MarketActiveDataSet};
    kzModuleDialogs().ask(editing);
}

void TChannelManagerDMForm::DeleteMarketActive()
{
    if (!kzHasRows(MarketActiveDataSet))
        return;
    // Names the question, the table and its key for the common deletion. No review field is
    // involved, unlike with sale orders and returns.
    deleteTabRow(MarketActiveDataSet, QStringLiteral("ChannelManagerForm_DeleteMarketActiveQuestion"),
                 QStringLiteral("Channel_MarketActive"), QStringLiteral("Channel_MarketActive_ID"), QString());
}

// ------------------------------------------------------------- sale orders

void TChannelManagerDMForm::NewSale()
{
    // The order stores the channel in Cust_ID and Cust_Name, the fields for the party; the order
    // type SOTChannel in showSaleEditor marks it as a channel's order. It starts unreviewed and
    // with nothing paid.
    newTabRow(
        SaleDataSet,
        [this] {
            return KzPartyRowValues{{QStringLiteral("Sale_Order_ID"), NewGUIDText()},
                                    {QStringLiteral("Cust_ID"), CurrentPartyID()},
                                    {QStringLiteral("Cust_Name"), PartyName()},
                                    {QStringLiteral("User_Name"), DM_ClientForm->User_Name()},
                                    {QStringLiteral("Sale_Order_Review"), false},
                                    {QStringLiteral("Sale_Order_PayMoney"), 0}};
        },
        [this] { showSaleEditor(SOETNew); });
}

void TChannelManagerDMForm::EditSale()
{
    editTabRow(SaleDataSet, false, [this] { showSaleEditor(SOETEdit); });
}

// One place for the settings that new and edited orders share. The editor gets a pointer to the
// tab's own dataset, so it works on the current row there and not on a copy.
void TChannelManagerDMForm::showSaleEditor(TSale_OrderEditType type)
{
    KzSale_OrderEditorRequest request;
    request.DataSet = &SaleDataSet;
    request.EditType = type;
    request.Logname = QStringLiteral("channel_sale");
    request.Sale_OrderType = SOTChannel;
    KzSalesFace::get().ShowSale_OrderEditor(request);
}

void TChannelManagerDMForm::DeleteSale()
{
    // The review field is passed along with the table, the question and the delete statement, so
    // that the common routine can take the order's review state into account.
    deleteReviewableDocument(SaleDataSet, QStringLiteral("Sale_Order"), QStringLiteral("Sale_Order_Review"),
                             QStringLiteral("SetSale_OrderForm_DeleteQuery"),
                             QStringLiteral("CustomerManagerDM_DeleteSale_OrderByID"), QStringLiteral("channel_sale"));
}

void TChannelManagerDMForm::ToSale()
{
    // The row is tested first, so an empty tab does not open the sales window. If the window
    // cannot be opened, the search is not started.
    if (!kzHasRows(SaleDataSet) || !openCommandWindow(KzMainWindowServices::SalesWindowCommand))
        return;
    KzSalesFace::get().SearchSales(1, kzFieldText(SaleDataSet, QStringLiteral("Sale_Order_SerialNO")));
}

// Starts a contract from the current sale order: the channel is the party, and the order's ID and
// amount go along with it. The amount is read as currency and not as text.
void TChannelManagerDMForm::ConvertContract()
{
    if (!kzHasRows(SaleDataSet))
        return;
    KzQuoteContractFace::get().NewContractbyChannel(
        CurrentPartyID(), PartyName(), kzFieldText(SaleDataSet, QStringLiteral("Sale_Order_User")),
        kzFieldText(SaleDataSet, QStringLiteral("Sale_Order_ID")), QString(),
        SaleDataSet.FieldByName(QStringLiteral("Sale_Order_Money")).AsCurrency());
}

// Ships against the current sale order, which is identified by its serial number. NewConsignment
// differs in that it knows only the channel.
void TChannelManagerDMForm::NewConsignment_1()
{
    if (!kzHasRows(SaleDataSet))
        return;
    KzSalesFace::get().NewConsignment_1(kzFieldText(SaleDataSet, QStringLiteral("Sale_Order_SerialNO")), PartyName(),
                                        QStringLiteral("channel_consignment"), CurrentPartyID(),
                                        TSelectType::stChannel);
}

// ------------------------------------------------------------ sale returns

void TChannelManagerDMForm::NewSaleback()
{
    // Built like NewSale, with the channel as the party, but with the Saleback_ fields. The return
    // editor takes the dataset, edit type and order type directly and needs no request structure.
    newTabRow(
        SalebackDataSet,
        [this] {
            return KzPartyRowValues{{QStringLiteral("Saleback_Order_ID"), NewGUIDText()},
                                    {QStringLiteral("Cust_ID"), CurrentPartyID()},
                                    {QStringLiteral("Cust_Name"), PartyName()},
                                    {QStringLiteral("User_Name"), DM_ClientForm->User_Name()},
                                    {QStringLiteral("Saleback_Order_Review"), false},
                                    {QStringLiteral("Saleback_Order_PayMoney"), 0}};
        },
        [this] { KzSalesFace::get().ShowSaleback_OrderEditor(SalebackDataSet, SOETNew, SOTChannel); });
}

void TChannelManagerDMForm::EditSaleback()
{
    editTabRow(SalebackDataSet, false,
               [this] { KzSalesFace::get().ShowSaleback_OrderEditor(SalebackDataSet, SOETEdit, SOTChannel); });
}

// Follows DeleteSale, with the return's own table, review field, question and statement. These
// names belong together and have to be changed together.
void TChannelManagerDMForm::DeleteSaleback()
{
    deleteReviewableDocument(SalebackDataSet, QStringLiteral("Saleback_Order"), QStringLiteral("Saleback_Order_Review"),
                             QStringLiteral("SalebackManagerForm_DeleteQuery"),
                             QStringLiteral("ChannelManagerDM_DeleteSaleback"), QStringLiteral("channel_saleback"));
}

// Hands the serial number straight to the sales face; unlike ToSale, it does not open a window
// first.
void TChannelManagerDMForm::ToSaleback()
{
    if (!kzHasRows(SalebackDataSet))
        return;
    KzSalesFace::get().GetSalebackDataBySerialNO(
        kzFieldText(SalebackDataSet, QStringLiteral("Saleback_Order_SerialNO")));
}

// ------------------------------------------------------------------ quotes

void TChannelManagerDMForm::ConvertSale()
{
    // Only a reviewed quote can become a sale; for others the command ends without a message. The
    // row test stands first, so the field is read only when there is a current row.
    if (!kzHasRows(QuoteDataSet) || !QuoteDataSet.FieldByName(QStringLiteral("Quote_Review")).AsBoolean())
        return;
    KzCustomersFace::get().ConvertSaleByQuoteID(kzFieldText(QuoteDataSet, QStringLiteral("Quote_ID")), QString(),
                                                SOTChannel);
}

// ------------------------------------------------------------ consignments

void TChannelManagerDMForm::NewConsignment()
{
    // A consignment made here belongs to the channel as a whole, so a current channel is enough
    // and no sale order is needed.
    if (!kzHasRows(ChannelDataSet))
        return;
    KzSalesFace::get().NewConsignment_2(CurrentPartyID(), PartyName(), QStringLiteral("channel_consignment"),
                                        TSelectType::stChannel);
    // The consignment is entered without ConsignmentDataSet being passed on, so the tab's rows are
    // not changed by the call itself. The timer is started after the call, whether or not the user
    // saved.
    StartDetailTimer();
}

// The face gets two keys, the Expressage_ID and the Consignment_ID, and not the dataset. As with a
// new consignment, the detail timer is started once the call returns.
void TChannelManagerDMForm::EditConsignment()
{
    if (!kzHasRows(ConsignmentDataSet))
        return;
    KzSalesFace::get().EditConsignment_1(kzFieldText(ConsignmentDataSet, QStringLiteral("Expressage_ID")),
                                         kzFieldText(ConsignmentDataSet, QStringLiteral("Consignment_ID")),
                                         QStringLiteral("channel_consignment"));
    StartDetailTimer();
}

void TChannelManagerDMForm::DeleteConsignment()
{
    // With no current consignment there is no key to delete by. The deletion uses Consignment_ID
    // alone, while editing also needs Expressage_ID.
    if (!kzHasRows(ConsignmentDataSet))
        return;
    // The channel deletes the consignment itself, after its own question.
    deleteTabRow(ConsignmentDataSet, QStringLiteral("ExpressageManagerForm_DeleteConsignmentQuestion"),
                 QStringLiteral("Consignment"), QStringLiteral("Consignment_ID"),
                 QStringLiteral("channel_consignment"));
}
