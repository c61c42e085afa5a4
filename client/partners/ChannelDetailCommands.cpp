// The commands of the channel window's customer, market-activity, sale,
// return, quote, contract and consignment tabs: the records of other modules
// are entered in their editors through the faces with the channel as the
// party; this module links customers, keeps market activities and guards
// the deletions.
#include "client/core/DM_Client.h"
#include "client/core/DM_DataAccess.h"
#include "client/core/KzUiText.h"
#include "client/core/KzUnitOfWork.h"
#include "client/faces/KzCustomersServices.h"
#include "client/faces/KzMainWindowServices.h"
#include "client/faces/KzPipelineServices.h"
#include "client/faces/KzSalesServices.h"
#include "client/partners/ChannelManagerDM.h"
#include "common/dataset/KzDataSetRoutines.h"
#include "common/types/KzError.h"
#include "common/util/KzUtils.h"

namespace {

void setIf(KzDataSet &rows, const char *field, const QVariant &value)
{
    if (KzField *f = rows.FindField(QString::fromLatin1(field)))
        f->setValue(value);
}

bool openWindow(int command)
{
    if (!KzMainWindowServices::CommandShown(command))
        return false;
    KzMainWindowServices::ClickCommand(command);
    return true;
}

} // namespace

// --------------------------------------------------------------- customers

void TChannelManagerDMForm::SelectCustomer()
{
    if (!kzHasRows(ChannelDataSet) || !PickCustomer)
        return;
    const QString custId = PickCustomer();
    if (custId.isEmpty())
        return;
    const QString channelId = CurrentPartyID();
    {
        // The link and the customer's class are stored together; a customer
        // linked already stays as it is.
        KzUnitOfWork work(*DM_DataAccessForm);
        const KzDataPacket linked = DM_DataAccessForm->GetData(QStringLiteral("ChannelManagerDM_CustomerLinked"), {},
                                                               {}, QStringLiteral("&Channel_ID,&Cust_ID"),
                                                               {kzQuotedLiteral(channelId), kzQuotedLiteral(custId)});
        if (!linked.rows.isEmpty())
            return;
        DM_DataAccessForm->ExecSQL(
            QStringLiteral("ChannelManagerDM_LinkCustomer"), {}, {},
            QStringLiteral("&Channel_CustList_ID,&Channel_ID,&Cust_ID"),
            {kzQuotedLiteral(NewGUIDText()), kzQuotedLiteral(channelId), kzQuotedLiteral(custId)},
            QStringLiteral("channel_customer"));
        work.commit();
    }
    LoadTab(ctsCustomer, channelId);
}

void TChannelManagerDMForm::NewCustomer()
{
    if (!kzHasRows(ChannelDataSet))
        return;
    ensureTab(ctsCustomer, CustomerDataSet);
    CustomerDataSet.CheckBrowseMode();
    CustomerDataSet.Append();
    setIf(CustomerDataSet, "Cust_ID", NewGUIDText());
    setIf(CustomerDataSet, "User_ID", DM_ClientForm->User_ID());
    setIf(CustomerDataSet, "User_Name", DM_ClientForm->User_Name());
    setIf(CustomerDataSet, "Department", DM_ClientForm->Department());
    setIf(CustomerDataSet, "Channel_CustList_ID", NewGUIDText());
    setIf(CustomerDataSet, "Channel_ID", CurrentPartyID());
    setIf(CustomerDataSet, "Cust_Integral", 0);
    setIf(CustomerDataSet, "Cust_Class", 1);
    setIf(CustomerDataSet, "Cust_RegTime", DM_ClientForm->GetDate());
    for (int i = 1; i <= 24; ++i)
        setIf(CustomerDataSet, qPrintable(QStringLiteral("Cust_Demand%1").arg(i)), false);
    editCustomer(true);
}

void TChannelManagerDMForm::EditCustomer()
{
    if (!kzHasRows(CustomerDataSet))
        return;
    CustomerDataSet.Edit();
    editCustomer(false);
}

void TChannelManagerDMForm::editCustomer(bool isNew)
{
    // The customer and, for a new one, its link to the channel are stored in
    // the customer dialog's unit; the link is keyed by its own key, so an
    // edit never touches the customer's links to other channels.
    KzCustomersFace::get().ShowCustomerEditor(CustomerDataSet, isNew, [this] {
        DM_DataAccessForm->UpdateData(QStringLiteral("Customers,Channel_CustList"),
                                      QStringLiteral("Cust_ID,Channel_CustList_ID"),
                                      {&CustomerDataSet, &CustomerDataSet}, QStringLiteral("channel_customer"));
    });
    // Whatever way the dialog ended, nothing is left pending.
    if (kzEditing(CustomerDataSet))
        CustomerDataSet.Cancel();
    if (CustomerDataSet.ChangeCount() > 0)
        CustomerDataSet.CancelUpdates();
}

void TChannelManagerDMForm::DeleteCustomer()
{
    if (!kzHasRows(CustomerDataSet))
        return;
    if (QueryMessage(kzUiText(QStringLiteral("CustomerForm_DeleteCustomerQuery"))) != KzClientMessages::Yes)
        return;
    const QString linkId = kzFieldText(CustomerDataSet, QStringLiteral("Channel_CustList_ID"));
    const QString custId = kzFieldText(CustomerDataSet, QStringLiteral("Cust_ID"));
    {
        KzUnitOfWork work(*DM_DataAccessForm);
        DM_DataAccessForm->ExecSQL(
            QStringLiteral("ChannelManagerDM_UnlinkCustomer"), {}, {}, QStringLiteral("&Channel_CustList_ID,&Cust_ID"),
            {kzQuotedLiteral(linkId), kzQuotedLiteral(custId)}, QStringLiteral("channel_customer"));
        work.commit();
    }
    if (CustomerDataSet.Locate(QStringLiteral("Channel_CustList_ID"), linkId))
        CustomerDataSet.DeleteUnlogged();
}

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
    if (!kzHasRows(ChannelDataSet))
        return;
    ensureTab(ctsMarketActive, MarketActiveDataSet);
    MarketActiveDataSet.CheckBrowseMode();
    MarketActiveDataSet.Append();
    setIf(MarketActiveDataSet, "Channel_MarketActive_ID", NewGUIDText());
    setIf(MarketActiveDataSet, "Channel_ID", CurrentPartyID());
    if (MarketActiveDialog)
        MarketActiveDialog(*this);
    if (kzEditing(MarketActiveDataSet))
        MarketActiveDataSet.Cancel();
}

void TChannelManagerDMForm::EditMarketActive()
{
    if (!kzHasRows(MarketActiveDataSet))
        return;
    MarketActiveDataSet.Edit();
    if (MarketActiveDialog)
        MarketActiveDialog(*this);
    if (kzEditing(MarketActiveDataSet))
        MarketActiveDataSet.Cancel();
}

void TChannelManagerDMForm::DeleteMarketActive()
{
    if (!kzHasRows(MarketActiveDataSet))
        return;
    if (QueryMessage(kzUiText(QStringLiteral("ChannelManagerForm_DeleteMarketActiveQuestion")))
        != KzClientMessages::Yes)
        return;
    if (MarketActiveDataSet.ChangeCount() > 0)
        MarketActiveDataSet.CancelUpdates();
    MarketActiveDataSet.Delete();
    try {
        DM_DataAccessForm->UpdateData(QStringLiteral("Channel_MarketActive"), QStringLiteral("Channel_MarketActive_ID"),
                                      {&MarketActiveDataSet}, QString());
    } catch (...) {
        MarketActiveDataSet.CancelUpdates();
        throw;
    }
}

// ------------------------------------------------------------- sale orders

void TChannelManagerDMForm::NewSale()
{
    if (!kzHasRows(ChannelDataSet))
        return;
    ensureTab(ctsSale, SaleDataSet);
    SaleDataSet.CheckBrowseMode();
    SaleDataSet.Append();
    setIf(SaleDataSet, "Sale_Order_ID", NewGUIDText());
    setIf(SaleDataSet, "Cust_ID", CurrentPartyID());
    setIf(SaleDataSet, "Cust_Name", channelName());
    setIf(SaleDataSet, "User_Name", DM_ClientForm->User_Name());
    setIf(SaleDataSet, "Sale_Order_Review", false);
    setIf(SaleDataSet, "Sale_Order_PayMoney", 0);
    KzSale_OrderEditorRequest request;
    request.DataSet = &SaleDataSet;
    request.EditType = SOETNew;
    request.Logname = QStringLiteral("channel_sale");
    request.Sale_OrderType = SOTChannel;
    KzSalesFace::get().ShowSale_OrderEditor(request);
    if (kzEditing(SaleDataSet))
        SaleDataSet.Cancel();
}

void TChannelManagerDMForm::EditSale()
{
    if (!kzHasRows(SaleDataSet))
        return;
    KzSale_OrderEditorRequest request;
    request.DataSet = &SaleDataSet;
    request.EditType = SOETEdit;
    request.Logname = QStringLiteral("channel_sale");
    request.Sale_OrderType = SOTChannel;
    KzSalesFace::get().ShowSale_OrderEditor(request);
    if (kzEditing(SaleDataSet))
        SaleDataSet.Cancel();
}

void TChannelManagerDMForm::DeleteSale()
{
    deleteReviewableDocument(SaleDataSet, QStringLiteral("Sale_Order"), QStringLiteral("Sale_Order_Review"),
                             QStringLiteral("SetSale_OrderForm_DeleteQuery"),
                             QStringLiteral("CustomerManagerDM_DeleteSale_OrderByID"), QStringLiteral("channel_sale"));
}

void TChannelManagerDMForm::ToSale()
{
    if (!kzHasRows(SaleDataSet) || !openWindow(KzMainWindowServices::SalesWindowCommand))
        return;
    KzSalesFace::get().SearchSales(1, kzFieldText(SaleDataSet, QStringLiteral("Sale_Order_SerialNO")));
}

void TChannelManagerDMForm::ConvertContract()
{
    if (!kzHasRows(SaleDataSet))
        return;
    KzQuoteContractFace::get().NewContractbyChannel(
        CurrentPartyID(), channelName(), kzFieldText(SaleDataSet, QStringLiteral("Sale_Order_User")),
        kzFieldText(SaleDataSet, QStringLiteral("Sale_Order_ID")), QString(),
        SaleDataSet.FieldByName(QStringLiteral("Sale_Order_Money")).AsCurrency());
}

void TChannelManagerDMForm::NewConsignment_1()
{
    if (!kzHasRows(SaleDataSet))
        return;
    KzSalesFace::get().NewConsignment_1(kzFieldText(SaleDataSet, QStringLiteral("Sale_Order_SerialNO")), channelName(),
                                        QStringLiteral("channel_consignment"), CurrentPartyID(),
                                        TSelectType::stChannel);
}

// ------------------------------------------------------------ sale returns

void TChannelManagerDMForm::NewSaleback()
{
    if (!kzHasRows(ChannelDataSet))
        return;
    ensureTab(ctsSaleback, SalebackDataSet);
    SalebackDataSet.CheckBrowseMode();
    SalebackDataSet.Append();
    setIf(SalebackDataSet, "Saleback_Order_ID", NewGUIDText());
    setIf(SalebackDataSet, "Cust_ID", CurrentPartyID());
    setIf(SalebackDataSet, "Cust_Name", channelName());
    setIf(SalebackDataSet, "User_Name", DM_ClientForm->User_Name());
    setIf(SalebackDataSet, "Saleback_Order_Review", false);
    setIf(SalebackDataSet, "Saleback_Order_PayMoney", 0);
    KzSalesFace::get().ShowSaleback_OrderEditor(SalebackDataSet, SOETNew, SOTChannel);
    if (kzEditing(SalebackDataSet))
        SalebackDataSet.Cancel();
}

void TChannelManagerDMForm::EditSaleback()
{
    if (!kzHasRows(SalebackDataSet))
        return;
    KzSalesFace::get().ShowSaleback_OrderEditor(SalebackDataSet, SOETEdit, SOTChannel);
    if (kzEditing(SalebackDataSet))
        SalebackDataSet.Cancel();
}

void TChannelManagerDMForm::DeleteSaleback()
{
    deleteReviewableDocument(SalebackDataSet, QStringLiteral("Saleback_Order"), QStringLiteral("Saleback_Order_Review"),
                             QStringLiteral("SalebackManagerForm_DeleteQuery"),
                             QStringLiteral("ChannelManagerDM_DeleteSaleback"), QStringLiteral("channel_saleback"));
}

void TChannelManagerDMForm::ToSaleback()
{
    if (!kzHasRows(SalebackDataSet))
        return;
    KzSalesFace::get().GetSalebackDataBySerialNO(
        kzFieldText(SalebackDataSet, QStringLiteral("Saleback_Order_SerialNO")));
}

// ------------------------------------------------------------------ quotes

void TChannelManagerDMForm::NewQuote()
{
    if (!kzHasRows(ChannelDataSet))
        return;
    ensureTab(ctsQuote, QuoteDataSet);
    QuoteDataSet.CheckBrowseMode();
    QuoteDataSet.Append();
    const QDate today = DM_ClientForm->GetDate();
    setIf(QuoteDataSet, "Quote_ID", NewGUIDText());
    setIf(QuoteDataSet, "Quote_UserName", DM_ClientForm->User_Name());
    setIf(QuoteDataSet, "Quote_CustID", CurrentPartyID());
    setIf(QuoteDataSet, "Quote_Customer", channelName());
    setIf(QuoteDataSet, "Quote_CreateDate", today);
    setIf(QuoteDataSet, "Quote_Date", today);
    setIf(QuoteDataSet, "Quote_Review", false);
    setIf(QuoteDataSet, "Quote_Type", 2);
    KzQuoteEditorRequest request;
    request.DataSet = &QuoteDataSet;
    request.QuoteType = QTNew;
    request.QuoteEditType = qetChannel;
    request.Logname = QStringLiteral("channel_quote");
    KzQuoteContractFace::get().ShowQuoteEditor(request);
    if (kzEditing(QuoteDataSet))
        QuoteDataSet.Cancel();
}

void TChannelManagerDMForm::EditQuote()
{
    if (!kzHasRows(QuoteDataSet))
        return;
    KzQuoteEditorRequest request;
    request.DataSet = &QuoteDataSet;
    request.QuoteType = QTEdit;
    request.QuoteEditType = qetChannel;
    request.Logname = QStringLiteral("channel_quote");
    KzQuoteContractFace::get().ShowQuoteEditor(request);
    if (kzEditing(QuoteDataSet))
        QuoteDataSet.Cancel();
}

void TChannelManagerDMForm::DeleteQuote()
{
    if (!kzHasRows(QuoteDataSet))
        return;
    KzCustomersFace::get().DeleteQuoteByID(QuoteDataSet, QString());
}

void TChannelManagerDMForm::ConvertSale()
{
    if (!kzHasRows(QuoteDataSet) || !QuoteDataSet.FieldByName(QStringLiteral("Quote_Review")).AsBoolean())
        return;
    KzCustomersFace::get().ConvertSaleByQuoteID(kzFieldText(QuoteDataSet, QStringLiteral("Quote_ID")), QString(),
                                                SOTChannel);
}

void TChannelManagerDMForm::ToQuote()
{
    if (!kzHasRows(QuoteDataSet) || !openWindow(KzMainWindowServices::QuoteWindowCommand))
        return;
    KzQuoteContractFace::get().SearchQuotes(2, kzFieldText(QuoteDataSet, QStringLiteral("Quote_SerialNO")));
}

// --------------------------------------------------------------- contracts

void TChannelManagerDMForm::NewContract()
{
    if (!kzHasRows(ChannelDataSet))
        return;
    ensureTab(ctsContract, ContractDataSet);
    ContractDataSet.CheckBrowseMode();
    ContractDataSet.Append();
    setIf(ContractDataSet, "Contract_ID", NewGUIDText());
    setIf(ContractDataSet, "User_Name", DM_ClientForm->User_Name());
    setIf(ContractDataSet, "Contract_Reviewed", false);
    setIf(ContractDataSet, "Cust_ID", CurrentPartyID());
    setIf(ContractDataSet, "Contract_Cust_Name", channelName());
    setIf(ContractDataSet, "Contract_SType", 2);
    KzQuoteContractFace::get().ShowContractEditor(ContractDataSet, crtChannel, cetNew,
                                                  QStringLiteral("channel_contract"));
    if (kzEditing(ContractDataSet))
        ContractDataSet.Cancel();
}

void TChannelManagerDMForm::EditContract()
{
    if (!kzHasRows(ContractDataSet))
        return;
    ContractDataSet.Edit();
    KzQuoteContractFace::get().ShowContractEditor(ContractDataSet, crtChannel, cetEdit,
                                                  QStringLiteral("channel_contract"));
    if (kzEditing(ContractDataSet))
        ContractDataSet.Cancel();
}

void TChannelManagerDMForm::DeleteContract()
{
    if (!kzHasRows(ContractDataSet))
        return;
    if (ContractDataSet.FieldByName(QStringLiteral("Contract_Reviewed")).AsBoolean())
        throw KzError(kzUiText(QStringLiteral("ContractManagerForm_ContractReviewed")));
    deleteReviewableDocument(ContractDataSet, QStringLiteral("Contract"), QStringLiteral("Contract_Reviewed"),
                             QStringLiteral("ContractManagerForm_DeleteContractQuestion"),
                             QStringLiteral("ContractManager_DeleteContract"), QStringLiteral("channel_contract"));
}

void TChannelManagerDMForm::ToContract()
{
    if (!kzHasRows(ContractDataSet) || !openWindow(KzMainWindowServices::ContractWindowCommand))
        return;
    KzQuoteContractFace::get().SearchContracts(kzFieldText(ContractDataSet, QStringLiteral("Contract_SerialNO")));
}

// ------------------------------------------------------------ consignments

void TChannelManagerDMForm::NewConsignment()
{
    if (!kzHasRows(ChannelDataSet))
        return;
    KzSalesFace::get().NewConsignment_2(CurrentPartyID(), channelName(), QStringLiteral("channel_consignment"),
                                        TSelectType::stChannel);
    StartDetailTimer();
}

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
    if (!kzHasRows(ConsignmentDataSet))
        return;
    // The channel deletes the consignment itself, after its own question.
    if (QueryMessage(kzUiText(QStringLiteral("ExpressageManagerForm_DeleteConsignmentQuestion")))
        != KzClientMessages::Yes)
        return;
    if (ConsignmentDataSet.ChangeCount() > 0)
        ConsignmentDataSet.CancelUpdates();
    ConsignmentDataSet.Delete();
    try {
        DM_DataAccessForm->UpdateData(QStringLiteral("Consignment"), QStringLiteral("Consignment_ID"),
                                      {&ConsignmentDataSet}, QStringLiteral("channel_consignment"));
    } catch (...) {
        ConsignmentDataSet.CancelUpdates();
        throw;
    }
}
