#pragma once

#include "client/office/OfficeEditForm.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class TKzDateEdit;
class TWorkPlanDMForm;

// The plan dialog: subject, period, content and remarks of the work plan
// module's current plan row; the owner, date and review marks shown only.
// OK checks the subject and saves; closing in any way undoes what is unsaved.
class TWorkPlanEditForm : public TOfficeEditForm
{
    Q_OBJECT

public:
    explicit TWorkPlanEditForm(TWorkPlanDMForm *dm, QWidget *AOwner = nullptr);

    TWorkPlanDMForm *DM = nullptr;
    QLineEdit *Edit_Title = nullptr;
    QLineEdit *Edit_Owner = nullptr;
    QLineEdit *Edit_Date = nullptr;
    TKzDateEdit *Edit_StartDate = nullptr;
    TKzDateEdit *Edit_EndDate = nullptr;
    QCheckBox *Edit_WorkPlan_Review = nullptr;
    QLineEdit *Edit_ReviewUser = nullptr;
    QPlainTextEdit *Edit_Content = nullptr;
    QPlainTextEdit *Edit_Memo = nullptr;

    void InitUI() override;
    void DoAction() override;
    void CancelAction() override;
};

// The progress dialog: content and evaluation of the current progress
// entry; author, date, review marks and evaluator shown only. OK checks the
// content, makes the saving user the evaluator of a written evaluation and
// saves; closing in any way undoes what is unsaved.
class TWorkPlanProgressForm : public TOfficeEditForm
{
    Q_OBJECT

public:
    explicit TWorkPlanProgressForm(TWorkPlanDMForm *dm, QWidget *AOwner = nullptr);

    TWorkPlanDMForm *DM = nullptr;
    QLineEdit *Edit_Owner = nullptr;
    QLineEdit *Edit_Date = nullptr;
    QCheckBox *Edit_WorkPlanProgress_Review = nullptr;
    QLineEdit *Edit_Review = nullptr;
    QPlainTextEdit *Edit_Content = nullptr;
    QPlainTextEdit *Edit_Estimate = nullptr;
    QLineEdit *Edit_EstimateUser = nullptr;

    void InitUI() override;
    void DoAction() override;
    void CancelAction() override;
};
