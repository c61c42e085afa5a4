/*
 * Loads and holds the data sets behind the product window and keeps the dependent ones in step
 * with the current row. Moving in a product list starts a short timer that loads the stock rows,
 * and moving in those starts another that loads the serials; moving in the warehouses does the
 * same for their users. The product list and the stock search share this chain, and
 * m_stockProducts remembers which of them moved last. What is loaded for stock and journal also
 * depends on whether the system account is signed in.
 */
#include "client/products/ProductManagerDM.h"

#include <QTimer>
#include <QTreeWidgetItem>

#include "client/core/DM_Client.h"
#include "client/core/DM_DataAccess.h"
#include "client/core/KzDataSource.h"
#include "client/core/KzWhereParams.h"
#include "client/products/ProductManagerDMNames.h"
#include "common/dataset/KzField.h"
#include "common/util/KzUtils.h"

// The order matters: the scroll handlers use the timers, so the timers must exist before the
// handlers are connected, and the first load comes last, when the sources and handlers are all in
// place.
TProductManagerDMForm::TProductManagerDMForm(QObject *owner) : TDM_RootForm(owner)
{
    setObjectName(QString::fromLatin1(RegistryName));
    createDataSources();
    createTimers();
    createCommands();
    connectScrollEvents();
    InitData();
}

TProductManagerDMForm::~TProductManagerDMForm()
{
    // The handlers capture this. They are cleared before the data sets are destroyed as members,
    // so a scroll event raised during teardown cannot reach a half-destroyed module. The list must
    // match the sets hooked in connectScrollEvents.
    for (KzDataSet *ds : {&Product_DataSet, &ProductStorageDataSet, &Product_NumDataSet, &Multi_StorageDataSet})
        ds->AfterScroll = nullptr;
}

QAction *TProductManagerDMForm::Action(const QString &name) const
{
    return m_commands.find(name);
}

void TProductManagerDMForm::createDataSources()
{
    // Each source points at a data set that is a member of this module and is owned by the module
    // as its QObject parent.
    const auto source = [this](KzDataSet &ds, const char *dataSetName, const char *name) {
        ds.setName(QString::fromLatin1(dataSetName));
        auto *s = new KzDataSource(&ds, this);
        s->setObjectName(QString::fromLatin1(name));
        return s;
    };
    Product_TypeSource = source(Product_TypeDataSet, "Product_TypeDataSet", "Product_TypeSource");
    Product_Source = source(Product_DataSet, "Product_DataSet", "Product_Source");
    ChangeStorage_Source = source(ChangeStorage_DataSet, "ChangeStorage_DataSet", "ChangeStorage_Source");
    Product_NumSource = source(Product_NumDataSet, "Product_NumDataSet", "Product_NumSource");
    Product_Serial_Source = source(Product_Serial_DataSet, "Product_Serial_DataSet", "Product_Serial_Source");
    Multi_StorageSource = source(Multi_StorageDataSet, "Multi_StorageDataSet", "Multi_StorageSource");
    Storage_RightSource = source(Storage_RightDataSet, "Storage_RightDataSet", "Storage_RightSource");
    ProductStorageSource = source(ProductStorageDataSet, "ProductStorageDataSet", "ProductStorageSource");
    tempDataSet.setName(QStringLiteral("tempDataSet"));
}

void TProductManagerDMForm::createTimers()
{
    // Starting a running timer begins its interval anew, so moving quickly over ten rows leads to
    // one load, for the row where the movement stops, and not to ten.
    const auto timer = [this](const char *name, int delay, void (TProductManagerDMForm::*work)()) {
        auto *t = new QTimer(this);
        t->setObjectName(QString::fromLatin1(name));
        t->setInterval(delay);
        t->setSingleShot(true);
        connect(t, &QTimer::timeout, this, work);
        return t;
    };
    Timer1 = timer("Timer1", StockRowsDelayMs, &TProductManagerDMForm::GetProduct_Num);
    Timer2 = timer("Timer2", RightsDelayMs, &TProductManagerDMForm::loadStorageRight);
    Timer3 = timer("Timer3", SerialsDelayMs, &TProductManagerDMForm::loadSerials);
}

void TProductManagerDMForm::connectScrollEvents()
{
    // Both product lists use one handler, which is told which set moved; the handlers below need
    // no such argument because each serves one set.
    Product_DataSet.AfterScroll = [this](KzDataSet &ds) { productScrolled(ds); };
    ProductStorageDataSet.AfterScroll = [this](KzDataSet &ds) { productScrolled(ds); };
    Product_NumDataSet.AfterScroll = [this](KzDataSet &) { Timer3->start(); };
    Multi_StorageDataSet.AfterScroll = [this](KzDataSet &) { Timer2->start(); };
}

// ---------------------------------------------------------------- loading

void TProductManagerDMForm::InitData()
{
    TDM_RootForm::InitData();
    Multi_StorageDataSet.setData(DM_DataAccessForm->GetData(KzProductNames::kGetMultiStorage, {}, {}));
    Product_TypeDataSet.setData(DM_DataAccessForm->GetData(QStringLiteral("Product_GetType"), {}, {}));
    // No type has a fresh key: the list comes back empty, with its columns.
    Product_DataSet.setData(DM_DataAccessForm->GetData(QStringLiteral("Product_GetAll"), {}, {},
                                                       QStringLiteral("&where"), {kzQuotedLiteral(NewGUIDText())}));
    // The same device as above, with a fresh key as the warehouse: no entry matches, so the
    // journal opens empty until LoadJournal is called.
    ChangeStorage_DataSet.setData(DM_DataAccessForm->GetData(
        KzProductNames::kGetJournal, {QStringLiteral("Product_ChangeStorage.Product_Storage_ID")}, {NewGUIDText()}));
}

void TProductManagerDMForm::FilterProduct(QTreeWidgetItem *ATreeNode)
{
    if (!ATreeNode || !ATreeNode->parent()) {
        Product_DataSet.setFiltered(false);
        return;
    }
    // The chosen type brings its whole subtree: a type with two subtypes gives three quoted keys
    // joined by commas for the &where macro.
    QStringList quoted;
    for (const QString &id : subtreeTypeIDs(ATreeNode))
        quoted << kzQuotedLiteral(id);
    // Every disable needs its enable, so a failed load turns the controls on again before the
    // exception goes on to the caller.
    Product_DataSet.DisableControls();
    try {
        Product_DataSet.setData(DM_DataAccessForm->GetData(QStringLiteral("Product_GetAll"), {}, {},
                                                           QStringLiteral("&where"), {quoted.join(u',')}));
    } catch (...) {
        Product_DataSet.EnableControls();
        throw;
    }
    Product_DataSet.EnableControls();
}

void TProductManagerDMForm::SearchProduct(const QString &Keyword)
{
    Product_DataSet.setData(DM_DataAccessForm->GetData(QStringLiteral("Product_GetSearchEx"), {}, {},
                                                       QStringLiteral("&searchkeyword"), {Keyword}));
}

void TProductManagerDMForm::SearchProductByStorageInfo(const QString &Keyword)
{
    // The flag is 1 for the system account and 0 for other users, and the user's key is sent in
    // both cases. The values match the macro names by position, so the two lists must keep the
    // same order.
    const bool all = DM_ClientForm->IsSystemAccount();
    ProductStorageDataSet.setData(
        DM_DataAccessForm->GetData(QStringLiteral("Product_GetSearchByStorageInfo"), {}, {},
                                   QStringLiteral("&searchkeyword,&AllStorages,&User_ID"),
                                   {Keyword, all ? 1 : 0, kzQuotedLiteral(DM_ClientForm->User_ID())}));
}

void TProductManagerDMForm::LoadJournal(const std::optional<std::pair<QDate, QDate>> &period)
{
    KzWhereParams where;
    // The period is half-open: 3 to 5 March becomes from 3 March 00:00 up to but not including 6
    // March 00:00, which keeps entries made late on the 5th. An invalid QTime beside a valid date
    // means midnight. Without a period no condition is added and the whole journal is loaded.
    if (period) {
        where.add(QStringLiteral("Product_ChangeStorage.Product_ChangeStorage>="), QDateTime(period->first, QTime()));
        where.add(QStringLiteral("Product_ChangeStorage.Product_ChangeStorage<"),
                  QDateTime(period->second.addDays(1), QTime()));
    }
    // The dates apply to both queries; users other than the system account get the one that also
    // takes their key.
    if (DM_ClientForm->IsSystemAccount())
        ChangeStorage_DataSet.setData(
            DM_DataAccessForm->GetData(KzProductNames::kGetJournal, where.Params, where.ParamValues));
    else
        ChangeStorage_DataSet.setData(DM_DataAccessForm->GetData(QStringLiteral("Product_GetStorage_1"), where.Params,
                                                                 where.ParamValues, QStringLiteral("&User_ID"),
                                                                 {kzQuotedLiteral(DM_ClientForm->User_ID())}));
}

void TProductManagerDMForm::GetProduct_Num()
{
    // Drops a pending shot, so that a direct call is not followed by a second load of the same
    // rows.
    Timer1->stop();
    const QString productID = currentStockProductID();
    if (productID.isEmpty()) {
        if (ShowStockPanel)
            ShowStockPanel(false);
        return;
    }
    // The system account's rows are chosen by product alone, while for others the user's key goes
    // along as a parameter. Either way the result lands in the set whose scroll event starts the
    // serials timer.
    if (DM_ClientForm->IsSystemAccount())
        Product_NumDataSet.setData(DM_DataAccessForm->GetData(KzProductNames::kGetStockRowsByAll,
                                                              {QStringLiteral("Product_Num.Product_ID")}, {productID}));
    else
        Product_NumDataSet.setData(DM_DataAccessForm->GetData(
            QStringLiteral("ProductManagerDMForm_GetProduct_Num"), {QStringLiteral("User_ID")},
            {DM_ClientForm->User_ID()}, QStringLiteral("&Product_ID"), {kzQuotedLiteral(productID)}));
}

// ---------------------------------------------------------------- scrolling

void TProductManagerDMForm::productScrolled(KzDataSet &products)
{
    // Set before anything else because the delayed loads read it to find the current product, long
    // after this handler has returned.
    m_stockProducts = &products;
    // Guards the field reads below: with a closed or empty set both flags are false and the panels
    // are told to hide.
    const bool any = products.Active() && !products.IsEmpty();
    const bool keepsStock = any && products.FieldByName(KzProductNames::kIsStorage).AsBoolean();
    const bool usesSerial = any && products.FieldByName(KzProductNames::kUseSerial).AsBoolean();
    if (keepsStock)
        Timer1->start();
    // The panels switch at once, while the rows follow after the timer's delay. The hooks are
    // optional and are tested before each call.
    if (ShowStockPanel)
        ShowStockPanel(keepsStock);
    if (ShowSerialPanel)
        ShowSerialPanel(usesSerial);
}

QString TProductManagerDMForm::currentStockProductID() const
{
    // Until one of the lists has scrolled, the product list stands in. An empty result means there
    // is no current product, which GetProduct_Num takes as the sign to hide the stock panel.
    const KzDataSet *products = m_stockProducts ? m_stockProducts : &Product_DataSet;
    if (!products->Active() || products->IsEmpty())
        return QString();
    return products->FieldByName(KzProductNames::kProductID).AsString();
}

bool TProductManagerDMForm::currentProductUsesSerial() const
{
    const KzDataSet *products = m_stockProducts ? m_stockProducts : &Product_DataSet;
    return products->Active() && !products->IsEmpty() && products->FieldByName(KzProductNames::kUseSerial).AsBoolean();
}

void TProductManagerDMForm::loadSerials()
{
    Timer3->stop();
    // Without a stock row, or for a product that keeps no serials, the set is closed so that the
    // previous row's serials do not stay on show.
    if (!Product_NumDataSet.Active() || Product_NumDataSet.IsEmpty() || !currentProductUsesSerial()) {
        Product_Serial_DataSet.Close();
        return;
    }
    // Selected by the key of the current stock row, not by the product.
    Product_Serial_DataSet.setData(
        DM_DataAccessForm->GetData(KzProductNames::kGetSerials, {QStringLiteral("Product_Serial.Product_Num_ID")},
                                   {Product_NumDataSet.FieldByName(KzProductNames::kNumID).AsString()}));
}

void TProductManagerDMForm::loadStorageRight()
{
    Timer2->stop();
    if (!Multi_StorageDataSet.Active() || Multi_StorageDataSet.IsEmpty()) {
        // The rows are removed but the set stays open with its columns. Merging the change log
        // then keeps these removals from counting as pending changes.
        if (Storage_RightDataSet.Active()) {
            Storage_RightDataSet.EmptyDataSet();
            Storage_RightDataSet.MergeChangeLog();
        }
        return;
    }
    Storage_RightDataSet.setData(
        DM_DataAccessForm->GetData(QStringLiteral("ProductManagerDMForm_GetStorageRight"),
                                   {QStringLiteral("Product_Storage_Right.Product_Storage_ID")},
                                   {Multi_StorageDataSet.FieldByName(KzProductNames::kStorageID).AsString()}));
}
