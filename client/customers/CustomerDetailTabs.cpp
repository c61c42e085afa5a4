#include "client/customers/CustomerDetailTabs.h"

#include <QPointer>
#include <QSet>

#include <exception>

#include "client/core/DM_Client.h"
#include "client/core/DM_DataAccess.h"
#include "client/core/KzClientMessages.h"
#include "client/core/KzDataSource.h"
#include "client/core/KzSystemOptions.h"
#include "client/core/KzUiText.h"
#include "client/customers/CustomerManagerDM.h"
#include "client/widgets/KzActivityColumns.h"
#include "client/widgets/KzClientServicesUI.h"
#include "client/widgets/KzGrid.h"
#include "client/widgets/KzGridParts.h"
#include "common/dataset/KzDataSetRoutines.h"
#include "common/dataset/KzField.h"
#include "common/types/KzError.h"
#include "common/types/KzVariant.h"

namespace {

using Col = KzDetailColumnRow;
using Kind = KzDetailColumnKind;

const QString kMoneyType = QString::fromLatin1(kzMoneyTypeField);

// Editors follow the field's kind, so the table names only what differs.
KzGridEditor editorFor(const QString &field)
{
    static const QSet<QString> money = {
        QStringLiteral("Quote_Money"),          QStringLiteral("Quote_Expense"),
        QStringLiteral("Sale_Order_Money"),     QStringLiteral("Sale_Order_PayMoney"),
        QStringLiteral("Sale_Order_ArrearageMoney"), QStringLiteral("Saleback_Order_Money"),
        QStringLiteral("Saleback_Order_PayMoney"), QStringLiteral("Saleback_Order_ArrearageMoney"),
        QStringLiteral("Contract_Money"),       QStringLiteral("Project_Money"),
        QStringLiteral("SalesForecast_Price"),  QStringLiteral("SalesForecast_Sum"),
        QStringLiteral("Expense_Money"),        QStringLiteral("Consignment_Expense"),
    };
    static const QSet<QString> checks = {
        QStringLiteral("Contact_IsMain"),   QStringLiteral("Quote_Review"),     QStringLiteral("Sale_Order_Review"),
        QStringLiteral("Saleback_Order_Review"), QStringLiteral("Contract_Reviewed"),
        QStringLiteral("SalesForecast_Completed"), QStringLiteral("Expense_Reviewed"),
    };
    static const QSet<QString> memos = {
        QStringLiteral("Contact_Memo"),        QStringLiteral("Cust_Active_Msg"),   QStringLiteral("Quote_Memo"),
        QStringLiteral("Sale_Order_Memo"),     QStringLiteral("Saleback_Order_Memo"), QStringLiteral("Contract_Describing"),
        QStringLiteral("Contract_Memo"),       QStringLiteral("Project_Memo"),      QStringLiteral("SalesForecast_Memo"),
        QStringLiteral("Expense_Memo"),        QStringLiteral("Expense_Estimate"),  QStringLiteral("Consignment_Memo"),
        QStringLiteral("Cust_Move_Reason"),
    };
    if (money.contains(field))
        return KzGridEditor::Money;
    if (checks.contains(field))
        return KzGridEditor::Check;
    if (memos.contains(field))
        return KzGridEditor::Memo;
    if (field.contains(QLatin1String("Date")) || field == QLatin1String("Contact_Birthday"))
        return KzGridEditor::Date;
    return KzGridEditor::Text;
}

Col col(const QString &field, const QString &key)
{
    Col c;
    c.field = field;
    c.captionKey = key;
    c.editor = editorFor(field);
    // Numbers, times of day and long texts get room to show whole.
    if (field.endsWith(QLatin1String("SerialNO")) || field == QLatin1String("Cust_Active_Start") ||
        field == QLatin1String("Cust_Active_End") || field == QLatin1String("Document_File_Name"))
        c.width = 140;
    return c;
}

Col lookup(const QString &field, const QString &key)
{
    Col c = col(field, key);
    c.editor = KzGridEditor::LookupButton;
    c.lookupKey = QStringLiteral("BE_") + field;
    return c;
}

Col pick(const QString &field, const QString &key, Kind kind)
{
    Col c = col(field, key);
    c.editor = kind == Kind::ActivityState || kind == Kind::ActivityColor ? KzGridEditor::ImageCombo
                                                                           : KzGridEditor::PickList;
    c.kind = kind;
    return c;
}

Col readOnly(Col c)
{
    c.readOnly = true;
    return c;
}

Col counted(Col c)
{
    c.footer = KzSummaryKind::Count;
    return c;
}

Col summed(Col c)
{
    c.footer = KzSummaryKind::Sum;
    return c;
}

Col moneyType()
{
    return col(kMoneyType, QStringLiteral("MainForm_CurrencyFormat"));
}

Col storage()
{
    return readOnly(col(QStringLiteral("Product_Storage_Name"), QStringLiteral("ProductManagerForm_Product_Storage_Name")));
}

// "Prefix1" .. "PrefixN" columns, each made by `make`.
template <typename F>
void range(QList<Col> &cols, const QString &prefix, int count, F make)
{
    for (int i = 1; i <= count; ++i)
        cols << make(prefix + QString::number(i), i);
}

QList<Col> contactColumns()
{
    const auto key = [](const QString &f) { return QStringLiteral("ContactForm_") + f; };
    QList<Col> cols;
    cols << counted(col(QStringLiteral("Contact_Name"), key(QStringLiteral("Contact_Name"))))
         << pick(QStringLiteral("Contact_Sex"), key(QStringLiteral("Contact_Sex")), Kind::Sex)
         << col(QStringLiteral("Contact_Birthday"), key(QStringLiteral("Contact_Birthday")))
         << lookup(QStringLiteral("Contact_Department"), key(QStringLiteral("Contact_Department")))
         << lookup(QStringLiteral("Contact_Func"), key(QStringLiteral("Contact_Func")));
    // The seven phone and message channels take the pop-up; the mail
    // address is one line.
    for (const char *channel : {"Contact_PhoneWork", "Contact_Fax", "Contact_Mobile", "Contact_PhoneHome",
                                "Contact_Mail", "Contact_QQ", "Contact_MSN", "Contact_ICQ"}) {
        Col c = col(QString::fromLatin1(channel), key(QString::fromLatin1(channel)));
        if (qstrcmp(channel, "Contact_Mail") != 0) {
            c.editor = KzGridEditor::Memo;
            c.maxLength = 50;
        }
        cols << c;
    }
    cols << col(QStringLiteral("Contact_IsMain"), key(QStringLiteral("Contact_IsMain")))
         << col(QStringLiteral("Contact_Address"), key(QStringLiteral("Contact_Address")))
         << col(QStringLiteral("Contact_TextCustom1"), key(QStringLiteral("Contact_TextCustom1")))
         << col(QStringLiteral("Contact_TextCustom2"), key(QStringLiteral("Contact_TextCustom2")))
         << col(QStringLiteral("Contact_DateCustom1"), key(QStringLiteral("Contact_DateCustom1")))
         << col(QStringLiteral("Contact_DateCustom2"), key(QStringLiteral("Contact_DateCustom2")))
         << lookup(QStringLiteral("Contact_Select1"), key(QStringLiteral("Contact_Select1")))
         << lookup(QStringLiteral("Contact_Select2"), key(QStringLiteral("Contact_Select2")))
         << col(QStringLiteral("Contact_Memo"), key(QStringLiteral("Contact_Memo")));
    return cols;
}

QList<Col> activityColumns()
{
    const auto key = [](const QString &f) { return QStringLiteral("CustomerForm_") + f; };
    QList<Col> cols;
    Col start = col(QStringLiteral("Cust_Active_Start"), key(QStringLiteral("Cust_Active_Start")));
    Col end = col(QStringLiteral("Cust_Active_End"), key(QStringLiteral("Cust_Active_End")));
    // Start and end keep their time of day.
    start.editor = end.editor = KzGridEditor::Text;
    cols << counted(lookup(QStringLiteral("Cust_Active_Name"), key(QStringLiteral("Cust_Active_Name")))) << end
         << pick(QStringLiteral("Cust_Active_Color"), key(QStringLiteral("Cust_Active_Color")), Kind::ActivityColor)
         << lookup(QStringLiteral("Cust_Active_Location"), key(QStringLiteral("Cust_Active_Location")))
         << col(QStringLiteral("Cust_Active_Msg"), key(QStringLiteral("Cust_Active_Msg"))) << start
         << pick(QStringLiteral("Cust_Active_State"), key(QStringLiteral("Cust_Active_State")), Kind::ActivityState)
         << pick(QStringLiteral("Contact_Name"), QStringLiteral("ContactForm_Contact_Name"), Kind::ModulePickList);
    range(cols, QStringLiteral("Cust_Active_Text"), 6, [&](const QString &f, int) { return col(f, key(f)); });
    range(cols, QStringLiteral("Cust_Active_Select"), 4, [&](const QString &f, int) { return lookup(f, key(f)); });
    range(cols, QStringLiteral("Cust_Active_Date"), 2, [&](const QString &f, int) { return col(f, key(f)); });
    cols << readOnly(col(QStringLiteral("User_Name"), QStringLiteral("CustomerForm_Cust_Active_User_Name")));
    return cols;
}

QList<Col> quoteColumns()
{
    const auto key = [](const QString &f) { return QStringLiteral("QuoteManagerForm_") + f; };
    QList<Col> cols;
    cols << counted(col(QStringLiteral("Quote_SerialNO"), key(QStringLiteral("Quote_SerialNO"))));
    for (const char *f : {"Quote_Date", "Quote_Title", "Quote_State", "Quote_Phase", "Quote_Contact",
                          "Quote_Competitor"})
        cols << col(QString::fromLatin1(f), key(QString::fromLatin1(f)));
    cols << summed(col(QStringLiteral("Quote_Money"), key(QStringLiteral("Quote_Money")))) << moneyType();
    for (const char *f : {"Quote_Odds", "Quote_SendDate", "Quote_ValidDate"})
        cols << col(QString::fromLatin1(f), key(QString::fromLatin1(f)));
    cols << summed(col(QStringLiteral("Quote_Expense"), key(QStringLiteral("Quote_Expense"))));
    for (const char *f : {"Quote_UserName", "Quote_CreateDate", "Quote_Memo"})
        cols << col(QString::fromLatin1(f), key(QString::fromLatin1(f)));
    for (const char *f : {"Quote_Maker", "Quote_Phone", "Quote_Review"})
        cols << readOnly(col(QString::fromLatin1(f), key(QString::fromLatin1(f))));
    cols << storage();
    return cols;
}

QList<Col> saleColumns()
{
    const auto own = [](const char *f) { return col(QString::fromLatin1(f), QString::fromLatin1(f)); };
    const auto set = [](const char *f) {
        return col(QString::fromLatin1(f), QStringLiteral("SetSale_OrderForm_") + QString::fromLatin1(f));
    };
    QList<Col> cols;
    cols << counted(own("Sale_Order_SerialNO")) << own("Sale_Order_Date") << own("Sale_Order_NO")
         << col(QStringLiteral("User_Name"), QStringLiteral("Sale_Order_User_Name")) << moneyType()
         << summed(own("Sale_Order_Money")) << summed(own("Sale_Order_PayMoney")) << own("Sale_Order_Review")
         << own("Sale_Order_ReviewUserName") << own("Sale_Order_ReviewDate") << own("Sale_Order_Memo");
    for (const char *f : {"Sale_Order_Type", "Sale_Order_Address", "Sale_Order_User", "Sale_Order_Phone",
                          "Sale_Order_SignUser", "Sale_Order_SignDate", "Sale_Order_ConsignmentUser",
                          "Sale_Order_ConsignmentDate", "Sale_Order_Maker"})
        cols << set(f);
    cols << storage() << summed(readOnly(own("Sale_Order_ArrearageMoney")));
    return cols;
}

QList<Col> salebackColumns()
{
    const auto own = [](const char *f) { return col(QString::fromLatin1(f), QString::fromLatin1(f)); };
    QList<Col> cols;
    cols << counted(own("Saleback_Order_SerialNO")) << own("Saleback_Order_Date")
         << col(QStringLiteral("User_Name"), QStringLiteral("Saleback_Order_User_Name")) << moneyType()
         << summed(own("Saleback_Order_Money")) << summed(readOnly(own("Saleback_Order_PayMoney")))
         << own("Saleback_Order_Review") << own("Saleback_Order_ReviewUserName") << own("Saleback_Order_ReviewDate")
         << own("Saleback_Order_Memo");
    for (const auto &[f, k] : {std::pair{"Saleback_User", "User"}, std::pair{"Saleback_Phone", "Phone"},
                              std::pair{"Saleback_Fax", "Fax"}, std::pair{"Saleback_Address", "Address"},
                              std::pair{"Saleback_Maker", "Maker"}})
        cols << readOnly(col(QString::fromLatin1(f), QStringLiteral("SalebackManagerForm_") + QString::fromLatin1(k)));
    Col store = storage();
    store.readOnly = false;
    cols << store << summed(readOnly(own("Saleback_Order_ArrearageMoney")));
    return cols;
}

QList<Col> contractColumns()
{
    const auto key = [](const QString &f) { return QStringLiteral("ContractEditForm_") + f; };
    QList<Col> cols;
    cols << counted(col(QStringLiteral("Contract_SerialNO"), key(QStringLiteral("Contract_SerialNO"))))
         << col(QStringLiteral("Contract_Name"), key(QStringLiteral("Contract_Name")))
         << col(QStringLiteral("Contract_Cust_Name"), key(QStringLiteral("Cust_Name")));
    for (const char *f : {"Contract_Contact_Name", "Contract_SignDate", "Contract_InureDate", "Contract_EndDate"})
        cols << col(QString::fromLatin1(f), key(QString::fromLatin1(f)));
    cols << summed(col(QStringLiteral("Contract_Money"), key(QStringLiteral("Contract_Money"))));
    for (const char *f : {"Contract_Type", "User_Name", "Contract_Execute"})
        cols << col(QString::fromLatin1(f), key(QString::fromLatin1(f)));
    cols << col(QStringLiteral("Contract_Describing"), key(QStringLiteral("TabDescribing")))
         << col(QStringLiteral("Contract_Memo"), key(QStringLiteral("Memo")))
         << col(QStringLiteral("Contract_Reviewed"), key(QStringLiteral("Contract_Reviewed")))
         << col(QStringLiteral("Contract_ReviewUserName"), key(QStringLiteral("ReviewUserName")))
         << col(QStringLiteral("Contract_ReviewDate"), key(QStringLiteral("ReviewDate")));
    range(cols, QStringLiteral("Contract_TextCustom"), 3, [&](const QString &f, int) { return col(f, key(f)); });
    range(cols, QStringLiteral("Contract_Select"), 3, [&](const QString &f, int) { return col(f, key(f)); });
    range(cols, QStringLiteral("Contract_DateCustom"), 2, [&](const QString &f, int) { return col(f, key(f)); });
    cols << moneyType();
    return cols;
}

// One column set for opportunities, projects and after-sale cases; the
// captions carry the tab's suffix.
QList<Col> projectColumns(const QString &suffix)
{
    const auto grid = [&](const QString &f) {
        QString bare = f;
        if (bare.startsWith(QLatin1String("Project_")))
            bare = bare.mid(8);
        return QStringLiteral("CustomerForm_Grid_Project_") + bare + u'_' + suffix;
    };
    const auto custom = [&](const QString &f) { return QStringLiteral("ProjectManagerForm_") + f + u'_' + suffix; };
    QList<Col> cols;
    cols << counted(col(QStringLiteral("Project_Name"), grid(QStringLiteral("Project_Name"))))
         << pick(QStringLiteral("User_Name"), grid(QStringLiteral("User_Name")), Kind::UserNames)
         << lookup(QStringLiteral("Project_State"), grid(QStringLiteral("Project_State")))
         << lookup(QStringLiteral("Project_Phase"), grid(QStringLiteral("Project_Phase")))
         << lookup(QStringLiteral("Project_Source"), grid(QStringLiteral("Project_Source")))
         << summed(col(QStringLiteral("Project_Money"), grid(QStringLiteral("Project_Money")))) << moneyType()
         << pick(QStringLiteral("Project_odds"), grid(QStringLiteral("Project_odds")), Kind::Percent);
    for (const char *f : {"Project_BeginDate", "Project_EndDate", "Project_FactEndDate", "Project_Memo"})
        cols << col(QString::fromLatin1(f), grid(QString::fromLatin1(f)));
    range(cols, QStringLiteral("Project_TextCustom"), 6, [&](const QString &f, int) { return col(f, custom(f)); });
    range(cols, QStringLiteral("Project_Select"), 6, [&](const QString &f, int) { return lookup(f, custom(f)); });
    range(cols, QStringLiteral("Project_DateCustom"), 3, [&](const QString &f, int) { return col(f, custom(f)); });
    range(cols, QStringLiteral("Project_NumberCustom"), 3,
          [&](const QString &f, int) { return summed(col(f, custom(f))); });
    return cols;
}

QList<Col> forecastColumns()
{
    const auto key = [](const QString &f) { return QStringLiteral("CustomerForm_Grid_") + f; };
    QList<Col> cols;
    Col money = moneyType();
    money.editor = KzGridEditor::PickList;
    money.kind = Kind::MoneyTypes;
    cols << counted(lookup(QStringLiteral("SalesForecast_Product"), key(QStringLiteral("SalesForecast_Product"))))
         << col(QStringLiteral("SalesForecast_CreatedDate"), key(QStringLiteral("SalesForecast_CreatedDate")))
         << summed(col(QStringLiteral("SalesForecast_Num"), key(QStringLiteral("SalesForecast_Num"))))
         << col(QStringLiteral("SalesForecast_Price"), key(QStringLiteral("SalesForecast_Price")))
         << summed(col(QStringLiteral("SalesForecast_Sum"), key(QStringLiteral("SalesForecast_Sum")))) << money
         << pick(QStringLiteral("SalesForecast_Feasibility"), key(QStringLiteral("SalesForecast_Feasibility")),
                 Kind::Percent)
         << col(QStringLiteral("SalesForecast_Completed"), key(QStringLiteral("SalesForecast_Completed")))
         << col(QStringLiteral("SalesForecast_CompletedDate"), key(QStringLiteral("SalesForecast_CompletedDate")))
         << col(QStringLiteral("SalesForecast_Memo"), key(QStringLiteral("SalesForecast_Memo")));
    range(cols, QStringLiteral("SalesForecast_TextCustom"), 4, [&](const QString &f, int) { return col(f, key(f)); });
    range(cols, QStringLiteral("SalesForecast_Select"), 4, [&](const QString &f, int) { return lookup(f, key(f)); });
    range(cols, QStringLiteral("SalesForecast_DateCustom"), 2, [&](const QString &f, int) { return col(f, key(f)); });
    range(cols, QStringLiteral("SalesForecast_NumberCustom"), 2,
          [&](const QString &f, int) { return summed(col(f, key(f))); });
    cols << pick(QStringLiteral("SalesForecast_User"), key(QStringLiteral("SalesForecast_User")), Kind::UserNames);
    return cols;
}

QList<Col> expenseColumns()
{
    const auto key = [](const QString &f) { return QStringLiteral("ExpenseManagerForm_") + f; };
    QList<Col> cols;
    cols << counted(col(QStringLiteral("Expense_Date"), key(QStringLiteral("Expense_Date"))))
         << col(QStringLiteral("User_Name"), key(QStringLiteral("Expense_UserName")))
         << summed(col(QStringLiteral("Expense_Money"), key(QStringLiteral("Expense_Money")))) << moneyType();
    for (const char *f : {"Expense_Type", "Expense_Memo", "Expense_Reviewed", "Expense_ReviewDate",
                          "Expense_ReviewUserName"})
        cols << col(QString::fromLatin1(f), key(QString::fromLatin1(f)));
    range(cols, QStringLiteral("Expense_Custom"), 6,
          [&](const QString &f, int i) { return col(f, key(QStringLiteral("Custom%1").arg(i))); });
    range(cols, QStringLiteral("Expense_Select"), 4,
          [&](const QString &f, int i) { return col(f, key(QStringLiteral("Select%1").arg(i))); });
    range(cols, QStringLiteral("Expense_Number"), 4,
          [&](const QString &f, int i) { return summed(col(f, key(QStringLiteral("Number%1").arg(i)))); });
    cols << col(QStringLiteral("Expense_Estimate"), key(QStringLiteral("Expense_Estimate")))
         << col(QStringLiteral("Expense_EstimateUser"), key(QStringLiteral("Expense_EstimateUser")));
    return cols;
}

QList<Col> documentColumns()
{
    Col size = col(QStringLiteral("Document_File_Size"), QStringLiteral("CustomerForm_Grid_Document_Size"));
    size.kind = Kind::DocumentSize;
    Col date = col(QStringLiteral("Document_ModifyTime"), QStringLiteral("CustomerForm_Grid_Document_Date"));
    return {counted(col(QStringLiteral("Document_File_Name"), QStringLiteral("CustomerForm_Grid_Document_Name"))), size,
            date, col(QStringLiteral("User_Name"), QStringLiteral("CustomerForm_Grid_Document_User"))};
}

QList<Col> consignmentColumns()
{
    const auto key = [](const QString &f) { return QStringLiteral("ExpressageManagerForm_") + f; };
    QList<Col> cols;
    cols << counted(col(QStringLiteral("Consignment_Cust_Name"), key(QStringLiteral("Consignment_Cust_Name"))));
    for (const char *f : {"Consignment_Contact", "Consignment_Phone", "Consignment_SendDate", "User_Name",
                          "Consignment_NO", "Consignment_BillNO"})
        cols << col(QString::fromLatin1(f), key(QString::fromLatin1(f)));
    cols << summed(col(QStringLiteral("Consignment_Expense"), key(QStringLiteral("Consignment_Expense"))));
    for (const char *f : {"Consignment_ReceiveDate", "Consignment_Memo", "Expressage_Name"})
        cols << col(QString::fromLatin1(f), key(QString::fromLatin1(f)));
    return cols;
}

QList<KzDetailTabSpec> buildSpecs()
{
    using DM = TCustomerManagerDMForm;
    const auto tab = [](const char *name, TCustomerTabSheetType type, const char *key, KzDataSource *DM::*source,
                        int image, const char *right, QList<Col> columns) {
        KzDetailTabSpec t;
        t.name = QString::fromLatin1(name);
        t.type = type;
        t.captionKey = QString::fromLatin1(key);
        t.source = source;
        t.image = image;
        t.readRight = QString::fromLatin1(right);
        t.columns = std::move(columns);
        return t;
    };
    QList<KzDetailTabSpec> specs;
    specs << tab("TabDetailContact", ctsContact, "CustomerManagerForm_TabDetailContact", &DM::ContactSource, 0,
                 "rcContact", contactColumns());
    specs.last().insertRights = {QStringLiteral("rcContactBase"), QStringLiteral("rcContactDetail")};
    specs << tab("TabDetailActive", ctsActive, "CustomerManagerForm_TabDetailActive", &DM::Cust_ActiveDataSource, 1,
                 "rcActive", activityColumns());
    specs.last().insertRights = {QStringLiteral("rcActive")};
    specs << tab("TabDetailActived", ctsActived, "CustomerManagerForm_TabDetailActived", &DM::Cust_ActiveDataSource, 2,
                 "rcActived", activityColumns());
    specs.last().allReadOnly = true;
    specs << tab("TabDetailQuote", ctsQuote, "CustomerManagerForm_TabDetailQuote", &DM::QuoteDataSource, 13,
                 "rcCustomerQuote", quoteColumns());
    specs << tab("TabDetailSale", ctsSale, "CustomerManagerForm_TabDetailSale", &DM::SaleDataSource, 10,
                 "rcCustomerSales", saleColumns());
    specs << tab("TabDetailSaleback", ctsSaleback, "CustomerManagerForm_TabSaleback", &DM::SalebackDataSource, 15,
                 "rcCustomerSaleback", salebackColumns());
    specs << tab("TabContract", ctsContract, "CustomerManagerForm_TabContract", &DM::ContractDataSource, 11,
                 "rcContract", contractColumns());
    specs.last().allReadOnly = true;
    specs << tab("TabDetailChange", ctsChange, "CustomerManagerForm_TabDetailChange", &DM::ProjectDataSource, 3,
                 "rcChange", projectColumns(QStringLiteral("Chance")));
    specs.last().insertRights = {QStringLiteral("rcChange")};
    specs << tab("TabDetailProject", ctsProject, "CustomerManagerForm_TabDetailProject", &DM::ProjectDataSource, 4,
                 "rcProject", projectColumns(QStringLiteral("Project")));
    specs.last().insertRights = {QStringLiteral("rcProject")};
    specs << tab("TabDetailAfterSale", ctsAfterSale, "CustomerManagerForm_TabDetailAfterSale", &DM::ProjectDataSource,
                 5, "rcAfterSale", projectColumns(QStringLiteral("SaleAfter")));
    specs.last().insertRights = {QStringLiteral("rcAfterSale")};
    specs << tab("TabDetailProduct", ctsProduct, "CustomerManagerForm_TabDetailProduct", &DM::SalesForecastDataSource,
                 6, "rcProduct", forecastColumns());
    specs.last().insertRights = {QStringLiteral("rcProduct")};
    specs << tab("TabDetailExpense", ctsExpense, "CustomerManagerForm_TabDetailExpense", &DM::ExpenseDataSource, 12,
                 "rcExpense", expenseColumns());
    specs.last().allReadOnly = true;
    specs.last().noEditButtons = true;
    specs << tab("TabDetailDocument", ctsDocument, "CustomerManagerForm_TabDetailDocument", &DM::DocumentDataSource, 7,
                 "rcCustomerDocument", documentColumns());
    specs.last().insertRights = {QStringLiteral("rcCustomerDocument")};
    specs << tab("TabDetailConsignment", ctsConsignment, "CustomerManagerForm_TabDetailConsignment",
                 &DM::ConsignmentDataSource, 14, "rcExpressage", consignmentColumns());
    specs.last().readKind = rtSystem;
    specs.last().allReadOnly = true;
    specs << tab("TabDetailShare", ctsShare, "CustomerManagerForm_TabDetailShare", &DM::ShareDataSource, 8,
                 "rcCustomerShareList",
                 {counted(col(QStringLiteral("ShareUser_Name"), QStringLiteral("CustomerForm_ShareUser_Name")))});
    specs << tab("TabDetailMove", ctsMove, "CustomerManagerForm_TabDetailMove", &DM::MoveDataSource, 9,
                 "rcCustomerMoveList",
                 {counted(col(QStringLiteral("User_Name"), QStringLiteral("CustomerForm_MoveUser_Name"))),
                  col(QStringLiteral("Old_User_Name"), QStringLiteral("CustomerForm_MoveOld_User_Name")),
                  col(QStringLiteral("Cust_Move_Date"), QStringLiteral("CustomerForm_MoveDate")),
                  col(QStringLiteral("New_User_Name"), QStringLiteral("CustomerForm_MoveNew_User_Name")),
                  col(QStringLiteral("Cust_Move_Reason"), QStringLiteral("CustomerForm_MoveReason"))});
    for (KzDetailTabSpec &t : specs)
        if (t.allReadOnly)
            for (Col &c : t.columns)
                c.readOnly = true;
    return specs;
}

bool isEmptyValue(const QVariant &v)
{
    if (kzIsNull(v))
        return true;
    return v.userType() != qMetaTypeId<KzMoney>() && v.toString().trimmed().isEmpty();
}

KzMoney asMoney(const QVariant &v)
{
    if (v.userType() == qMetaTypeId<KzMoney>())
        return v.value<KzMoney>();
    KzMoney m;
    if (KzMoney::fromString(v.toString().trimmed(), &m))
        return m;
    return KzMoney::fromDouble(v.toDouble());
}

} // namespace

const QList<KzDetailTabSpec> &kzCustomerDetailTabSpecs()
{
    static const QList<KzDetailTabSpec> specs = buildSpecs();
    return specs;
}

void kzSalesForecastEdited(KzDataSet &ds, const QString &fieldName, const QVariant &value)
{
    KzField &num = ds.FieldByName(QStringLiteral("SalesForecast_Num"));
    KzField &price = ds.FieldByName(QStringLiteral("SalesForecast_Price"));
    KzField &sum = ds.FieldByName(QStringLiteral("SalesForecast_Sum"));
    // Quantities carry four decimals like money, so every product is exact.
    const auto quantity = [&] { return KzMoney::fromDouble(num.AsFloat()); };
    if (fieldName.compare(QLatin1String("SalesForecast_Num"), Qt::CaseInsensitive) == 0) {
        if (isEmptyValue(value) || asMoney(value) == KzMoney() || price.IsNull())
            return;
        const KzMoney q = asMoney(value);
        sum.setAsCurrency((price.AsCurrency() * q).rounded());
        num.setAsFloat(q.toDouble());
    } else if (fieldName.compare(QLatin1String("SalesForecast_Price"), Qt::CaseInsensitive) == 0) {
        if (isEmptyValue(value) || asMoney(value) == KzMoney() || num.IsNull())
            return;
        const KzMoney p = asMoney(value);
        price.setAsCurrency(p);
        sum.setAsCurrency((quantity() * p).rounded());
    } else if (fieldName.compare(QLatin1String("SalesForecast_Sum"), Qt::CaseInsensitive) == 0) {
        if (price.IsNull() || num.IsNull()) {
            num.Clear();
            return;
        }
        if (isEmptyValue(value) || asMoney(value) == KzMoney())
            return;
        const KzMoney s = asMoney(value);
        if (quantity() != KzMoney()) {
            price.setAsCurrency(s / quantity());
            sum.setAsCurrency(s);
        } else {
            sum.Clear();
        }
    }
}

// ---------------------------------------------------------------- the widget

TCustomerDetailTabs::TCustomerDetailTabs(TCustomerManagerDMForm &dm, QWidget *parent)
    : QTabWidget(parent), m_dm(dm), m_dmAlive(&dm)
{
    setObjectName(QStringLiteral("CustomerDetailTabs"));
    setDocumentMode(true);
    for (const KzDetailTabSpec &spec : kzCustomerDetailTabSpecs())
        buildTab(spec);
    m_lastIndex = currentIndex();
    connect(this, &QTabWidget::currentChanged, this, &TCustomerDetailTabs::onCurrentChanged);
    // The data module asks the window's current tab through the tabs.
    QPointer<TCustomerDetailTabs> self(this);
    m_dm.CurrentTabSheetType = [self] { return self ? self->GetTabSheetType() : ctsNull; };
}

TCustomerDetailTabs::~TCustomerDetailTabs()
{
    if (m_dmAlive)
        m_dm.CurrentTabSheetType = nullptr;
}

void TCustomerDetailTabs::buildTab(const KzDetailTabSpec &spec)
{
    TKzGrid *grid = kzAddDetailTabPage(this, spec.name, spec.captionKey, spec.image, m_dm.*spec.source, spec.columns,
                                       columnHandlers(), spec.noEditButtons);
    QWidget *page = grid->parentWidget();
    grid->OnEditValueChanged() = [grid, type = spec.type](const KzGridColumn &column, const QVariant &value) {
        KzDataSet *ds = grid->dataSet();
        if (!ds)
            return;
        try {
            if (column.editor == KzGridEditor::ImageCombo)
                SetValueByImageCombobox(*ds, column.fieldName, value);
            else if (type == ctsProduct)
                kzSalesForecastEdited(*ds, column.fieldName, value);
        } catch (const KzError &e) {
            KzClientMessages::showError(e.message());
        }
    };
    if (!spec.insertRights.isEmpty()) {
        const QString name = spec.name;
        connect(grid, &TKzGrid::newItemRowFocused, this, [this, name](bool on) {
            for (const KzDetailTabSpec &t : kzCustomerDetailTabSpecs())
                if (t.name == name)
                    onNewItemRowFocused(t, on);
        });
    }
    // ---- tab menus: the grid's right and double clicks go to the menus
    connect(grid->view(), &QWidget::customContextMenuRequested, this, [this, grid, type = spec.type](const QPoint &pos) {
        Q_EMIT GridContextMenuRequested(type, grid->view()->viewport()->mapToGlobal(pos));
    });
    connect(grid, &TKzGrid::doubleClicked, this, [this, type = spec.type] { Q_EMIT GridDoubleClicked(type); });
    // ---- end of tab menus

    m_grids << grid;
    m_pages << page;
}

KzColumnHandlers TCustomerDetailTabs::columnHandlers()
{
    TCustomerManagerDMForm *dm = &m_dm;
    KzColumnHandlers handlers;
    handlers.lookup = [dm](TKzGrid *grid, const QString &key) { dm->EditLookup(grid, key); };
    handlers.modulePickList = [dm](KzGridColumn &column) {
        // Without a current customer the list stays as it was.
        if (!dm->CustomerDataSet.Active() || dm->CustomerDataSet.IsEmpty() || !DM_DataAccessForm)
            return;
        const QString id = dm->CustomerDataSet.FieldByName(QStringLiteral("Cust_ID")).AsString();
        try {
            KzDataSet names;
            names.setData(DM_DataAccessForm->GetData(QStringLiteral("CustomerManagerDM_GetContactNameByCust_ID"), {},
                                                     {}, QStringLiteral("&Cust_ID"),
                                                     {TDM_ClientForm::QuotedLiteral(id)}));
            FillStringsFromField(names, column.pickList, QStringLiteral("Contact_Name"));
        } catch (const KzError &e) {
            KzClientMessages::showError(e.message());
        }
    };
    return handlers;
}

void TCustomerDetailTabs::InitUI()
{
    const bool moneyTypes =
        DM_ClientForm && DM_ClientForm->SystemOptions() && DM_ClientForm->SystemOptions()->UseMoneyType;
    const QList<KzDetailTabSpec> &specs = kzCustomerDetailTabSpecs();
    for (int i = 0; i < specs.size(); ++i) {
        const KzDetailTabSpec &spec = specs[i];
        setTabText(indexOf(m_pages[i]), kzUiText(spec.captionKey));
        TKzGrid *grid = m_grids[i];
        kzSetColumnCaptions(grid, spec.columns, !moneyTypes);
        grid->applyMoneyFormats();
    }
}

void kzKeepDetailColumnsReadOnly(TKzGrid *grid, TCustomerTabSheetType type)
{
    if (!grid)
        return;
    for (const KzDetailTabSpec &tab : kzCustomerDetailTabSpecs()) {
        if (tab.type != type)
            continue;
        const bool activities = type == ctsActive || type == ctsActived;
        for (const KzDetailColumnRow &c : tab.columns)
            if (c.readOnly || (activities && c.field == QLatin1String("User_Name")))
                if (KzGridColumn *column = grid->columnByField(c.field))
                    grid->setColumnReadOnly(column->name, true);
        return;
    }
}

bool TCustomerDetailTabs::readAllowed(const KzDetailTabSpec &tab) const
{
    return kzDetailTabReadAllowed(tab.readRight, tab.readKind);
}

bool TCustomerDetailTabs::insertAllowed(const KzDetailTabSpec &tab) const
{
    return kzAnyEditRight(tab.insertRights, roInsert);
}

void TCustomerDetailTabs::applyInsertRightToRows(const KzDetailTabSpec &tab)
{
    if (!tab.insertRights.isEmpty())
        kzApplyInsertRightToGrid(View(tab.name), insertAllowed(tab));
}

void TCustomerDetailTabs::applyInsertRightToColumns(const KzDetailTabSpec &tab)
{
    TKzGrid *grid = View(tab.name);
    if (!grid || tab.insertRights.isEmpty())
        return;
    if (tab.type == ctsContact) {
        // The contact columns follow their two field groups.
        m_dm.SetContactBaseRight(roInsert, kzAnyEditRight({QStringLiteral("rcContactBase")}, roInsert));
        m_dm.SetContactDetailRight(roInsert, kzAnyEditRight({QStringLiteral("rcContactDetail")}, roInsert));
    } else {
        DisEnabledTableView(grid, roInsert, insertAllowed(tab));
    }
    kzKeepDetailColumnsReadOnly(grid, tab.type);
}

void TCustomerDetailTabs::applyCurrentColumnRights()
{
    const KzDetailTabSpec *spec = specOf(currentWidget());
    TKzGrid *grid = spec ? View(spec->name) : nullptr;
    // The insert right opens the columns only while the new-item row has
    // the focus; every other row keeps the edit and field-group rights.
    const bool onNewItemRow = grid && !spec->insertRights.isEmpty() && grid->newItemRowVisible() &&
                              grid->focusedOnNewItemRow();
    m_dm.NewContactItemRecord = onNewItemRow && spec->type == ctsContact;
    m_dm.NewDetailItemRecord = onNewItemRow && spec->type != ctsContact;
    if (onNewItemRow)
        applyInsertRightToColumns(*spec);
    else
        m_dm.SetEditDetailRight();
}

bool TCustomerDetailTabs::ApplyRight()
{
    const QList<KzDetailTabSpec> &specs = kzCustomerDetailTabSpecs();
    bool any = false;
    for (int i = 0; i < specs.size(); ++i) {
        const KzDetailTabSpec &spec = specs[i];
        const int index = indexOf(m_pages[i]);
        if (spec.type == ctsContact) {
            // The contact tab follows its right both ways.
            setTabVisible(index, readAllowed(spec));
        } else if (isTabVisible(index) && !readAllowed(spec)) {
            // Other tabs, once hidden, stay hidden for the window's life.
            setTabVisible(index, false);
        }
        if (isTabVisible(index)) {
            any = true;
            applyInsertRightToRows(spec);
        }
    }
    if (any && !isTabVisible(currentIndex())) {
        for (int i = 0; i < count(); ++i)
            if (isTabVisible(i)) {
                setCurrentIndex(i);
                break;
            }
    }
    if (any)
        applyCurrentColumnRights();
    return any;
}

const KzDetailTabSpec *TCustomerDetailTabs::specOf(const QWidget *page) const
{
    if (!page)
        return nullptr;
    for (const KzDetailTabSpec &spec : kzCustomerDetailTabSpecs())
        if (spec.name == page->objectName())
            return &spec;
    return nullptr;
}

TCustomerTabSheetType TCustomerDetailTabs::GetTabSheetType() const
{
    QWidget *page = currentWidget();
    if (!page || count() == 0)
        return ctsNull;
    const KzDetailTabSpec *spec = specOf(page);
    return spec ? spec->type : ctsShare;
}

void TCustomerDetailTabs::onCurrentChanged(int index)
{
    if (m_reverting)
        return;
    const int previous = m_lastIndex;
    try {
        // Pending detail rows are posted before another tab shows; a row
        // that does not pass its check keeps the user on its tab.
        m_dm.UpdateDetailData();
    } catch (const std::exception &e) {
        m_reverting = true;
        setCurrentIndex(previous);
        m_reverting = false;
        KzClientMessages::showError(QString::fromUtf8(e.what()));
        return;
    }
    m_lastIndex = index;
    try {
        m_dm.GetDetailData(GetTabSheetType());
    } catch (const std::exception &e) {
        KzClientMessages::showError(QString::fromUtf8(e.what()));
    }
    ApplyRight();
    Q_EMIT TabSheetChanged(GetTabSheetType());
}

void TCustomerDetailTabs::onNewItemRowFocused(const KzDetailTabSpec &tab, bool onNewItemRow)
{
    bool &mark = tab.type == ctsContact ? m_dm.NewContactItemRecord : m_dm.NewDetailItemRecord;
    if (onNewItemRow) {
        mark = true;
        applyInsertRightToColumns(tab);
    } else {
        mark = false;
        m_dm.SetEditDetailRight();
    }
}

void TCustomerDetailTabs::showActivityTab()
{
    if (QWidget *page = Page(QStringLiteral("TabDetailActive")); page && isTabVisible(indexOf(page)))
        setCurrentWidget(page);
}

void TCustomerDetailTabs::showContactTab()
{
    if (QWidget *page = Page(QStringLiteral("TabDetailContact")); page && isTabVisible(indexOf(page)))
        setCurrentWidget(page);
}

QList<TKzGrid *> TCustomerDetailTabs::Views() const
{
    return m_grids;
}

TKzGrid *TCustomerDetailTabs::View(const QString &tabName) const
{
    for (int i = 0; i < m_pages.size(); ++i)
        if (m_pages[i]->objectName() == tabName)
            return m_grids[i];
    return nullptr;
}

QWidget *TCustomerDetailTabs::Page(const QString &tabName) const
{
    for (QWidget *page : m_pages)
        if (page->objectName() == tabName)
            return page;
    return nullptr;
}

bool TCustomerDetailTabs::TabShown(const QString &tabName) const
{
    QWidget *page = Page(tabName);
    return page && isTabVisible(indexOf(page));
}
