#pragma once

#include <functional>

#include "client/faces/IKzWorktableTarget.h"
#include "client/widgets/KzFilterBar.h"
#include "client/widgets/TMDIForm.h"

class KzGridCommands;
class QComboBox;
class QLineEdit;
class QMenu;
class QPushButton;
class KzDetailTabPages;
class TKzDateEdit;
class TKzGrid;
class TServiceManagerDMForm;
struct KzServiceFilter;

// The service cases (command 61): the cases by party kind, receiver, report
// dates and text, their staff, log and documents in three tabs, the menus
// narrowed by the rights and the rows there are, and the worktable's entry
// points.
class TServiceManagerForm : public TMDIForm, public IKzWorktableTarget
{
    Q_OBJECT

public:
    explicit TServiceManagerForm(QWidget *AOwner = nullptr);

    TServiceManagerDMForm *DM = nullptr;
    QComboBox *Edit_Source = nullptr;
    QComboBox *Edit_User_Name = nullptr;
    TKzDateEdit *Edit_From = nullptr;
    TKzDateEdit *Edit_To = nullptr;
    QComboBox *KzComboBox3 = nullptr;
    QLineEdit *Edit_Search = nullptr;
    QPushButton *Button_Search = nullptr;
    TKzGrid *KzGrid1 = nullptr;                 // cases
    KzDetailTabPages *KzPageControl1 = nullptr; // the detail tabs from the data module's rows
    TKzGrid *KzGrid2 = nullptr;                 // staff
    TKzGrid *KzGrid3 = nullptr;                 // log
    TKzGrid *KzGrid4 = nullptr;                 // documents
    QMenu *Menu_Main = nullptr;
    QMenu *Menu_UserList = nullptr;
    QMenu *Menu_Log = nullptr;
    QMenu *Menu_Document = nullptr;

    void InitUI() override;
    void InitData() override;
    void ApplyRight() override;
    void StoreUI() override;
    void RestoreUI() override;
    void RefreshData() override;
    void FormCreate(QObject *Sender) override;
    void FormShow(QObject *Sender) override;
    void FormDestroy(QObject *Sender) override;

    // The filters as the window shows them.
    KzServiceFilter Filter() const;
    void Button_SearchClick();
    void Menu_MainPopup();
    void Menu_UserListPopup();
    void Menu_LogPopup();
    void Menu_DocumentPopup();
    void KzGrid1DBTableView1DblClick();
    void KzGrid3DBTableView1DblClick();

    void GetWorktableData(bool IsSystem, bool IsReview) override;
    void GetWorktableDataByEstimate(const QString &AUserName) override;

private:
    KzFilterBar m_filter;
    KzGridCommands *m_grids[4] = {};
    // The tab steps of the rows: captions, shown by their read rights.
    std::function<void()> m_tabsInitUI;
    std::function<void()> m_tabsApplyRight;
};
