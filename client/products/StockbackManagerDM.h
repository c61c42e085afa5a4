#pragma once

#include <QPointer>
#include <QString>
#include <QVariantList>

#include "client/core/DM_Root.h"
#include "client/core/KzDataModule.h"
#include "client/core/KzDocumentReview.h"
#include "client/faces/KzProductsServices.h"
#include "client/kit/KzDocumentListData.h"
#include "common/dataset/KzDataSet.h"
#include "common/packet/DataPacket.h"

class KzDataSource;
class QTimer;
class TStockbackManagerform;

// The purchase returns' data module: the list of the purchase-return window
// with the lines of its current return, new, edit, delete, the consignment
// of a return, and the review that makes a return take effect (stock out,
// serials written off, the amounts posted to the supplier's payment account)
// and its unreview. Each review and unreview is one unit of work of its own
// (docs/stock-services.md, "Reviews").
class TStockbackManagerDMForm : public TDM_RootForm
{
    Q_OBJECT
public:
    static constexpr const char *RegistryName = "StockbackManagerDMForm";
    static constexpr int Timer1DelayMs = 200;

    explicit TStockbackManagerDMForm(QObject *owner = nullptr);
    ~TStockbackManagerDMForm() override;

    // The registered module, made on first use (null before a login).
    static TStockbackManagerDMForm *instance() { return kzDataModule<TStockbackManagerDMForm>(); }

    KzDataSource *Stockback_OrderDataSource = nullptr;
    KzDataSet Stockback_OrderDataSet;
    KzDataSource *Stockback_Order_DetailDataSource = nullptr;
    KzDataSet Stockback_Order_DetailDataSet;
    QTimer *Timer1 = nullptr;

    void InitData() override;
    // The list by the window's filter; the state box: 0 all, 1 unreviewed,
    // 2 reviewed.
    void Search(const KzDocumentFilter &filter);
    // Loads the lines of the current return (at once; scrolling starts it
    // 200 ms after the last move).
    void Timer1Timer();

    // The actions on the current return. Each raises KzError with the user's
    // message on a refusal or failure; nothing is then saved and the lists
    // show the stored state again (the payment module reloads its own
    // lists). Review and unreview need the system operation of
    // "rcStockbackReview"; a return the list shows in the wanted state
    // already is left alone, and so is a reviewed one by delete.
    void NewStockback();
    void EditStockback();
    void DeleteStockback();
    void ReviewStockback_Order();
    void UnReviewStockback_Order();
    void NewConsignment();

    // Saves the deletion of a return row just deleted from `DataSet` (the
    // return and its lines go).
    static void DeleteStockback(KzDataSet &DataSet);
    // Drops the return from the list without saving (another module deleted
    // it); nothing when it is not listed.
    void DeleteStockback(const QString &Stockback_ID);

    // The stored return's flag, read afresh (locked when a unit is open).
    // Needs no instance.
    static void CheckReviewState(const QString &Stockback_ID);
    static void CheckUnReviewState(const QString &Stockback_ID);

    // The filter of the last Search.
    const KzDocumentFilter &CurrentFilter() const { return m_list.filter(); }

    // The open window the list belongs to (set by the window).
    QPointer<TStockbackManagerform> Window;

private:
    void runReview(bool review);
    bool showEditor(TStockback_OrderType type);

    KzDocumentListData m_list;
};
