#pragma once

#include "client/faces/IKzWorktableTarget.h"
#include "client/widgets/KzFilterBar.h"
#include "client/widgets/TMDIForm.h"

class KzGridCommands;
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
class TWorkPlanForm : public TMDIForm, public IKzWorktableTarget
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
    void StoreUI() override;
    void RestoreUI() override;
    void RefreshData() override;
    void FormCreate(QObject *Sender) override;
    void FormShow(QObject *Sender) override;
    void FormDestroy(QObject *Sender) override;

    void Button_SearchClick();
    void KzPageControl1Change();
    // What opening each menu runs: the items' state by the rules.
    void Menu_MainPopup();
    void Menu_UserListPopup();
    void Menu_ProgressPopup();
    void KzGrid1DBTableView1DblClick();
    void cxGridDBTableView1DblClick();

    void GetWorktableData(bool IsSystem, bool IsReview) override;
    void GetWorktableDataByEstimate(const QString &AUserName) override;

private:
    KzFilterBar m_filter;
    KzGridCommands *m_planGrid = nullptr;
    KzGridCommands *m_userGrid = nullptr;
    KzGridCommands *m_progressGrid = nullptr;
};
