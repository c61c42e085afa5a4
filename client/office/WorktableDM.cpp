/*
 * Turns a kind of awaiting record into one catalogued count query and gives back its number. A
 * counter takes the user's identity and the date from who(), builds the parameter lists of both
 * variants and hands them to run(), which picks one by IsSystem. Count() reaches the counters
 * through a table in kind order; Request() takes the same path with m_capture set, so that run()
 * notes the request and leaves the database alone. The counters share ClientDataSet1, which each
 * count that is run overwrites, and they need DM_ClientForm and DM_DataAccessForm to exist
 * beforehand.
 */
#include "client/office/WorktableDM.h"

#include <QDate>

#include "client/core/DM_Client.h"
#include "client/core/DM_DataAccess.h"
#include "common/dataset/KzField.h"

namespace {

// A value for a literal custom placeholder: quoted, inner quotes doubled.
QVariant quoted(const QString &value)
{
    // Works on a copy, because replace changes the string in place. The value it's leaves as
    // 'it''s', so its inner quote cannot end the SQL literal early.
    QString v = value;
    v.replace(QLatin1Char('\''), QStringLiteral("''"));
    // The explicit QString matters where operator+ gives a string builder: QVariant cannot be made
    // from one directly.
    return QString(QLatin1Char('\'') + v + QLatin1Char('\''));
}

// A where-parameter that compares the day of a date column, so that a
// record entered at any time of the day counts.
QVariant day(const char *column)
{
    // day("Sale_Order_Date") gives date(Sale_Order_Date), an expression standing where a column
    // name would. Nothing is escaped here, so pass fixed column names, not input.
    return QString(QStringLiteral("date(") + QLatin1String(column) + QLatin1Char(')'));
}

QVariant name(const char *column)
{
    // The counterpart of day() for a column that is compared as it stands, such as a user name or
    // a review flag.
    return QString::fromLatin1(column);
}

// The plain members go with the where-parameters, the q members with the custom placeholders,
// whose text must already carry its quotes. The two sets are not interchangeable.
struct Who
{
    QVariant me, myName, group, today;
    QVariant qMe, qMyName, qGroup;
};

Who who()
{
    // Filled anew for each counter call, so nothing about the user or the date is kept here
    // between two counts.
    Who w;
    w.me = DM_ClientForm->User_ID();
    w.myName = DM_ClientForm->User_Name();
    w.group = DM_ClientForm->Right_Module_ID();
    w.today = DM_ClientForm->GetDate();
    w.qMe = quoted(DM_ClientForm->User_ID());
    w.qMyName = quoted(DM_ClientForm->User_Name());
    w.qGroup = quoted(DM_ClientForm->Right_Module_ID());
    return w;
}

} // namespace

TWorktableDMForm::TWorktableDMForm(QObject *owner) : TDM_RootForm(owner)
{
}

// Callers build both variants before the choice is made, and the lists of the other variant are
// dropped. Names and values pair by position, so a list of names and its list of values must have
// the same length and order.
int TWorktableDMForm::run(const char *base, bool IsSystem, const QVariantList &mineNames,
                          const QVariantList &mineValues, const QVariantList &systemNames,
                          const QVariantList &systemValues, const QString &customNames,
                          const QVariantList &customValues)
{
    // Base "GetNewQuote" with IsSystem true gives "WorktableDM_GetNewQuote_System". The base is
    // thus part of a catalogue key and cannot be renamed here alone.
    const QString query = QStringLiteral("WorktableDM_") + QLatin1String(base)
        + (IsSystem ? QStringLiteral("_System") : QStringLiteral("_My"));
    // Must stay ahead of GetData, since a captured request may not touch the database or
    // ClientDataSet1. The 0 is only a filler that Request() ignores.
    if (m_capture) {
        *m_capture = IsSystem ? KzWorktableRequest{query, systemNames, systemValues, customNames, customValues}
                              : KzWorktableRequest{query, mineNames, mineValues, QString(), {}};
        return 0;
    }
    if (IsSystem)
        ClientDataSet1.setData(DM_DataAccessForm->GetData(query, systemNames, systemValues, customNames, customValues));
    else
        ClientDataSet1.setData(DM_DataAccessForm->GetData(query, mineNames, mineValues));
    // Fields(0) needs both a row and a column, so either lack ends here. The resulting 0 looks the
    // same to the caller as a real count of zero.
    if (ClientDataSet1.IsEmpty() || ClientDataSet1.FieldCount() == 0)
        return 0;
    ClientDataSet1.First();
    return ClientDataSet1.Fields(0).AsInteger();
}

// ---- records of today: the owner and the day on My, the day on System
int TWorktableDMForm::GetNewCustomer(bool IsSystem)
{
    const Who w = who();
    // On My the user is a where-parameter beside the day. On System the day alone is one, and the
    // user comes in through the placeholders: &Right_Module_ID takes qGroup and &User_ID takes
    // qMe, by position.
    return run("GetNewCustomer", IsSystem, {name("User_ID"), day("Cust_RegTime")}, {w.me, w.today},
               {day("Cust_RegTime")}, {w.today}, QStringLiteral("&Right_Module_ID,&User_ID"), {w.qGroup, w.qMe});
}

int TWorktableDMForm::GetContactCustomer(bool IsSystem)
{
    const Who w = who();
    return run("GetContactCustomer", IsSystem, {name("User_ID"), day("Cust_NextTime")}, {w.me, w.today},
               {day("Cust_NextTime")}, {w.today}, QStringLiteral("&Right_Module_ID,&user_id"), {w.qGroup, w.qMe});
}

int TWorktableDMForm::GetContactedCustomer(bool IsSystem)
{
    const Who w = who();
    return run("GetContactedCustomer", IsSystem, {name("User_ID"), day("Cust_LastTime")}, {w.me, w.today},
               {day("Cust_LastTime")}, {w.today}, QStringLiteral("&Right_Module_ID,&user_id"), {w.qGroup, w.qMe});
}

int TWorktableDMForm::GetNewQuote(bool IsSystem)
{
    const Who w = who();
    // Quotes are matched by the user's name, not the id, hence myName. The third placeholder,
    // &UserName, takes its quoted form.
    return run("GetNewQuote", IsSystem, {name("Quote_UserName"), day("Quote_Date")}, {w.myName, w.today},
               {day("Quote_Date")}, {w.today}, QStringLiteral("&Right_Module_ID,&User_ID,&UserName"),
               {w.qGroup, w.qMe, w.qMyName});
}

// The System forms of the sale orders and returns keep the user's own name:
// they count the user's own orders inside the scope.
int TWorktableDMForm::GetNewSale(bool IsSystem)
{
    const Who w = who();
    // Both variants pass the same where-parameters here; they differ in the query suffix and in
    // the two placeholders that only System receives.
    return run("GetNewSale", IsSystem, {name("User_Name"), day("Sale_Order_Date")}, {w.myName, w.today},
               {name("User_Name"), day("Sale_Order_Date")}, {w.myName, w.today},
               QStringLiteral("&Right_Module_ID,&User_ID"), {w.qGroup, w.qMe});
}

int TWorktableDMForm::GetNewStock(bool IsSystem)
{
    const Who w = who();
    return run("GetNewStock", IsSystem, {name("Stock_UserName"), day("Stock_Date")}, {w.myName, w.today},
               {day("Stock_Date")}, {w.today}, QStringLiteral("&Right_Module_ID,&User_ID,&User_Name"),
               {w.qGroup, w.qMe, w.qMyName});
}

int TWorktableDMForm::GetNewSaleback(bool IsSystem)
{
    const Who w = who();
    return run("GetNewSaleback", IsSystem, {name("User_Name"), day("Saleback_Order_Date")}, {w.myName, w.today},
               {name("User_Name"), day("Saleback_Order_Date")}, {w.myName, w.today},
               QStringLiteral("&Right_Module_ID,&User_ID"), {w.qGroup, w.qMe});
}

int TWorktableDMForm::GetNewStockback(bool IsSystem)
{
    const Who w = who();
    return run("GetNewStockback", IsSystem, {name("Stockback_UserName"), day("Stockback_Date")}, {w.myName, w.today},
               {day("Stockback_Date")}, {w.today}, QStringLiteral("&Right_Module_ID,&User_ID,&User_Name"),
               {w.qGroup, w.qMe, w.qMyName});
}

int TWorktableDMForm::GetNewExpense(bool IsSystem)
{
    const Who w = who();
    // Matched by the user's id, unlike the orders and stock records around it, so the where-value
    // is w.me and no name placeholder is needed.
    return run("GetNewExpense", IsSystem, {name("User_ID"), day("Expense_Date")}, {w.me, w.today},
               {day("Expense_Date")}, {w.today}, QStringLiteral("&Right_Module_ID,&User_ID"), {w.qGroup, w.qMe});
}

int TWorktableDMForm::GetNewContract(bool IsSystem)
{
    const Who w = who();
    // The name placeholder comes second here, so qMyName stands before qMe. The values follow the
    // order of this string, not that of the other counters.
    return run("GetNewContract", IsSystem, {name("User_Name"), day("Contract_SignDate")}, {w.myName, w.today},
               {day("Contract_SignDate")}, {w.today}, QStringLiteral("&Right_Module_ID,&user_name,&User_ID"),
               {w.qGroup, w.qMyName, w.qMe});
}

int TWorktableDMForm::GetNewService(bool IsSystem)
{
    const Who w = who();
    return run("GetNewService", IsSystem, {name("User_Name"), day("Service_FeedbackDate")}, {w.myName, w.today},
               {day("Service_FeedbackDate")}, {w.today}, QStringLiteral("&Right_Module_ID,&User_ID,&User_Name"),
               {w.qGroup, w.qMe, w.qMyName});
}

int TWorktableDMForm::GetNewWorkPlan(bool IsSystem)
{
    const Who w = who();
    // &WorkPlan_Owner is filled with the user's quoted name, the same person the My variant
    // compares with the WorkPlan_Owner column.
    return run("GetNewWorkPlan", IsSystem, {name("WorkPlan_Owner"), day("WorkPlan_Date")}, {w.myName, w.today},
               {day("WorkPlan_Date")}, {w.today}, QStringLiteral("&Right_Module_ID,&WorkPlan_Owner,&User_ID"),
               {w.qGroup, w.qMyName, w.qMe});
}

// ---- records that wait for review, of every date
int TWorktableDMForm::GetReViewQuote(bool IsSystem)
{
    const Who w = who();
    // The flag is compared with false, and no day() parameter is passed, which is why older
    // records count too. The query key is spelled "GetReviewQuote", unlike the method.
    return run("GetReviewQuote", IsSystem, {name("Quote_UserName"), name("Quote_Review")}, {w.myName, false},
               {name("Quote_Review")}, {false}, QStringLiteral("&Right_Module_ID,&User_ID,&UserName"),
               {w.qGroup, w.qMe, w.qMyName});
}

int TWorktableDMForm::GetReviewStock(bool IsSystem)
{
    const Who w = who();
    return run("GetReviewStock", IsSystem, {name("Stock_UserName"), name("Stock_Review")}, {w.myName, false},
               {name("Stock_Review")}, {false}, QStringLiteral("&Right_Module_ID,&User_ID,&User_Name"),
               {w.qGroup, w.qMe, w.qMyName});
}

int TWorktableDMForm::GetReviewStockback(bool IsSystem)
{
    const Who w = who();
    return run("GetReviewStockback", IsSystem, {name("Stockback_UserName"), name("Stockback_Review")},
               {w.myName, false}, {name("Stockback_Review")}, {false},
               QStringLiteral("&Right_Module_ID,&User_ID,&User_Name"), {w.qGroup, w.qMe, w.qMyName});
}

int TWorktableDMForm::GetReviewSales(bool IsSystem)
{
    const Who w = who();
    // The base is the singular "GetReviewSale" although the method ends in Sales; the catalogue
    // key follows the string.
    return run("GetReviewSale", IsSystem, {name("User_Name"), name("Sale_Order_Review")}, {w.myName, false},
               {name("User_Name"), name("Sale_Order_Review")}, {w.myName, false},
               QStringLiteral("&Right_Module_ID,&User_ID"), {w.qGroup, w.qMe});
}

int TWorktableDMForm::GetReviewSaleback(bool IsSystem)
{
    const Who w = who();
    return run("GetReviewSaleback", IsSystem, {name("User_Name"), name("Saleback_Order_Review")}, {w.myName, false},
               {name("User_Name"), name("Saleback_Order_Review")}, {w.myName, false},
               QStringLiteral("&Right_Module_ID,&User_ID"), {w.qGroup, w.qMe});
}

int TWorktableDMForm::GetReviewContract(bool IsSystem)
{
    const Who w = who();
    // As in GetNewContract, the name goes before the id in both the placeholders and their values.
    return run("GetReviewContract", IsSystem, {name("User_Name"), name("Contract_Reviewed")}, {w.myName, false},
               {name("Contract_Reviewed")}, {false}, QStringLiteral("&Right_Module_ID,&user_name,&User_ID"),
               {w.qGroup, w.qMyName, w.qMe});
}

int TWorktableDMForm::GetReviewExpense(bool IsSystem)
{
    const Who w = who();
    return run("GetReviewExpense", IsSystem, {name("User_ID"), name("Expense_Reviewed")}, {w.me, false},
               {name("Expense_Reviewed")}, {false}, QStringLiteral("&Right_Module_ID,&User_ID"), {w.qGroup, w.qMe});
}

// Keeps the user's own name on System too: the user's plans in the scope.
int TWorktableDMForm::GetReviewWorkplan(bool IsSystem)
{
    const Who w = who();
    return run("GetReviewWorkplan", IsSystem, {name("WorkPlan_Owner"), name("WorkPlan_Review")}, {w.myName, false},
               {name("WorkPlan_Owner"), name("WorkPlan_Review")}, {w.myName, false},
               QStringLiteral("&Right_Module_ID,&User_ID,&WorkPlan_Owner"), {w.qGroup, w.qMe, w.qMyName});
}

// ---- entries awaiting evaluation, and the consignments
int TWorktableDMForm::GetEstimateService(bool IsSystem)
{
    const Who w = who();
    // The two empty lists mean that System gets no where-parameter at all; what narrows it must
    // come from the query itself and its three placeholders.
    return run("GetEstimateService", IsSystem, {name("Service_UserName")}, {w.myName}, {}, {},
               QStringLiteral("&Right_Module_ID,&User_ID,&User_Name"), {w.qGroup, w.qMe, w.qMyName});
}

int TWorktableDMForm::GetEstimateWorkPlan(bool IsSystem)
{
    const Who w = who();
    return run("GetEstimateWorkPlan", IsSystem, {name("WorkPlan_Owner")}, {w.myName}, {}, {},
               QStringLiteral("&Right_Module_ID,&User_ID,&WorkPlan_Owner"), {w.qGroup, w.qMe, w.qMyName});
}

int TWorktableDMForm::GetConsignment(bool IsSystem)
{
    const Who w = who();
    // Only the group and the user's name are passed on System. The id has no placeholder here, so
    // adding qMe to the values would break the pairing.
    return run("GetConsignment", IsSystem, {name("User_Name")}, {w.myName}, {}, {},
               QStringLiteral("&Right_Module_ID,&User_Name"), {w.qGroup, w.qMyName});
}

int TWorktableDMForm::Count(int kind, bool IsSystem)
{
    using Counter = int (TWorktableDMForm::*)(bool);
    // The position in this table is the kind less one: kind 1 is GetNewCustomer, 13
    // GetReViewQuote, 23 GetConsignment. Inserting a row in the middle would shift every later
    // kind. A row left out would leave a null pointer at the end, because the size is fixed by
    // KindCount. The worktable form's own KindCount is 22, so its kinds stop before the
    // consignments.
    static const Counter counters[KindCount] = {
        &TWorktableDMForm::GetNewCustomer,       &TWorktableDMForm::GetContactCustomer,
        &TWorktableDMForm::GetContactedCustomer, &TWorktableDMForm::GetNewQuote,
        &TWorktableDMForm::GetNewSale,           &TWorktableDMForm::GetNewStock,
        &TWorktableDMForm::GetNewSaleback,       &TWorktableDMForm::GetNewStockback,
        &TWorktableDMForm::GetNewExpense,        &TWorktableDMForm::GetNewContract,
        &TWorktableDMForm::GetNewService,        &TWorktableDMForm::GetNewWorkPlan,
        &TWorktableDMForm::GetReViewQuote,       &TWorktableDMForm::GetReviewStock,
        &TWorktableDMForm::GetReviewStockback,   &TWorktableDMForm::GetReviewSales,
        &TWorktableDMForm::GetReviewSaleback,    &TWorktableDMForm::GetReviewContract,
        &TWorktableDMForm::GetReviewExpense,     &TWorktableDMForm::GetReviewWorkplan,
        &TWorktableDMForm::GetEstimateService,   &TWorktableDMForm::GetEstimateWorkPlan,
        &TWorktableDMForm::GetConsignment,
    };
    // Checked before the table is indexed. The -1 keeps an unknown kind apart from a count of
    // zero.
    if (kind < 1 || kind > KindCount)
        return -1;
    return (this->*counters[kind - 1])(IsSystem);
}

// Runs the ordinary counter with its output diverted, so the request cannot drift from what the
// counter really asks.
KzWorktableRequest TWorktableDMForm::Request(int kind, bool IsSystem)
{
    KzWorktableRequest request;
    // From here until the reset, each run() on this object is captured, not executed.
    m_capture = &request;
    // For an unknown kind Count() returns before any counter is called, which leaves the query
    // empty.
    Count(kind, IsSystem);
    // The pointer aims at a local variable, so it must be cleared before returning; otherwise the
    // next count would write through a dangling pointer and report 0.
    m_capture = nullptr;
    return request;
}
