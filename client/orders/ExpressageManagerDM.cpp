/*
 * Holds the courier list, the current courier's consignments and a separate list of consignments
 * across couriers, and carries out the commands on them. A move in the courier list starts a short
 * timer, whose timeout queries that courier's consignments. Adding and editing prepare a row and
 * hand it to a dialog, while deleting is sent to the data access module at once and taken back if
 * that fails. The two consignment lists are separate data sets, so changes made in the second
 * start the timer to bring the first up to date.
 */
#include "client/orders/ExpressageManagerDM.h"

#include <QAction>
#include <QTimer>

#include "client/core/DM_Client.h"
#include "client/core/DM_DataAccess.h"
#include "client/core/KzDataSource.h"
#include "client/core/KzScopeGuard.h"
#include "client/core/KzUiText.h"
#include "client/kit/KzModuleDialogs.h"
#include "client/orders/OrdersCommandNames.h"
#include "client/widgets/KzCommand.h"
#include "common/dataset/KzDataSetRoutines.h"
#include "common/dataset/KzField.h"
#include "common/util/KzUtils.h"

namespace {

const QString kExpressageID = QStringLiteral("Expressage_ID");
const QString kConsignment = QStringLiteral("Consignment");
const QString kConsignmentID = QStringLiteral("Consignment_ID");

} // namespace

TExpressageManagerDMForm::TExpressageManagerDMForm(QObject *owner) : TDM_RootForm(owner)
{
    setObjectName(QString::fromLatin1(RegistryName));
    ExpressageDataSet.setName(QStringLiteral("ExpressageDataSet"));
    ConsignmentDataSet.setName(QStringLiteral("ConsignmentDataSet"));
    ConsignmentDataSet1.setName(QStringLiteral("ConsignmentDataSet1"));
    ExpressageDataSource = new KzDataSource(&ExpressageDataSet, this);
    ExpressageDataSource->setObjectName(QStringLiteral("ExpressageDataSource"));
    ConsignmentDataSource = new KzDataSource(&ConsignmentDataSet, this);
    ConsignmentDataSource->setObjectName(QStringLiteral("ConsignmentDataSource"));
    ConsignmentDataSource1 = new KzDataSource(&ConsignmentDataSet1, this);
    ConsignmentDataSource1->setObjectName(QStringLiteral("ConsignmentDataSource1"));

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(100);
    // Single shot and started again on each courier move, which begins the interval anew: stepping
    // through five couriers within 100 ms of one another gives one query, for the last.
    Timer1->setSingleShot(true);
    kzConnectCommand(Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });
    ExpressageDataSet.AfterScroll = [this](KzDataSet &) { ExpressageDataSetAfterScroll(); };

    using DM = TExpressageManagerDMForm;
    m_commands.create<DM>(this,
                          {
                              {"Expressage", KzOrdersCommand::NewExpressage, &DM::NewExpressage},
                              {"Expressage", KzOrdersCommand::EditExpressage, &DM::EditExpressage},
                              {"Expressage", KzOrdersCommand::DeleteExpressage, &DM::DeleteExpressage},
                              {"Consignment", KzOrdersCommand::NewConsignment, &DM::NewConsignment},
                              {"Consignment", KzOrdersCommand::EditConsignment, &DM::EditConsignment},
                              {"Consignment", KzOrdersCommand::DeleteConsignment, &DM::DeleteConsignment},
                              {"Consignment", KzOrdersCommand::NewConsignment1, &DM::NewConsignment1},
                              {"Consignment", KzOrdersCommand::EditConsignment1, &DM::EditConsignment1},
                              {"Consignment", KzOrdersCommand::DeleteConsignment1, &DM::DeleteConsignment1},
                          });
    kzRunCommand([this] { InitData(); });
}

TExpressageManagerDMForm::~TExpressageManagerDMForm()
{
    // The handler captures this, and the data set is a member that is destroyed only after this
    // body. Clearing the handler first keeps a late scroll from starting Timer1 during teardown.
    ExpressageDataSet.AfterScroll = nullptr;
}

QAction *TExpressageManagerDMForm::Action(const QString &name) const
{
    return m_commands.find(name);
}

// ---------------------------------------------------------------- lists

void TExpressageManagerDMForm::InitData()
{
    TDM_RootForm::InitData();
    ExpressageDataSet.setData(DM_DataAccessForm->GetData(QStringLiteral("ExpressageManagerDM_GetMain"), {}, {}));
    ExpressageDataSet.First();
    // The list of all consignments is open with its columns and no rows
    // until the window's second page is searched, so that a new consignment
    // can be started there at once.
    loadConsignments(ConsignmentDataSet1, NewGUIDText(), {});
}

// Without a window the filter is a default one, with no dates and no keyword, so the query is not
// narrowed.
KzConsignmentFilter TExpressageManagerDMForm::pageFilter(int page) const
{
    return Window ? Window->ConsignmentFilter(page) : KzConsignmentFilter{};
}

// Runs the query for either consignment list and replaces target's rows with the result. params
// and values are parallel lists: each condition adds as many values as names, in the same order. A
// courier with a date range gives three of each; an empty Expressage_ID leaves the courier
// condition out and so covers all couriers.
void TExpressageManagerDMForm::loadConsignments(KzDataSet &target, const QString &Expressage_ID,
                                                const KzConsignmentFilter &filter)
{
    QVariantList params;
    QVariantList values;
    if (!Expressage_ID.isEmpty()) {
        params << QStringLiteral("Expressage.Expressage_ID");
        values << Expressage_ID;
    }
    if (filter.From.isValid() && filter.To.isValid()) {
        params << QStringLiteral("Consignment_SendDate>=") << QStringLiteral("Consignment_SendDate<=");
        values << DM_ClientForm->GetKzDate(filter.From) << DM_ClientForm->GetKzDate(filter.To);
    }
    // The keyword is appended last to match the trailing ,&str in the parameter text, and is
    // passed even when empty so that names and values stay in step.
    QVariantList custom = DM_ClientForm->DataScopeValues();
    custom << filter.Keyword.trimmed();
    target.setData(DM_DataAccessForm->GetData(QStringLiteral("ExpressageManagerDM_GetConsignment"), params, values,
                                              TDM_ClientForm::DataScopeParams() + QStringLiteral(",&str"), custom));
    target.First();
}

// The fresh key matters: an empty one would make loadConsignments drop the courier condition and
// list the consignments of all couriers.
void TExpressageManagerDMForm::GetConsignment()
{
    // Without a courier the list is still opened, empty, by a key no courier has.
    const QString courier =
        kzHasRows(ExpressageDataSet) ? kzFieldText(ExpressageDataSet, kExpressageID) : NewGUIDText();
    loadConsignments(ConsignmentDataSet, courier, pageFilter(1));
}

// The empty key lifts the limit to one courier, leaving page 2's filter to narrow the list.
void TExpressageManagerDMForm::GetConsignment_1()
{
    loadConsignments(ConsignmentDataSet1, QString(), pageFilter(2));
}

// Used before a row is appended or looked up. For up to 100 ms after a courier move
// ConsignmentDataSet still holds the previous courier's rows, so the query is run at once rather
// than left to the timer.
void TExpressageManagerDMForm::reloadNow()
{
    // A reload still pending from a move of the courier list is done here.
    Timer1->stop();
    GetConsignment();
}

void TExpressageManagerDMForm::ExpressageDataSetAfterScroll()
{
    Timer1->start();
}

// A reload skipped here is not queued; the next courier move, search or page 2 change asks again.
void TExpressageManagerDMForm::Timer1Timer()
{
    Timer1->stop();
    // A dialog open on the list keeps it: a reload would drop its row.
    if (kzEditing(ConsignmentDataSet))
        return;
    GetConsignment();
}

// ---------------------------------------------------------------- dialogs

void TExpressageManagerDMForm::showConsignmentEditor(KzDataSet &list, TSelectType kind, const QString &logname)
{
    KzConsignmentEditing editing{list, kind, logname};
    kzModuleDialogs().ask(editing);
}

void TExpressageManagerDMForm::showExpressageEditor()
{
    KzExpressageEditing editing{ExpressageDataSet};
    kzModuleDialogs().ask(editing);
}

// ---------------------------------------------------------------- couriers

void TExpressageManagerDMForm::NewExpressage()
{
    // Append needs an open data set, so a list that is not open is loaded first.
    if (!ExpressageDataSet.Active())
        InitData();
    ExpressageDataSet.Append();
    ExpressageDataSet.FieldByName(kExpressageID).setAsString(NewGUIDText());
    ExpressageDataSet.FieldByName(QStringLiteral("User_ID")).setAsString(DM_ClientForm->User_ID());
    showExpressageEditor();
}

void TExpressageManagerDMForm::EditExpressage()
{
    if (!kzHasRows(ExpressageDataSet))
        return;
    ExpressageDataSet.Edit();
    showExpressageEditor();
}

void TExpressageManagerDMForm::DeleteExpressage()
{
    if (!kzHasRows(ExpressageDataSet))
        return;
    if (QueryMessage(kzUiText(QStringLiteral("ExpressageManagerForm_DeleteExpressageQuestion")))
        == KzClientMessages::No)
        return;
    {
        // The guard is set before Delete so that a failing UpdateData brings the courier back into
        // the list. The block ends before GetConsignment: an error while reloading must not undo a
        // deletion already stored.
        const KzRestoreOnFailure onFailure([&] { ExpressageDataSet.CancelUpdates(); });
        // UpdateData below takes matching positions: Expressage and Consignment each pair with the
        // key Expressage_ID and with the same data set, whose deleted row supplies the key for
        // both tables.
        ExpressageDataSet.Delete();
        // The courier's key names its consignments too: they go with it.
        DM_DataAccessForm->UpdateData(QStringLiteral("Expressage,Consignment"),
                                      QStringLiteral("Expressage_ID,Expressage_ID"),
                                      {&ExpressageDataSet, &ExpressageDataSet}, QStringLiteral("expressage"));
    }
    GetConsignment();
}

// ---------------------------------------------------------------- consignments

bool TExpressageManagerDMForm::appendForCurrentCourier()
{
    // False tells the callers that there is no courier to attach the consignment to, and they stop
    // without opening a dialog.
    if (!kzHasRows(ExpressageDataSet))
        return false;
    // The reload has to precede Append, since loading replaces the rows and would discard the new
    // one.
    reloadNow();
    ConsignmentDataSet.Append();
    ConsignmentDataSet.FieldByName(kConsignmentID).setAsString(NewGUIDText());
    ConsignmentDataSet.FieldByName(kExpressageID).setAsString(kzFieldText(ExpressageDataSet, kExpressageID));
    ConsignmentDataSet.FieldByName(QStringLiteral("Expressage_Name"))
        .setAsString(kzFieldText(ExpressageDataSet, QStringLiteral("Expressage_Name")));
    ConsignmentDataSet.FieldByName(QStringLiteral("Consignment_SendDate")).setValue(DM_ClientForm->GetDate());
    return true;
}

void TExpressageManagerDMForm::NewConsignment()
{
    if (!appendForCurrentCourier())
        return;
    showConsignmentEditor(ConsignmentDataSet, TSelectType::stSale, QString());
}

void TExpressageManagerDMForm::EditConsignment()
{
    if (!kzHasRows(ConsignmentDataSet))
        return;
    const TSelectType kind =
        GetSelectTypeByCustID(kzFieldText(ConsignmentDataSet, QStringLiteral("Consignment_Cust_ID")));
    ConsignmentDataSet.Edit();
    // templogname serves one edit: EditConsignment_1 sets it, and it is taken and cleared here so
    // that a later edit from the menu passes an empty log name.
    const QString logname = templogname;
    templogname.clear();
    showConsignmentEditor(ConsignmentDataSet, kind, logname);
}

// Shared by both lists; the caller has checked that there is a current row. After a No answer or a
// failed update the row is still there.
void TExpressageManagerDMForm::deleteCurrentConsignment(KzDataSet &list)
{
    if (QueryMessage(kzUiText(QStringLiteral("ExpressageManagerForm_DeleteConsignmentQuestion")))
        == KzClientMessages::No)
        return;
    const KzRestoreOnFailure onFailure([&] { list.CancelUpdates(); });
    list.Delete();
    DM_DataAccessForm->UpdateData(kConsignment, kConsignmentID, {&list}, QStringLiteral("consignment"));
}

void TExpressageManagerDMForm::DeleteConsignment()
{
    if (!kzHasRows(ConsignmentDataSet))
        return;
    deleteCurrentConsignment(ConsignmentDataSet);
}

void TExpressageManagerDMForm::NewConsignment1()
{
    if (!ConsignmentDataSet1.Active())
        loadConsignments(ConsignmentDataSet1, NewGUIDText(), {});
    // The courier is chosen in the dialog.
    ConsignmentDataSet1.Append();
    ConsignmentDataSet1.FieldByName(kConsignmentID).setAsString(NewGUIDText());
    ConsignmentDataSet1.FieldByName(QStringLiteral("Consignment_SendDate")).setValue(DM_ClientForm->GetDate());
    showConsignmentEditor(ConsignmentDataSet1, TSelectType::stSale, QString());
    // The new consignment may belong to the courier shown on page 1, whose list is a separate data
    // set, so that list is reloaded through the timer.
    Timer1->start();
}

void TExpressageManagerDMForm::EditConsignment1()
{
    if (!kzHasRows(ConsignmentDataSet1))
        return;
    const TSelectType kind =
        GetSelectTypeByCustID(kzFieldText(ConsignmentDataSet1, QStringLiteral("Consignment_Cust_ID")));
    ConsignmentDataSet1.Edit();
    showConsignmentEditor(ConsignmentDataSet1, kind, QString());
    Timer1->start();
}

void TExpressageManagerDMForm::DeleteConsignment1()
{
    if (!kzHasRows(ConsignmentDataSet1))
        return;
    // deleteCurrentConsignment reports nothing back, so the row count tells whether a row went: 12
    // before and 11 after starts the reload, 12 and 12 after a No answer does not.
    const int before = ConsignmentDataSet1.RecordCount();
    deleteCurrentConsignment(ConsignmentDataSet1);
    if (ConsignmentDataSet1.RecordCount() != before)
        Timer1->start();
}

// ---------------------------------------------------------------- other modules

void TExpressageManagerDMForm::NewConsignment_1(const QString &BillNO, const QString &ACust_Name,
                                                const QString &ALogname, const QString &ACust_ID,
                                                TSelectType ASelectType)
{
    if (!appendForCurrentCourier())
        return;
    ConsignmentDataSet.FieldByName(QStringLiteral("Consignment_BillNO")).setAsString(BillNO);
    ConsignmentDataSet.FieldByName(QStringLiteral("Consignment_Cust_Name")).setAsString(ACust_Name);
    ConsignmentDataSet.FieldByName(QStringLiteral("Consignment_Cust_ID")).setAsString(ACust_ID);
    showConsignmentEditor(ConsignmentDataSet, ASelectType, ALogname);
}

void TExpressageManagerDMForm::NewConsignment_2(const QString &ACust_ID, const QString &ACust_Name,
                                                const QString &ALogname, TSelectType ASelectType)
{
    if (!appendForCurrentCourier())
        return;
    ConsignmentDataSet.FieldByName(QStringLiteral("Consignment_Cust_Name")).setAsString(ACust_Name);
    ConsignmentDataSet.FieldByName(QStringLiteral("Consignment_Cust_ID")).setAsString(ACust_ID);
    showConsignmentEditor(ConsignmentDataSet, ASelectType, ALogname);
}

void TExpressageManagerDMForm::EditConsignment_1(const QString &Expressage_ID, const QString &Consignment_ID,
                                                 const QString &ALogname)
{
    // Locate also moves the courier list, so the reload that follows fetches this courier's
    // consignments.
    if (!kzHasRows(ExpressageDataSet) || !ExpressageDataSet.Locate(kExpressageID, Expressage_ID))
        return;
    // The query uses page 1's filter, so the Locate below sees only consignments inside its dates
    // and keyword.
    reloadNow();
    if (!ConsignmentDataSet.Locate(kConsignmentID, Consignment_ID))
        return;
    templogname = ALogname;
    EditConsignment();
}

// Looks only among the current courier's consignments. True means that the consignment was found
// and the question put; it is also returned after a No answer.
bool TExpressageManagerDMForm::DeleteConsignment_1(const QString &Consignment_ID)
{
    if (!kzHasRows(ExpressageDataSet))
        return false;
    reloadNow();
    if (!ConsignmentDataSet.Locate(kConsignmentID, Consignment_ID))
        return false;
    DeleteConsignment();
    return true;
}

// The lookups run in a fixed order and the first name found decides: an ID known only to
// GetChannel_NameByID gives stChannel, one known to GetCust_NameByID gives stSale whatever the
// others hold. An empty ID or one found nowhere also falls back to stSale.
TSelectType TExpressageManagerDMForm::GetSelectTypeByCustID(const QString &Cust_ID)
{
    if (Cust_ID.isEmpty())
        return TSelectType::stSale;
    if (!DM_ClientForm->GetCust_NameByID(Cust_ID).isEmpty())
        return TSelectType::stSale;
    if (!DM_ClientForm->GetChannel_NameByID(Cust_ID).isEmpty())
        return TSelectType::stChannel;
    if (!DM_ClientForm->GetProvide_NameByID(Cust_ID).isEmpty())
        return TSelectType::stStockback;
    return TSelectType::stSale;
}
