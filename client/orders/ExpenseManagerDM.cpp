/*
 * Keeps one list of expenses, put together from four queries, and runs the add, edit, delete and
 * review commands on its current row. Adding and editing only prepare that row and hand the
 * dataset itself to the dialog. Deleting and reviewing write to the database here: a unit of work
 * checks the stored row, changes the listed one, sends the update and commits, and only then does
 * SyncExpense pass the change on. When such a unit fails, the list drops its pending change, so it
 * doesn't show something that was never stored.
 */
#include "client/orders/ExpenseManagerDM.h"

#include <QAction>
#include <QScopeGuard>

#include "client/core/DM_Client.h"
#include "client/core/DM_ClientStock.h"
#include "client/core/DM_DataAccess.h"
#include "client/core/KzDataSource.h"
#include "client/core/KzDocumentReview.h"
#include "client/core/KzListedRow.h"
#include "client/core/KzScopeGuard.h"
#include "client/core/KzUiText.h"
#include "client/core/KzUnitOfWork.h"
#include "client/faces/KzCustomersServices.h"
#include "client/faces/KzMainWindowServices.h"
#include "client/kit/KzModuleDialogs.h"
#include "client/widgets/KzCommand.h"
#include "common/dataset/KzDataSetRoutines.h"
#include "common/dataset/KzField.h"
#include "common/packet/DataPacket.h"
#include "common/types/KzError.h"
#include "common/util/KzUtils.h"

namespace {

const QString kExpense = QStringLiteral("Expense");
const QString kExpenseID = QStringLiteral("Expense_ID");
const QString kReviewed = QStringLiteral("Expense_Reviewed");

QString logName()
{
    return QString::fromLatin1(TExpenseManagerDMForm::LogName);
}

// The stored expense is still unreviewed; inside a unit its row stays locked
// until the unit ends, so a review by another user waits or is seen.
void checkStoredUnreviewed(const QString &Expense_ID)
{
    // Anything thrown here leaves the caller's unit before its commit, so the call has to come
    // before the dataset is changed.
    DM_ClientForm->StockServices().CheckOrderReviewState(kReviewed, kExpense, kExpenseID, Expense_ID);
}

// The stored expense as a review reads it; the sale orders' texts say what
// another user changed meanwhile.
const KzReviewedDocument &storedExpense()
{
    static const KzReviewedDocument expense{.Table = kExpense,
                                            .KeyField = kExpenseID,
                                            .ReviewField = kReviewed,
                                            .StateQuery = QStringLiteral("CustomerManagerDM_GetExpense"),
                                            .NotExistedKey = QStringLiteral("SalesManagerForm_OrderIsNotExisted"),
                                            .ReviewedKey = QStringLiteral("SalesManagerForm_OrderIsReviewed"),
                                            .NotReviewedKey = QStringLiteral("SalesManagerForm_OrderIsNotReviewed")};
    return expense;
}

} // namespace

TExpenseManagerDMForm::TExpenseManagerDMForm(QObject *owner) : TDM_RootForm(owner)
{
    setObjectName(QString::fromLatin1(RegistryName));
    ExpenseDataSet.setName(QStringLiteral("ExpenseDataSet"));
    ExpenseDataSource = new KzDataSource(&ExpenseDataSet, this);
    ExpenseDataSource->setObjectName(QStringLiteral("ExpenseDataSource"));
    using DM = TExpenseManagerDMForm;
    // The actions must be registered before the find calls below, which look them up by the second
    // name of each entry.
    m_commands.create<DM>(this,
                          {
                              {"Expense", "Add", &DM::AddExecute},
                              {"Expense", "Edit", &DM::EditExecute},
                              {"Expense", "Delete", &DM::DeleteExecute},
                              {"Expense", "Review", &DM::ReviewExecute},
                          });
    Add = m_commands.find(QStringLiteral("Add"));
    Edit = m_commands.find(QStringLiteral("Edit"));
    Delete = m_commands.find(QStringLiteral("Delete"));
    Review = m_commands.find(QStringLiteral("Review"));
    // Loading here gives the dataset its columns, which AddExecute needs: it does nothing on an
    // inactive dataset.
    kzRunCommand([this] { InitData(); });
}

TExpenseManagerDMForm::~TExpenseManagerDMForm() = default;

// ---------------------------------------------------------------- the list

void TExpenseManagerDMForm::InitData()
{
    load(KzExpenseFilter{}, false);
}

void TExpenseManagerDMForm::Search(const KzExpenseFilter &filter)
{
    load(filter, true);
}

// Builds one set of conditions and runs four queries with it, joining the results into
// ExpenseDataSet. Field conditions and custom parameters travel as parallel lists of names and
// values, so whatever is added to one list must be added to the other at the same position.
void TExpenseManagerDMForm::load(const KzExpenseFilter &filter, bool withKeyword)
{
    QVariantList params;
    QVariantList values;
    // State 1 asks for a reviewed flag of true and state 2 for false; any other number adds no
    // condition, so both kinds are listed.
    if (filter.State == 1 || filter.State == 2) {
        params << kReviewed;
        values << (filter.State == 1);
    }
    // One date alone is ignored. With 3 May and 5 May the conditions are >= 3 May and <= 5 May, so
    // both end days are part of the range.
    if (filter.From.isValid() && filter.To.isValid()) {
        params << QStringLiteral("Expense_Date>=") << QStringLiteral("Expense_Date<=");
        values << DM_ClientForm->GetKzDate(filter.From) << DM_ClientForm->GetKzDate(filter.To);
    }
    const QString custom = TDM_ClientForm::DataScopeParams() + QStringLiteral(",&str");
    QVariantList customValues = DM_ClientForm->DataScopeValues();
    // The keyword belongs to the "&str" name, which stands last in the names, so it must be
    // appended after the scope values.
    customValues << (withKeyword ? filter.Keyword.trimmed() : QString());
    const auto fetch = [&](const char *query, const QVariantList &p, const QVariantList &v) {
        return DM_DataAccessForm->GetData(QString::fromLatin1(query), p, v, custom, customValues);
    };
    // Customers and parties of none take only the expenses without a
    // channel: a channel's expense carries the channel's id in Cust_ID too.
    QVariantList withoutChannelParams = params;
    QVariantList withoutChannelValues = values;
    withoutChannelParams << QStringLiteral("Channel_ID");
    withoutChannelValues << QVariant();

    ExpenseDataSet.DisableControls();
    // The guard turns the controls back on when the function is left, also when a fetch throws
    // halfway.
    const auto enable = qScopeGuard([this] { ExpenseDataSet.EnableControls(); });
    // Only this first call replaces the old rows, so it must stay ahead of the other three. The
    // packet is fetched before appendRows starts, so if this query throws, the previous list is
    // still there.
    appendRows(fetch("ExpenseManagerForm_GetExpense_1", params, values), true);
    appendRows(fetch("ExpenseManagerForm_GetExpense_3", params, values), false);
    appendRows(fetch("ExpenseManagerForm_GetExpense", withoutChannelParams, withoutChannelValues), false);
    appendRows(fetch("ExpenseManagerForm_GetExpense_2", withoutChannelParams, withoutChannelValues), false);
    ExpenseDataSet.First();
}

// The first packet becomes the dataset's content, columns included; later ones are read through a
// temporary dataset and added row by row. Packets of 3, 0, 2 and 1 rows thus give a list of 6. An
// inactive dataset has no columns to append to, so it takes the packet whole even without replace.
void TExpenseManagerDMForm::appendRows(const KzDataPacket &packet, bool replace)
{
    if (replace || !ExpenseDataSet.Active()) {
        ExpenseDataSet.setData(packet);
        return;
    }
    KzDataSet rows;
    rows.setData(packet);
    for (rows.First(); !rows.Eof(); rows.Next())
        ExpenseDataSet.AppendUnlogged(rows.CurrentValues());
}

// ---------------------------------------------------------------- commands

void TExpenseManagerDMForm::showEditor(TExpenseType kind)
{
    // The editing request holds a reference to the module's own dataset, not a copy, so what the
    // dialog saves or cancels is the listed row itself.
    KzExpenseEditing editing{ExpenseDataSet, kind, logName()};
    kzModuleDialogs().ask(editing);
}

void TExpenseManagerDMForm::AddExecute()
{
    if (!ExpenseDataSet.Active())
        return;
    ExpenseDataSet.Append();
    // The key is made on the client, so the row can be identified before it is first saved.
    ExpenseDataSet.FieldByName(kExpenseID).setAsString(NewGUIDText());
    ExpenseDataSet.FieldByName(QStringLiteral("Expense_Date")).setValue(DM_ClientForm->GetDate());
    ExpenseDataSet.FieldByName(QStringLiteral("User_ID")).setAsString(DM_ClientForm->User_ID());
    ExpenseDataSet.FieldByName(QStringLiteral("User_Name")).setAsString(DM_ClientForm->User_Name());
    ExpenseDataSet.FieldByName(kReviewed).setValue(false);
    ExpenseDataSet.FieldByName(QStringLiteral("Expense_Money")).setValue(0);
    showEditor(etCustomer);
}

// Appends a row filled from the order and opens it in the dialog. With an empty Cust_ID and a
// Channel_ID of "7" the kind is etChannel; with both empty it is etProvide.
void TExpenseManagerDMForm::AddExpenseByOrderID(const QString &AOrderID, const QString &Cust_ID,
                                                const QString &Cust_Name, const QString &Provide_ID,
                                                const QString &Channel_ID)
{
    // Another module may call this while the list isn't loaded; the row needs the columns first.
    if (!ExpenseDataSet.Active())
        InitData();
    ExpenseDataSet.Append();
    ExpenseDataSet.FieldByName(kExpenseID).setAsString(NewGUIDText());
    // An id the order does not have stays null: the lists tell a channel's
    // expense by a Channel_ID that is not null.
    const auto setId = [this](const char *field, const QString &value) {
        if (!value.isEmpty())
            ExpenseDataSet.FieldByName(QString::fromLatin1(field)).setAsString(value);
    };
    setId("Cust_ID", Cust_ID);
    setId("Channel_ID", Channel_ID);
    // A supplier's id goes into the same field as a customer's, which is why PartyKindOfCurrent
    // tries Cust_ID against both.
    setId("Cust_ID", Provide_ID);
    ExpenseDataSet.FieldByName(QStringLiteral("Cust_Name")).setAsString(Cust_Name);
    ExpenseDataSet.FieldByName(QStringLiteral("Expense_Date")).setValue(DM_ClientForm->GetDate());
    ExpenseDataSet.FieldByName(QStringLiteral("User_ID")).setAsString(DM_ClientForm->User_ID());
    ExpenseDataSet.FieldByName(QStringLiteral("User_Name")).setAsString(DM_ClientForm->User_Name());
    ExpenseDataSet.FieldByName(kReviewed).setValue(false);
    ExpenseDataSet.FieldByName(QStringLiteral("Expense_Money")).setValue(0);
    ExpenseDataSet.FieldByName(QStringLiteral("Order_ID")).setAsString(AOrderID);
    // The kind by what the order gave: a supplier's order passes only the
    // supplier.
    showEditor(!Cust_ID.isEmpty() ? etCustomer : !Channel_ID.isEmpty() ? etChannel : etProvide);
}

// Works out the kind by asking which lookup knows the stored id, in a fixed order: customer,
// supplier, channel. A channel's expense has the channel's id in Cust_ID too, so it gets to the
// last test only when that id names no customer or supplier. An expense whose ids give no name at
// all is etNull.
TExpenseType TExpenseManagerDMForm::PartyKindOfCurrent()
{
    const QString custId = kzFieldText(ExpenseDataSet, QStringLiteral("Cust_ID"));
    const QString channelId = kzFieldText(ExpenseDataSet, QStringLiteral("Channel_ID"));
    if (!custId.isEmpty() && !DM_ClientForm->GetCust_NameByID(custId).isEmpty())
        return etCustomer;
    if (!custId.isEmpty() && !DM_ClientForm->GetProvide_NameByID(custId).isEmpty())
        return etProvide;
    if (!channelId.isEmpty() && !DM_ClientForm->GetChannel_NameByID(channelId).isEmpty())
        return etChannel;
    return etNull;
}

void TExpenseManagerDMForm::EditExecute()
{
    if (!kzHasRows(ExpenseDataSet))
        return;
    const TExpenseType kind = PartyKindOfCurrent();
    ExpenseDataSet.Edit();
    showEditor(kind);
}

void TExpenseManagerDMForm::DeleteExecute()
{
    // The listed flag gives a quick refusal without a question; the check inside the unit decides
    // on the stored one.
    if (!kzHasRows(ExpenseDataSet) || ExpenseDataSet.FieldByName(kReviewed).AsBoolean())
        return;
    if (QueryMessage(kzUiText(QStringLiteral("ExpenseManagerForm_DeleteQuestion"))) != KzClientMessages::Yes)
        return;
    // Read before the delete, because afterwards the current row is no longer this expense, and
    // SyncExpense still needs the id.
    const QString id = kzFieldText(ExpenseDataSet, kExpenseID);
    {
        // Declared before the unit and so destroyed after it: on an exception the unit has already
        // ended when the list is restored.
        const KzRestoreOnFailure onFailure([&] { ExpenseDataSet.CancelUpdates(); });
        KzUnitOfWork work(*DM_DataAccessForm);
        // Another user may have reviewed it since the list was read.
        checkStoredUnreviewed(id);
        ExpenseDataSet.Delete();
        DM_DataAccessForm->UpdateData(kExpense, kExpenseID, {&ExpenseDataSet}, logName());
        work.commit();
    }
    // Stands outside the block so that it runs only after the commit; an exception above skips it,
    // and other lists are not told of a delete that didn't happen.
    KzCustomersFace::get().SyncExpense(kExpenseID, id, ExpenseDataSet, usDeleted);
}

// Turns the review flag of the current expense over. A listed false asks the review question, is
// checked with true as the new state, and stores true with date and user name; a listed true does
// the reverse and empties both fields.
void TExpenseManagerDMForm::ReviewExecute()
{
    if (!kzHasRows(ExpenseDataSet))
        return;
    // The hidden menu item is not the only guard: the command is refused to
    // a group without the review right whichever way it is reached.
    kzCheckReviewRight(QStringLiteral("rcExpenseReview"));
    const bool reviewed = ExpenseDataSet.FieldByName(kReviewed).AsBoolean();
    const QString question = reviewed ? QStringLiteral("ExpenseManagerForm_UnReviewQuestion")
                                      : QStringLiteral("ExpenseManagerForm_ReviewQuestion");
    if (QueryMessage(kzUiText(question)) != KzClientMessages::Yes)
        return;
    const QString id = kzFieldText(ExpenseDataSet, kExpenseID);
    {
        const KzRestoreOnFailure onFailure([&] {
            // The list shows what is stored, the row as another user left it
            // (or gone), before the user hears why nothing changed.
            ExpenseDataSet.CancelUpdates();
            // Comes after CancelUpdates, so the fresh row is not laid over a half-made edit. The
            // id is captured by reference and is declared outside the block, so it outlives the
            // guard.
            refreshRow(id);
        });
        KzUnitOfWork work(*DM_DataAccessForm);
        // The stored flag decides, read with the row held: the list may be
        // older than another user's review, unreview or delete.
        KzDataAccessStockData data(*DM_DataAccessForm);
        kzCheckReviewState(data, storedExpense(), id, !reviewed);
        ExpenseDataSet.Edit();
        ExpenseDataSet.FieldByName(kReviewed).setValue(!reviewed);
        if (reviewed) {
            ExpenseDataSet.FieldByName(QStringLiteral("Expense_ReviewDate")).Clear();
            ExpenseDataSet.FieldByName(QStringLiteral("Expense_ReviewUserName")).Clear();
        } else {
            ExpenseDataSet.FieldByName(QStringLiteral("Expense_ReviewDate")).setValue(DM_ClientForm->GetDate());
            ExpenseDataSet.FieldByName(QStringLiteral("Expense_ReviewUserName"))
                .setAsString(DM_ClientForm->User_Name());
        }
        // Closes the edit begun above, so the changed row is complete before UpdateData is given
        // the dataset.
        ExpenseDataSet.Post();
        DM_DataAccessForm->UpdateData(kExpense, kExpenseID, {&ExpenseDataSet}, logName());
        work.commit();
    }
    KzCustomersFace::get().SyncExpense(kExpenseID, id, ExpenseDataSet, usModified);
}

// Asks the same four queries as the list, in the same order, but for one key, and stops at the
// first that returns a row. If none does, the packet handed on is empty and the row leaves the
// list.
void TExpenseManagerDMForm::refreshRow(const QString &Expense_ID)
{
    // A failure here leaves the row as it was: the refusal is what the user
    // is to hear of.
    try {
        const QString custom = TDM_ClientForm::DataScopeParams() + QStringLiteral(",&str");
        QVariantList customValues = DM_ClientForm->DataScopeValues();
        // The queries take the same custom parameters as in load, so the "&str" place must be
        // filled although no keyword is wanted here.
        customValues << QString();
        KzDataPacket stored;
        for (const char *query : {"ExpenseManagerForm_GetExpense_1", "ExpenseManagerForm_GetExpense_3",
                                  "ExpenseManagerForm_GetExpense", "ExpenseManagerForm_GetExpense_2"}) {
            QVariantList params{kExpenseID};
            QVariantList values{Expense_ID};
            // As the list reads them: customers and parties of none without
            // a channel.
            if (qstrcmp(query, "ExpenseManagerForm_GetExpense") == 0
                || qstrcmp(query, "ExpenseManagerForm_GetExpense_2") == 0) {
                params << QStringLiteral("Channel_ID");
                values << QVariant();
            }
            stored = DM_DataAccessForm->GetData(QString::fromLatin1(query), params, values, custom, customValues);
            if (!stored.rows.isEmpty())
                break;
        }
        kzRefreshListedRow(ExpenseDataSet, kExpenseID, Expense_ID, stored);
    } catch (const KzError &e) {
        qWarning("KzClient: reloading an expense: %s", qUtf8Printable(e.message()));
    }
}

// The link is tested again after the command, because the command may not have opened a window; in
// that case nothing is shown.
void TExpenseManagerDMForm::ViewExpenseByOrderID(const QString &AOrderID)
{
    if (!Window)
        KzMainWindowServices::ClickCommand(KzMainWindowServices::ExpenseWindowCommand);
    if (Window)
        Window->ShowOrderExpenses(AOrderID);
}

// ---------------------------------------------------------------- mirroring

KzDataSet *TExpenseManagerDMForm::FindDataSet(const QString &Name)
{
    return Name.compare(QLatin1String("ExpenseDataSet"), Qt::CaseInsensitive) == 0 ? &ExpenseDataSet : nullptr;
}

// Detaches the list from its data source, so whatever is bound to the source doesn't follow each
// row change during mirroring. EndSyncActive must follow, or the source stays without a dataset.
void TExpenseManagerDMForm::BeginSyncActive()
{
    ExpenseDataSource->setDataSet(nullptr);
}

void TExpenseManagerDMForm::EndSyncActive()
{
    ExpenseDataSource->setDataSet(&ExpenseDataSet);
}
