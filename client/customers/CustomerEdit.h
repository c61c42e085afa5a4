#pragma once

#include <QList>
#include <QString>
#include <QUrl>

#include <functional>

#include "client/customers/ContactEdit.h"
#include "client/widgets/KzControls.h"
#include "client/widgets/TSetForm.h"
#include "common/dataset/KzDataSet.h"

class KzDataSet;
class KzDataSource;
class QGridLayout;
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
class TCustomerEditForm : public TSetForm
{
    Q_OBJECT
public:
    // The six tabs, in order.
    enum Tab { TabBaseIndex, TabDetailIndex, TabFinanceIndex, TabDemandIndex, TabCustomIndex, TabMemoCustomIndex };

    explicit TCustomerEditForm(QWidget *AOwner = nullptr);

    // The caller points it at its customer dataset.
    KzDataSource *DataSource1 = nullptr;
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
    void OKClick();
    void CancelClick();
    // The similar-name search of the name box's text (nothing without the
    // option or with an empty name).
    void FindLikeCustomer();
    // Gives the chosen similar customer without owner to the administrator.
    void ToAdminClick();
    // Whether the chosen similar customer may be handed over (it has no owner).
    bool CanHandToAdmin() const;
    // A lookup box's button: the box names its field by its key ("BE_...").
    void LookupButtonClick(QWidget *Sender);
    // Opens the home page as a web address; any other text is refused.
    void OpenHomePage();

    // ---- the similar results
    KzDataSet LikeCustomerDataSet;
    KzDataSource *LikeCustomerDataSource = nullptr;

    // ---- controls
    TKzPageControl *PageControl1 = nullptr;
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
    QPushButton *KzButton1 = nullptr; // OK
    QPushButton *KzButton2 = nullptr; // Cancel

    // The fields the dialog shows, base tab first.
    static QStringList CustomerFieldNames();
    // The editor of a field; null for a field the dialog does not show.
    QWidget *EditorOf(const QString &fieldName) const;
    // The label of a field; null for a field the dialog does not show.
    QLabel *LabelOf(const QString &fieldName) const;
    // Whether the editor takes no input (read-only or disabled).
    static bool EditorReadOnly(const QWidget *editor);
    // The tab a field is on.
    static Tab TabOf(const QString &fieldName);

    // The desktop's opener of web addresses (tests install their own; empty
    // puts the desktop's back).
    using UrlOpener = std::function<bool(const QUrl &)>;
    static void setUrlOpener(UrlOpener opener);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    struct FieldControl
    {
        QString field;
        QWidget *editor = nullptr;
        QLabel *label = nullptr;
        Tab tab = TabBaseIndex;
    };
    KzDataSet *DataSet() const;
    void addControl(QGridLayout *grid, int row, int column, const QString &field, QWidget *editor, Tab tab,
                    int columnSpan = 1);
    void buildBaseTab();
    void buildDetailTab();
    void buildFinanceTab();
    void buildDemandTab();
    void buildCustomTab();
    void buildMemoCustomTab();
    void setEditorReadOnly(QWidget *editor, bool readOnly);
    void discardChanges();
    TCustomerManagerDMForm *customerModule() const;

    TCustomerEditType FEditOperate = cetEditCustomer;
    QList<FieldControl> m_controls;
};
