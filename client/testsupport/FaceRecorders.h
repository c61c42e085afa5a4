#pragma once

#include <QString>
#include <QStringList>

#include <functional>

#include "client/faces/KzDocumentServices.h"
#include "client/faces/KzPipelineServices.h"
#include "client/faces/KzSalesServices.h"

class KzDataSet;

// Test doubles for faces whose module is not linked into a test (or whose
// calls a test wants to see rather than run): each keeps a line per call
// ("Name arg arg …"), lets `presenter` look at the dialog's class and bound row,
// and leaves a row an editor was opened on as a closed editor would
// (cancelled). Install one with KzFaceInstall for the test's scope.
class KzFaceRecorder
{
public:
    QStringList calls;
    std::function<void(const QString &className)> presenter;

protected:
    void record(const QString &name, const QStringList &args = {});
    void showDialog(const QString &className, KzDataSet *DataSet);
};

// Installs an implementation into Face for the scope's life; the one
// installed before comes back at its end.
template <class Face, class Interface>
class KzFaceInstall
{
public:
    explicit KzFaceInstall(Interface &implementation) : m_previous(Face::installed() ? &Face::get() : nullptr)
    {
        Face::install(&implementation);
    }
    ~KzFaceInstall() { Face::install(m_previous); }
    KzFaceInstall(const KzFaceInstall &) = delete;
    KzFaceInstall &operator=(const KzFaceInstall &) = delete;

private:
    Interface *m_previous;
};

// The sales face. The checks of stored orders and returns and the deletion of
// returns are recorded and then handed to `stored` when a test set one (the
// orders module's own services), so a caller's unit sees the database's
// answer.
class KzSalesServicesRecorder : public IKzSalesServices, public KzFaceRecorder
{
public:
    IKzSalesServices *stored = nullptr;

    void ShowSale_OrderEditor(const KzSale_OrderEditorRequest &request) override;
    void CheckSale_OrderReviewState(const QString &Sale_Order_ID) override;
    void SearchSales(int SourceKind, const QString &Text) override;
    void ShowSaleback_OrderEditor(KzDataSet &DataSet, TSale_OrderEditType EditType, TSale_OrderType Type) override;
    void CheckSalebackReviewState(const QString &Saleback_Order_ID) override;
    void DeleteSaleback(KzDataSet &Deleted) override;
    void GetSalebackDataBySerialNO(const QString &SerialNO) override;
    void ShowExpenseEditor(KzDataSet &DataSet, TExpenseType ExpenseType, const QString &Logname) override;
    void AddExpenseByOrderID(const QString &AOrderID, const QString &Cust_ID, const QString &Cust_Name,
                             const QString &Provide_ID, const QString &Channel_ID) override;
    void ViewExpenseByOrderID(const QString &AOrderID) override;
    void NewConsignment_1(const QString &BillNO, const QString &ACust_Name, const QString &ALogname,
                          const QString &ACust_ID, TSelectType ASelectType) override;
    void NewConsignment_2(const QString &ACust_ID, const QString &ACust_Name, const QString &ALogname,
                          TSelectType ASelectType) override;
    void EditConsignment_1(const QString &Expressage_ID, const QString &Consignment_ID,
                           const QString &ALogname) override;
    bool DeleteConsignment_1(const QString &Consignment_ID) override;
};

// The sales face answered by a recorder for the scope's life.
struct KzSalesRecording
{
    KzSalesServicesRecorder recorder;
    KzFaceInstall<KzSalesFace, IKzSalesServices> installed{recorder};
};

// The quote-and-contract face: editors, the contracts other modules make, the
// windows' searches. The quote editor's requests are kept whole.
class KzQuoteContractServicesRecorder : public IKzQuoteContractServices, public KzFaceRecorder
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

    QList<KzQuoteEditorRequest> quoteRequests;
};

// The quote-and-contract face answered by a recorder for the scope's life.
struct KzQuoteContractRecording
{
    KzQuoteContractServicesRecorder recorder;
    KzFaceInstall<KzQuoteContractFace, IKzQuoteContractServices> installed{recorder};
};

// The document picker: hands back `answer` (a Document_File_ID, or "" for
// nothing chosen) and keeps a line per call.
class KzDocumentServicesRecorder : public IKzDocumentServices, public KzFaceRecorder
{
public:
    QString SearchDocumentFile() override;
    QString answer;
};

// The documents face answered by a recorder for the scope's life.
struct KzDocumentRecording
{
    KzDocumentServicesRecorder recorder;
    KzFaceInstall<KzDocumentFace, IKzDocumentServices> installed{recorder};
};
