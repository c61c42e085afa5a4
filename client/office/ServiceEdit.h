#pragma once

#include "client/office/OfficeEditForm.h"
#include "client/widgets/KzPopupMemoEdit.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class TKzButtonEdit;
class TKzDateEdit;
class TServiceManagerDMForm;

// The case dialog: subject, party and contact through their pickers (of the
// case's own kind of party), the contact's numbers, the case's lookup
// values, dates, solver and texts of the service module's current case row.
// OK checks the required fields in order and saves; closing in any way
// undoes what is unsaved.
class TServiceEditForm : public TOfficeEditForm
{
    Q_OBJECT

public:
    explicit TServiceEditForm(TServiceManagerDMForm *dm, QWidget *AOwner = nullptr);

    TServiceManagerDMForm *DM = nullptr;
    QLineEdit *Edit_Service_Name = nullptr;
    QLineEdit *Edit_User_Name = nullptr;
    TKzButtonEdit *Edit_Service_CustName = nullptr;
    // Its caption follows the case's kind of party.
    QLabel *Label_Service_CustName = nullptr;
    TKzButtonEdit *Edit_Service_Contact = nullptr;
    KzPopupMemoEdit *Edit_Service_Phone = nullptr;
    KzPopupMemoEdit *Edit_Service_Mobile = nullptr;
    KzPopupMemoEdit *Edit_Service_EMail = nullptr;
    KzPopupMemoEdit *Edit_Service_QQ = nullptr;
    KzPopupMemoEdit *Edit_Service_MSN = nullptr;
    TKzButtonEdit *Edit_Service_Type = nullptr;
    TKzButtonEdit *Edit_Service_PRI = nullptr;
    TKzButtonEdit *Edit_Service_State = nullptr;
    TKzDateEdit *Edit_Service_FeedbackDate = nullptr;
    TKzDateEdit *Edit_Service_WiseSolveDate = nullptr;
    QPlainTextEdit *Edit_Service_Feedback = nullptr;
    TKzDateEdit *Edit_Service_SolveDate = nullptr;
    QComboBox *Edit_Service_SolveUserName = nullptr;
    TKzButtonEdit *Edit_Service_Satisfaction = nullptr;
    QPlainTextEdit *Edit_Service_Memo = nullptr;

    void InitUI() override;
    void DoAction() override;
    void CancelAction() override;

    void Edit_Service_CustNamePropertiesButtonClick();
    void Edit_Service_ContactPropertiesButtonClick();
    // Copies the chosen contact's numbers and addresses into the case.
    void FillContact();

private:
    void bindFields();
    void lookup(const char *fieldName);
};

// The log dialog: date, description, handling and its evaluation of the
// current log entry; author, department and evaluator shown only.
class TService_LogEditForm : public TOfficeEditForm
{
    Q_OBJECT

public:
    explicit TService_LogEditForm(TServiceManagerDMForm *dm, QWidget *AOwner = nullptr);

    TServiceManagerDMForm *DM = nullptr;
    QLineEdit *Edit_Service_UserName = nullptr;
    QLineEdit *Edit_Service_Department = nullptr;
    TKzDateEdit *Edit_Service_Date = nullptr;
    QPlainTextEdit *Edit_Service_Describing = nullptr;
    QPlainTextEdit *Edit_Service_Result = nullptr;
    QPlainTextEdit *Edit_Service_Estimate = nullptr;
    QLabel *Label_EstimateUser = nullptr;

    void InitUI() override;
    void DoAction() override;
    void CancelAction() override;
};
