#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include "client/core/DM_Root.h"
#include "common/dataset/KzDataSet.h"

class KzDataSource;

// The call log: one row per logged call (table Shorthand) with an optional
// recording (Shorthand_Record). Loads and saves the log, looks callers up by
// their number, and turns a call into an activity of its party, creating
// the party and its contact when they are new. One instance,
// "IncomingManagerDMForm".
class TIncomingManagerDMForm : public TDM_RootForm
{
    Q_OBJECT
public:
    static constexpr const char *RegistryName = "IncomingManagerDMForm";
    explicit TIncomingManagerDMForm(QObject *owner = nullptr);

    // Party kinds: 0 customer, 1 channel, 2 supplier.
    enum Kind { Customer = 0, Channel = 1, Provide = 2 };

    KzDataSet ClientDataSet1;            // the call log shown
    KzDataSet UserDataSet;               // the users of the data scope
    KzDataSource *DataSource1 = nullptr; // ClientDataSet1 for the grid and the pop-ups

    // The empty log and the users of the group's data scope.
    void InitData() override;
    // The calls from AStart 00:00 to the end of AEnd, of AUser when given.
    void Search(const QDate &AStart, const QDate &AEnd, const QString &AUser);
    // The calls of AUser, or every call in scope for an empty user.
    void Search(const QString &AUser);
    // Saves the edits made in the grid.
    void SaveData();
    // An activity for the current row's existing party; nothing without a row.
    void AddActive();
    // Plays the current row's recording through the customers module;
    // nothing without a row or a recording.
    void PlayRecord();
    // The current row's party, contact and activity; nothing without a row.
    void AddCustomer();

    // Party, contact and activity for a call, all in one unit of work;
    // nothing happens for an empty (after trimming) party name, and nothing
    // is stored when the party is new and the user may not create one of
    // its kind (CheckInsertParty). Shows
    // "添加成功！" when done. Cust_Active_ID is not used: the activity gets
    // a new key.
    static void AddCustomerInfo(const QDateTime &AStartDate, const QString &Cust_Name, const QString &Cust_Active_ID,
                                const QString &title, const QString &msg, const QString &Contact_Name,
                                const QString &APhone, const QString &Shorthand_Record_ID, int AType);

    // Whether the user may create a party of the kind: a customer needs the
    // insert right of one of the customer's field classes, a channel that of
    // "rcChannel", a supplier that of "rcProvide".
    static bool CanInsertParty(int kind);
    // Raises "IncomingManager_NoInsertRight" when no party of the kind has
    // the name and the user may not create one.
    static void CheckInsertParty(int kind, const QString &name);

    // A mobile number, as the caller lookup reads numbers: 11 or 12
    // characters, not beginning with 0, or beginning 01 but not 010.
    static bool IsMobilePhone(const QString &phone);

    // How a number is looked up: whole, or as an area code and a local number.
    struct LookupPlan
    {
        QString phone; // the whole number, or the local number with an area
        QString area;  // empty: looked up whole
        friend bool operator==(const LookupPlan &, const LookupPlan &) = default;
    };
    static LookupPlan PlanLookup(const QString &phone);
    // The first party whose contact has the number (by kind, then name);
    // an empty Cust_ID when none is in the user's scope.
    struct Caller
    {
        QString Cust_ID;
        QString Cust_Name;
        QString Contact_Name;
        int Cust_Type = Customer;
    };
    static Caller FindCaller(const QString &phone);
    // The text of the party's latest activity; empty when it has none.
    static QString LastActiveMsg(const QString &Cust_ID);

    // The three kind texts in kind order (customer, channel, supplier).
    static QStringList KindTexts();
    // A kind text's kind: the channel text 1, the supplier text 2, else 0.
    static int ShorthandTypeOf(const QString &text);
    int GetShorthandType() const;

private:
    static QString PartyIdByName(int kind, const QString &name);
    // Inside the caller's unit: the activity for the call unless one of the
    // party stands at the same start and end, and the party's last contact.
    static void addActivity(int kind, const QString &partyId, const QDateTime &start, const QString &title,
                            const QString &msg, const QString &contact, const QString &recordId);
    static QString createParty(int kind, const QString &name, const QDateTime &start);
    static void addContact(const QString &partyId, const QString &contact, const QString &phone);
};
