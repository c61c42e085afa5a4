#pragma once

#include <QDate>
#include <QList>
#include <QPointer>
#include <QString>

#include <functional>

#include "client/core/DM_Root.h"
#include "client/core/KzDataModule.h"
#include "client/faces/KzSalesServices.h"
#include "client/kit/KzModuleCommands.h"
#include "client/kit/KzWindowLink.h"
#include "common/dataset/KzDataSet.h"

class QAction;
class QTimer;
class KzDataSource;

// What a page of the courier window asks a consignment list for.
struct KzConsignmentFilter
{
    QString Keyword;
    // Both set: the consignments sent on those days; otherwise every date.
    QDate From;
    QDate To;
};

// The courier window as its data module sees it: the filters of its pages.
class IExpressageManagerWindow
{
public:
    virtual ~IExpressageManagerWindow() = default;
    // The filter of page 1 or 2.
    virtual KzConsignmentFilter ConsignmentFilter(int page) const = 0;
};

// The consignment dialog asked for (kzModuleDialogs().ask): the list on the
// row being inserted or edited, which the dialog leaves saved or cancelled.
struct KzConsignmentEditing
{
    KzDataSet &list;
    TSelectType kind;
    QString logname;
};

// The courier dialog asked for, on the list's current row.
struct KzExpressageEditing
{
    KzDataSet &list;
};

// The courier module's data module: the couriers, the consignments of the
// current courier (following it 100 ms after it changes), the consignments of
// all couriers, and the commands on them. Other modules record, edit and
// delete consignments of their own records through the operations below
// (the sales face), each running its dialog modally.
class TExpressageManagerDMForm : public TDM_RootForm
{
    Q_OBJECT
public:
    static constexpr const char *RegistryName = "ExpressageManagerDMForm";

    explicit TExpressageManagerDMForm(QObject *owner = nullptr);
    ~TExpressageManagerDMForm() override;

    // The registered module, made on first use (null before a login).
    static TExpressageManagerDMForm *instance() { return kzDataModule<TExpressageManagerDMForm>(); }

    KzDataSet ExpressageDataSet;
    KzDataSource *ExpressageDataSource = nullptr;
    // The consignments of the current courier.
    KzDataSet ConsignmentDataSet;
    KzDataSource *ConsignmentDataSource = nullptr;
    // The consignments of every courier (the window's second page); open
    // and empty until that page is searched.
    KzDataSet ConsignmentDataSet1;
    KzDataSource *ConsignmentDataSource1 = nullptr;
    // Reloads the current courier's consignments once the courier list
    // stopped moving.
    QTimer *Timer1 = nullptr;
    // The log name the consignment dialog saves with when EditConsignment_1
    // opened it; empty when the window did.
    QString templogname;

    // The couriers.
    void InitData() override;
    // The consignments of the current courier, by the window's first page
    // when the window is open.
    void GetConsignment();
    // The consignments of every courier, by the window's second page.
    void GetConsignment_1();

    // ---- commands (the window's menu items run them through Action(name))
    void NewExpressage();
    void EditExpressage();
    void DeleteExpressage();
    void NewConsignment();
    void EditConsignment();
    void DeleteConsignment();
    void NewConsignment1();
    void EditConsignment1();
    void DeleteConsignment1();
    // NewExpressage, …, DeleteConsignment1 by name; null for another name.
    QAction *Action(const QString &name) const;
    const KzModuleCommands &Commands() const { return m_commands; }

    // ---- what other modules call (in the sales face's parameter order)
    // A consignment of BillNO to the party, sent by the current courier and
    // opened in the dialog; nothing while no courier exists.
    void NewConsignment_1(const QString &BillNO, const QString &ACust_Name, const QString &ALogname,
                          const QString &ACust_ID, TSelectType ASelectType);
    void NewConsignment_2(const QString &ACust_ID, const QString &ACust_Name, const QString &ALogname,
                          TSelectType ASelectType);
    // Opens the consignment in the dialog when its courier exists and lists it.
    void EditConsignment_1(const QString &Expressage_ID, const QString &Consignment_ID, const QString &ALogname);
    // True when the current courier lists the consignment: this module then
    // asked and (unless No) deleted it. False otherwise: the caller deletes it.
    bool DeleteConsignment_1(const QString &Consignment_ID);

    // The receiving party's kind by its key: customer, else channel, else
    // supplier, else customer.
    static TSelectType GetSelectTypeByCustID(const QString &Cust_ID);

    // The open window, set by it; its pages' filters narrow the lists.
    KzWindowLink<IExpressageManagerWindow> Window;

private:
    void loadConsignments(KzDataSet &target, const QString &Expressage_ID, const KzConsignmentFilter &filter);
    KzConsignmentFilter pageFilter(int page) const;
    // Appends a consignment of the current courier (the courier's list
    // reloaded first); false without a courier.
    bool appendForCurrentCourier();
    void showConsignmentEditor(KzDataSet &list, TSelectType kind, const QString &logname);
    void showExpressageEditor();
    // Asks, then deletes the current consignment of the list and saves.
    void deleteCurrentConsignment(KzDataSet &list);
    // GetConsignment at once, in place of a pending timed one.
    void reloadNow();
    void ExpressageDataSetAfterScroll();
    void Timer1Timer();

    KzModuleCommands m_commands;
};
