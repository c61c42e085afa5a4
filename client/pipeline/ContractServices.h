#pragma once

#include "client/faces/KzPipelineServices.h"

// The quote-and-contract face: the contract dialog, the contracts other
// modules make, the contract window's search, and the quotation window's
// number and text searches.
class KzQuoteContractServices : public IKzQuoteContractServices
{
public:
    using IKzQuoteContractServices::ShowQuoteEditor;
    void ShowQuoteEditor(const KzQuoteEditorRequest &request) override;
    void ShowContractEditor(KzDataSet &DataSet, TContractType ContractType, TContractEditType EditType,
                            const QString &Logname) override;
    void NewContractbyCustomer(const QString &CustID, const QString &CustName, const QString &ContactName,
                               const QString &ASale_Order_ID, const QString &ALogname, const QString &Quote_Order_ID,
                               const KzMoney &Total) override;
    void NewContractbyChannel(const QString &ChannelID, const QString &ChannelName, const QString &ContactName,
                              const QString &ASale_Order_ID, const QString &Quote_Order_ID,
                              const KzMoney &Total) override;
    void SearchContracts(const QString &Text) override;
    void ViewQuote(const QString &Quote_SerialNO) override;
    void SearchQuotes(int SourceKind, const QString &Text) override;
};

// Installs the contract services into the quote-and-contract face.
void kzSetQuoteContractServices();
