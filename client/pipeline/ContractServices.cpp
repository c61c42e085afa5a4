/*
 * Carries out the contract and quotation requests of other modules by passing them to the contract
 * data module, the dialogs or an open window. Contract requests go through
 * TContractManagerDMForm::Instance(), and quotation searches through the open quotation window;
 * when the one needed is not there, the request is dropped without an error. The object keeps no
 * state of its own, and kzSetQuoteContractServices has to run before callers of the face reach it.
 */
#include "client/pipeline/ContractServices.h"

#include "client/faces/KzMainWindowServices.h"
#include "client/pipeline/ContractManagerDM.h"
#include "client/pipeline/QuoteManager.h"
#include "client/pipeline/SetQuote.h"

void KzQuoteContractServices::ShowQuoteEditor(const KzQuoteEditorRequest &request)
{
    kzShowQuoteEditor(request);
}

void KzQuoteContractServices::ShowContractEditor(KzDataSet &DataSet, TContractType ContractType,
                                                 TContractEditType EditType, const QString &Logname)
{
    // The sale order fields keep their empty defaults, so a contract opened this way is saved
    // without a link row. The request holds only the dataset's address.
    KzContractEditRequest request;
    request.DataSet = &DataSet;
    request.ContractType = ContractType;
    request.EditType = EditType;
    request.Logname = Logname;
    KzContractDialogsFace::get().ShowContractEdit(request);
}

void KzQuoteContractServices::NewContractbyCustomer(const QString &CustID, const QString &CustName,
                                                    const QString &ContactName, const QString &ASale_Order_ID,
                                                    const QString &ALogname, const QString &Quote_Order_ID,
                                                    const KzMoney &Total)
{
    if (TContractManagerDMForm *dm = TContractManagerDMForm::Instance())
        dm->NewContractbyCustomer(CustID, CustName, ContactName, ASale_Order_ID, ALogname, Quote_Order_ID, Total);
}

void KzQuoteContractServices::NewContractbyChannel(const QString &ChannelID, const QString &ChannelName,
                                                   const QString &ContactName, const QString &ASale_Order_ID,
                                                   const QString &Quote_Order_ID, const KzMoney &Total)
{
    if (TContractManagerDMForm *dm = TContractManagerDMForm::Instance())
        dm->NewContractbyChannel(ChannelID, ChannelName, ContactName, ASale_Order_ID, Quote_Order_ID, Total);
}

void KzQuoteContractServices::SearchContracts(const QString &Text)
{
    TContractManagerDMForm *dm = TContractManagerDMForm::Instance();
    if (!dm)
        return;
    // An open window runs the search itself. Without one the default filter, date 0 and state 0,
    // leaves just the keyword to narrow the list.
    if (IContractManagerWindow *window = dm->CM()) {
        window->Search(Text);
        return;
    }
    KzContractFilter filter;
    filter.keyword = Text;
    dm->Search(filter);
}

void KzQuoteContractServices::ViewQuote(const QString &Quote_SerialNO)
{
    // Only a user who has the quotation window sees the quotation.
    using namespace KzMainWindowServices;
    if (!CommandShown(QuoteWindowCommand))
        return;
    // The command comes first because openWindow is then asked for the window it brings up; the
    // null check covers a window that did not open.
    ClickCommand(QuoteWindowCommand);
    if (TQuoteManagerForm *window = TQuoteManagerForm::openWindow())
        window->ShowQuoteBySerialNO(Quote_SerialNO);
}

void KzQuoteContractServices::SearchQuotes(int SourceKind, const QString &Text)
{
    // Only an open window searches: the caller opened it first when the user
    // has it.
    if (TQuoteManagerForm *window = TQuoteManagerForm::openWindow())
        window->Search(SourceKind, Text);
}

void kzSetQuoteContractServices()
{
    // Static because the face is given its address; a second call installs the same object again.
    static KzQuoteContractServices services;
    KzQuoteContractFace::install(&services);
}
