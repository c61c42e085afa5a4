#pragma once

#include <QList>
#include <QString>
#include <QUrl>

#include <functional>

#include "client/customers/ContactEdit.h"
#include "client/kit/KzModuleCommands.h"
#include "client/widgets/KzControls.h"
#include "client/widgets/KzFieldForm.h"
#include "common/dataset/KzDataSet.h"

class KzDataSource;
class QMenu;
class QToolButton;
class TCustomerManagerDMForm;
class TKzGrid;

// The modal dialog of one customer over the caller's customer dataset,
// positioned on the row (a new row appended by the caller, or the current
// one): every column of table Customers on six tabs, and a search for
// customers of a similar name while a new one is typed. It never loads or
// saves by itself: OK posts the row, so the caller's BeforePost numbers and
// checks it and its AfterPost saves it; Cancel and every other way out
// discard the dataset's unsaved changes.
class TCustomerEditForm : public KzFieldForm
{
    Q_OBJECT
public:
    // The six tabs, in order.
    enum Tab { TabBaseIndex, TabDetailIndex, TabFinanceIndex, TabDemandIndex, TabCustomIndex, TabMemoCustomIndex };

    explicit TCustomerEditForm(QWidget *AOwner = nullptr);

    // The caller points DataSource1 at its customer dataset.
    // The customer module whose tree shows the new list values; without one
    // the registered module, if any.
    TCustomerManagerDMForm *CustomerManagerDM = nullptr;

    TCustomerEditType EditOperate() const { return FEditOperate; }
    // Stores the mode and applies the rights again.
    void setEditOperate(TCustomerEditType Value);

    void InitUI() override;
    void InitData() override {}
    void ApplyRight() override;
    void FormCreate(QObject *Sender) override;
    void FormClose(QObject *Sender, TCloseAction &Action) override;

    // ---- commands
    void OKClick() override;
    void CancelClick() override;
    // The similar-name search of the name box's text (nothing without the
    // option or with an empty name).
    void FindLikeCustomer();
    // Gives the chosen similar customer without owner to the administrator.
    void ToAdminClick();
    // Whether the chosen similar customer may be handed over (it has no owner).
    bool canHandToAdmin() const;
    // A lookup box's button: the box names its field by its key ("BE_...").
    void LookupButtonClick(QWidget *Sender);
    // Opens the home page as a web address; any other text is refused.
    void openHomePage();

    // ---- the similar results
    KzDataSet LikeCustomerDataSet;
    KzDataSource *LikeCustomerDataSource = nullptr;

    // ---- controls
    QWidget *TabBase = nullptr;
    QWidget *TabDetail = nullptr;
    QWidget *TabFinance = nullptr;
    QWidget *TabDemand = nullptr;
    QWidget *TabCustom = nullptr;
    QWidget *TabMemoCustom = nullptr;
    TKzDBEdit *DBEdit_Cust_Name = nullptr;
    TKzDBEdit *DBEdit_Cust_SerialNO = nullptr;
    TKzDBEdit *DBEdit_Cust_HomePage = nullptr;
    TKzDBEdit *DBEdit_Cust_Integral = nullptr;
    TKzDBDateEdit *DBDate_Cust_RegTime = nullptr;
    TKzDBDateEdit *DBDate_Cust_NextTime = nullptr;
    TKzDBDateEdit *DBDate_Cust_LastTime = nullptr;
    QToolButton *Button_FindLikeCustomer = nullptr;
    TKzLabel *Label_LikeCustomer = nullptr;
    TKzGrid *LikeCustomerGrid = nullptr;
    QMenu *LikeCustomerMenu = nullptr;
    QAction *ToAdmin = nullptr;

    // The fields the dialog shows, base tab first.
    static QStringList customerFieldNames();
    // The tab a field is on.
    static Tab tabOf(const QString &fieldName);

    // The desktop's opener of web addresses (tests install their own; empty
    // puts the desktop's back).
    using UrlOpener = std::function<bool(const QUrl &)>;
    static void setUrlOpener(UrlOpener opener);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    KzModuleCommands m_commands; // the similar customers' menu
    // A labelled box of the tab, captioned by its field.
    KzLayouting::Item control(const QString &field, QWidget *editor, Tab tab, int columnSpan = 1);
    void buildBaseTab();
    // The base tab's layout; without the search for similar customers the
    // name box takes the search button's place.
    void layOutBaseTab(bool withSearch);
    void buildDetailTab();
    void buildFinanceTab();
    void buildDemandTab();
    void buildCustomTab();
    void buildMemoCustomTab();
    void discardChanges();
    TCustomerManagerDMForm *customerModule() const;

    TCustomerEditType FEditOperate = cetEditCustomer;
    QLabel *m_nameLabel = nullptr;
    QList<KzLayouting::Item> m_baseRows; // the base tab below the name
};
