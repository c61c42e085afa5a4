#pragma once

#include <functional>

#include "client/office/OfficeListForm.h"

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
class TServiceManagerForm : public TOfficeListForm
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
    void RefreshData() override;

    // The filters as the window shows them.
    KzServiceFilter Filter() const;
    void Button_SearchClick() override;
    void Menu_MainPopup();
    void Menu_UserListPopup();
    void Menu_LogPopup();
    void Menu_DocumentPopup();
    void KzGrid1DBTableView1DblClick();
    void KzGrid3DBTableView1DblClick();

    void GetWorktableData(bool IsSystem, bool IsReview) override;
    void GetWorktableDataByEstimate(const QString &AUserName) override;

private:
    // The tab steps of the rows: captions, shown by their read rights.
    std::function<void()> m_tabsInitUI;
    std::function<void()> m_tabsApplyRight;
};
