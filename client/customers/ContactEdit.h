#pragma once

#include <QList>
#include <QString>

#include "client/widgets/KzControls.h"
#include "client/widgets/KzFieldForm.h"
#include "client/widgets/KzPopupMemoEdit.h"

// What an edit dialog of the customer module is opened for.
enum TCustomerEditType { cetNewCustomer, cetNewContact, cetEditCustomer, cetEditContact };
// Whose contact: contacts of customers, suppliers and channels share table Contact.
enum TContactType { ctCustomer, ctProvide, ctChannel };

// The modal dialog of one contact person, over the caller's contact dataset
// positioned on the row (a new row appended by the caller, or an existing
// one). OK posts the row, so the caller's BeforePost checks it and its
// AfterPost saves it; Cancel and every other way out discard the dataset's
// unsaved changes. Which tabs show and which are read-only follow the
// user's contact rights of the contact's kind. A button adds a yearly
// birthday reminder to the calendar.
class TContactEditForm : public KzFieldForm
{
    Q_OBJECT
public:
    explicit TContactEditForm(QWidget *AOwner = nullptr);

    // The caller points DataSource1 at its contact dataset.
    // The name of the customer, supplier or channel.
    QString ParentName;
    TCustomerEditType ContactEditState = cetEditContact;
    TContactType ContactType = ctCustomer;

    void InitUI() override;
    // The birthday-reminder button, by the calendar's system right.
    void ApplyRight() override;
    // Checks the texts' lengths and posts the row.
    void DoAction() override;
    // Discards every unsaved change of the dataset (an appended row included).
    void CancelAction() override;
    void FormCreate(QObject *Sender) override;
    // Tabs and read-only controls by ContactType's rights.
    void FormShow(QObject *Sender) override;

    // ---- commands
    void AddRemindClick();
    // A lookup box's button: the box names its field by its key ("BE_...").
    void LookupButtonClick(QWidget *Sender);

    // ---- controls
    QWidget *TabBase = nullptr;
    QWidget *TabDetail = nullptr;
    TKzDBEdit *DBEdit_Contact_Name = nullptr;
    TKzComboBox *DBCombo_Contact_Sex = nullptr;
    TKzDBDateEdit *DBDate_Contact_Birthday = nullptr;
    TKzDBButtonEdit *BE_Department = nullptr;
    TKzDBButtonEdit *BE_Func = nullptr;
    KzPopupMemoEdit *Popup_Contact_PhoneWork = nullptr;
    KzPopupMemoEdit *Popup_Contact_Mobile = nullptr;
    KzPopupMemoEdit *Popup_Contact_PhoneHome = nullptr;
    KzPopupMemoEdit *Popup_Contact_Mail = nullptr;
    KzPopupMemoEdit *Popup_Contact_QQ = nullptr;
    KzPopupMemoEdit *Popup_Contact_Fax = nullptr;
    KzPopupMemoEdit *Popup_Contact_ICQ = nullptr;
    KzPopupMemoEdit *Popup_Contact_MSN = nullptr;
    TKzDBEdit *DBEdit_Contact_Address = nullptr;
    TKzDBCheckBox *DBCheck_Contact_IsMain = nullptr;
    TKzDBEdit *DBEdit_Contact_TextCustom1 = nullptr;
    TKzDBEdit *DBEdit_Contact_TextCustom2 = nullptr;
    TKzDBDateEdit *DBDate_Contact_DateCustom1 = nullptr;
    TKzDBDateEdit *DBDate_Contact_DateCustom2 = nullptr;
    TKzDBButtonEdit *BE_Contact_Select1 = nullptr;
    TKzDBButtonEdit *BE_Contact_Select2 = nullptr;
    TKzDBMemo *DBMemo_Contact_Memo = nullptr;
    QPushButton *Button_AddRemind = nullptr;

    // The field a lookup key names; empty for an unknown key.
    static QString lookupKeyField(const QString &key);
    // The 22 fields the dialog shows, base tab first.
    static const QStringList &contactFieldNames();

private:
    // The field groups: one per tab.
    enum Group { BaseGroup, DetailGroup };
    void layOutPages();
    // A labelled editor of the group for the layout builder; a positive
    // maxLength takes fewer characters than the column.
    KzLayouting::Item control(const QString &field, QWidget *editor, Group group, int maxLength = 0,
                              int columnSpan = 1);
    void applyContactRights();
};
