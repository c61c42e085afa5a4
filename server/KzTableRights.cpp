#include "server/KzTableRights.h"

#include "common/packet/DataPacket.h"
#include "common/types/KzError.h"
#include "common/types/KzVariant.h"
#include "server/KzGroupRights.h"
#include "server/KzGuardRows.h"
#include "server/KzMailboxGuard.h"
#include "server/KzSessionIdentity.h"
#include "server/KzUserScope.h"
#include "server/KzWriteGuard.h"

#include <QDate>
#include <QDateTime>
#include <QHash>

namespace {

// A permission: rights separated by blanks, of which one suffices. "rcX"
// is the operation's own bit of class rcX (New for an insert, Edit for an
// update, Delete for a delete: the detail tabs and the windows whose rights
// page has those bits); "rcX!" its System bit (the windows opened by one
// right, the reviews, the data import). "*": any proven user. "": nobody,
// no client writes the table with UpdateData.
constexpr char kAnyUser[] = "*";

// The reviews move stock, costs, points and money of every kind of document.
#define KZ_REVIEWS "rcSalesReview! rcSalebackReview! rcStockReview! rcStockbackReview! rcRedressalReview! "
#define KZ_ACTIVE                                                                                                      \
    "rcActive rcChannelActive rcProviceActive rcProjectActive rcChangeActive rcAfterSaleActive rcContractActive "      \
    "rcMarket rcCalendar! rcDataInActive! rcIncoming! "
// The mail window files a mail to or from a party's contact as an activity
// of the party and marks its last contact, for any user of the window.
#define KZ_MAIL_ACTIVITY "rcMail! "
#define KZ_CONTACT                                                                                                     \
    "rcContact rcCustomers rcChannelContact rcChannel rcProvideContact rcProvide rcProjectContact "                    \
    "rcChangeContact rcAfterSaleContact rcMarketContact rcDataIn! rcDataInChannel! rcDataInProvide! "
#define KZ_DOCUMENTS                                                                                                   \
    "rcCustomerDocument rcChannelDocument rcProvideDocument rcProjectDocument rcChangeDocument "                       \
    "rcAfterSaleDocument rcContractDocument rcServiceDocument rcDocument! "
#define KZ_PROJECT "rcChange rcProject rcAfterSale "
#define KZ_SERVICE "rcService rcServiceUser rcServiceLog rcServiceDocument "
#define KZ_SALES "rcSalesManager! rcCustomerSale rcChannelSale "
#define KZ_SALEBACK "rcSaleback! rcCustomerSaleback rcChannelSaleback "
#define KZ_QUOTE "rcQuote! rcCustomerQuote rcChannelQuote rcProvideQuote "
#define KZ_STOCK "rcStock! rcProvideStock "
#define KZ_STOCKBACK "rcStockback! rcProvideStockback "
#define KZ_EXPENSE "rcExpenseManager! rcExpense rcProjectExpense rcChangeExpense rcAfterSaleExpense rcProvideExpense "
#define KZ_GOODS "rcGoods! rcDataInProduct! "
#define KZ_MONEY "rcSalePriorGathering! "
#define KZ_SHARE "rcShareCustomers! "

struct TableRule
{
    const char *table;
    const char *insert;
    const char *update;
    const char *remove;
    // The column naming the user the row belongs to; nullptr: nobody's.
    const char *owner = nullptr;
    // The row's own key and the table that shares it with other users.
    const char *rowKey = nullptr;
    const char *shareTable = nullptr;
    // A right (System bit) that hands rows to any user: the assign window.
    const char *reassign = nullptr;
    // The party's last contact, which an activity, a call or a mail with a
    // contact of any user's party moves to today.
    const char *lastContact = nullptr;
};

// clang-format off
const TableRule kTableRules[] = {
    // Print templates and the company's own data.
    {"ReportType", "rcPrintModule!", "rcPrintModule!", "rcPrintModule!"},
    {"Report", "rcPrintModule!", "rcPrintModule!", "rcPrintModule!"},
    {"SelfInfo", "rcSelf!", "rcSelf!", "rcSelf!"},
    {"SerialLock", "", "", ""},
    // Customers and what belongs to them. A customer's last contact and
    // points change with activities and reviews.
    {"Customers", "rcCustomers rcDataIn! rcIncoming!",
     "rcCustomers rcDataIn! rcCustomerAssign! " KZ_SHARE KZ_ACTIVE KZ_MAIL_ACTIVITY KZ_REVIEWS, "rcCustomers",
     "User_ID", "Cust_ID", "Cust_User_List", "rcCustomerAssign", "Cust_LastTime"},
    {"Contact", KZ_CONTACT, KZ_CONTACT, KZ_CONTACT},
    {"Cust_Active", KZ_ACTIVE KZ_MAIL_ACTIVITY, KZ_ACTIVE, KZ_ACTIVE},
    {"Cust_Active_List", KZ_ACTIVE KZ_MAIL_ACTIVITY, KZ_ACTIVE, KZ_ACTIVE},
    {"Cust_User_List", KZ_SHARE, KZ_SHARE, KZ_SHARE "rcCustomers"},
    {"Cust_Move", "rcCustomerAssign! rcCustomers", "", "rcCustomerAssign!"},
    {"Cust_Document_List", KZ_DOCUMENTS, KZ_DOCUMENTS, KZ_DOCUMENTS},
    {"Address_List", "rcAddressList! rcDataInAddressList! rcIncoming!", "rcAddressList! rcDataInAddressList!",
     "rcAddressList!"},
    // Products, warehouses and stock. Stock rows and the stock journal move
    // with the reviews and the product window's own stock entries.
    {"Product_Type", KZ_GOODS, KZ_GOODS, KZ_GOODS},
    {"Product", KZ_GOODS, KZ_GOODS "rcCostManager! " KZ_REVIEWS, KZ_GOODS},
    {"Product_Storage", KZ_GOODS "rcCostManager!", KZ_GOODS "rcCostManager!", KZ_GOODS "rcCostManager!"},
    {"Product_Storage_Right", KZ_GOODS, KZ_GOODS, KZ_GOODS},
    {"Product_Num", KZ_GOODS KZ_REVIEWS, KZ_GOODS KZ_REVIEWS, KZ_GOODS},
    {"Product_Serial", KZ_GOODS KZ_REVIEWS, KZ_GOODS KZ_REVIEWS, KZ_GOODS KZ_REVIEWS},
    {"Product_ChangeStorage", KZ_GOODS KZ_REVIEWS, KZ_GOODS KZ_REVIEWS, KZ_GOODS KZ_REVIEWS},
    {"Product_Redressal", "rcRedressalManager! rcRedressalReview!", "rcRedressalManager! rcRedressalReview!",
     "rcRedressalManager! rcRedressalReview!"},
    {"Product_Redressal_Detail", "rcRedressalManager! rcRedressalReview!", "rcRedressalManager! rcRedressalReview!",
     "rcRedressalManager! rcRedressalReview!"},
    {"Stock", KZ_STOCK "rcStockReview!", KZ_STOCK "rcStockReview!", KZ_STOCK "rcStockReview!"},
    {"Stock_Detail", KZ_STOCK "rcStockReview!", KZ_STOCK "rcStockReview!", KZ_STOCK "rcStockReview!"},
    {"Stock_Arrearage", "", "", ""},
    {"Stock_Arrearage_Detail", "", "", ""},
    {"Stockback", KZ_STOCKBACK "rcStockbackReview!", KZ_STOCKBACK "rcStockbackReview!",
     KZ_STOCKBACK "rcStockbackReview!"},
    {"Stockback_Detail", KZ_STOCKBACK "rcStockbackReview!", KZ_STOCKBACK "rcStockbackReview!",
     KZ_STOCKBACK "rcStockbackReview!"},
    // Chances, projects, after-sale cases and marketing.
    {"Project", KZ_PROJECT, KZ_PROJECT, KZ_PROJECT},
    {"Project_Contact", KZ_PROJECT "rcChangeContact rcProjectContact rcAfterSaleContact",
     KZ_PROJECT "rcChangeContact rcProjectContact rcAfterSaleContact",
     KZ_PROJECT "rcChangeContact rcProjectContact rcAfterSaleContact"},
    {"Project_Member", KZ_PROJECT "rcChangeGroup rcProjectGroup rcAfterSaleGroup",
     KZ_PROJECT "rcChangeGroup rcProjectGroup rcAfterSaleGroup",
     KZ_PROJECT "rcChangeGroup rcProjectGroup rcAfterSaleGroup"},
    {"Project_Task", KZ_PROJECT "rcChangeTask rcProjectTask rcAfterSaleTask",
     KZ_PROJECT "rcChangeTask rcProjectTask rcAfterSaleTask", KZ_PROJECT "rcChangeTask rcProjectTask rcAfterSaleTask"},
    {"Project_Competitor", KZ_PROJECT "rcChangeCompetitor", KZ_PROJECT "rcChangeCompetitor",
     KZ_PROJECT "rcChangeCompetitor"},
    {"Project_Sales", KZ_PROJECT "rcChangeProduct rcProjectProduct rcAfterSaleProduct",
     KZ_PROJECT "rcChangeProduct rcProjectProduct rcAfterSaleProduct",
     KZ_PROJECT "rcChangeProduct rcProjectProduct rcAfterSaleProduct"},
    {"Project_Document_List", KZ_PROJECT KZ_DOCUMENTS, KZ_PROJECT KZ_DOCUMENTS, KZ_PROJECT KZ_DOCUMENTS},
    {"SalesForecast", KZ_PROJECT "rcProduct rcChangeProduct rcProjectProduct rcAfterSaleProduct",
     KZ_PROJECT "rcProduct rcChangeProduct rcProjectProduct rcAfterSaleProduct",
     KZ_PROJECT "rcProduct rcChangeProduct rcProjectProduct rcAfterSaleProduct"},
    {"Market_Active", "rcMarket rcMarketBase rcChannelMarket", "rcMarket rcMarketBase rcChannelMarket",
     "rcMarket rcMarketBase rcChannelMarket"},
    {"Market_Active_Contact", "rcMarket rcMarketContact", "rcMarket rcMarketContact", "rcMarket rcMarketContact"},
    {"Market_Active_List", "rcMarket rcMarketBase " KZ_ACTIVE, "rcMarket rcMarketBase " KZ_ACTIVE,
     "rcMarket rcMarketBase " KZ_ACTIVE},
    // Quotes and contracts.
    {"Quote", KZ_QUOTE "rcQuoteReview!", KZ_QUOTE "rcQuoteReview!", KZ_QUOTE "rcQuoteReview!"},
    {"Quote_Detail", KZ_QUOTE "rcQuoteReview!", KZ_QUOTE "rcQuoteReview!", KZ_QUOTE "rcQuoteReview!"},
    {"Contract", "rcContract rcProvideContract", "rcContract rcProvideContract rcContractReview!",
     "rcContract rcProvideContract"},
    {"Contract_ActiveList", "rcContract rcContractActive " KZ_ACTIVE, "rcContract rcContractActive " KZ_ACTIVE,
     "rcContract rcContractActive " KZ_ACTIVE},
    {"Contract_DocumentList", "rcContract " KZ_DOCUMENTS, "rcContract " KZ_DOCUMENTS, "rcContract " KZ_DOCUMENTS},
    {"Contract_SalesList", "rcContract rcContractSales", "rcContract rcContractSales", "rcContract rcContractSales"},
    {"Contract_Signatory", "rcContract rcContractSignatory", "rcContract rcContractSignatory",
     "rcContract rcContractSignatory"},
    // Sales, returns, payment accounts, expenses and deliveries. An
    // account's balance moves with the postings of the reviews.
    {"Sale_Order", KZ_SALES "rcSalesReview!", KZ_SALES "rcSalesReview! " KZ_MONEY, KZ_SALES "rcSalesReview!"},
    {"Sale_Order_Detail", KZ_SALES "rcSalesReview!", KZ_SALES "rcSalesReview!", KZ_SALES "rcSalesReview!"},
    {"Saleback_Order", KZ_SALEBACK "rcSalebackReview!", KZ_SALEBACK "rcSalebackReview! " KZ_MONEY,
     KZ_SALEBACK "rcSalebackReview!"},
    {"Saleback_Order_Detail", KZ_SALEBACK "rcSalebackReview!", KZ_SALEBACK "rcSalebackReview!",
     KZ_SALEBACK "rcSalebackReview!"},
    {"Sale_Arrearage", "", "", ""},
    {"Sale_Arrearage_Detail", "", "", ""},
    {"Sale_Prior_Gathering", KZ_MONEY KZ_REVIEWS, KZ_MONEY KZ_REVIEWS, KZ_MONEY},
    {"Sale_Prior_Gathering_In", KZ_MONEY KZ_REVIEWS, KZ_MONEY KZ_REVIEWS, KZ_MONEY KZ_REVIEWS},
    {"Sale_Prior_Gathering_Out", KZ_MONEY KZ_REVIEWS, KZ_MONEY KZ_REVIEWS, KZ_MONEY KZ_REVIEWS},
    {"Expense", KZ_EXPENSE, KZ_EXPENSE "rcExpenseReview!", KZ_EXPENSE, "User_ID"},
    {"Expressage", "rcExpressage!", "rcExpressage!", "rcExpressage!"},
    {"Consignment", "rcExpressage!", "rcExpressage!", "rcExpressage!"},
    // Channels and suppliers, as customers.
    {"Channel", "rcChannel rcDataInChannel!",
     "rcChannel rcDataInChannel! rcCustomerAssign! " KZ_SHARE KZ_ACTIVE KZ_MAIL_ACTIVITY,
     "rcChannel", "User_ID", "Channel_ID", "Channel_UserList", "rcCustomerAssign", "Channel_LastTime"},
    {"Channel_CustList", "rcChannel rcChannelCustomer", "rcChannel rcChannelCustomer", "rcChannel rcChannelCustomer"},
    {"Channel_DocumentList", "rcChannel " KZ_DOCUMENTS, "rcChannel " KZ_DOCUMENTS, "rcChannel " KZ_DOCUMENTS},
    {"Channel_MarketActive", "rcChannel rcChannelMarket", "rcChannel rcChannelMarket", "rcChannel rcChannelMarket"},
    {"Channel_Move", "rcCustomerAssign! rcChannel", "", "rcCustomerAssign!"},
    {"Channel_UserList", KZ_SHARE, KZ_SHARE, KZ_SHARE "rcChannel"},
    {"Provide", "rcProvide rcDataInProvide!",
     "rcProvide rcDataInProvide! rcCustomerAssign! " KZ_SHARE KZ_ACTIVE KZ_MAIL_ACTIVITY,
     "rcProvide", "User_ID", "Provide_ID", "Provide_UserList", "rcCustomerAssign", "Provide_LastTime"},
    {"Provide_UserList", KZ_SHARE, KZ_SHARE, KZ_SHARE "rcProvide"},
    {"Provide_Move", "rcCustomerAssign! rcProvide", "", "rcCustomerAssign!"},
    // Office: service cases, work plans, bulletins, files.
    {"Service", KZ_SERVICE, KZ_SERVICE, KZ_SERVICE},
    {"Service_UserList", KZ_SERVICE, KZ_SERVICE, KZ_SERVICE},
    {"ServiceLog", KZ_SERVICE, KZ_SERVICE, KZ_SERVICE},
    {"Service_Document_List", KZ_SERVICE, KZ_SERVICE, KZ_SERVICE},
    {"WorkPlan", "rcWorkPlan! rcWorkPlanReview!", "rcWorkPlan! rcWorkPlanReview!", "rcWorkPlan! rcWorkPlanReview!"},
    {"WorkPlan_UserList", "rcWorkPlan! rcWorkPlanReview!", "rcWorkPlan! rcWorkPlanReview!",
     "rcWorkPlan! rcWorkPlanReview!"},
    {"WorkPlanProgress", "rcWorkPlan! rcWorkPlanReview!", "rcWorkPlan! rcWorkPlanReview!",
     "rcWorkPlan! rcWorkPlanReview!"},
    {"Bulletin", "rcAffiche", "rcAffiche", "rcAffiche"},
    // Whoever reads a bulletin marks it read.
    {"Bulletin_List", "rcAffiche", kAnyUser, "rcAffiche"},
    {"Document_Folder", "rcDocument! rcRepository", "rcDocument! rcRepository", "rcDocument! rcRepository"},
    {"Document_File", "rcDocument! rcRepository", "rcDocument! rcRepository", "rcDocument! rcRepository"},
    {"Document_ShareInfo", "rcDocument!", "rcDocument!", "rcDocument!"},
    {"Document_Attachment", "rcDocument! rcRepository", "rcDocument! rcRepository", "rcDocument! rcRepository"},
    // Communication. The call log is written by every window that dials.
    {"Mail_Index", "rcMail!", "rcMail!", "rcMail!"},
    {"Note_Config", "rcNote! rcNoteSend!", "rcNote! rcNoteSend!", "rcNote! rcNoteSend!"},
    {"Note_Log", "rcNote! rcNoteSend!", "rcNote! rcNoteSend!", "rcNote! rcNoteSend!"},
    {"Shorthand", kAnyUser, kAnyUser, "rcIncoming!", "User_ID"},
    {"Shorthand_Record", kAnyUser, kAnyUser, "rcIncoming! " KZ_ACTIVE KZ_SERVICE},
    {"IM", kAnyUser, kAnyUser, kAnyUser, "User_ID"},
};
// clang-format on

const TableRule *tableRuleFor(const QString &table)
{
    const QString name = table.trimmed();
    for (const TableRule &rule : kTableRules)
        if (name.compare(QLatin1String(rule.table), Qt::CaseInsensitive) == 0)
            return &rule;
    return nullptr;
}

const char *specFor(const TableRule &rule, int kind)
{
    switch (kind) {
    case KzWriteGuard::Insert: return rule.insert;
    case KzWriteGuard::Update: return rule.update;
    default: return rule.remove;
    }
}

int bitOf(int kind)
{
    switch (kind) {
    case KzWriteGuard::Insert: return KzGroupRights::New;
    case KzWriteGuard::Update: return KzGroupRights::Edit;
    default: return KzGroupRights::Delete;
    }
}

bool permitsSpec(TKzRemoteObject &ro, const KzSessionIdentity &who, const char *spec, int kind)
{
    if (!who.verified)
        return false;
    const QString text = QString::fromLatin1(spec).trimmed();
    if (text == QLatin1String(kAnyUser))
        return true;
    const QStringList rights = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (QString right : rights) {
        int bits = bitOf(kind);
        if (right.endsWith(QLatin1Char('!'))) {
            right.chop(1);
            bits = KzGroupRights::System;
        }
        if (KzGroupRights::holds(ro, who.groupId, right, bits))
            return true;
    }
    return false;
}

QString ownerText(const QVariant &v)
{
    return !v.isValid() || kzIsNull(v) ? QString() : v.toString().trimmed();
}

// Whether the row is shared with the session's user.
bool sharedWith(TKzRemoteObject &ro, const KzSessionIdentity &who, const TableRule &rule, const QString &rowKey)
{
    if (!rule.shareTable || rowKey.isEmpty())
        return false;
    const auto rows = kzStoredRows(ro, QLatin1String(rule.shareTable), QLatin1String(rule.rowKey), {rowKey},
                                   {QStringLiteral("User_ID")});
    for (const QVariantList &row : rows.value(rowKey))
        if (ownerText(row.value(0)).compare(who.userId, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// Whether an update writes nothing but the row's last contact, and moves it
// to today (yesterday too, for a save sent just before midnight): what the
// client writes to a party of any user after a mail or a call with one of its
// contacts. Another day would push the party into the public pool or keep it
// out for good.
bool onlyMarksTodaysContact(const TableRule &rule, const KzDeltaPacket &delta, const KzDeltaChange &change)
{
    if (!rule.lastContact || change.kind != KzDeltaChange::Update)
        return false;
    const QString column = QLatin1String(rule.lastContact);
    QVariant contact;
    for (const KzFieldDef &field : delta.fields) {
        const QVariant written = kzWrittenValue(delta, change, field.name);
        if (!written.isValid())
            continue;
        if (field.name.trimmed().compare(column, Qt::CaseInsensitive) != 0)
            return false;
        contact = written;
    }
    if (!contact.isValid() || kzIsNull(contact))
        return false;
    QDate day = contact.toDateTime().date();
    if (!day.isValid())
        day = contact.toDate();
    const QDate today = QDate::currentDate();
    return day.isValid() && day <= today && day >= today.addDays(-1);
}

// Rows of a user: each change must reach only rows in the session's scope
// (or shared with its user, who may then change them but not give them
// away) and leave each row with an owner in it.
void checkOwners(TKzRemoteObject &ro, const KzSessionIdentity &who, const TableRule &rule, const QString &key,
                 const KzDeltaPacket &delta)
{
    if (rule.reassign && KzGroupRights::holds(ro, who.groupId, QLatin1String(rule.reassign), KzGroupRights::System))
        return;
    KzUserScope scope(ro, who);
    if (scope.isSystemGroup())
        return;
    const QString owner = QLatin1String(rule.owner);
    const QList<KzDeltaChange> changes = kzDeltaChanges(delta, key);
    QVariantList reached;
    for (const KzDeltaChange &c : changes)
        if (c.kind != KzDeltaChange::Insert)
            reached.append(c.key);
    QStringList columns{owner};
    if (rule.rowKey)
        columns << QLatin1String(rule.rowKey);
    const auto stored = kzStoredRows(ro, QLatin1String(rule.table), key, reached, columns);
    for (const KzDeltaChange &c : changes) {
        const QVariant written = kzWrittenValue(delta, c, owner);
        if (written.isValid() && !scope.owns(ownerText(written)))
            throw KzError(KzTableRights::otherUsersMessage());
        if (c.kind == KzDeltaChange::Insert)
            continue;
        for (const QVariantList &row : stored.value(ownerText(c.key))) {
            const QString storedOwner = ownerText(row.value(0));
            if (scope.owns(storedOwner))
                continue;
            const bool ownerKept =
                !written.isValid() || ownerText(written).compare(storedOwner, Qt::CaseInsensitive) == 0;
            if (c.kind == KzDeltaChange::Update && ownerKept && sharedWith(ro, who, rule, ownerText(row.value(1))))
                continue;
            if (onlyMarksTodaysContact(rule, delta, c))
                continue;
            throw KzError(KzTableRights::otherUsersMessage());
        }
    }
}

const QStringList &settingsAndMailTables()
{
    static const QStringList tables{QStringLiteral("Lookup"),           QStringLiteral("Mail_Config"),
                                    QStringLiteral("Mail_ProxyConfig"), QStringLiteral("Mail_Folder"),
                                    QStringLiteral("Mail_Info"),        QStringLiteral("Mail_AttachmentInfo")};
    return tables;
}

} // namespace

const QString &KzTableRights::noRightMessage()
{
    static const QString text = QString::fromUtf8("你没有使用该功能的权限！");
    return text;
}

const QString &KzTableRights::otherUsersMessage()
{
    static const QString text = QString::fromUtf8("当前用户没有修改其他用户数据的权限！");
    return text;
}

bool KzTableRights::hasRule(const QString &table)
{
    return tableRuleFor(table) != nullptr;
}

bool KzTableRights::guardedElsewhere(const QString &table)
{
    const QString name = table.trimmed();
    return KzWriteGuard::isLogTable(name) || !KzWriteGuard::classesFor(name, KzWriteGuard::Update).isEmpty()
        || settingsAndMailTables().contains(name, Qt::CaseInsensitive);
}

bool KzTableRights::permits(TKzRemoteObject &ro, const KzSessionIdentity &who, const QString &table, int kind)
{
    const TableRule *rule = tableRuleFor(table);
    return rule && permitsSpec(ro, who, specFor(*rule, kind), kind);
}

void KzTableRights::checkDeltas(TKzRemoteObject &ro, const KzSessionIdentity &who, const QStringList &tables,
                                const QStringList &keys, const QList<KzDeltaPacket> &deltas)
{
    const qsizetype n = std::min(tables.size(), deltas.size());
    for (qsizetype i = 0; i < n; ++i) {
        const KzDeltaPacket &delta = deltas.at(i);
        const QString table = tables.at(i).trimmed();
        if (delta.isEmpty() || guardedElsewhere(table))
            continue;
        const TableRule *rule = tableRuleFor(table);
        if (!rule)
            throw KzError(noRightMessage());
        const int kinds = KzWriteGuard::writeKindsOf(delta);
        for (const int kind : {KzWriteGuard::Insert, KzWriteGuard::Update, KzWriteGuard::Delete})
            if ((kinds & kind) && !permitsSpec(ro, who, specFor(*rule, kind), kind))
                throw KzError(noRightMessage());
        if (rule->owner)
            checkOwners(ro, who, *rule, keys.value(i).trimmed(), delta);
    }
}
