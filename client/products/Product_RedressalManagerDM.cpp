#include "client/products/Product_RedressalManagerDM.h"

#include <QAction>
#include <QDateTime>
#include <QScopeGuard>
#include <QTimer>

#include "client/core/DM_Client.h"
#include "client/core/DM_ClientStock.h"
#include "client/core/DM_DataAccess.h"
#include "client/core/KzDataSource.h"
#include "client/core/KzUiText.h"
#include "client/core/KzUnitOfWork.h"
#include "client/core/KzWhereParams.h"
#include "client/products/Product_RedressalReview.h"
#include "client/products/SetProduct_Redressal.h"
#include "client/widgets/KzCommand.h"
#include "common/dataset/KzDataSetRoutines.h"
#include "common/dataset/KzField.h"
#include "common/types/KzError.h"
#include "common/util/KzUtils.h"

namespace {

const QString kID = QStringLiteral("Product_Redressal_ID");
const QString kLogName = QStringLiteral("Product_Redressal");

} // namespace

TProduct_RedressalManagerDMForm::TProduct_RedressalManagerDMForm(QObject *owner) : TDM_RootForm(owner)
{
    setObjectName(QString::fromLatin1(RegistryName));
    MainDataSet.setName(QStringLiteral("MainDataSet"));
    DetailDataSet.setName(QStringLiteral("DetailDataSet"));
    MainDataSource = new KzDataSource(&MainDataSet, this);
    MainDataSource->setObjectName(QStringLiteral("MainDataSource"));
    DetailDataSource = new KzDataSource(&DetailDataSet, this);
    DetailDataSource->setObjectName(QStringLiteral("DetailDataSource"));
    MainDataSet.AfterScroll = [this](KzDataSet &) { MainDataSetAfterScroll(); };
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(Timer1DelayMs);
    Timer1->setSingleShot(true);
    connect(Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });

    using DM = TProduct_RedressalManagerDMForm;
    m_commands.create<DM>(this,
                          {
                              {"Redressal", "New", &DM::NewExecute},
                              {"Redressal", "Edit", &DM::EditExecute},
                              {"Redressal", "Delete", &DM::DeleteExecute},
                              {.category = "Redressal", .name = "Review", .run = [this] { ReviewExecute(); }},
                              {"Redressal", "UnReview", &DM::UnReviewExecute},
                          });
    New = m_commands.find(QStringLiteral("New"));
    Edit = m_commands.find(QStringLiteral("Edit"));
    Delete = m_commands.find(QStringLiteral("Delete"));
    Review = m_commands.find(QStringLiteral("Review"));
    UnReview = m_commands.find(QStringLiteral("UnReview"));
    InitData();
}

TProduct_RedressalManagerDMForm::~TProduct_RedressalManagerDMForm() = default;

QString TProduct_RedressalManagerDMForm::currentID() const
{
    return kzHasRows(MainDataSet) ? kzFieldText(MainDataSet, kID) : QString();
}

// ---------------------------------------------------------------- the lists

KzDataPacket TProduct_RedressalManagerDMForm::fetchList(const QVariantList &params, const QVariantList &values,
                                                        const QString &keyword) const
{
    QVariantList custom = DM_ClientForm->DataScopeValues();
    custom << keyword;
    return DM_DataAccessForm->GetData(QStringLiteral("Product_RedressalManagerDM_GetMain"), params, values,
                                      QStringLiteral("&UserID,&Right_Module_ID,&kw"), custom);
}

void TProduct_RedressalManagerDMForm::InitData()
{
    TDM_RootForm::InitData();
    // A key no transfer has: both lists get their columns and no rows.
    MainDataSet.setData(fetchList({kID}, {NewGUIDText()}, QString()));
    DetailDataSet.setData(
        DM_DataAccessForm->GetData(QStringLiteral("Product_RedressalManagerDM_GetDetail"), {kID}, {NewGUIDText()}));
}

void TProduct_RedressalManagerDMForm::Search(const KzDocumentFilter &filter)
{
    QVariantList params;
    QVariantList values;
    if (filter.From.isValid() && filter.To.isValid()) {
        params << QStringLiteral("Product_Redressal_Date>=") << QStringLiteral("Product_Redressal_Date<=");
        values << DM_ClientForm->GetKzDate(filter.From) << DM_ClientForm->GetKzDate(filter.To);
    }
    if (filter.State == 0 || filter.State == 1) {
        params << QStringLiteral("Product_Redressal_Review");
        values << (filter.State == 1);
    }
    const KzDataPacket rows = fetchList(params, values, filter.Keyword.trimmed());
    MainDataSet.DisableControls();
    {
        const auto enable = qScopeGuard([this] { MainDataSet.EnableControls(); });
        MainDataSet.setData(rows);
    }
    m_filter = filter;
    Timer1->stop();
    Timer1->start();
}

void TProduct_RedressalManagerDMForm::MainDataSetAfterScroll()
{
    Timer1->stop();
    Timer1->start();
}

void TProduct_RedressalManagerDMForm::Timer1Timer()
{
    Timer1->stop();
    LoadDetail();
}

void TProduct_RedressalManagerDMForm::LoadDetail()
{
    // Without a current transfer no lines show, also not lines stored with
    // an empty key.
    const QString id = currentID();
    DetailDataSet.setData(DM_DataAccessForm->GetData(QStringLiteral("Product_RedressalManagerDM_GetDetail"), {kID},
                                                     {id.isEmpty() ? NewGUIDText() : id}));
}

void TProduct_RedressalManagerDMForm::refreshTransfer(const QString &id)
{
    if (!MainDataSet.Active())
        return;
    KzDataSet stored;
    stored.setData(fetchList({kID}, {id}, QString()));
    MainDataSet.DisableControls();
    {
        const auto enable = qScopeGuard([this] { MainDataSet.EnableControls(); });
        if (stored.IsEmpty())
            MainDataSet.DeleteUnloggedByKey(kID, id);
        else
            MainDataSet.ModifyUnloggedByKey(kID, id, stored.CurrentValues());
    }
    LoadDetail();
}

// ---------------------------------------------------------------- commands

void TProduct_RedressalManagerDMForm::NewExecute()
{
    if (!MainDataSet.Active())
        return;
    MainDataSet.Append();
    MainDataSet.FieldByName(kID).setAsString(NewGUIDText());
    MainDataSet.FieldByName(QStringLiteral("Product_Redressal_Date"))
        .setAsDateTime(QDateTime(DM_ClientForm->GetDate(), QTime()));
    MainDataSet.FieldByName(QStringLiteral("Product_Redressal_MakerUserID")).setAsString(DM_ClientForm->User_ID());
    MainDataSet.FieldByName(QStringLiteral("Product_Redressal_Maker")).setAsString(DM_ClientForm->User_Name());
    MainDataSet.FieldByName(QStringLiteral("Product_Redressal_User")).setAsString(DM_ClientForm->User_Name());
    MainDataSet.FieldByName(QStringLiteral("Product_Redressal_Review")).setAsBoolean(false);
    kzShowProduct_RedressalEditor(MainDataSet);
    LoadDetail();
}

void TProduct_RedressalManagerDMForm::EditExecute()
{
    if (!kzHasRows(MainDataSet))
        return;
    MainDataSet.Edit();
    kzShowProduct_RedressalEditor(MainDataSet);
    LoadDetail();
}

void TProduct_RedressalManagerDMForm::DeleteExecute()
{
    if (!kzHasRows(MainDataSet))
        return;
    if (QueryMessage(kzUiText(QStringLiteral("SetProduct_Redressal_DeleteQuery"))) != KzClientMessages::Yes)
        return;
    if (MainDataSet.FieldByName(QStringLiteral("Product_Redressal_Review")).AsBoolean())
        throw KzError(kzUiText(QStringLiteral("SetProduct_Redressal_Reviewed")));
    const QString id = currentID();
    try {
        // The stored flag is read again under the row's lock in the delete's
        // unit: a transfer another user reviewed meanwhile keeps its stock
        // moves and is not deleted.
        KzUnitOfWork work(*DM_DataAccessForm);
        DM_ClientForm->StockServices().CheckOrderReviewState(QStringLiteral("Product_Redressal_Review"),
                                                             QStringLiteral("Product_Redressal"), kID, id);
        DM_DataAccessForm->ExecSQL(QStringLiteral("Product_RedressalManagerDM_Delete"), {}, {},
                                   QStringLiteral("&Product_Redressal_ID"), {kzQuotedLiteral(id)}, kLogName);
        work.commit();
    } catch (...) {
        refreshTransfer(id);
        throw;
    }
    MainDataSet.DisableControls();
    {
        const auto enable = qScopeGuard([this] { MainDataSet.EnableControls(); });
        MainDataSet.DeleteUnloggedByKey(kID, id);
    }
    LoadDetail();
}

// ---------------------------------------------------------------- review

bool TProduct_RedressalManagerDMForm::askStockShortage(const QString &productName) const
{
    if (StockQuestion)
        return StockQuestion(productName);
    return QueryMessage(
               kzUiText(QStringLiteral("SalesManagerForm_StorageWarning")).replace(QStringLiteral("%s"), productName))
        == KzClientMessages::Yes;
}

KzReviewOutcome TProduct_RedressalManagerDMForm::ReviewExecute()
{
    kzCheckReviewRight(QStringLiteral("rcRedressalReview"));
    if (!kzHasRows(MainDataSet))
        return KzReviewOutcome::Declined;
    if (QueryMessage(kzUiText(QStringLiteral("SetProduct_Redressal_ReviewQuery"))) != KzClientMessages::Yes)
        return KzReviewOutcome::Declined;
    const QString id = currentID();
    KzDataAccessStockData data(*DM_DataAccessForm);
    KzProduct_RedressalReview reviewer({data, DM_ClientForm->StockClient(), DM_ClientForm->StockServices(),
                                        DM_ClientForm->DataScopeValues(),
                                        [this](const QString &name) { return askStockShortage(name); }});
    KzReviewOutcome outcome = KzReviewOutcome::Declined;
    try {
        outcome = reviewer.Review(id);
    } catch (...) {
        // Nothing of the transfer was saved: the list and the lines show
        // what the database holds before the error is shown.
        refreshTransfer(id);
        throw;
    }
    refreshTransfer(id);
    return outcome;
}

void TProduct_RedressalManagerDMForm::UnReviewExecute()
{
    kzCheckReviewRight(QStringLiteral("rcRedressalReview"));
    if (!kzHasRows(MainDataSet))
        return;
    if (QueryMessage(kzUiText(QStringLiteral("SetProduct_Redressal_UnReviewQuery"))) != KzClientMessages::Yes)
        return;
    const QString id = currentID();
    KzDataAccessStockData data(*DM_DataAccessForm);
    KzProduct_RedressalReview reviewer(
        {data, DM_ClientForm->StockClient(), DM_ClientForm->StockServices(), DM_ClientForm->DataScopeValues(), {}});
    try {
        reviewer.UnReview(id);
    } catch (...) {
        refreshTransfer(id);
        throw;
    }
    refreshTransfer(id);
}
