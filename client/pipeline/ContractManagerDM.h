#pragma once

#include <QDate>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>

#include "client/core/DM_Root.h"
#include "client/core/KzDataModule.h"
#include "client/faces/ISyncActive.h"
#include "client/faces/KzFace.h"
#include "client/faces/KzPipelineServices.h"
#include "client/faces/KzSalesServices.h"
#include "common/dataset/KzDataSet.h"
#include "common/types/KzMoney.h"

class KzDataSource;
class QTimer;

// The detail pages of the contract window, by kind (the window maps its page
// indexes onto these).
enum TCMTabType { CMSignatory = 0, CMActive = 1, CMActived = 2, CMDocument = 3, CMSales = 4 };

// What the contract window's filter bar holds when a search runs.
struct KzContractFilter
{
    // 0 none, 1 effective, 2 end, 3 signing, 4 review, 5/6 custom dates.
    int dateIndex = 0;
    QDate dateFrom;
    QDate dateTo;
    // 0 all, 1 unreviewed, 2 reviewed.
    int stateIndex = 0;
    QString keyword;
};

// What the data module asks of the contract window. The window may be gone:
// the module then searches with an empty filter and loads details without it.
class IContractManagerWindow
{
public:
    virtual ~IContractManagerWindow() = default;
    virtual KzContractFilter ContractFilter() const = 0;
    virtual TCMTabType GetTabType() const = 0;
    // Re-applies the rights and shows the sale-order tab or hides it (a
    // supplier's contract has none).
    virtual void ContractTypeChanged(TContractType ContractType) = 0;
    virtual bool SalesTabVisible() const = 0;
    // Shows the contracts matching a text (a serial number) in every state
    // and period.
    virtual void Search(const QString &Text) = 0;
};

// What the contract dialog is opened with (the caller has put the row of
// DataSet in insert or edit state).
struct KzContractEditRequest
{
    KzDataSet *DataSet = nullptr;
    TContractType ContractType = crtCustomer;
    TContractEditType EditType = cetNew;
    QString Logname;
    // An existing sale order the new contract is linked to, and the list the
    // link row goes into (saved with the contract in one call).
    QString Sale_Order_ID;
    KzDataSet *SaleDataSet = nullptr;
};

// The contract module's two dialogs. OK saves; Cancel and closing drop the
// row's unsaved changes.
class IKzContractDialogs
{
public:
    virtual ~IKzContractDialogs() = default;
    virtual void ShowContractEdit(const KzContractEditRequest &Request) = 0;
    virtual void ShowContract_SignatoryEdit(KzDataSet &DataSet) = 0;
};

// Answers until the dialogs are installed: keeps a line per call and leaves
// the row as a cancelled dialog would.
class KzContractDialogsStandIn : public IKzContractDialogs
{
public:
    void ShowContractEdit(const KzContractEditRequest &Request) override;
    void ShowContract_SignatoryEdit(KzDataSet &DataSet) override;
    QStringList calls;
};

using KzContractDialogsFace = KzFace<IKzContractDialogs, KzContractDialogsStandIn>;

// The contract list module ("ContractManagerDMForm"): the contracts the user
// may see, the detail list of the window's current page for the current
// contract, every action of the contract window, contracts made for other
// modules, and review (a flag only: no stock or money moves).
class TContractManagerDMForm : public TDM_RootForm, public ISyncActive
{
    Q_OBJECT
public:
    static constexpr const char *RegistryName = "ContractManagerDMForm";
    static constexpr int Timer1DelayMs = 100;

    explicit TContractManagerDMForm(QObject *owner = nullptr);
    ~TContractManagerDMForm() override;

    // The registered module, made on first use (null before a login).
    static TContractManagerDMForm *Instance() { return kzDataModule<TContractManagerDMForm>(); }

    // ---- datasets (FindDataSet answers "ContractDataSet",
    // "Contract_ActiveDataSet", "ContractDocumentDataSet", "ContractSaleDataSet")
    KzDataSet ContractDataSet;
    KzDataSet Contract_SignatoryDataSet;
    KzDataSet Contract_ActiveDataSet; // open or done activities, by the page that loaded them last
    KzDataSet ContractSaleDataSet;
    KzDataSet ContractDocumentDataSet;

    KzDataSource *ContractDataSetDataSource = nullptr;
    KzDataSource *Contract_SignatoryDataSource = nullptr;
    KzDataSource *Contract_ActiveDataSource = nullptr;
    KzDataSource *ContractSaleDataSource = nullptr;
    KzDataSource *ContractDocumentDataSource = nullptr;

    // Single shot: loads the current page's list after the last move.
    QTimer *Timer1 = nullptr;

    // The activity key the next activity save mirrors (at most one set).
    QString InsertActive_ID;
    QString EditActive_ID;
    QString DeleteActive_ID;

    // ---- the window
    void setCM(IContractManagerWindow *window);
    IContractManagerWindow *CM() const;

    // ---- loading
    // From the window's filter bar (an empty filter without a window).
    void Search();
    void Search(const KzContractFilter &Filter);
    void LoadContractDetail(TCMTabType TabType, const QString &Contract_ID);
    // By the current contract's Cust_ID: a customer, else a channel, else a supplier.
    TContractType GetContractType();
    static TContractType ContractTypeOf(const QString &Cust_ID);
    void ClearActiveIDs();

    // ---- contracts made for other modules (each opens the contract dialog)
    void NewContractbyCustomer(const QString &CustID, const QString &CustName, const QString &ContactName,
                               const QString &ASale_Order_ID, const QString &ALogname, const QString &Quote_Order_ID,
                               const KzMoney &Total);
    void NewContractbyChannel(const QString &ChannelID, const QString &ChannelName, const QString &ContactName,
                              const QString &ASale_Order_ID, const QString &Quote_Order_ID, const KzMoney &Total);
    void NewContractbyProvide(const QString &ProvideID, const QString &ProvideName, const QString &ContactName,
                              const QString &Quote_Order_ID, const KzMoney &Total);
    bool NewSaleByQuote(const QString &QuoteSerialNO, const QString &Logname, TContractType ContractType);

    // ---- actions
    void NewContract();
    void EditContract();
    void DeleteContract();
    void ReViewContract();
    void UnReviewContract();
    void ViewQuote();
    void New_Contract_Signatory();
    void Edit_Contract_Signatory();
    void Delete_Contract_Signatory();
    void NewActive();
    void EditActive();
    void DeleteActive();
    void DoneActive();
    void EditActived() { EditActive(); }
    void DeleteActived() { DeleteActive(); }
    void NewSale();
    void EditSale();
    void DeleteSale();
    void NewDocument();
    void ViewDocument();
    void DeleteDocument();

    // The stored review flag of a contract, read with the row locked inside
    // the caller's unit; raises "ContractManagerForm_ContractReviewed" when set.
    static void CheckOrderReviewState(const QString &Contract_ID);

    // ---- ISyncActive and the mirror lists
    KzDataSet *FindDataSet(const QString &Name) override;
    void BeginSyncActive() override;
    void EndSyncActive() override;

    // Stand-ins for tests: a Yes/No question (empty: QueryMessage) and the
    // document picker (empty: the document module's picker; returns the
    // picked Document_File_ID or empty).
    std::function<bool(const QString &question)> Ask;
    std::function<QString()> PickDocument;

private:
    void createDataSources();
    void Timer1Timer();
    void ContractDataSetAfterScroll();
    void Contract_ActiveDataSetAfterPost();
    bool askYes(const char *key) const;
    QString currentContractID() const;
    void appendContract(TContractType ContractType, const QString &PartyID, const QString &PartyName,
                        const QString &ContactName, const QString &Quote_Order_ID, const KzMoney &Total);
    void openContractEditor(TContractType ContractType, TContractEditType EditType, const QString &Logname,
                            const QString &Sale_Order_ID);
    void saveActive();
    void saveReview(bool reviewed);
    // The sale-order editor's request on the contract's sale list (new orders
    // saved with their link row).
    KzSale_OrderEditorRequest saleEditorRequest(int EditType, TContractType ContractType, const QString &Logname);
    void openSaleEditor(int EditType, TContractType ContractType, const QString &Logname);

    IContractManagerWindow *m_cm = nullptr;
    QPointer<QObject> m_cmLife;
    bool m_cmTracked = false;
};
