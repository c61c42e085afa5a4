#pragma once

#include "client/faces/KzFace.h"

#include <QString>
#include <QStringList>

// What the client's core and main window call of the sales pipeline module. The
// module installs its implementation when it registers; the stand-in below
// answers the tests of callers.

// The kinds of project windows, as Project.Project_Type stores them.
enum TManagerType { mtChance = 0, mtProject = 1, mtSaleAfter = 2 };

class IKzPipelineServices
{
public:
    virtual ~IKzPipelineServices() = default;
    // Opens (or brings forward) the project window of the kind and positions
    // it on the project (none for an empty ID).
    virtual void CreateByID(const QString &className, const QString &projectId, TManagerType type) = 0;
};

// Answers the tests of callers: does nothing of its own and keeps a line per
// call.
class KzPipelineServicesStandIn : public IKzPipelineServices
{
public:
    void CreateByID(const QString &className, const QString &projectId, TManagerType type) override;
    QStringList calls;
};

// The installed implementation, or the stand-in (see KzFace).
using KzPipelineFace = KzFace<IKzPipelineServices, KzPipelineServicesStandIn>;

// ---- project and forecast dialogs
// The pipeline module's opportunity and project dialog (TProjectEditForm) and
// its forecast dialog (TSalesForecastEditForm), which other modules show
// modally over their own dataset positioned on the row (appended, or to
// edit); the dataset's events check and save. Without the module's dialogs
// (the tests of callers), the stand-in keeps a line per call and shows the
// placeholder a test installed, or leaves the row as a dialog closed without
// OK would.
#include <functional>

class KzDataSet;
class QObject;

// A dialog's lookup buttons: the button (or grid) and its lookup key.
using KzEditLookupHandler = std::function<void(QObject *Sender, const QString &LookupKey)>;

class IKzProjectDialogs
{
public:
    virtual ~IKzProjectDialogs() = default;
    virtual void ShowProjectEdit(KzDataSet &DataSet, TManagerType ManagerType, KzEditLookupHandler EditLookup) = 0;
    virtual void ShowSalesForecastEdit(KzDataSet &DataSet, KzEditLookupHandler EditLookup) = 0;
};

class KzProjectDialogsStandIn : public IKzProjectDialogs
{
public:
    // The placeholder shown for a dialog of the class (empty: none).
    using Placeholder = std::function<void(const QString &className, KzDataSet &DataSet, TManagerType ManagerType)>;

    void ShowProjectEdit(KzDataSet &DataSet, TManagerType ManagerType, KzEditLookupHandler EditLookup) override;
    void ShowSalesForecastEdit(KzDataSet &DataSet, KzEditLookupHandler EditLookup) override;
    Placeholder placeholder;
    QStringList calls;
};

// The installed implementation, or the stand-in (see KzFace).
using KzProjectDialogsFace = KzFace<IKzProjectDialogs, KzProjectDialogsStandIn>;
// ---- end of project and forecast dialogs

// ---- quotes and contracts
// What the customer module calls of the quote and contract side of the
// pipeline module: the quote editor, the contract dialog, a contract made
// from a sale order, and the searches of the quote and contract windows.
#include <functional>

#include "common/types/KzMoney.h"

class KzDataSet;

// How the quote editor opens a quote; a reviewed quote opens read-only
// whatever the caller asked.
enum TQuoteType { QTNew = 0, QTEdit = 1, QTReadOnly = 2 };
// Whose quote it is, as Quote.Quote_Type stores it.
enum TQuoteEditType { qetCustomer = 0, qetProvide = 1, qetChannel = 2 };

// What the quote editor (TSetQuoteForm) is opened with: bound to DataSet,
// whose current row is the appended or edited quote.
struct KzQuoteEditorRequest
{
    KzDataSet *DataSet = nullptr;
    TQuoteType QuoteType = QTNew;
    QString Logname;
    TQuoteEditType QuoteEditType = qetCustomer;
    // The warehouse to show in its box (the stock-limit window's choice),
    // empty for none.
    QString FStorageID;
    // The quote a renewal copies (its lines come along with new keys), empty
    // for none.
    QString ReNewID;
    // Lines prepared by the caller (the stock-limit window's shortages),
    // taken as the editor's lines; null for the quote's stored lines.
    KzDataSet *Lines = nullptr;
};
// Whose contract the contract dialog edits.
enum TContractType { crtCustomer = 0, crtProvide = 1, crtChannel = 2 };
enum TContractEditType { cetNew, cetEdit };

class IKzQuoteContractServices
{
public:
    virtual ~IKzQuoteContractServices() = default;
    // TSetQuoteForm modally on the request's dataset; the editor saves the
    // quote and its lines.
    virtual void ShowQuoteEditor(const KzQuoteEditorRequest &request) = 0;
    // A customer's quote on the current row of DataSet.
    void ShowQuoteEditor(KzDataSet &DataSet, TQuoteType QuoteType, const QString &Logname)
    {
        KzQuoteEditorRequest request;
        request.DataSet = &DataSet;
        request.QuoteType = QuoteType;
        request.Logname = Logname;
        ShowQuoteEditor(request);
    }
    // TContractEditForm modally on the current row of DataSet; the dialog
    // posts and saves it.
    virtual void ShowContractEditor(KzDataSet &DataSet, TContractType ContractType, TContractEditType EditType,
                                    const QString &Logname) = 0;
    // The contract module ("ContractManagerDMForm", made when needed) makes a
    // customer's contract tied to a sale order and opens its dialog.
    virtual void NewContractbyCustomer(const QString &CustID, const QString &CustName, const QString &ContactName,
                                       const QString &ASale_Order_ID, const QString &ALogname,
                                       const QString &Quote_Order_ID, const KzMoney &Total) = 0;
    // The same for a channel's contract.
    virtual void NewContractbyChannel(const QString &ChannelID, const QString &ChannelName, const QString &ContactName,
                                      const QString &ASale_Order_ID, const QString &Quote_Order_ID,
                                      const KzMoney &Total) = 0;
    // TContractManagerForm.Search on the open contract window.
    virtual void SearchContracts(const QString &Text) = 0;
    // Opens the quote window (when the user has it) on the quote of that
    // number.
    virtual void ViewQuote(const QString &Quote_SerialNO) = 0;
    // TQuoteManagerForm.Search on the open quote window (source 0 customer).
    virtual void SearchQuotes(int SourceKind, const QString &Text) = 0;
};

// The quote data module as registered under "QuoteManagerDMForm".
class IQuoteManagerDM
{
public:
    static constexpr const char *RegistryName = "QuoteManagerDMForm";
    virtual ~IQuoteManagerDM() = default;
    virtual KzDataSet &QuoteDataSet() = 0;
};

// The pipeline module's implementation; the face has no stand-in (see
// KzFace): tests of callers install a recorder (client/testsupport/FaceRecorders.h).
using KzQuoteContractFace = KzFace<IKzQuoteContractServices>;
// ---- end of quotes and contracts
