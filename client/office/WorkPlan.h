#pragma once

#include "client/office/OfficeListForm.h"

class QComboBox;
class QMenu;
class QPushButton;
class QTabWidget;
class TKzDateEdit;
class TKzGrid;
class TWorkPlanDMForm;

// The work plans (command 59): the plans by owner and dates written, their
// executors and progress in two tabs, the menus whose items follow the
// plan's owner, the entry's author, the system group and the review right,
// and the worktable's entry points.
class TWorkPlanForm : public TOfficeListForm
{
    Q_OBJECT

public:
    explicit TWorkPlanForm(QWidget *AOwner = nullptr);

    TWorkPlanDMForm *DM = nullptr;
    QComboBox *Combox_Owner = nullptr;
    TKzDateEdit *DateEdit_from = nullptr;
    TKzDateEdit *DateEdit_to = nullptr;
    QComboBox *KzComboBox3 = nullptr;
    QPushButton *Button_Search = nullptr;
    TKzGrid *KzGrid1 = nullptr; // plans
    QTabWidget *KzPageControl1 = nullptr;
    TKzGrid *KzGrid2 = nullptr; // executors
    TKzGrid *KzGrid3 = nullptr; // progress
    QMenu *Menu_Main = nullptr;
    QMenu *Menu_UserList = nullptr;
    QMenu *Menu_Progress = nullptr;

    void InitUI() override;
    void InitData() override;
    void ApplyRight() override;
    void RefreshData() override;

    void Button_SearchClick() override;
    void KzPageControl1Change();
    // What opening each menu runs: the items' state by the rules.
    void Menu_MainPopup();
    void Menu_UserListPopup();
    void Menu_ProgressPopup();
    void KzGrid1DBTableView1DblClick();
    void cxGridDBTableView1DblClick();

    void GetWorktableData(bool IsSystem, bool IsReview) override;
    void GetWorktableDataByEstimate(const QString &AUserName) override;
};
