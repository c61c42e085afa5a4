#pragma once

#include <QPointer>
#include <QString>
#include <QVariantList>

#include "client/core/DM_Root.h"
#include "client/core/KzDataModule.h"
#include "client/core/KzDocumentReview.h"
#include "client/faces/KzSalesServices.h"
#include "client/kit/KzDocumentListData.h"
#include "common/dataset/KzDataSet.h"
#include "common/packet/DataPacket.h"

class KzDataSource;
class QTimer;
class QWidget;

// Whose returns a list holds: a customer's or a channel's (Cust_ID holds the
// channel's key then); the same kinds as the sale orders'.
using TSaleback_OrderType = TSale_OrderType;
using TSaleback_OrderEditType = TSale_OrderEditType;

// The sales returns' data module: the list of the sales-return window with
// the lines of its current return, new, edit, delete, and the review that
// makes a return take effect (goods back into the warehouse, serials added
// back, the amount and the refund posted to the party's payment account) and
// its unreview. Each review and unreview is one unit of work of its own
// (docs/stock-services.md, "Reviews"; the review itself is KzSalebackReview).
class TSalebackManagerDMForm : public TDM_RootForm, public ISalebackManagerDM
{
    Q_OBJECT
public:
    static constexpr int Timer1DelayMs = 200;

    explicit TSalebackManagerDMForm(QObject *owner = nullptr);
    ~TSalebackManagerDMForm() override;

    // The registered module, made on first use (null before a login).
    static TSalebackManagerDMForm *instance() { return kzDataModule<TSalebackManagerDMForm>(); }

    KzDataSource *Saleback_OrderDataSource = nullptr;
    KzDataSet Saleback_OrderDataSet;
    KzDataSource *Saleback_Order_DetailDataSource = nullptr;
    KzDataSet Saleback_Order_DetailDataSet;
    QTimer *Timer1 = nullptr;
    // The source of the list now loaded.
    TSaleback_OrderType FCurrentSaleback_OrderType = SOTCustomer;

    // Both lists with their columns and no rows.
    void InitData() override;
    // The list of the source (customers or channels) by the window's filter;
    // the state box: 0 all, 1 unreviewed, 2 reviewed. The keyword is a
    // search-box keyword: a quote matches itself, % and _ are wildcards.
    void Search(TSaleback_OrderType SourceType, const KzDocumentFilter &filter);
    // Loads the lines of the current return (at once; scrolling starts it
    // 200 ms after the last move).
    void Timer1Timer();

    // The actions on the current return. Each raises KzError with the user's
    // message on a refusal or failure; nothing of the return is then saved
    // and the list shows the stored state again. Review and unreview need the
    // system operation of "rcSalebackReview"; a return the list shows in the
    // wanted state already is left alone, and so is a reviewed one by
    // delete. Delete asks first (Parent: the question's window).
    void NewSaleback();
    void EditSaleback();
    void DeleteSaleback();
    void ReviewSaleback_Order();
    void UnReviewSaleback_Order();

    // Saves the deletion of return rows just deleted from `DataSet`: each
    // return goes with its lines.
    static void DeleteSaleback(KzDataSet &DataSet);
    // ISalebackManagerDM: drops the return from the list without saving
    // (another module deleted it); nothing when it is not listed.
    void DeleteSaleback(const QString &Saleback_Order_ID) override;

    // The stored return's flag, read afresh (locked when a unit is open):
    // "SalebackManagerForm_OrderIsNotExisted" when it is gone,
    // "SalebackManagerForm_OrderIsReviewed" / "…_OrderIsNotReviewed" when it
    // is in the other state. Needs no instance.
    static void CheckReviewState(const QString &Saleback_Order_ID);
    static void CheckUnReviewState(const QString &Saleback_Order_ID);

    // The list query of a source.
    static QString ListQuery(TSaleback_OrderType SourceType);
    // The filter of the last Search.
    const KzDocumentFilter &CurrentFilter() const { return m_list.filter(); }

    // The window the module's questions are shown over (set by the window).
    QPointer<QWidget> Window;

private:
    void runReview(bool review);
    void showEditor(TSaleback_OrderEditType editType);

    KzDocumentListData m_list;
};
