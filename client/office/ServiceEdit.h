#pragma once

#include <functional>

#include "client/widgets/KzControls.h"
#include "client/widgets/TSetForm.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class TKzButtonEdit;
class TKzDateEdit;
class TServiceManagerDMForm;

// A contact's numbers or addresses: a one-line box (Enter puts no line
// break into a phone number) whose button drops down a memo that edits the
// values one a line; the memo's OK gives them back to the box and its field.
class KzPopupMemoBox : public TKzButtonEdit
{
    Q_OBJECT

public:
    explicit KzPopupMemoBox(QWidget *parent = nullptr);

    // Drops the memo down under the box.
    void openPopup();
    // Takes the memo's text, as its OK does: into the box and, as typed
    // text, into the bound field.
    void acceptPopupText(const QString &text);

    // Tests act in the memo instead of its modal loop: they edit `memo` and
    // return whether OK was pressed.
    using Runner = std::function<bool(QPlainTextEdit &memo)>;
    static void setRunner(Runner runner);
};

// The case dialog: subject, party and contact through their pickers (of the
// case's own kind of party), the contact's numbers, the case's lookup
// values, dates, solver and texts of the service module's current case row.
// OK checks the required fields in order and saves; closing in any way
// undoes what is unsaved.
class TServiceEditForm : public TSetForm
{
    Q_OBJECT

public:
    explicit TServiceEditForm(TServiceManagerDMForm *dm, QWidget *AOwner = nullptr);

    TServiceManagerDMForm *DM = nullptr;
    QLineEdit *Edit_Service_Name = nullptr;
    QLineEdit *Edit_User_Name = nullptr;
    TKzButtonEdit *Edit_Service_CustName = nullptr;
    TKzButtonEdit *Edit_Service_Contact = nullptr;
    KzPopupMemoBox *Edit_Service_Phone = nullptr;
    KzPopupMemoBox *Edit_Service_Mobile = nullptr;
    KzPopupMemoBox *Edit_Service_EMail = nullptr;
    KzPopupMemoBox *Edit_Service_QQ = nullptr;
    KzPopupMemoBox *Edit_Service_MSN = nullptr;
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
    QPushButton *Button_OK = nullptr;
    QPushButton *Button_Cancel = nullptr;

    void InitUI() override;
    void DoAction() override;
    void CancelAction() override;
    bool Saved() const { return m_saved; }

    void Edit_Service_CustNamePropertiesButtonClick();
    void Edit_Service_ContactPropertiesButtonClick();
    // Copies the chosen contact's numbers and addresses into the case.
    void FillContact();

private:
    void bindFields();
    void lookup(const char *fieldName);
    bool m_saved = false;
};

// The log dialog: date, description, handling and its evaluation of the
// current log entry; author, department and evaluator shown only.
class TService_LogEditForm : public TSetForm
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
    QPushButton *Button_OK = nullptr;
    QPushButton *Button_Cancel = nullptr;

    void InitUI() override;
    void DoAction() override;
    void CancelAction() override;
    bool Saved() const { return m_saved; }

private:
    bool m_saved = false;
};
