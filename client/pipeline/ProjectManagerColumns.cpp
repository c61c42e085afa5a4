/*
 * Builds the column rows for the project list and its detail pages: a row names a data field, a
 * caption key and an editor, and some add a lookup key, a kind, a footer or a read-only flag.
 * Small helpers make one row or return a changed copy of one, so they nest, as in
 * counted(readOnly(picker(...))). The public functions stream rows into a new list in a fixed
 * order, and nothing is kept between calls. The window kind alters caption keys alone, through the
 * module's TextSuffix; field names and lookup keys are the same for every kind.
 */
#include "client/pipeline/ProjectManagerColumns.h"

#include "client/pipeline/ProjectManagerDM.h"

namespace {

using Kind = KzColumnKind;
using Editor = KzGridEditor;

// The rows all start here. Members not named in the initializer keep the defaults of KzColumnRow,
// and the named ones must stay in the struct's declaration order.
KzColumnRow projectManagerColumnsCol(const QString &field, const QString &key, Editor editor = Editor::Text)
{
    return KzColumnRow{.field = field, .captionKey = key, .editor = editor};
}

// An empty lookupKey makes the key follow the field: Project_State gets BE_Project_State. Pass a
// key where the lookup is named otherwise, as the contact and member pages do.
KzColumnRow lookup(const QString &field, const QString &key, const QString &lookupKey = QString())
{
    KzColumnRow c = projectManagerColumnsCol(field, key, Editor::LookupButton);
    c.lookupKey = lookupKey.isEmpty() ? QStringLiteral("BE_") + field : lookupKey;
    return c;
}

// A picker button the window answers itself (no lookup key).
KzColumnRow picker(const QString &field, const QString &key)
{
    return projectManagerColumnsCol(field, key, Editor::LookupButton);
}

// The kind is stored and also decides the editor: ActivityColor and ActivityState get an image
// combo, while UserNames, Percent, MoneyTypes and ModulePickList get a pick list. A new kind
// becomes a pick list unless it is added to the test.
KzColumnRow pick(const QString &field, const QString &key, Kind kind)
{
    KzColumnRow c = projectManagerColumnsCol(
        field, key, kind == Kind::ActivityColor || kind == Kind::ActivityState ? Editor::ImageCombo : Editor::PickList);
    c.kind = kind;
    return c;
}

// Takes the row by value and hands back the changed copy, so a temporary can be wrapped in place.
// counted and summed write the same footer member: nest both and the outer one wins.
KzColumnRow counted(KzColumnRow c)
{
    c.footer = KzSummaryKind::Count;
    return c;
}

KzColumnRow summed(KzColumnRow c)
{
    c.footer = KzSummaryKind::Sum;
    return c;
}

// Leaves the editor alone, so a read-only money, date or check column still carries the editor
// type it was built with.
KzColumnRow readOnly(KzColumnRow c)
{
    c.readOnly = true;
    return c;
}

// Joins three parts: field Contact_Duty with mtProject gives
// ProjectManagerForm_Contact_Duty_Project. A column captioned this way needs one text per kind it
// is shown in.
QString pm(const QString &field, TManagerType kind)
{
    return QStringLiteral("ProjectManagerForm_") + field + TProjectManagerDMForm::TextSuffix(kind);
}

} // namespace

// Thirteen fixed columns come first, then eighteen custom ones. Apart from the currency column,
// the fixed ones take their captions through cf and the custom ones through pm, so the two groups
// belong to different key families.
QList<KzColumnRow> kzProjectListColumns(TManagerType kind)
{
    const QString sfx = TProjectManagerDMForm::TextSuffix(kind);
    // For mtChance, Project_Phase becomes CustomerForm_Grid_Project_Phase_Chance. Holding sfx by
    // reference works because the lambda does not outlive this function.
    const auto cf = [&sfx](const char *f) { return QStringLiteral("CustomerForm_Grid_") + QLatin1String(f) + sfx; };
    QList<KzColumnRow> cols;
    // The row count sits under the first column and the total under Project_Money. The currency is
    // read-only here, while the forecast page lets it be picked. The caption word of Cust_Name is
    // Project_CustName, not the field's own name.
    cols << counted(readOnly(picker(QStringLiteral("Cust_Name"), cf("Project_CustName"))))
         << projectManagerColumnsCol(QStringLiteral("Project_Name"), cf("Project_Name"))
         << pick(QStringLiteral("User_Name"), cf("Project_User_Name"), Kind::UserNames)
         << lookup(QStringLiteral("Project_State"), cf("Project_State"))
         << lookup(QStringLiteral("Project_Phase"), cf("Project_Phase"))
         << lookup(QStringLiteral("Project_Source"), cf("Project_Source"))
         << summed(projectManagerColumnsCol(QStringLiteral("Project_Money"), cf("Project_Money"), Editor::Money))
         << readOnly(projectManagerColumnsCol(QString::fromLatin1(kzMoneyTypeField),
                                              QStringLiteral("MainForm_CurrencyFormat")))
         << pick(QStringLiteral("Project_odds"), cf("Project_odds"), Kind::Percent)
         << projectManagerColumnsCol(QStringLiteral("Project_BeginDate"), cf("Project_BeginDate"), Editor::Date)
         << projectManagerColumnsCol(QStringLiteral("Project_EndDate"), cf("Project_EndDate"), Editor::Date)
         << projectManagerColumnsCol(QStringLiteral("Project_FactEndDate"), cf("Project_FactEndDate"), Editor::Date)
         << projectManagerColumnsCol(QStringLiteral("Project_Memo"), cf("Project_Memo"), Editor::Memo);
    // Counting starts at 1 because the field names do: Project_TextCustom1 to Project_TextCustom6.
    for (int i = 1; i <= 6; ++i)
        cols << projectManagerColumnsCol(QStringLiteral("Project_TextCustom%1").arg(i),
                                         pm(QStringLiteral("Project_TextCustom%1").arg(i), kind));
    // These rely on the default lookup key, so Project_Select2 uses BE_Project_Select2 in every
    // kind although its caption changes with the kind.
    for (int i = 1; i <= 6; ++i)
        cols << lookup(QStringLiteral("Project_Select%1").arg(i), pm(QStringLiteral("Project_Select%1").arg(i), kind));
    for (int i = 1; i <= 3; ++i)
        cols << projectManagerColumnsCol(QStringLiteral("Project_DateCustom%1").arg(i),
                                         pm(QStringLiteral("Project_DateCustom%1").arg(i), kind), Editor::Date);
    // The custom numbers keep the plain text editor and still get a sum footer.
    for (int i = 1; i <= 3; ++i)
        cols << summed(projectManagerColumnsCol(QStringLiteral("Project_NumberCustom%1").arg(i),
                                                pm(QStringLiteral("Project_NumberCustom%1").arg(i), kind)));
    return cols;
}

// Caption keys drop the Project_ prefix of the fields, so Project_Contact_Memo is captioned by
// Contact_Memo plus the kind's suffix.
QList<KzColumnRow> kzProjectContactColumns(TManagerType kind)
{
    QList<KzColumnRow> cols;
    cols << counted(picker(QStringLiteral("Cust_Name"), pm(QStringLiteral("Cust_Name"), kind)))
         << picker(QStringLiteral("Contact_Name"), pm(QStringLiteral("Contact_Name"), kind));
    // One word makes three names. Duty in the after-sale window gives field Project_Contact_Duty,
    // caption ProjectManagerForm_Contact_Duty_SaleAfter and lookup BE_Project_Contact_Duty_Chance.
    // The _Chance ending of the lookup key is fixed, so the kinds share one lookup per word and
    // changing it affects all three windows.
    for (const char *f : {"Duty", "Role", "State"})
        cols << lookup(QStringLiteral("Project_Contact_") + QLatin1String(f),
                       pm(QStringLiteral("Contact_") + QLatin1String(f), kind),
                       QStringLiteral("BE_Project_Contact_%1_Chance").arg(QLatin1String(f)));
    cols << projectManagerColumnsCol(QStringLiteral("Project_Contact_Memo"), pm(QStringLiteral("Contact_Memo"), kind));
    return cols;
}

// Shaped like the contact page, but the caption keys keep the whole field name:
// Project_Member_Role in a project window reads ProjectManagerForm_Project_Member_Role_Project.
QList<KzColumnRow> kzProjectMemberColumns(TManagerType kind)
{
    QList<KzColumnRow> cols;
    cols << counted(picker(QStringLiteral("Project_Member_Name"), pm(QStringLiteral("Project_Member_Name"), kind)));
    // The lookup key is passed in full because the default, BE_Project_Member_Duty, would lack the
    // _Chance ending.
    for (const char *f : {"Duty", "Role", "State"})
        cols << lookup(QStringLiteral("Project_Member_") + QLatin1String(f),
                       pm(QStringLiteral("Project_Member_") + QLatin1String(f), kind),
                       QStringLiteral("BE_Project_Member_%1_Chance").arg(QLatin1String(f)));
    cols << projectManagerColumnsCol(QStringLiteral("Project_Member_Memo"),
                                     pm(QStringLiteral("Project_Member_Memo"), kind));
    return cols;
}

// Takes no kind: the captions come from the CustomerForm_ and ContactForm_ keys, so the activity
// columns read the same in every project window.
QList<KzColumnRow> kzProjectActiveColumns()
{
    const auto key = [](const QString &f) { return QStringLiteral("CustomerForm_") + f; };
    QList<KzColumnRow> cols;
    // Start and end are made ahead of the list because they are placed apart in it: the end comes
    // second, right after the name, and the start follows the message. Both keep the text editor,
    // unlike the custom dates further down.
    KzColumnRow start =
        projectManagerColumnsCol(QStringLiteral("Cust_Active_Start"), key(QStringLiteral("Cust_Active_Start")));
    KzColumnRow end =
        projectManagerColumnsCol(QStringLiteral("Cust_Active_End"), key(QStringLiteral("Cust_Active_End")));
    // Contact_Name is a pick of kind ModulePickList here, not the picker button it is on the
    // contact page.
    cols << counted(lookup(QStringLiteral("Cust_Active_Name"), key(QStringLiteral("Cust_Active_Name")))) << end
         << pick(QStringLiteral("Cust_Active_Color"), key(QStringLiteral("Cust_Active_Color")), Kind::ActivityColor)
         << lookup(QStringLiteral("Cust_Active_Location"), key(QStringLiteral("Cust_Active_Location")))
         << projectManagerColumnsCol(QStringLiteral("Cust_Active_Msg"), key(QStringLiteral("Cust_Active_Msg")),
                                     Editor::Memo)
         << start
         << pick(QStringLiteral("Cust_Active_State"), key(QStringLiteral("Cust_Active_State")), Kind::ActivityState)
         << pick(QStringLiteral("Contact_Name"), QStringLiteral("ContactForm_Contact_Name"), Kind::ModulePickList);
    for (int i = 1; i <= 6; ++i)
        cols << projectManagerColumnsCol(QStringLiteral("Cust_Active_Text%1").arg(i),
                                         key(QStringLiteral("Cust_Active_Text%1").arg(i)));
    for (int i = 1; i <= 4; ++i)
        cols << lookup(QStringLiteral("Cust_Active_Select%1").arg(i),
                       key(QStringLiteral("Cust_Active_Select%1").arg(i)));
    for (int i = 1; i <= 2; ++i)
        cols << projectManagerColumnsCol(QStringLiteral("Cust_Active_Date%1").arg(i),
                                         key(QStringLiteral("Cust_Active_Date%1").arg(i)), Editor::Date);
    // The user of an activity is shown but not edited in this grid, unlike User_Name in the
    // project list and on the task page.
    cols << readOnly(
        projectManagerColumnsCol(QStringLiteral("User_Name"), QStringLiteral("CustomerForm_Cust_Active_User_Name")));
    return cols;
}

QList<KzColumnRow> kzProjectTaskColumns(TManagerType kind)
{
    // The part passed in is the field's ending, except for User_Name: that field has no
    // Project_Task_ prefix, but its caption key does.
    const auto key = [kind](const char *f) { return pm(QStringLiteral("Project_Task_") + QLatin1String(f), kind); };
    QList<KzColumnRow> cols;
    // User_Name is a picker button here, so the window has to answer it, while the project list
    // offers the same field as a pick list of user names.
    cols << counted(projectManagerColumnsCol(QStringLiteral("Project_Task_Name"), key("Name")))
         << lookup(QStringLiteral("Project_Task_State"), key("State"))
         << picker(QStringLiteral("User_Name"), key("User_Name"))
         << projectManagerColumnsCol(QStringLiteral("Project_Task_BeginDate"), key("BeginDate"), Editor::Date)
         << projectManagerColumnsCol(QStringLiteral("Project_Task_EndDate"), key("EndDate"), Editor::Date)
         << lookup(QStringLiteral("Project_Task_Rate"), key("Rate"))
         << pick(QStringLiteral("Project_Task_Complete"), key("Complete"), Kind::Percent)
         << projectManagerColumnsCol(QStringLiteral("Project_Task_IsEnd"), key("IsEnd"), Editor::Check)
         << projectManagerColumnsCol(QStringLiteral("Project_Task_Memo"), key("Memo"));
    return cols;
}

QList<KzColumnRow> kzProjectForecastColumns()
{
    const auto key = [](const QString &f) { return QStringLiteral("CustomerForm_Grid_") + f; };
    // Uses one name for both field and caption, so SalesForecast_Num is captioned by
    // CustomerForm_Grid_SalesForecast_Num. Rows made by lookup and pick call key themselves, since
    // those helpers expect a finished caption key.
    const auto c = [&key](const QString &f, Editor e = Editor::Text) { return projectManagerColumnsCol(f, key(f), e); };
    QList<KzColumnRow> cols;
    // Num and Sum get totals in the footer; Price does not.
    cols << counted(lookup(QStringLiteral("SalesForecast_Product"), key(QStringLiteral("SalesForecast_Product"))))
         << c(QStringLiteral("SalesForecast_CreatedDate"), Editor::Date)
         << summed(c(QStringLiteral("SalesForecast_Num"))) << c(QStringLiteral("SalesForecast_Price"), Editor::Money)
         << summed(c(QStringLiteral("SalesForecast_Sum"), Editor::Money))
         << pick(QString::fromLatin1(kzMoneyTypeField), QStringLiteral("MainForm_CurrencyFormat"), Kind::MoneyTypes)
         << pick(QStringLiteral("SalesForecast_Feasibility"), key(QStringLiteral("SalesForecast_Feasibility")),
                 Kind::Percent)
         << c(QStringLiteral("SalesForecast_Completed"), Editor::Check)
         << c(QStringLiteral("SalesForecast_CompletedDate"), Editor::Date) << c(QStringLiteral("SalesForecast_Memo"));
    for (int i = 1; i <= 4; ++i)
        cols << c(QStringLiteral("SalesForecast_TextCustom%1").arg(i));
    for (int i = 1; i <= 4; ++i)
        cols << lookup(QStringLiteral("SalesForecast_Select%1").arg(i),
                       key(QStringLiteral("SalesForecast_Select%1").arg(i)));
    for (int i = 1; i <= 2; ++i)
        cols << c(QStringLiteral("SalesForecast_DateCustom%1").arg(i), Editor::Date);
    for (int i = 1; i <= 2; ++i)
        cols << summed(c(QStringLiteral("SalesForecast_NumberCustom%1").arg(i)));
    // Added after the custom columns, so it stays last however many of those the loops add.
    cols << pick(QStringLiteral("SalesForecast_User"), key(QStringLiteral("SalesForecast_User")), Kind::UserNames);
    return cols;
}

QList<KzColumnRow> kzProjectExpenseColumns()
{
    const auto key = [](const QString &f) { return QStringLiteral("ExpenseManagerForm_") + f; };
    // Every row of this page goes through this lambda, which sets the read-only flag. A column
    // added with another helper would be editable in the grid.
    const auto c = [](const QString &f, const QString &k, Editor e = Editor::Text) {
        return readOnly(projectManagerColumnsCol(f, k, e));
    };
    QList<KzColumnRow> cols;
    cols << counted(c(QStringLiteral("Expense_Date"), key(QStringLiteral("Expense_Date")), Editor::Date))
         << c(QStringLiteral("User_Name"), key(QStringLiteral("Expense_UserName")))
         << summed(c(QStringLiteral("Expense_Money"), key(QStringLiteral("Expense_Money")), Editor::Money))
         << c(QString::fromLatin1(kzMoneyTypeField), QStringLiteral("MainForm_CurrencyFormat"));
    for (const char *f : {"Expense_Type", "Expense_Memo"})
        cols << c(QLatin1String(f), key(QLatin1String(f)));
    cols << c(QStringLiteral("Expense_Reviewed"), key(QStringLiteral("Expense_Reviewed")), Editor::Check)
         << c(QStringLiteral("Expense_ReviewDate"), key(QStringLiteral("Expense_ReviewDate")), Editor::Date)
         << c(QStringLiteral("Expense_ReviewUserName"), key(QStringLiteral("Expense_ReviewUserName")));
    // Field and caption differ in prefix but share the number: Expense_Custom1 is captioned by
    // ExpenseManagerForm_Custom1. The selections and numbers below follow the same pattern.
    for (int i = 1; i <= 6; ++i)
        cols << c(QStringLiteral("Expense_Custom%1").arg(i), key(QStringLiteral("Custom%1").arg(i)));
    // Plain text columns without a lookup key are enough, as nothing is chosen on this read-only
    // page.
    for (int i = 1; i <= 4; ++i)
        cols << c(QStringLiteral("Expense_Select%1").arg(i), key(QStringLiteral("Select%1").arg(i)));
    for (int i = 1; i <= 4; ++i)
        cols << summed(c(QStringLiteral("Expense_Number%1").arg(i), key(QStringLiteral("Number%1").arg(i))));
    cols << c(QStringLiteral("Expense_Estimate"), key(QStringLiteral("Expense_Estimate")))
         << c(QStringLiteral("Expense_EstimateUser"), key(QStringLiteral("Expense_EstimateUser")));
    return cols;
}

QList<KzColumnRow> kzProjectCompetitorColumns()
{
    // mtChance is fixed here, so Man gives ProjectManagerForm_Project_Competitor_Man_Chance in a
    // project or after-sale window too.
    const auto key = [](const char *f) {
        return pm(QStringLiteral("Project_Competitor_") + QLatin1String(f), mtChance);
    };
    QList<KzColumnRow> cols;
    cols << counted(picker(QStringLiteral("Project_Competitor_Name"), key("Name")))
         << picker(QStringLiteral("Project_Competitor_Man"), key("Man"));
    // These lookups use the default key, such as BE_Project_Competitor_Rate, without the _Chance
    // ending that the contact and member lookups have.
    for (const char *f : {"Rate", "State", "Product", "Inferior", "Pred"})
        cols << lookup(QStringLiteral("Project_Competitor_") + QLatin1String(f), key(f));
    cols << projectManagerColumnsCol(QStringLiteral("Project_Competitor_Memo"), key("Memo"));
    return cols;
}

QList<KzColumnRow> kzProjectDocumentColumns()
{
    // The caption words are not the field names: Document_ModifyTime is captioned by Date and
    // User_Name by User.
    const auto key = [](const char *f) {
        return QStringLiteral("ProjectManagerForm_Grid_Document_") + QLatin1String(f);
    };
    QList<KzColumnRow> cols;
    // The kind is set by hand because pick would also turn the column into a pick list.
    KzColumnRow size = readOnly(projectManagerColumnsCol(QStringLiteral("Document_File_Size"), key("Size")));
    size.kind = Kind::DocumentSize;
    cols << counted(readOnly(projectManagerColumnsCol(QStringLiteral("Document_File_Name"), key("Name")))) << size
         << readOnly(projectManagerColumnsCol(QStringLiteral("Document_ModifyTime"), key("Date")))
         << readOnly(projectManagerColumnsCol(QStringLiteral("User_Name"), key("User")));
    return cols;
}
