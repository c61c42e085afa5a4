/*
 * Describes the quotation window as data and keeps its party kind in step with the rows it holds.
 * The shape gathers column lists, menus, rights and control names once for the list window base. A
 * search runs through runSearch, which lets the base load first and only then records the kind and
 * recaptions the party column. The data module reads the bar's filter and that recorded kind back
 * through the window interface, so the two can differ until a search has run.
 */
#include "client/pipeline/QuoteManager.h"

#include "client/core/KzUiText.h"
#include "client/kit/KzColumnRows.h"
#include "client/widgets/KzControls.h"
#include "client/widgets/KzDateEdit.h"
#include "client/widgets/KzGrid.h"
#include "common/dataset/KzDataSetRoutines.h"
#include "common/util/KzUtils.h"

namespace {

// Prefixes a field or text name with this window's key, so Quote_Date becomes
// QuoteManagerForm_Quote_Date.
QString quoteManagerFormKey(const QString &item)
{
    return QStringLiteral("QuoteManagerForm_") + item;
}

KzColumnRow quoteManagerColumn(const QString &field, const QString &captionKey,
                               KzGridEditor editor = KzGridEditor::Text, KzSummaryKind footer = KzSummaryKind::None,
                               int width = 0)
{
    KzColumnRow c;
    c.field = field;
    c.captionKey = captionKey;
    c.editor = editor;
    // Set for every column whatever editor is passed: the editor kind here does not open a cell
    // for typing, and changes go through the quotation editor.
    c.readOnly = true;
    c.footer = footer;
    c.width = width;
    return c;
}

// A head column captioned by the window's key of its field.
KzColumnRow head(const char *field, KzGridEditor editor = KzGridEditor::Text,
                 KzSummaryKind footer = KzSummaryKind::None, int width = 0)
{
    return quoteManagerColumn(QString::fromLatin1(field), quoteManagerFormKey(QString::fromLatin1(field)), editor,
                              footer, width);
}

// Borrows the product window's captions, so Product_Name is looked up as
// ProductManagerForm_Product_Name and both windows name the column alike.
KzColumnRow product(const QString &field, KzSummaryKind footer = KzSummaryKind::None, int width = 0)
{
    return quoteManagerColumn(field, QStringLiteral("ProductManagerForm_") + field, KzGridEditor::Text, footer, width);
}

// Numbers and names need more room than the grid's default.
constexpr int kNumberWidth = 140;
constexpr int kNameWidth = 160;

} // namespace

const QList<KzColumnRow> &TQuoteManagerForm::quoteColumns()
{
    // Built on the first call and shared by reference afterwards. The rows hold caption keys, not
    // translated texts.
    static const QList<KzColumnRow> columns = [] {
        using E = KzGridEditor;
        using S = KzSummaryKind;
        QList<KzColumnRow> c;
        c << head("Quote_SerialNO", E::Text, S::Count, kNumberWidth) << head("Quote_Date", E::Date)
          << head("Quote_Title", E::Text, S::None, kNameWidth) << head("Quote_State") << head("Quote_Phase")
          << head("Quote_Customer", E::Text, S::None, kNameWidth) << head("Quote_Contact") << head("Quote_Competitor")
          << quoteManagerColumn(QString::fromLatin1(kzMoneyTypeField), QStringLiteral("MainForm_CurrencyFormat"))
          << head("Quote_Money", E::Money, S::Sum) << head("Quote_Odds") << head("Quote_SendDate", E::Date)
          << head("Quote_ValidDate", E::Date) << head("Quote_Expense", E::Money, S::Sum) << head("Quote_UserName")
          << head("Quote_CreateDate", E::Date) << head("Quote_Memo", E::Memo) << head("Quote_Phone")
          << head("Quote_Fax") << head("Quote_Maker") << head("Quote_Review", E::Check) << head("Quote_ReviewUserName")
          << head("Quote_ReviewDate", E::Date) << product(QStringLiteral("Product_Storage_Name"));
        return c;
    }();
    return columns;
}

const QList<KzColumnRow> &TQuoteManagerForm::lineColumns()
{
    static const QList<KzColumnRow> columns = [] {
        using S = KzSummaryKind;
        // For figures that belong to the quotation line: captioned by this window's own keys,
        // where product() uses the product window's.
        const auto priced = [](const char *field, KzGridEditor editor, S footer = S::None) {
            return quoteManagerColumn(QString::fromLatin1(field), quoteManagerFormKey(QString::fromLatin1(field)),
                                      editor, footer);
        };
        QList<KzColumnRow> c;
        c << product(QStringLiteral("Product_SerialNO"), S::None, kNumberWidth)
          << product(QStringLiteral("Product_Name"), S::Count, kNameWidth)
          << product(QStringLiteral("Product_Type_Name")) << product(QStringLiteral("Product_Spec"))
          << product(QStringLiteral("Product_Unit")) << priced("Product_Price", KzGridEditor::Money);
        // Kept as a local because the list stores columns by value: the format has to be set
        // before the column is appended.
        KzColumnRow agio = priced("Product_Agio", KzGridEditor::Text);
        agio.displayFormat = QStringLiteral("0.0000%");
        // A quantity is a number, not money: no currency sign.
        c << agio << priced("Product_Num", KzGridEditor::Text, S::Sum)
          << priced("Product_Total", KzGridEditor::Money, S::Sum);
        // Both bounds are inclusive and the number becomes part of the field name:
        // Product_TextCustom1 to Product_TextCustom6 here, Product_Select1 to Product_Select3
        // below.
        for (int i = 1; i <= 6; ++i)
            c << product(QStringLiteral("Product_TextCustom%1").arg(i));
        for (int i = 1; i <= 3; ++i)
            c << product(QStringLiteral("Product_Select%1").arg(i));
        c << quoteManagerColumn(QStringLiteral("Product_Serial"), QStringLiteral("Product_AddForm_Product_Serial"),
                                KzGridEditor::Text, S::None, kNameWidth)
          << product(QStringLiteral("Product_Memo"));
        return c;
    }();
    return columns;
}

// ---------------------------------------------------------------- the shape

const KzDocumentListShape &TQuoteManagerForm::shape()
{
    static const KzDocumentListShape s = [] {
        KzDocumentListShape d;
        d.FormKey = QStringLiteral("QuoteManagerForm");
        d.LogName = QString::fromLatin1(TQuoteManagerDMForm::LogName);
        // KzGrid1 here is the quotation list and KzGrid2 the lines. The class binds these names
        // over the base's members, where KzGrid1 is the lines grid, so take care which class's
        // name a piece of code means.
        d.ListGridName = QStringLiteral("KzGrid1");
        d.ListViewName = QStringLiteral("KzGrid1DBTableView1");
        d.LineGridName = QStringLiteral("KzGrid2");
        d.LineViewName = QStringLiteral("KzGrid2DBTableView1");
        d.KeywordBoxName = QStringLiteral("ed_Search");
        // The party kind in TQuoteEditType order; quotations have no state box.
        d.SourceKeys = kzLatin1List(
            {"QuoteManagerForm_Quote_Type1", "QuoteManagerForm_Quote_Type2", "QuoteManagerForm_Quote_Type3"});
        d.SourceBoxName = QStringLiteral("KzComboBox1");
        d.SourceLabelName = QStringLiteral("Label_Type");
        d.BatchReview = false;
        d.ReviewCommand = QStringLiteral("MenuReView");
        d.UnReviewCommand = QStringLiteral("MenuUnReView");
        d.ListColumns = quoteColumns();
        d.LineColumns = lineColumns();
        d.ListMenu = quoteMenuCommands();
        d.LineMenu = lineMenuCommands();
        // These entries only decide what is shown. MenuNewQuote needs just the contract right
        // here, while the module's NewQuote checks the contract and the quotation right again when
        // it runs.
        d.RightsShown = {
            {kzLatin1List({"MenuAddExpense", "MenuViewExpense"}), kzSystemRight("rcExpenseManager")},
            // A new quotation was offered by the contract class's New right;
            // the quotation class's rights decide the rest (menu state).
            {kzLatin1List({"MenuNewQuote"}), KzRightNeed{QStringLiteral("rcContract"), rtEdit, roInsert}},
            {kzLatin1List({"MenuReView", "MenuUnReView"}), kzSystemRight("rcQuoteReview")},
        };
        d.EditCommand = QStringLiteral("MenuEditQuote");
        d.IdField = QStringLiteral("Quote_ID");
        d.NumberField = QStringLiteral("Quote_SerialNO");
        d.ReviewField = QStringLiteral("Quote_Review");
        d.UserField = QStringLiteral("Quote_UserName");
        return d;
    }();
    return s;
}

// ---------------------------------------------------------------- hooks

TQuoteManagerForm::~TQuoteManagerForm()
{
    // The module talks to this window through its interface, which goes
    // before the base's part does.
    letGoOfModule();
}

void TQuoteManagerForm::InitUI()
{
    // The base goes first: the caption is set on a column of KzGrid1, and captionPartyColumn
    // quietly does nothing while that column is missing.
    KzDocumentListWindow::InitUI();
    captionPartyColumn();
}

void TQuoteManagerForm::captionPartyColumn()
{
    // Indexed by the party kind, so the order must stay customer, supplier, channel. Kind 1 gives
    // the caption key QuoteManagerForm_Quote_Provide.
    static const char *const keys[] = {"QuoteManagerForm_Quote_Customer", "QuoteManagerForm_Quote_Provide",
                                       "QuoteManagerForm_Quote_Channel"};
    KzGridColumn *party = KzGrid1->columnByField(QStringLiteral("Quote_Customer"));
    // Keeps the index within the three keys, and covers a grid without the party column.
    if (!party || FCurrentQuoteEditType < qetCustomer || FCurrentQuoteEditType > qetChannel)
        return;
    party->caption = kzUiText(QString::fromLatin1(keys[FCurrentQuoteEditType]));
    // The caption was written straight into the column object, so the grid has to be told of the
    // change.
    KzGrid1->columnChanged(party->name);
}

void TQuoteManagerForm::RestoreUI()
{
    KzDocumentListWindow::RestoreUI();
    // Applied after the base's restore, so that the user's rights have the last word over what was
    // restored.
    ApplyRight();
}

// ---------------------------------------------------------------- filter bar

KzQuoteFilter TQuoteManagerForm::QuoteFilter() const
{
    // Takes the kind chosen in the bar now, not FCurrentQuoteEditType, which still names the kind
    // of the last search.
    return kzQuoteFilter(source(), barFilter());
}

void TQuoteManagerForm::runSearch(const KzDocumentFilter &filter)
{
    if (!m_dm)
        return;
    // Must come before the two lines below: if loading throws, they are skipped and the recorded
    // kind and caption stay with the earlier search.
    KzDocumentListWindow::runSearch(filter);
    FCurrentQuoteEditType = source();
    captionPartyColumn();
}

// ---------------------------------------------------------------- entry points

void TQuoteManagerForm::Search(int AType, const QString &str)
{
    // Set before the base's search, which takes its kind from this box. A kind outside 0 to 2
    // falls back to customer: 2 stays 2, 5 becomes 0.
    KzComboBox1->setCurrentIndex(AType >= qetCustomer && AType <= qetChannel ? AType : qetCustomer);
    KzDocumentListWindow::Search(str);
}

void TQuoteManagerForm::ShowQuoteBySerialNO(const QString &SerialNO)
{
    // Goes past runSearch, so the recorded kind and the party caption stay as the last search left
    // them. Operations on a found row use its own Quote_Type first.
    if (m_dm)
        m_dm->SearchBySerialNO(SerialNO);
}
