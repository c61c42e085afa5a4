#pragma once

#include <QPushButton>

#include "client/widgets/KzFieldForm.h"
#include "client/widgets/KzGrid.h"

class TRightDMForm;

// The data scope of one group: all users on the left, the users whose
// records the group sees on the right, and four buttons between them. The
// right list is the rights data module's data-scope rows of the group; OK
// saves them, every other close drops the changes. The system group's scope
// only grows: "<" and "<<" are hidden for it.
class TRightQueryGroupForm : public KzFieldForm
{
    Q_OBJECT
public:
    explicit TRightQueryGroupForm(TRightDMForm *module, QWidget *AOwner = nullptr);
    ~TRightQueryGroupForm() override;

    QString Right_Module_ID() const { return FRight_Module_ID; }
    // Shows the group's rows only (the rights window filters the same way).
    void setRight_Module_ID(const QString &value);
    bool IsSystem = false;

    void InitUI() override;
    void FormShow(QObject *Sender) override;
    void StoreUI() override;
    void RestoreUI() override;
    void DoAction() override;
    void CancelAction() override;

    void SpeedButton1Click(); // ">": the selected users
    void SpeedButton2Click(); // ">>": every user
    void SpeedButton3Click(); // "<": the selected scope rows
    void SpeedButton4Click(); // "<<": every scope row
    void DelAll();

    TKzGrid *KzGrid1 = nullptr; // the users
    TKzGrid *KzGrid2 = nullptr; // the scope
    QPushButton *SpeedButton1 = nullptr;
    QPushButton *SpeedButton2 = nullptr;
    QPushButton *SpeedButton3 = nullptr;
    QPushButton *SpeedButton4 = nullptr;

private:
    void addUserRow(int userRow);

    TRightDMForm *DM;
    QString FRight_Module_ID;
    QString m_formerFilter;
    bool m_formerFiltered = false;
};
