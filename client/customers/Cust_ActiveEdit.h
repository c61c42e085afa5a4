#pragma once

#include <QIcon>
#include <QList>
#include <QString>

#include <optional>

#include "client/widgets/KzControls.h"
#include "client/widgets/KzFieldForm.h"

class KzDataSet;
class TKzDBDateTimeEdit;
class TKzDBImageComboBox;
class TKzDropDownComboBox;

// The fixed lists of an activity: the reminder lead times, the colour labels
// and the states, with texts from the UI texts and pictures of our own.
namespace Cust_ActiveLists {

// The 25 lead times in minutes, entry N shown as "ReminderMinutesBeforeStart_ItemN".
const QList<int> &leadTimeMinutes();
// The entry of a lead time; -1 for a time not in the list.
int leadTimeIndex(int minutes);

} // namespace Cust_ActiveLists

// The modal dialog in which every module edits one activity of a customer,
// a channel or a supplier, over the caller's activity dataset positioned on
// the row (appended, or to edit). OK checks the subject (and, in party mode,
// the customer), sets the reminder fields and posts the row for the owner to
// check and save; Cancel and every other way out discard the dataset's
// unsaved changes, an appended row included. Party mode (Active_Type 1, the
// market campaigns) lets the user pick the customer and takes dates without
// a time of day.
class TCust_ActiveEditForm : public KzFieldForm
{
    Q_OBJECT
public:
    explicit TCust_ActiveEditForm(QWidget *AOwner = nullptr);

    // The caller points DataSource1 at its activity dataset.
    // The party's ID (a customer's, channel's or supplier's).
    QString Cust_ID;
    int Active_Type() const { return FActive_Type; }
    void setActive_Type(int value);

    void InitUI() override;
    // Loads the reminder boxes and opens the row for editing (on show).
    void InitData() override;
    void FormShow(QObject *Sender) override;
    void FormClose(QObject *Sender, TCloseAction &Action) override;

    // ---- commands
    // Checks the subject (and in party mode the customer) and the texts'
    // lengths, sets the reminder fields and posts the row.
    void OKClick() override;
    void AddSchedulerClick();
    // A lookup box's button: the box names its field by its key ("BE_...").
    void LookupButtonClick(QWidget *Sender);
    // The customer box's button (party mode).
    void CustomerButtonClick();
    // Refills the contact drop-down with the party's contacts (each time it opens).
    void FillContactList();

    // The field a lookup key names; empty for an unknown key.
    static QString lookupKeyField(const QString &key);

    // ---- controls
    TKzDBButtonEdit *BE_Cust_Active_Name = nullptr;
    TKzDropDownComboBox *Combo_Contact_Name = nullptr;
    TKzDBDateTimeEdit *DBDateTime_Start = nullptr;
    TKzDBDateTimeEdit *DBDateTime_End = nullptr;
    TKzDBDateEdit *DBDate_Start = nullptr; // party mode
    TKzDBDateEdit *DBDate_End = nullptr;   // party mode
    TKzDBImageComboBox *Combo_State = nullptr;
    TKzDBButtonEdit *BE_Cust_Active_Location = nullptr;
    TKzDBImageComboBox *Combo_Color = nullptr;
    TKzDBButtonEdit *BE_Cust_Name = nullptr;
    TKzDBMemo *DBMemo_Cust_Active_Msg = nullptr;
    QList<TKzDBEdit *> DBEdit_Text;       // Cust_Active_Text1-6
    QList<TKzDBButtonEdit *> BE_Select;   // Cust_Active_Select1-4
    QList<TKzDBDateEdit *> DBDate_Custom; // Cust_Active_Date1-2
    TKzDBEdit *DBEdit_User_Name = nullptr;
    TKzCheckBox *Check_Reminder = nullptr; // never shown
    TKzComboBox *Combo_Reminder = nullptr; // never shown
    QPushButton *Button_AddScheduler = nullptr;
    QLabel *Label_Cust_Name = nullptr;

private:
    void placeBaseTab(QWidget *tabBase);
    void placeCustomTab(QWidget *tabCustom);
    void arrangeRightColumn();
    void bindStartEnd();
    void applyReminder(KzDataSet &ds);

    int FActive_Type = 0;
    // A stored lead time that the list does not hold; kept on save.
    std::optional<int> m_keptLeadMinutes;
    QWidget *m_tabBase = nullptr;
    QWidget *m_startPair = nullptr;
    QWidget *m_endPair = nullptr;
    QLabel *m_labelName = nullptr;
    QLabel *m_labelStart = nullptr;
    QLabel *m_labelEnd = nullptr;
    QLabel *m_labelLocation = nullptr;
    QLabel *m_labelMsg = nullptr;
    QLabel *m_labelContact = nullptr;
    QLabel *m_labelState = nullptr;
    QLabel *m_labelColor = nullptr;
};
