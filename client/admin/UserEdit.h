#pragma once

#include "client/widgets/KzControls.h"
#include "client/widgets/KzFieldForm.h"

class TUser_DM;

// One user's record, over the users data module's current row. OK runs the
// module's check and save (the dialog stays open when it fails); every other
// way of closing drops what is pending, the new user's scope rows too.
class TUserEditForm : public KzFieldForm
{
    Q_OBJECT
public:
    TUserEditForm(TUser_DM *module, QWidget *AOwner = nullptr);

    void InitUI() override;
    void FormShow(QObject *Sender) override;
    void DoAction() override;
    void CancelAction() override;

    // The department box writes the chosen department's key into the row.
    void DepartmentChanged();
    // The lookup-list dialog of the field (Duty, User_Select1..3).
    void LookupClick(const QString &field);

    TKzDBEdit *DBEdit_User_Name = nullptr;
    TKzComboBox *Edit_User_Sex = nullptr;
    TKzComboBox *Edit_Department = nullptr;
    TKzDBButtonEdit *KzDBButtonEdit1 = nullptr; // Duty
    TKzDBButtonEdit *KzDBButtonEdit2 = nullptr; // User_Select1
    TKzDBButtonEdit *KzDBButtonEdit3 = nullptr; // User_Select2
    TKzDBButtonEdit *KzDBButtonEdit4 = nullptr; // User_Select3
    TKzDBCheckBox *DBCheckBox_User_Mgr = nullptr;

private:
    void buildBasePage();
    void buildCustomPage();
    void fillDepartments();
    void fillSexes();

    TUser_DM *DM;
    bool m_filling = false;
};

// One department's name, over the users data module's current department.
class TDepartmentEditFom : public KzFieldForm
{
    Q_OBJECT
public:
    TDepartmentEditFom(TUser_DM *module, QWidget *AOwner = nullptr);

    void InitUI() override;
    void DoAction() override;
    void CancelAction() override;

    TKzDBEdit *KzDBEdit1 = nullptr;

private:
    TUser_DM *DM;
};
