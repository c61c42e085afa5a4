/*
 * Turns window events and table changes into rows of the SystemLog table. Two constant lookup
 * tables decide what is logged: one maps an event name to a caption key, the other maps a table
 * name to an optional parent key plus its own key. Init has to run before CreateLog, because it
 * sets the flag that CreateLog tests first. CreateLog picks the lookup table, and WriteEntry then
 * resolves the keys to display text through GetCaption and inserts the row. The stored module is
 * therefore the wording at the time of writing, not the key, so later changes to a caption leave
 * old rows as they were.
 */
#include "common/engine/TSystemLog.h"

#include <QDateTime>
#include <QHash>
#include <QPair>
#include <QUuid>

#include "common/engine/TKzDataBase.h"
#include "common/engine/TKzRemoteObject.h"
#include "common/types/KzError.h"
#include "common/types/KzWallClock.h"

namespace {

// Window events the client sends as "InsertLog_..." table names.
const QHash<QString, QString> &eventCaptions()
{
    // Built on the first call and constant afterwards, so references and iterators into it stay
    // valid for the life of the program. Keys are matched exactly, including case:
    // "InsertLog_Login" is found, "insertlog_login" is not. A new window event has to be added
    // here, or CreateLog drops it without an error.
    static const QHash<QString, QString> events = {
        {QStringLiteral("InsertLog_OpenSoft"), QStringLiteral("LoginForm_Caption")},
        {QStringLiteral("InsertLog_Login"), QStringLiteral("SystemLogForm_Login")},
        {QStringLiteral("InsertLog_Customer"), QStringLiteral("CustomerManagerForm_Caption")},
        {QStringLiteral("InsertLog_Channel"), QStringLiteral("ChannelManagerForm_Caption")},
        {QStringLiteral("InsertLog_Provide"), QStringLiteral("ProvideManagerForm_Caption")},
        {QStringLiteral("InsertLog_SearchCenter"), QStringLiteral("SearchCenterForm_Caption")},
        {QStringLiteral("InsertLog_Chance"), QStringLiteral("ProjectManagerForm_ChanceCaption")},
        {QStringLiteral("InsertLog_Project"), QStringLiteral("ProjectManagerForm_ProjectCaption")},
        {QStringLiteral("InsertLog_SaleAfter"), QStringLiteral("ProjectManagerForm_SaleAfterCaption")},
        {QStringLiteral("InsertLog_Service"), QStringLiteral("ServiceManagerForm_Caption")},
        {QStringLiteral("InsertLog_Incoming"), QStringLiteral("IncomingManager_Caption")},
        {QStringLiteral("InsertLog_Product"), QStringLiteral("ProductManagerForm_Caption")},
        {QStringLiteral("InsertLog_Stock"), QStringLiteral("StockManagerForm_Caption")},
        {QStringLiteral("InsertLog_Stockback"), QStringLiteral("StockbackManagerForm_Caption")},
        {QStringLiteral("InsertLog_Expressage"), QStringLiteral("ExpressageManagerForm_Caption")},
        {QStringLiteral("InsertLog_Quote"), QStringLiteral("QuoteManagerForm_Caption")},
        {QStringLiteral("InsertLog_Contract"), QStringLiteral("ContractManagerForm_Caption")},
        {QStringLiteral("InsertLog_Expense"), QStringLiteral("ExpenseManagerForm_Caption")},
        {QStringLiteral("InsertLog_UserManager"), QStringLiteral("UserManagerForm_Caption")},
        {QStringLiteral("InsertLog_Market"), QStringLiteral("MarketManager_Caption")},
        {QStringLiteral("InsertLog_CostManager"), QStringLiteral("CostManagerForm_Caption")},
        {QStringLiteral("InsertLog_Analyse"), QStringLiteral("AnalyseForm_Caption")},
        {QStringLiteral("InsertLog_Workplan"), QStringLiteral("WorkPlanForm_Caption")},
        {QStringLiteral("InsertLog_Scheduler"), QStringLiteral("SchedulerForm_Caption")},
        {QStringLiteral("InsertLog_Document"), QStringLiteral("DocumentManagerForm_Caption")},
        {QStringLiteral("InsertLog_Address_List"), QStringLiteral("Address_List_Caption")},
        {QStringLiteral("InsertLog_Info"), QStringLiteral("InfoManager_Caption")},
        {QStringLiteral("InsertLog_Bulletin"), QStringLiteral("Bulletin_Caption")},
        {QStringLiteral("InsertLog_Note"), QStringLiteral("NoteManagerForm_Caption")},
        {QStringLiteral("InsertLog_Mail"), QStringLiteral("MailManagerForm_Caption")},
        {QStringLiteral("InsertLog_Report"), QStringLiteral("ReportManagerForm_Caption")},
        {QStringLiteral("InsertLog_Systemoptions"), QStringLiteral("SystemOptionsForm_Caption")},
        {QStringLiteral("InsertLog_Individuation"), QStringLiteral("IndividuationForm_Caption")},
        {QStringLiteral("InsertLog_CustomField"), QStringLiteral("CustomFieldManagerForm_Caption")},
        {QStringLiteral("InsertLog_User"), QStringLiteral("UserForm_Caption")},
        {QStringLiteral("InsertLog_Right"), QStringLiteral("RightFormCaption")},
        {QStringLiteral("InsertLog_DataIn"), QStringLiteral("DataInForm_Caption")},
        {QStringLiteral("InsertLog_UI"), QStringLiteral("UISetting_Caption")},
        {QStringLiteral("InsertLog_Self"), QStringLiteral("SelfInfo_Caption")},
        {QStringLiteral("InsertLog_ChangePassword"), QStringLiteral("RightForm_ChangePasswordCaption")},
        {QStringLiteral("InsertLog_Backup"), QStringLiteral("BackupForm_Caption")},
        {QStringLiteral("InsertLog_SystemLogForm"), QStringLiteral("SystemLogForm_Caption")},
    };
    return events;
}

// Tables (lower case) whose changes are logged: (parent key, key).
const QHash<QString, QPair<QString, QString>> &tableCaptions()
{
    // The lambda runs once, on the first call, and fills a local hash that becomes the constant
    // table. Keys must be written in lower case, because CreateLog lowers the incoming table name
    // before the lookup; an entry spelled "Quote" could not be found.
    static const QHash<QString, QPair<QString, QString>> tables = [] {
        QHash<QString, QPair<QString, QString>> t;
        // Registers a table that has no parent caption. The empty first half of the pair is what
        // makes WriteEntry store the one caption without a separator.
        auto alone = [&t](const char *table, const char *key) {
            t.insert(QString::fromLatin1(table), {QString(), QString::fromLatin1(key)});
        };
        // Registers several tables under one shared parent key. Insertion replaces an existing
        // entry, so if a table name were listed twice, the later line would decide its captions.
        auto under = [&t](const char *parent, std::initializer_list<QPair<const char *, const char *>> list) {
            for (const auto &item : list)
                t.insert(QString::fromLatin1(item.first),
                         {QString::fromLatin1(parent), QString::fromLatin1(item.second)});
        };
        // These tables log one caption only. Several share their key with a window event, for
        // instance "stock" with InsertLog_Stock, so both kinds of entry carry the same module text
        // and differ by their operation.
        alone("address_list", "Address_List_Caption");
        alone("bulletin", "Bulletin_Caption");
        alone("channel", "ChannelManagerForm_Caption");
        alone("expense", "ExpenseManagerForm_Caption");
        alone("market_active", "MarketManager_Name");
        alone("quote", "QuoteManagerForm_Caption");
        alone("report", "ReportManagerForm_Caption");
        alone("sale_order", "SalesManagerForm_Caption");
        alone("saleback_order", "SalebackManagerForm_Caption");
        alone("selfinfo", "CustomFieldManagerForm_SelfInfo");
        alone("stock", "StockManagerForm_Caption");
        alone("stockback", "StockbackManagerForm_Caption");
        // The parent key is the one "channel" uses alone above, so a change to a detail table
        // begins with the same text as a change to the main table and then adds the name of the
        // detail.
        under("ChannelManagerForm_Caption",
              {{"channel_marketactive", "ChannelManagerForm_TabDetail_MarketActive"},
               {"channel_custlist", "ChannelManagerForm_TabDetail_Customer"},
               {"channel_documentlist", "ChannelManagerForm_TabDetail_Document"},
               {"channel_userlist", "ChannelManagerForm_TabDetail_Share"},
               {"channel_contact", "ChannelManagerForm_TabDetail_Contact"},
               {"channel_active", "ChannelManagerForm_TabDetail_Active"},
               {"channel_quote", "ChannelManagerForm_TabDetail_Quote"},
               {"channel_sale", "ChannelManagerForm_TabDetail_Sale"},
               {"channel_contract", "ChannelManagerForm_TabDetail_Contract"},
               {"channel_consignment", "ChannelManagerForm_TabDetail_Consignment"}});
        // Names are compared whole, not by prefix: "consignment" belongs here, while
        // "channel_consignment" and "customers_consignment" have their own entries under other
        // parents.
        under(
            "ExpressageManagerForm_Caption",
            {{"consignment", "ExpressageManagerForm_Consignment"}, {"expressage", "ExpressageManagerForm_Expressage"}});
        // The main table "contract" is itself listed as a child, so its entries have two parts,
        // unlike those of "channel" or "quote", which have one.
        under("ContractManagerForm_Caption",
              {{"contract", "ContractManagerForm_Contract"},
               {"contract_active", "ContractManagerForm_TabActive"},
               {"contract_signatory", "ContractManagerForm_TabSignatory"},
               {"contract_sale", "ContractManagerForm_TabSales"},
               {"contract_document", "ContractManagerForm_TabDocument"}});
        under("CustomerManagerForm_Caption",
              {{"customers", "CustomerManagerForm_Customer"},
               {"contact", "CustomerManagerForm_TabDetailContact"},
               {"cust_active", "CustomerManagerForm_TabDetailActive"},
               {"customers_chance", "CustomerManagerForm_TabDetailChange"},
               {"customers_project", "CustomerManagerForm_TabDetailProject"},
               {"customers_saleafter", "CustomerManagerForm_TabDetailAfterSale"},
               {"customers_salesforecast", "CustomerManagerForm_TabDetailProduct"},
               {"cust_user_list", "CustomerManagerForm_TabDetailShare"},
               {"cust_move", "CustomerManagerForm_TabDetailMove"},
               {"cust_document_list", "CustomerManagerForm_TabDetailDocument"},
               {"customers_sale", "CustomerManagerForm_TabDetailSale"},
               {"customers_consignment", "CustomerManagerForm_TabDetailConsignment"},
               {"customers_contract", "CustomerManagerForm_TabContract"},
               {"customers_expense", "CustomerManagerForm_TabDetailExpense"},
               {"customers_quote", "CustomerManagerForm_TabDetailQuote"}});
        under("DocumentManagerForm_Caption",
              {{"document_file", "DocumentManagerForm_File"},
               {"document_folder", "DocumentManagerForm_Root"},
               {"document_shareinfo", "DocumentManagerForm_ShareFolder"}});
        under("MailManagerForm_Caption",
              {{"mail_config", "MailConfigForm_Caption"}, {"mail_info", "MainForm_MailConst"}});
        // The parent is MarketManager_Name, the key "market_active" uses alone, and not the
        // MarketManager_Caption of the window event. The second table borrows a caption key from
        // the customer group; keys may be shared freely, since only the table names have to be
        // unique.
        under("MarketManager_Name",
              {{"market_active_contact", "MarketManager_Contact"},
               {"market_active_list", "CustomerManagerForm_TabDetailActive"}});
        under("NoteManagerForm_Caption",
              {{"note_config", "NoteManagerForm_Account"},
               {"note_info", "NoteManagerForm_CurrentPage"},
               {"note_log", "NoteManagerForm_LogPage"}});
        under("ProductManagerForm_Caption",
              {{"product", "Product_ChangeStorageForm_ProductInfo"},
               {"product_changestorage", "ProductManagerForm_TabStorage"},
               {"product_serial", "ProductManagerForm_Product_Serial_Name"},
               {"product_type", "ProductManagerForm_Product_Type_Name"}});
        // This group and the two after it follow one pattern, with the table prefix choosing the
        // parent: chance_, project_ or saleafter_. A detail table added to all three kinds needs a
        // line in each group; "chance_competitor" exists in this one alone.
        under("ProjectManagerForm_ChanceCaption",
              {{"chance_project", "CustomFieldManagerForm_Chance_Main"},
               {"chance_contact", "ProjectManagerForm_Project_Contact_Chance"},
               {"chance_member", "ProjectManagerForm_Project_Member_Chance"},
               {"chance_cust_active", "ProjectManagerForm_Project_Active_Chance"},
               {"chance_task", "ProjectManagerForm_Project_Task_Chance"},
               {"chance_salesforecast", "ProjectManagerForm_Project_Sales_Chance"},
               {"chance_competitor", "ProjectManagerForm_Project_Competitor_Chance"},
               {"chance_document", "ProjectManagerForm_Project_Document_List_Chance"}});
        under("ProjectManagerForm_ProjectCaption",
              {{"project_project", "CustomFieldManagerForm_Project_Main"},
               {"project_contact", "ProjectManagerForm_Project_Contact_Project"},
               {"project_member", "ProjectManagerForm_Project_Member_Project"},
               {"project_cust_active", "ProjectManagerForm_Project_Active_Project"},
               {"project_task", "ProjectManagerForm_Project_Task_Project"},
               {"project_salesforecast", "ProjectManagerForm_Project_Sales_Project"},
               {"project_document", "ProjectManagerForm_Project_Document_List_Project"}});
        under("ProjectManagerForm_SaleAfterCaption",
              {{"saleafter_project", "CustomFieldManagerForm_SaleAfter_Main"},
               {"saleafter_contact", "ProjectManagerForm_Project_Contact_SaleAfter"},
               {"saleafter_member", "ProjectManagerForm_Project_Member_SaleAfter"},
               {"saleafter_cust_active", "ProjectManagerForm_Project_Active_SaleAfter"},
               {"saleafter_task", "ProjectManagerForm_Project_Task_SaleAfter"},
               {"saleafter_salesforecast", "ProjectManagerForm_Project_Sales_SaleAfter"},
               {"saleafter_document", "ProjectManagerForm_Project_Document_List_SaleAfter"}});
        under("ProvideManagerForm_Caption",
              {{"provide", "CustomFieldManagerForm_ProvideManager"},
               {"provide_contact", "ProvideManagerForm_TabDetail_Contact"},
               {"provide_active", "ProvideManagerForm_TabDetail_Active"},
               {"provide_contract", "ProvideManagerForm_TabDetail_Contract"},
               {"provide_document", "ProvideManagerForm_TabDetail_Document"},
               {"provide_expense", "ProvideManagerForm_TabDetail_Expense"}});
        // "right_module" and "right_group" share both keys, so their log entries have the same
        // module text and cannot be told apart by it.
        under("RightFormCaption",
              {{"right_module", "RightFormOperateGroup"},
               {"right_group", "RightFormOperateGroup"},
               {"right_queryright", "RightFormQueryGroup"},
               {"right_userright", "RightFormOperator"}});
        under("ServiceManagerForm_Caption",
              {{"service", "ServiceManagerForm_Service"},
               {"service_userlist", "ServiceManagerForm_UserList"},
               {"servicelog", "ServiceManagerForm_Log"}});
        // "shorthand" has no prefix in common with its neighbours; the group a table is listed in
        // sets its parent caption, not its name.
        under("IncomingManager_Caption",
              {{"shorthand", "IncomingManager_Shorthand"},
               {"incoming_customer", "IncomingManager_AddCustomer"},
               {"incoming_active", "IncomingManager_AddActive"},
               {"incoming_contact", "IncomingManager_AddContact"}});
        under("UserForm_Caption", {{"users", "UserForm_UserEditCapion"}, {"department", "UserForm_Department"}});
        under("WorkPlanForm_Caption",
              {{"workplan", "WorkPlanForm_WorkPlan"}, {"workplan_userlist", "WorkPlanForm_TabUserList"}});
        return t;
    }();
    return tables;
}

} // namespace

// Decides whether this object writes anything. The option is read here and kept in m_active, so a
// change to it in the database takes effect at the next Init, not at the next entry.
void TSystemLog::Init(TKzRemoteObject &ro)
{
    // Cleared first so that a repeated Init cannot keep an earlier "yes" when the database is not
    // a main one or when the query throws.
    m_active = false;
    if (!ro.IsMainDB())
        return;
    TKzDataBase &db = ro.database();
    const KzDataPacket p = db.query(QStringLiteral("select Entry from Lookup where FieldName='SystemOptions' and "
                                                   "FieldValue='SystemLog'"));
    // A missing row, a null value or a different spelling such as "Yes" all leave the writer off.
    // If several rows match, the first one returned decides.
    m_active = !p.rows.isEmpty() && p.rows.first().at(0).toString() == u"yes";
}

// Chooses between the two kinds of entry. A non-empty queryName takes precedence and tableName is
// then ignored, so a caller reporting a data change must pass an empty queryName. There is no
// error handling here or in WriteEntry, so whatever the database calls throw reaches the caller.
void TSystemLog::CreateLog(TKzRemoteObject &ro, const QString &queryName, const QString &tableName,
                           const QString &operation)
{
    // The flag is tested first, so a session with logging off costs no lookup. The database is
    // checked again because the `ro` of this call need not be the one Init was given.
    if (!m_active || !ro.IsMainDB())
        return;
    if (!queryName.isEmpty()) {
        const auto it = eventCaptions().constFind(queryName);
        if (it == eventCaptions().constEnd())
            return;
        WriteEntry(ro, QString(), *it, operation);
        // Closing the customer window also counts as the user's logout, so this event writes two
        // rows: first the close of the window, then one with the logout caption. Both carry the
        // operation "close".
        if (queryName == u"InsertLog_Customer" && operation == u"close")
            WriteEntry(ro, QString(), QStringLiteral("SystemLogForm_Logout"), operation);
        return;
    }
    // Lowering the name makes the lookup independent of the caller's spelling. "Cust_Active" with
    // "update" finds "cust_active" and yields the parent CustomerManagerForm_Caption and the key
    // CustomerManagerForm_TabDetailActive.
    const auto it = tableCaptions().constFind(tableName.toLower());
    if (it == tableCaptions().constEnd())
        return;
    WriteEntry(ro, it->first, it->second, operation);
}

// Looks the key up in the CustomField rows of Lookup on each call and keeps no copy, so an edited
// caption shows in the next entry. It uses no session state, hence it can be called without a
// TSystemLog object. The key is bound as a parameter rather than put into the SQL text.
QString TSystemLog::GetCaption(TKzRemoteObject &ro, const QString &key)
{
    TKzDataBase &db = ro.database();
    const KzDataPacket p =
        db.query(QStringLiteral("select U_Entry from Lookup where FieldValue=%1 and FieldName='CustomField'")
                     .arg(db.placeholder(1)),
                 {key});
    // No row gives an empty text instead of an error, so a missing caption does not stop the log
    // entry from being written.
    if (p.rows.isEmpty())
        return {};
    return p.rows.first().at(0).toString();
}

// Does not look at m_active; CreateLog has done so before calling. Each entry costs one caption
// query, or two when there is a parent, plus the insert.
void TSystemLog::WriteEntry(TKzRemoteObject &ro, const QString &parentKey, const QString &key, const QString &operation)
{
    // With texts "Customers" and "Contacts" the result is "Customers  -  Contacts". The separator
    // is added even if one of the captions comes back empty, so a missing child text leaves
    // "Customers  -  ".
    const QString caption = parentKey.isEmpty()
        ? GetCaption(ro, key)
        : GetCaption(ro, parentKey) + QStringLiteral("  -  ") + GetCaption(ro, key);
    TKzDataBase &db = ro.database();
    // The clock is read once, so date and time belong to the same moment. Two readings around
    // midnight could pair the old date with 00:00:00 and put the entry a day early.
    const QDateTime now = kzWallClockNow();
    // The six placeholders go in through one arg call, which replaces them in a single pass, and
    // the values below must keep the order of the column list. The ID is a new UUID in upper case
    // without braces. The time is rebuilt from hour, minute and second, which drops the
    // milliseconds: 14:05:09.730 is stored as 14:05:09.
    db.exec(QStringLiteral("insert into SystemLog (SystemLog_ID, SystemLog_Source, SystemLog_User, SystemLog_Time, "
                           "SystemLog_Module, SystemLog_Operation) values (%1,%2,%3,%4,%5,%6)")
                .arg(db.placeholder(1), db.placeholder(2), db.placeholder(3), db.placeholder(4), db.placeholder(5),
                     db.placeholder(6)),
            {QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper(), SourceIP, UserName,
             kzWallClock(now.date(), QTime(now.time().hour(), now.time().minute(), now.time().second())), caption,
             operation});
}
