/*
 * Holds the catalogue of fields a customer search can ask about and the form whose six condition
 * panels offer it. A compact table of groups and blocks is expanded once into a flat list of rows,
 * which feeds both the column-to-group lookup and the entries of the panels. InitData creates the
 * panels, fills them and then connects their change signal; FormShow puts in the default
 * conditions and so needs InitData to have run. Choosing a field fetches its select list on
 * demand. The state of the panels can be written as template text and read back.
 */
#include "client/search/SearchTemplate.h"

#include <QHash>
#include <QTabBar>
#include <QWidget>

#include "client/core/DM_Client.h"
#include "client/core/DM_DataAccess.h"
#include "client/core/KzUiText.h"
#include "client/search/KzSearchPanel.h"
#include "client/widgets/KzControls.h"
#include "common/dataset/KzDataSet.h"
#include "common/dataset/KzDataSetRoutines.h"

namespace {

// A block of fields of one kind: "Cust_TextCustom1-6" stands for the six.
QStringList expand(const QString &fields)
{
    // A piece is a range only when a digit stands right before its last dash; other pieces pass
    // through unchanged. In "Cust_TextCustom1-6" the dash is at index 16 and the digits start at
    // 15, so the stem is "Cust_TextCustom", from is 1 and to is 6.
    QStringList out;
    for (const QString &piece : fields.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const qsizetype dash = piece.lastIndexOf(QLatin1Char('-'));
        if (dash > 0 && piece.at(dash - 1).isDigit()) {
            qsizetype stem = dash - 1;
            // Steps back over the whole number, so a range starting at 10 begins at 10 and not at
            // its last digit 0.
            while (stem > 0 && piece.at(stem - 1).isDigit())
                --stem;
            const int from = piece.mid(stem, dash - stem).toInt();
            const int to = piece.mid(dash + 1).toInt();
            // Both ends are included. An end below the start gives no names at all, and an end
            // that is not a number reads as 0, so a mistyped range drops its fields without an
            // error.
            for (int i = from; i <= to; ++i)
                out << piece.left(stem) + QString::number(i);
        } else {
            out << piece;
        }
    }
    return out;
}

// Fields of one kind, written in the notation expand() reads. A null fields pointer turns the
// block into a separator row.
struct Block
{
    TSearchConditionType type;
    const char *fields;
};

// One heading with its blocks. captionKey is called with each expanded field name, so a field
// added to a group needs a key that this function can form for it.
struct Group
{
    const char *headingKey;
    QList<Block> blocks; // a separator between blocks
    QString (*captionKey)(const QString &field);
};

// The three place fields lose their "Cust_" prefix of five characters: Cust_City becomes
// CustomerForm_City, while Cust_Name becomes CustomerForm_Cust_Name.
QString customerKey(const QString &f)
{
    if (f == QLatin1String("Cust_Country") || f == QLatin1String("Cust_Province") || f == QLatin1String("Cust_City"))
        return QStringLiteral("CustomerForm_") + f.mid(5);
    return QStringLiteral("CustomerForm_") + f;
}
QString contactKey(const QString &f)
{
    return QStringLiteral("ContactForm_") + f;
}
// Two names here differ from the UI-text keys: the contact's name borrows the caption of the
// contact form, and User_NameEx1 takes that of the activity's user. The rest only get the prefix.
QString activeKey(const QString &f)
{
    if (f == QLatin1String("Contact_Name_Active"))
        return QStringLiteral("ContactForm_Contact_Name");
    if (f == QLatin1String("User_NameEx1"))
        return QStringLiteral("CustomerForm_Cust_Active_User_Name");
    return QStringLiteral("CustomerForm_") + f;
}
QString forecastKey(const QString &f)
{
    return QStringLiteral("CustomerForm_Grid_") + f;
}
// Sale and product fields take their captions from different places. Names of neither special case
// nor the product prefix are keys already, so Sale_Order_Date is returned as it is.
QString saleKey(const QString &f)
{
    if (f == QLatin1String("Sale_OrderUserName"))
        return QStringLiteral("Sale_Order_User_Name");
    // Has to come before the prefix test below, which would also match and give
    // ProductManagerForm_Product_Serial instead.
    if (f == QLatin1String("Product_Serial"))
        return QStringLiteral("ProductManagerForm_Product_Serial_Name");
    if (f.startsWith(QLatin1String("Product_")))
        return QStringLiteral("ProductManagerForm_") + f;
    return f;
}
// The table holds the fields whose key cannot be formed by prefixing. A field missing from it
// falls back to the prefix, so Contract_Money gives ContractEditForm_Contract_Money.
QString contractKey(const QString &f)
{
    static const QHash<QString, QString> special{
        {QStringLiteral("Contract_Cust_Name"), QStringLiteral("ContractEditForm_Cust_Name")},
        {QStringLiteral("Contract_Describing"), QStringLiteral("ContractEditForm_TabDescribing")},
        {QStringLiteral("Contract_Memo"), QStringLiteral("ContractEditForm_Memo")},
        {QStringLiteral("ContractUserName"), QStringLiteral("ContractEditForm_User_Name")},
        {QStringLiteral("Contract_ReviewUserName"), QStringLiteral("ContractEditForm_ReviewUserName")},
        {QStringLiteral("Contract_ReviewDate"), QStringLiteral("ContractEditForm_ReviewDate")},
    };
    return special.value(f, QStringLiteral("ContractEditForm_") + f);
}
// Serves a group of just two fields: whatever is not User_NameEx gets the department's caption, so
// a third field in that group would need a case of its own.
QString propertyKey(const QString &f)
{
    return f == QLatin1String("User_NameEx") ? QStringLiteral("SearchTemplateForm_Owner_User")
                                             : QStringLiteral("SearchTemplateForm_Owner_Department");
}

QList<KzSearchFieldRow> buildFields()
{
    // clang-format off
    const QList<Group> groups = {
        {"CustomerManagerForm_Caption", {
            {SctString, "Cust_Name Cust_SerialNO Cust_PostCode Cust_Address Cust_HomePage"},
            {SctMemo, "Cust_Memo"},
            {SctString, "Cust_Back Cust_Back_Open Cust_TaxName Cust_TaxNo Cust_TaxBack Cust_TaxOpen Cust_TaxAddress "
                        "Cust_TaxPhone Cust_TextCustom1-6"},
            {SctMemo, "Cust_MemoCustom1 Cust_MemoCustom2"},
            {SctNull, nullptr},
            {SctSelect, "Cust_Country Cust_Province Cust_City Cust_Rate Cust_Habit Cust_Type Cust_Source Cust_Trade "
                        "Cust_Region Cust_Credit Cust_Select1-6"},
            {SctNull, nullptr},
            {SctDate, "Cust_RegTime Cust_NextTime Cust_LastTime Cust_DateCustom1-3"},
            {SctNull, nullptr},
            {SctNumber, "Cust_Integral Cust_NumberCustom1-3"},
            {SctNull, nullptr},
            {SctBoolean, "Cust_Demand1-24"}}, customerKey},
        {"CustomerManagerForm_TabMainContact", {
            {SctString, "Contact_Name Contact_PhoneWork Contact_Mobile Contact_PhoneHome Contact_Mail Contact_QQ "
                        "Contact_MSN Contact_Fax Contact_ICQ Contact_Address Contact_TextCustom1-2"},
            {SctMemo, "Contact_Memo"},
            {SctNull, nullptr},
            {SctSelect, "Contact_Sex Contact_Department Contact_Func Contact_Select1-2"},
            {SctNull, nullptr},
            {SctDate, "Contact_Birthday Contact_DateCustom1-2"},
            {SctNull, nullptr},
            {SctBoolean, "Contact_IsMain"}}, contactKey},
        {"CustomerManagerForm_TabDetailActive", {
            {SctString, "Contact_Name_Active"},
            {SctMemo, "Cust_Active_Msg"},
            {SctString, "Cust_Active_Text1-6"},
            {SctNull, nullptr},
            {SctSelect, "Cust_Active_Name Cust_Active_Location Cust_Active_Select1-4 User_NameEx1"},
            {SctImageColor, "Cust_Active_Color"},
            {SctImageState, "Cust_Active_State"},
            {SctNull, nullptr},
            {SctDate, "Cust_Active_Start Cust_Active_End Cust_Active_Date1-2"}}, activeKey},
        {"SearchTemplateForm_SalesForecast", {
            {SctString, "SalesForecast_Feasibility"},
            {SctMemo, "SalesForecast_Memo"},
            {SctString, "SalesForecast_TextCustom1-4"},
            {SctNull, nullptr},
            {SctSelect, "SalesForecast_Product SalesForecast_Select1-4 SalesForecast_User"},
            {SctNull, nullptr},
            {SctDate, "SalesForecast_CreatedDate SalesForecast_CompletedDate SalesForecast_DateCustom1-2"},
            {SctNull, nullptr},
            {SctNumber, "SalesForecast_Num SalesForecast_Price SalesForecast_Sum SalesForecast_NumberCustom1-2"},
            {SctNull, nullptr},
            {SctBoolean, "SalesForecast_Completed"}}, forecastKey},
        {"CustomerManagerForm_TabDetailSale", {
            {SctString, "Sale_Order_SerialNO Sale_Order_NO Product_Storage_Name"},
            {SctMemo, "Sale_Order_Memo Product_Serial"},
            {SctString, "Product_Name Product_Spec Product_Unit Product_SerialNO Product_TextCustom1-6"},
            {SctSelect, "Product_Select1-3"},
            {SctNull, nullptr},
            {SctSelect, "Sale_OrderUserName Sale_Order_ReviewUserName"},
            {SctNull, nullptr},
            {SctDate, "Sale_Order_Date Sale_Order_ReviewDate"},
            {SctNull, nullptr},
            {SctNumber, "Sale_Order_Money Sale_Order_PayMoney"},
            {SctNull, nullptr},
            {SctBoolean, "Sale_Order_Review"}}, saleKey},
        {"CustomerManagerForm_TabContract", {
            {SctString, "Contract_SerialNO Contract_Name Contract_Cust_Name Contract_Contact_Name Contract_TextCustom1-3"},
            {SctMemo, "Contract_Describing Contract_Memo"},
            {SctNull, nullptr},
            {SctSelect, "Contract_Type Contract_Execute Contract_Select1-3 ContractUserName Contract_ReviewUserName"},
            {SctNull, nullptr},
            {SctDate, "Contract_ReviewDate Contract_SignDate Contract_InureDate Contract_EndDate Contract_DateCustom1-2"},
            {SctNull, nullptr},
            {SctNumber, "Contract_Money"},
            {SctNull, nullptr},
            {SctBoolean, "Contract_Reviewed"}}, contractKey},
        {"SearchTemplateForm_Property", {
            {SctSelect, "User_NameEx Department"}}, propertyKey},
    };
    // clang-format on
    QList<KzSearchFieldRow> rows;
    // Flattens the table in its written order, which becomes the order of the list in the panels
    // and the numbering of headings in kzSearchFieldGroup.
    for (const Group &g : groups) {
        // Headings and separators both carry an empty field name; the last member, true here, is
        // what tells a heading apart.
        rows.append({SctNull, QString(), QString::fromLatin1(g.headingKey), true});
        for (const Block &b : g.blocks) {
            // Without this test a null pointer would expand to an empty string and to no rows, and
            // the separator would be lost.
            if (!b.fields) {
                rows.append({SctNull, QString(), QString(), false});
                continue;
            }
            for (const QString &f : expand(QString::fromLatin1(b.fields)))
                rows.append({b.type, f, g.captionKey(f), false});
        }
    }
    return rows;
}

} // namespace

const QList<KzSearchFieldRow> &kzSearchCustomerFields()
{
    // Built at the first call and kept until the program ends, so the returned reference stays
    // valid. The rows hold caption keys and not texts; the texts are looked up when the panels are
    // filled.
    static const QList<KzSearchFieldRow> rows = buildFields();
    return rows;
}

int kzSearchFieldGroup(const QString &column)
{
    // Walks the catalogue once and counts headings from -1, so the fields after the first heading
    // get index 0. byHeading has one entry for each heading: a group added, removed or moved in
    // buildFields needs the same change there, or the index points to the wrong number or past the
    // end. As the names are keys, a field listed under two headings would keep the later one.
    static const QHash<QString, int> groups = [] {
        // the headings in catalogue order: customers, contacts, activities,
        // forecasts, sale orders, contracts, owner (the customer's row)
        static const int byHeading[] = {0, 1, 2, 3, 4, 5, 0};
        QHash<QString, int> out;
        int heading = -1;
        for (const KzSearchFieldRow &row : kzSearchCustomerFields()) {
            if (row.heading)
                ++heading;
            else if (!row.field.isEmpty())
                out.insert(row.field.toLower(), byHeading[heading]);
        }
        return out;
    }();
    // Both the stored names and the question are in lower case, so the case of the column does not
    // matter.
    return groups.value(column.toLower(), 0);
}

bool kzSearchFieldListsUsers(const QString &field)
{
    // The match is exact, case included, unlike in kzSearchFieldGroup. A new field that holds a
    // user has to be added here, or ConditionSelectChange asks for lookup data under its name
    // instead.
    static const QStringList users{QStringLiteral("User_Name"),
                                   QStringLiteral("ContractUserName"),
                                   QStringLiteral("Sale_OrderUserName"),
                                   QStringLiteral("User_NameEx"),
                                   QStringLiteral("Sale_Order_ReviewUserName"),
                                   QStringLiteral("Contract_ReviewUserName"),
                                   QStringLiteral("User_NameEx1"),
                                   QStringLiteral("SalesForecast_User")};
    return users.contains(field);
}

// Sets up only the tab page and the strip for the panels; the panels come with InitData. The strip
// is 71 pixels high because the second row of panels starts at 37.
TSearchTemplateForm::TSearchTemplateForm(QWidget *AOwner) : TMDIForm(AOwner)
{
    KzPageControl1 = new TKzPageControl(this);
    KzPageControl1->setObjectName(QStringLiteral("KzPageControl1"));
    Tab_Customer = new QWidget;
    Tab_Customer->setObjectName(QStringLiteral("Tab_Customer"));
    KzPageControl1->addTab(Tab_Customer, QString());
    Panel1 = new QWidget(Tab_Customer);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFixedHeight(71);
}

// A width of 0 counts as unknown and so as not narrow, as does a missing client module.
bool TSearchTemplateForm::narrowScreen()
{
    return DM_ClientForm && DM_ClientForm->CXSCREEN > 0 && DM_ClientForm->CXSCREEN <= 820;
}

// The order matters: panels first, because AddCondition hands each entry to the panels that exist
// by then, and the signal last, so that filling them does not run ConditionSelectChange. EndUpdate
// closes the BeginUpdate made in CreateSearchPanels. Nothing is cleared first, so a second call
// would add six more panels.
void TSearchTemplateForm::InitData()
{
    TMDIForm::InitData();
    CreateSearchPanels();
    InitSearchCondition();
    for (TKzSearchPanel *p : m_panels) {
        connect(p, &TKzSearchPanel::OnChangeConditionSelect, this,
                [this](TKzSearchPanel *panel) { ConditionSelectChange(panel); });
        p->EndUpdate();
    }
}

void TSearchTemplateForm::CreateSearchPanels()
{
    // Positions inside Panel1 in panel order, three to a row; indexes 2 and 5 are the third
    // column.
    static const QPoint places[] = {{0, 0}, {273, 0}, {545, 0}, {0, 37}, {273, 37}, {545, 37}};
    const bool jet = DM_ClientForm && DM_ClientForm->IsAccess();
    for (int i = 0; i < 6; ++i) {
        auto *p = new TKzSearchPanel(Panel1);
        p->setObjectName(QStringLiteral("KzSearchPanel%1").arg(i + 1));
        p->move(places[i]);
        p->setDateCustom(true);
        p->IsAccess = jet;
        // the third column goes on a narrow screen; its panels still count
        if (narrowScreen() && (i == 2 || i == 5))
            p->hide();
        // Left open on purpose: the whole catalogue is added before InitData calls EndUpdate.
        p->BeginUpdate();
        m_panels.append(p);
    }
}

// Turns the rows into visible entries, looking up the captions now. A heading is tested first
// because its field is empty too and would otherwise be shown as a separator.
void TSearchTemplateForm::InitSearchCondition()
{
    static const QString separator = QStringLiteral("   --------");
    for (const KzSearchFieldRow &row : kzSearchCustomerFields()) {
        QString caption;
        if (row.heading)
            caption = QStringLiteral("---") + kzUiText(row.captionKey) + QStringLiteral("---");
        else if (row.field.isEmpty())
            caption = separator;
        else
            caption = kzUiText(row.captionKey);
        AddCondition(row.type, caption, row.field);
    }
}

// One condition object is made for an entry and the same pointer goes to each of the panels,
// rather than six separate objects.
void TSearchTemplateForm::AddCondition(TSearchConditionType type, const QString &caption, const QString &field)
{
    auto *condition = new TSearchCondition(this);
    condition->SearchConditionType = type;
    condition->SearchFieldCaption = caption;
    condition->SearchFieldName = field;
    m_conditions.append(condition);
    for (TKzSearchPanel *p : m_panels)
        p->AddSearchCondition(condition);
}

void TSearchTemplateForm::SetDefaultCondition(TKzSearchPanel *panel, const QString &field, TOperateType operate)
{
    panel->setSearchFieldName(field);
    panel->setOperateType(operate);
}

// Runs at each showing, so conditions the user set earlier are replaced by the defaults.
// InitDefaultCondition is virtual, and a derived form can put in others here.
void TSearchTemplateForm::FormShow(QObject *Sender)
{
    TMDIForm::FormShow(Sender);
    InitDefaultCondition();
}

// panel() counts from 1 and gives null for a panel that does not exist, which SetDefaultCondition
// would dereference; the six panels must be there already. Panels 3 and 6 get their defaults even
// when a narrow screen hides them.
void TSearchTemplateForm::InitDefaultCondition()
{
    SetDefaultCondition(panel(1), QStringLiteral("Cust_Name"), OtLike);
    SetDefaultCondition(panel(2), QStringLiteral("Contact_Name"), OtAmount);
    SetDefaultCondition(panel(3), QStringLiteral("Cust_City"), OtAmount);
    SetDefaultCondition(panel(4), QStringLiteral("Cust_RegTime"), OtAmount);
    SetDefaultCondition(panel(5), QStringLiteral("User_NameEx"), OtAmount);
    SetDefaultCondition(panel(6), QStringLiteral("Department"), OtAmount);
}

// Fills the select list of the field just chosen from one of three sources: two fixed texts for
// the sex, the user list for fields that hold a user, and the lookup data for the rest. The new
// list replaces the old one, so an empty result leaves an empty list.
void TSearchTemplateForm::ConditionSelectChange(TKzSearchPanel *panel)
{
    TSearchCondition *condition = panel->GetCurrentSearchCondition();
    if (!condition)
        return;
    const QString &field = condition->SearchFieldName;
    QStringList list;
    if (field == QLatin1String("Contact_Sex")) {
        list << kzUiText(QStringLiteral("Address_ListEditFom_Sex1"))
             << kzUiText(QStringLiteral("Address_ListEditFom_Sex2"));
    } else if (kzSearchFieldListsUsers(field)) {
        KzDataSet users;
        users.setData(DM_DataAccessForm->GetData(QStringLiteral("UserDM_GetUserList"), {}, {}));
        for (users.First(); !users.Eof(); users.Next())
            list << users.FieldByName(QStringLiteral("User_Name")).AsString();
    } else {
        // fetched anew at every choice, so a changed list shows at once
        DM_ClientForm->GetLookupdata(field);
        // This data set belongs to the client module and not to this form; the values are copied
        // out at once, before another lookup can refill it.
        KzDataSet &lookup = DM_ClientForm->LookupDataSet;
        for (lookup.First(); !lookup.Eof(); lookup.Next())
            list << lookup.FieldByName(QStringLiteral("FieldValue")).AsString();
    }
    condition->SearchFieldSelectList = list;
}

// One block for each panel, in panel order and including hidden ones. setSearchTemplateValue
// matches blocks to panels by that position alone.
QString TSearchTemplateForm::SearchTemplateValue() const
{
    QList<KzSearchTemplateBlock> blocks;
    for (TKzSearchPanel *p : m_panels)
        blocks.append(p->conditionBlock());
    return kzSearchTemplateText(blocks);
}

void TSearchTemplateForm::setSearchTemplateValue(const QString &text)
{
    const QList<KzSearchTemplateBlock> blocks = kzSearchTemplateBlocks(text);
    // A stored text that would not convert (a forged field, a marked value)
    // is refused as a whole, naming its block, before any panel changes.
    kzSearchConditionWhereParams(blocks, DM_ClientForm ? DM_ClientForm->GetDate() : QDate::currentDate());
    // Stops at the shorter list: with two blocks only panels 1 and 2 are considered, and the
    // others keep their conditions. A block without an operator is skipped in the same way, so it
    // does not clear its panel.
    for (int i = 0; i < m_panels.size() && i < blocks.size(); ++i) {
        const KzSearchTemplateBlock &b = blocks.at(i);
        if (b.operate.isEmpty())
            continue;
        TKzSearchPanel *p = m_panels.at(i);
        p->setSearchFieldName(b.field);
        // A relative date is stored as a marked value whose second comma-separated part is the
        // period's index: a part of "3" selects index 3, and one that is not a number gives 0.
        // Other values go to the panel as text.
        if (b.value.contains(QLatin1String(kzSearchTemplateRelativeDate)))
            p->setPeriodIndex(b.value.section(QLatin1Char(','), 1, 1).toInt());
        else
            p->setSearchFieldValue(b.value);
        p->setOperateType(static_cast<TOperateType>(b.operate.toInt()));
    }
}
