/*
 * Builds the transfer window almost wholly as data. The helpers make column rows and menu
 * commands, shape() gathers them with the field names, menu rules and rights, and the constructor
 * hands that shape to the list window base along with pointers to members of the data module. New,
 * edit and delete name commands registered in the module, while review and unreview are window
 * commands, with the step particular to transfers in reviewCurrent. The shape is constant and
 * shared, so state that differs between windows has no place in it.
 */
#include "client/products/Product_RedressalManager.h"

#include "client/kit/KzDocumentListColumns.h"

#include "common/util/KzUtils.h"

namespace {

// Serves as the window's FormKey and as the prefix of its text keys. The state keys in shape()
// spell it out again, so a change here has to be made there too.
const char *const kRedressalForm = "Product_RedressalManagerForm";

// A transfer column captioned by the window's key of its field.
KzColumnRow transferColumn(const char *field, KzGridEditor editor = KzGridEditor::Text)
{
    return KzDocumentColumns::captioned(QString::fromLatin1(kRedressalForm), QString::fromLatin1(field), editor);
}

QList<KzColumnRow> transferColumns()
{
    using E = KzGridEditor;
    return {transferColumn("Product_Redressal_NO"),
            transferColumn("Product_Redressal_Date", E::Date),
            transferColumn("Product_Redressal_From"),
            transferColumn("Product_Redressal_To"),
            transferColumn("Product_Redressal_Review", E::Check),
            transferColumn("Product_Redressal_ReviewUser"),
            transferColumn("Product_Redressal_ReviewDate", E::Date),
            transferColumn("Product_Redressal_Maker"),
            transferColumn("Product_Redressal_User"),
            transferColumn("Product_Redressal_Memo")};
}

// The lines carry the product window's captions (the serial numbers the
// transfer editor's).
QList<KzColumnRow> transferLineColumns()
{
    using KzDocumentColumns::product;
    QList<KzColumnRow> c;
    for (const char *field :
         {"Product_SerialNO", "Product_Name", "Product_Type_Name", "Product_Spec", "Product_Unit", "Product_Num"})
        c << product(QString::fromLatin1(field));
    // The custom fields count from 1: Product_TextCustom1 to Product_TextCustom6 here,
    // Product_Select1 to Product_Select3 in the next loop.
    for (int i = 1; i <= 6; ++i)
        c << product(QStringLiteral("Product_TextCustom%1").arg(i));
    for (int i = 1; i <= 3; ++i)
        c << product(QStringLiteral("Product_Select%1").arg(i));
    c << KzDocumentColumns::column(QStringLiteral("Product_Serial"),
                                   QStringLiteral("SetProduct_Redressal_Product_Serial"))
      << product(QStringLiteral("Product_Memo"));
    return c;
}

// A menu item that runs the data module's command `target`.
KzTabMenuCommand dataModuleCommand(const char *name, const char *target)
{
    // Form, underscore, item: MenuNewRedressal gives
    // Product_RedressalManagerForm_MenuNewRedressal. The target has to be a name the data module's
    // constructor registers, such as New.
    const QByteArray key = QByteArray(kRedressalForm) + '_' + name;
    return kzTabCommand(name, key.constData(), KzTabCommandRun::Twin, target);
}

} // namespace

const KzDocumentListShape &TProduct_RedressalManagerForm::shape()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid for every window that holds it.
    static const KzDocumentListShape s = [] {
        namespace S = KzMenuState;
        KzDocumentListShape d;
        d.FormKey = QString::fromLatin1(kRedressalForm);
        d.LogName = QString::fromLatin1(LogName);
        // These are the window's own names. In the base KzGrid1 is the lines' grid, here it is the
        // transfers', which is why the header declares aliases that cross the two over.
        d.ListGridName = QStringLiteral("KzGrid1");
        d.ListViewName = QStringLiteral("KzGrid1DBTableView1");
        d.LineGridName = QStringLiteral("KzGrid2");
        d.LineViewName = QStringLiteral("cxGridDBTableView1");
        // Unreviewed, reviewed, all (the data module's states).
        d.StateKeys = kzLatin1List({"Product_RedressalManagerForm_State1", "Product_RedressalManagerForm_State2",
                                    "Product_RedressalManagerForm_State3"});
        // An index into StateKeys: 0 opens the window on the unreviewed transfers. The order of
        // the keys has to match the module's UnreviewedState 0 and ReviewedState 1.
        d.InitialState = 0;
        d.BatchReview = false;
        d.ListColumns = transferColumns();
        d.LineColumns = transferLineColumns();
        d.ListMenu = {
            dataModuleCommand("MenuNewRedressal", "New"),
            dataModuleCommand("MenuEditRedressal", "Edit"),
            dataModuleCommand("MenuDeleteRedressal", "Delete"),
            kzAfterSeparator(kzWindowCommand(d.FormKey, "MenuReview")),
            kzWindowCommand(d.FormKey, "MenuUnReview", "Product_RedressalManagerForm_NewUnReview"),
        };
        d.ListMenu << kzWindowGridCommands(d.FormKey, "MenuPrint_Main", "MenuExport_Main", "MenuSetGrid_Main",
                                           "MenuFullExpand_Main", "MenuFullCollapse_Main");
        d.LineMenu = kzWindowGridCommands(d.FormKey, "MenuPrint_Detail", "MenuExport_Detail", "MenuSetGrid_Detail",
                                          "MenuFullExpand_Detail", "MenuFullCollapse_Detail");
        // The flags of a rule are joined: review needs a row and that row unreviewed. The rules go
        // by the listed row, which may be out of date, so the module still checks the stored flag
        // when a command runs.
        d.ListMenuRules = {
            {kzLatin1List({"MenuReview"}), S::Rows | S::NotReviewed, {}},
            {kzLatin1List({"MenuUnReview"}), S::Rows | S::Reviewed, {}},
            // A reviewed transfer is unreviewed before it goes.
            {kzLatin1List({"MenuDeleteRedressal"}), S::NotReviewed, {}},
        };
        // The same right is named again as RightClass in the module's ReviewExecute and
        // UnReviewExecute; change all three together.
        d.RightsShown = {{kzLatin1List({"MenuReview", "MenuUnReview"}), kzSystemRight("rcRedressalReview")}};
        // Has to equal the name of an item in ListMenu above.
        d.EditCommand = QStringLiteral("MenuEditRedressal");
        d.IdField = QStringLiteral("Product_Redressal_ID");
        d.NumberField = QStringLiteral("Product_Redressal_NO");
        d.ReviewField = QStringLiteral("Product_Redressal_Review");
        d.UserField = QStringLiteral("Product_Redressal_User");
        return d;
    }();
    return s;
}

// The member pointers say which member of the module plays which part, without needing an instance
// here. Designated initialisers must keep the order in which the struct declares its fields.
TProduct_RedressalManagerForm::TProduct_RedressalManagerForm(QWidget *AOwner)
    // Every command of the window is the data module's or the base's.
    : KzDocumentListWindow(AOwner, shape(), {},
                           {.listSource = &TProduct_RedressalManagerDMForm::MainDataSource,
                            .lineSource = &TProduct_RedressalManagerDMForm::DetailDataSource,
                            .listDataSet = &TProduct_RedressalManagerDMForm::MainDataSet,
                            .search = &TProduct_RedressalManagerDMForm::Search})
{
}

// ---------------------------------------------------------------- hooks

void TProduct_RedressalManagerForm::RefreshData()
{
    // The period's dates are set before the search is started, otherwise it would run on the old
    // ones.
    InitData();
    KzComboBox3PropertiesEditValueChanged();
    KzButton1Click();
}

// Tells the base whether the review or unreview went through. A refusal raised as KzError is not
// caught here and passes on to the caller.
bool TProduct_RedressalManagerForm::reviewCurrent(bool review)
{
    if (!m_dm)
        return false;
    // A review can end without an error and still not be done, for instance when the stock
    // question is answered with No, so the outcome is compared and not assumed.
    if (review)
        return m_dm->ReviewExecute() == KzReviewOutcome::Done;
    // UnReviewExecute returns no outcome, so coming back without an exception is reported as true.
    m_dm->UnReviewExecute();
    return true;
}
