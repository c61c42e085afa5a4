/*
 * Keeps the list of storage transfers and the lines of the current one, and runs the commands on
 * that transfer. Most of the work is passed to m_list, which fills both data sets, asks the
 * questions and calls back with the transfer's id; this module supplies what is particular to
 * transfers. New and edit put the list's row into insert or edit state, hand it to the editor and
 * then reload the lines. Review and unreview build a short-lived KzProduct_RedressalReview inside
 * the callback, and that object moves the stock.
 */
#include "client/products/Product_RedressalManagerDM.h"

#include <QAction>
#include <QDateTime>
#include <QTimer>

#include "client/core/DM_Client.h"
#include "client/core/DM_ClientStock.h"
#include "client/core/DM_DataAccess.h"
#include "client/core/KzUiText.h"
#include "client/core/KzWhereParams.h"
#include "client/kit/KzModuleDialogs.h"
#include "client/products/Product_RedressalReview.h"
#include "client/widgets/KzCommand.h"
#include "common/dataset/KzDataSetRoutines.h"
#include "common/dataset/KzField.h"
#include "common/util/KzUtils.h"

// m_list works on MainDataSet and DetailDataSet by reference, so it has to stay declared after
// them in the class: members are built in that order and destroyed in reverse. The callback lets
// m_list load the lines through LoadDetail once its delay has passed.
TProduct_RedressalManagerDMForm::TProduct_RedressalManagerDMForm(QObject *owner)
    : TDM_RootForm(owner), m_list(*this, MainDataSet, DetailDataSet,
                                  {.Kind = &KzProduct_RedressalReview::Kind(),
                                   .ListName = QStringLiteral("Main"),
                                   .LinesName = QStringLiteral("Detail"),
                                   .DateField = QStringLiteral("Product_Redressal_Date"),
                                   // The state box: 0 unreviewed, 1 reviewed, 2 all.
                                   .UnreviewedState = 0,
                                   .ReviewedState = 1,
                                   .LinesDelayMs = Timer1DelayMs},
                                  [this] { LoadDetail(); })
{
    setObjectName(QString::fromLatin1(RegistryName));
    // These point to objects m_list made. The window finds its sources through these members, so
    // they are set before the constructor ends.
    MainDataSource = m_list.ListSource;
    DetailDataSource = m_list.LinesSource;
    Timer1 = m_list.Timer;

    using DM = TProduct_RedressalManagerDMForm;
    // Review goes through a lambda because ReviewExecute returns an outcome while the other
    // methods return nothing. Run as a command, the outcome is dropped; the window calls the
    // method itself to get it.
    m_commands.create<DM>(this,
                          {
                              {"Redressal", "New", &DM::NewExecute},
                              {"Redressal", "Edit", &DM::EditExecute},
                              {"Redressal", "Delete", &DM::DeleteExecute},
                              {.category = "Redressal", .name = "Review", .run = [this] { ReviewExecute(); }},
                              {"Redressal", "UnReview", &DM::UnReviewExecute},
                          });
    // Looked up by the names registered just above, so a renamed command has to be renamed here
    // and in the window's menu as well.
    New = m_commands.find(QStringLiteral("New"));
    Edit = m_commands.find(QStringLiteral("Edit"));
    Delete = m_commands.find(QStringLiteral("Delete"));
    Review = m_commands.find(QStringLiteral("Review"));
    UnReview = m_commands.find(QStringLiteral("UnReview"));
    // A virtual call in a constructor reaches this class's own version, even when a derived class
    // overrides it.
    InitData();
}

TProduct_RedressalManagerDMForm::~TProduct_RedressalManagerDMForm() = default;

// ---------------------------------------------------------------- the lists

void TProduct_RedressalManagerDMForm::InitData()
{
    TDM_RootForm::InitData();
    m_list.clear();
}

void TProduct_RedressalManagerDMForm::Search(const KzDocumentFilter &filter)
{
    // The keyword goes in trimmed, so " A12 " searches as "A12" and one of blanks only as an empty
    // one. The filter itself is passed on unchanged.
    m_list.search(filter, SOTCustomer, filter.Keyword.trimmed());
}

// Reached in two ways: from m_list's callback when the current transfer changes, and directly
// after the editor closes, without the delay.
void TProduct_RedressalManagerDMForm::LoadDetail()
{
    m_list.loadLines();
}

// ---------------------------------------------------------------- commands

void TProduct_RedressalManagerDMForm::NewExecute()
{
    // Without an open list there is no data set to append to, so the command does nothing.
    if (!MainDataSet.Active())
        return;
    MainDataSet.Append();
    // The key is made here and not by the database, so the new transfer has its identity before it
    // is saved.
    MainDataSet.FieldByName(m_list.keyField()).setAsString(NewGUIDText());
    // Qt turns an invalid time beside a valid date into midnight, so the field holds the day
    // alone.
    MainDataSet.FieldByName(QStringLiteral("Product_Redressal_Date"))
        .setAsDateTime(QDateTime(DM_ClientForm->GetDate(), QTime()));
    MainDataSet.FieldByName(QStringLiteral("Product_Redressal_MakerUserID")).setAsString(DM_ClientForm->User_ID());
    MainDataSet.FieldByName(QStringLiteral("Product_Redressal_Maker")).setAsString(DM_ClientForm->User_Name());
    MainDataSet.FieldByName(QStringLiteral("Product_Redressal_User")).setAsString(DM_ClientForm->User_Name());
    // Set outright so that the new row counts as unreviewed and the flag is not left null.
    MainDataSet.FieldByName(QStringLiteral("Product_Redressal_Review")).setAsBoolean(false);
    // The editor works on this very row through the reference and ends by saving or cancelling it,
    // so no Post follows here.
    KzProduct_RedressalEditing editing{MainDataSet};
    kzModuleDialogs().ask(editing);
    // After a cancelled insert another transfer may be current, so the lines are read again
    // whatever the editor did.
    LoadDetail();
}

void TProduct_RedressalManagerDMForm::EditExecute()
{
    if (!kzHasRows(MainDataSet))
        return;
    // The row has to be in edit state before the editor gets it; an empty list has returned above.
    MainDataSet.Edit();
    KzProduct_RedressalEditing editing{MainDataSet};
    kzModuleDialogs().ask(editing);
    LoadDetail();
}

void TProduct_RedressalManagerDMForm::DeleteExecute()
{
    // A transfer listed as reviewed is refused after the question; one
    // another user reviewed meanwhile keeps its stock moves and is refused by
    // the stored flag, read again under the row's lock.
    m_list.deleteCurrent(
        QStringLiteral("SetProduct_Redressal_DeleteQuery"),
        [](const QString &id) {
            // Names and values pair up by position: one placeholder, one value. The id is passed
            // as a quoted literal because it stands in the statement as text.
            DM_DataAccessForm->ExecSQL(QStringLiteral("Product_RedressalManagerDM_Delete"), {}, {},
                                       QStringLiteral("&Product_Redressal_ID"), {kzQuotedLiteral(id)},
                                       KzProduct_RedressalReview::Kind().LogName);
        },
        SOTCustomer, QStringLiteral("SetProduct_Redressal_Reviewed"));
}

// ---------------------------------------------------------------- review

bool TProduct_RedressalManagerDMForm::askStockShortage(const QString &productName) const
{
    if (StockQuestion)
        return StockQuestion(productName);
    // The product's name takes the place of %s in the text. Any answer other than Yes counts as a
    // no.
    return QueryMessage(
               kzUiText(QStringLiteral("SalesManagerForm_StorageWarning")).replace(QStringLiteral("%s"), productName))
        == KzClientMessages::Yes;
}

KzReviewOutcome TProduct_RedressalManagerDMForm::ReviewExecute()
{
    // Stays Declined when m_list returns without running the callback, as when the user says no to
    // the question. The callback writes it by reference, before reviewCurrent returns.
    KzReviewOutcome outcome = KzReviewOutcome::Declined;
    m_list.reviewCurrent({.RightClass = QStringLiteral("rcRedressalReview"),
                          .QuestionKey = QStringLiteral("SetProduct_Redressal_ReviewQuery")},
                         [&](const QString &id) {
                             // The reviewer's context refers to this object, so it is declared
                             // first and outlives the reviewer.
                             KzDataAccessStockData data(*DM_DataAccessForm);
                             KzProduct_RedressalReview reviewer(
                                 {data, DM_ClientForm->StockClient(), DM_ClientForm->StockServices(),
                                  DM_ClientForm->DataScopeValues(),
                                  [this](const QString &name) { return askStockShortage(name); }});
                             outcome = reviewer.Review(id);
                         });
    return outcome;
}

void TProduct_RedressalManagerDMForm::UnReviewExecute()
{
    m_list.reviewCurrent({.RightClass = QStringLiteral("rcRedressalReview"),
                          .QuestionKey = QStringLiteral("SetProduct_Redressal_UnReviewQuery")},
                         [&](const QString &id) {
                             KzDataAccessStockData data(*DM_DataAccessForm);
                             // The last entry, the stock question, is left empty: an unreview
                             // takes the goods back out of the destination even where that leaves
                             // it below zero, so there is nothing to ask.
                             KzProduct_RedressalReview reviewer({data,
                                                                 DM_ClientForm->StockClient(),
                                                                 DM_ClientForm->StockServices(),
                                                                 DM_ClientForm->DataScopeValues(),
                                                                 {}});
                             reviewer.UnReview(id);
                         });
}
