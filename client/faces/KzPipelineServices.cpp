#include "client/faces/KzPipelineServices.h"

#include <QVariant>

void KzPipelineServicesStandIn::CreateByID(const QString &className, const QString &projectId, TManagerType type)
{
    calls.append(QStringLiteral("CreateByID") + QLatin1Char(' ') + QVariant(className).toString() + QLatin1Char(' ')
                 + QVariant(projectId).toString() + QLatin1Char(' ') + QString::number(int(type)));
}

// ---- quotes and contracts
#include "common/dataset/KzDataSet.h"

namespace {

QString callLine(const QString &name, const QStringList &args)
{
    return name + QLatin1Char(' ') + args.join(QLatin1Char(' '));
}

// Closed without saving: the row the dialog was opened on is dropped.
void cancelRow(KzDataSet &DataSet)
{
    if (DataSet.State() == KzDataSetState::Insert || DataSet.State() == KzDataSetState::Edit)
        DataSet.Cancel();
}

} // namespace

void KzQuoteContractServicesStandIn::ShowQuoteEditor(const KzQuoteEditorRequest &request)
{
    calls.append(
        callLine(QStringLiteral("ShowQuoteEditor"), {QString::number(int(request.QuoteType)), request.Logname}));
    if (presenter)
        presenter(QStringLiteral("TSetQuoteForm"));
    if (request.DataSet)
        cancelRow(*request.DataSet);
}

void KzQuoteContractServicesStandIn::ShowContractEditor(KzDataSet &DataSet, TContractType ContractType,
                                                        TContractEditType EditType, const QString &Logname)
{
    calls.append(callLine(QStringLiteral("ShowContractEditor"),
                          {QString::number(int(ContractType)), QString::number(int(EditType)), Logname}));
    if (presenter)
        presenter(QStringLiteral("TContractEditForm"));
    cancelRow(DataSet);
}

void KzQuoteContractServicesStandIn::NewContractbyCustomer(const QString &CustID, const QString &CustName,
                                                           const QString &ContactName, const QString &ASale_Order_ID,
                                                           const QString &ALogname, const QString &Quote_Order_ID,
                                                           const KzMoney &Total)
{
    calls.append(callLine(QStringLiteral("NewContractbyCustomer"),
                          {CustID, CustName, ContactName, ASale_Order_ID, ALogname, Quote_Order_ID, Total.toString()}));
    if (presenter)
        presenter(QStringLiteral("TContractEditForm"));
}

void KzQuoteContractServicesStandIn::NewContractbyChannel(const QString &ChannelID, const QString &ChannelName,
                                                          const QString &ContactName, const QString &ASale_Order_ID,
                                                          const QString &Quote_Order_ID, const KzMoney &Total)
{
    calls.append(callLine(QStringLiteral("NewContractbyChannel"),
                          {ChannelID, ChannelName, ContactName, ASale_Order_ID, Quote_Order_ID, Total.toString()}));
    if (presenter)
        presenter(QStringLiteral("TContractEditForm"));
}

void KzQuoteContractServicesStandIn::ViewQuote(const QString &Quote_SerialNO)
{
    calls.append(callLine(QStringLiteral("ViewQuote"), {Quote_SerialNO}));
}

void KzQuoteContractServicesStandIn::SearchContracts(const QString &Text)
{
    calls.append(callLine(QStringLiteral("SearchContracts"), {Text}));
}

void KzQuoteContractServicesStandIn::SearchQuotes(int SourceKind, const QString &Text)
{
    calls.append(callLine(QStringLiteral("SearchQuotes"), {QString::number(SourceKind), Text}));
}

// ---- end of quotes and contracts
