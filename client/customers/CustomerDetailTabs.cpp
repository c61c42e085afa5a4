/*
 * Describes the customer's detail tabs as a table of rows and builds the tab widget from it. The
 * table is made once and shared: the widget takes its grids, columns and rights from it, while the
 * data module finds the dataset, queries and load function of a tab in the same rows. The two
 * sides call each other: the widget asks the module to load a tab or post its edits, and the
 * module learns the visible tab through a function that the widget's constructor installs and its
 * destructor removes. Edits in the grids are written to the tab's dataset by a handler set when a
 * grid is built.
 */
#include "client/customers/CustomerDetailTabs.h"

#include <QPointer>

#include <exception>
#include <utility>

#include "client/core/DM_Client.h"
#include "client/core/DM_DataAccess.h"
#include "client/core/KzClientMessages.h"
#include "client/core/KzDataSource.h"
#include "client/core/KzSalesForecast.h"
#include "client/core/KzSystemOptions.h"
#include "client/core/KzUiText.h"
#include "client/customers/CustomerCommandNames.h"
#include "client/customers/CustomerManagerDM.h"
#include "client/kit/KzDealTabColumnSets.h"
#include "client/kit/KzPartyTabColumnSets.h"
#include "client/widgets/KzActivityColumns.h"
#include "client/widgets/KzClientServicesUI.h"
#include "client/widgets/KzGrid.h"
#include "client/widgets/KzGridParts.h"
#include "common/dataset/KzDataSetRoutines.h"
#include "common/dataset/KzField.h"
#include "common/types/KzError.h"
#include "common/types/KzVariant.h"
#include "common/util/KzUtils.h"

namespace {

using Col = KzColumnRow;
using Kind = KzColumnKind;

// The base of lookup and pick below, so what kzDealColumn sets reaches their columns too, unless
// they override it.
Col col(const QString &field, const QString &key)
{
    return kzDealColumn(field, key);
}

// A column edited through a lookup button. Its lookup key is derived from the field, so
// Project_State gets BE_Project_State; renaming a field therefore changes the key that reaches the
// data module's EditLookup.
Col lookup(const QString &field, const QString &key)
{
    Col c = col(field, key);
    c.editor = KzGridEditor::LookupButton;
    c.lookupKey = QStringLiteral("BE_") + field;
    return c;
}

// A column whose values come from a list of the given kind.
Col pick(const QString &field, const QString &key, Kind kind)
{
    Col c = col(field, key);
    // The activity kinds get the image editor, other kinds a plain pick list: Kind::Percent and
    // Kind::UserNames, used in this table, give PickList. The choice also decides how an edit is
    // stored, since the handler in gridBuilt treats ImageCombo columns apart.
    c.editor =
        kind == Kind::ActivityState || kind == Kind::ActivityColor ? KzGridEditor::ImageCombo : KzGridEditor::PickList;
    c.kind = kind;
    return c;
}

// Takes the column by value and hands it on, so it can wrap any of the helpers above, as in
// counted(lookup(...)).
Col counted(Col c)
{
    return kzCountedColumn(std::move(c));
}

Col summed(Col c)
{
    return kzSummedColumn(std::move(c));
}

// Returns a fresh column on each call, so a caller may change its copy: forecastColumns turns it
// into a pick list, projectColumns takes it as it comes.
Col moneyType()
{
    return kzCurrencyColumn();
}

// "Prefix1" .. "PrefixN" columns, each made by `make`.
template <typename F>
void range(QList<Col> &cols, const QString &prefix, int count, F make)
{
    // Counts from 1 up to and including count: Project_Select with 6 gives Project_Select1 to
    // Project_Select6. make gets the full field name and the bare number, which the callers here
    // ignore.
    for (int i = 1; i <= count; ++i)
        cols << make(prefix + QString::number(i), i);
}

// One column set for opportunities, projects and after-sale cases; the
// captions carry the tab's suffix.
QList<Col> projectColumns(const QString &suffix)
{
    // Builds the caption key of a standard column. With the suffix Chance, Project_Name becomes
    // CustomerForm_Grid_Project_Name_Chance.
    const auto grid = [&](const QString &f) {
        QString bare = f;
        // The prefix is cut off (8 characters) because the key adds it again. A field without it
        // is left whole, so User_Name gives CustomerForm_Grid_Project_User_Name_Chance.
        if (bare.startsWith(QLatin1String("Project_")))
            bare = bare.mid(8);
        return QStringLiteral("CustomerForm_Grid_Project_") + bare + u'_' + suffix;
    };
    // Custom fields take their captions from the project window's keys and keep the field name
    // whole: ProjectManagerForm_Project_Select1_Chance.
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
    // These are lookups, so their lookup keys follow the field as well, BE_Project_Select1 and so
    // on. The keys have no tab suffix, which means the three project tabs share the same lookups
    // while their captions differ.
    range(cols, QStringLiteral("Project_Select"), 6, [&](const QString &f, int) { return lookup(f, custom(f)); });
    range(cols, QStringLiteral("Project_DateCustom"), 3, [&](const QString &f, int) { return col(f, custom(f)); });
    range(cols, QStringLiteral("Project_NumberCustom"), 3,
          [&](const QString &f, int) { return summed(col(f, custom(f))); });
    return cols;
}

// Used by one tab, so the caption keys need no suffix: SalesForecast_Num gives
// CustomerForm_Grid_SalesForecast_Num, for standard and custom fields alike.
QList<Col> forecastColumns()
{
    const auto key = [](const QString &f) { return QStringLiteral("CustomerForm_Grid_") + f; };
    QList<Col> cols;
    // A local copy of the currency column, changed so that the currency is picked from a list in
    // the forecast row.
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

// What the window's rights do to a tab's commands: `sets` sets the command
// to the right; otherwise the command goes disabled without it.
KzTabRightLimit limit(const char *command, const char *rightClass, TUserRightOper oper, bool sets = false)
{
    // The kind of right is fixed to rtEdit here. A command that depends on another kind needs its
    // KzTabRightLimit written out, as NewConsignment does on the sale tab.
    return KzTabRightLimit{QString::fromLatin1(command), KzRightNeed{QString::fromLatin1(rightClass), rtEdit, oper},
                           sets};
}

// The usual three limits of a tab. The suffix Project gives NewProject with roInsert, EditProject
// with roEdit and DeleteProject with roDelete. The names are joined as text, so the compiler does
// not notice when a command is renamed.
QList<KzTabRightLimit> newEditDelete(const char *suffix, const char *rightClass, bool sets = false)
{
    const auto named = [suffix](const char *verb) { return (QByteArray(verb) + suffix); };
    // The byte arrays from named are temporaries, but they outlive the limit calls, which copy the
    // text into a QString; the pointers must not be kept beyond that.
    return {limit(named("New").constData(), rightClass, roInsert, sets),
            limit(named("Edit").constData(), rightClass, roEdit, sets),
            limit(named("Delete").constData(), rightClass, roDelete, sets)};
}

// Builds the rows in the order of the list. After each append, rows.last() means the tab just
// added, so a tab's settings must stay directly below its own append when rows are moved or
// inserted.
QList<CustomerDetailTabRow> buildRows()
{
    using DM = TCustomerManagerDMForm;
    // Sets what every tab states. The remaining members of the row, such as the rights for
    // inserting, the limits and the load function, keep their defaults until they are set through
    // rows.last().
    const auto tab = [](const char *name, TCustomerTabSheetType type, const char *key, KzDataSource *DM::*source,
                        KzDataSet DM::*dataSet, int image, const char *right, const char *menu, QList<Col> columns) {
        CustomerDetailTabRow t;
        t.name = QString::fromLatin1(name);
        t.type = type;
        t.captionKey = QString::fromLatin1(key);
        t.source = source;
        t.dataSet = dataSet;
        t.image = image;
        t.readRight = QString::fromLatin1(right);
        t.menu = QString::fromLatin1(menu);
        t.columns = std::move(columns);
        return t;
    };
    // The one-query tabs: the query and the where-parameter of the customer's key.
    const auto byKey = [](CustomerDetailTabRow &t, const char *query, const char *keyParam) {
        // Tabs set up this way have no load function of their own. The key parameter has to be the
        // name that the query itself uses for the customer's key, which is why it differs from tab
        // to tab: Quote_CustID here, Customers.Cust_ID there.
        t.queries = {QString::fromLatin1(query)};
        t.keyParam = QString::fromLatin1(keyParam);
    };
    // The order counts, because LoadActivities picks the queries by position: first the customer's
    // own activities, second the contract activities that are added behind them, third the rows
    // for Cust_Active_ListDataSet.
    const QStringList activityQueries =
        kzLatin1List({"CustomerManagerDM_GetCust_Active", "CustomerManagerDM_GetCust_Active_1",
                      "CustomerManagerDM_GetCust_Active_List"});
    const auto activityCheck = [](DM &dm, KzDataSet &rows) { dm.CheckCust_Active(rows); };
    const auto projectCheck = [](DM &dm, KzDataSet &rows) { dm.CheckProject(rows); };
    // The setup shared by the three project tabs. They run the same query into the same dataset;
    // LoadProjects tells them apart by the tab type, passing Project_Type 0 for ctsChange, 1 for
    // ctsProject and 2 for the after-sale tab.
    const auto project = [&](CustomerDetailTabRow &t, const char *rightClass) {
        t.queries = kzLatin1List({"CustomerManagerDM_GetProject"});
        t.load = &DM::LoadProjects;
        t.check = projectCheck;
        t.insertRights = {QString::fromLatin1(rightClass)};
        t.editLimits = newEditDelete("Project", rightClass);
    };

    QList<CustomerDetailTabRow> rows;
    rows << tab("TabDetailContact", ctsContact, "CustomerManagerForm_TabDetailContact", &DM::ContactSource,
                &DM::ContactDataSet, 0, "rcContact", "ContactPopupMenu", kzContactTabColumns());
    rows.last().readBothWays = true;
    rows.last().insertRights = {QStringLiteral("rcContactBase"), QStringLiteral("rcContactDetail")};
    byKey(rows.last(), "CustomerManagerDM_GetContact", "Customers.Cust_ID");
    // CheckContact takes no dataset, so the second argument goes unused here, unlike in the other
    // checks.
    rows.last().check = [](DM &dm, KzDataSet &) { dm.CheckContact(); };
    rows << tab("TabDetailActive", ctsActive, "CustomerManagerForm_TabDetailActive", &DM::Cust_ActiveDataSource,
                &DM::Cust_ActiveDataSet, 1, "rcActive", "Cust_ActivePopupMenu", kzActivityTabColumns());
    rows.last().insertRights = {QStringLiteral("rcActive")};
    // Active_Done hangs on the edit right like EditCust_Active, which makes four limits where
    // newEditDelete gives three.
    rows.last().editLimits = {limit(KzCustomerCommand::NewCust_Active, "rcActive", roInsert),
                              limit(KzCustomerCommand::EditCust_Active, "rcActive", roEdit),
                              limit(KzCustomerCommand::Active_Done, "rcActive", roEdit),
                              limit(KzCustomerCommand::DeleteCust_Active, "rcActive", roDelete)};
    rows.last().queries = activityQueries;
    rows.last().load = &DM::LoadActivities;
    rows.last().check = activityCheck;
    // Shares its source, dataset and queries with the tab above. LoadActivities passes
    // Cust_Active_Done as true for this tab and false for the other, so Cust_ActiveDataSet holds
    // the rows of whichever of the two was loaded last.
    rows << tab("TabDetailActived", ctsActived, "CustomerManagerForm_TabDetailActived", &DM::Cust_ActiveDataSource,
                &DM::Cust_ActiveDataSet, 2, "rcActived", "Cust_ActivePopupMenu", kzActivityTabColumns());
    rows.last().allReadOnly = true;
    rows.last().editLimits = {limit(KzCustomerCommand::EditCust_Active, "rcActived", roEdit),
                              limit(KzCustomerCommand::DeleteCust_Active, "rcActived", roDelete)};
    rows.last().queries = activityQueries;
    rows.last().load = &DM::LoadActivities;
    rows.last().check = activityCheck;
    rows << tab("TabDetailQuote", ctsQuote, "CustomerManagerForm_TabDetailQuote", &DM::QuoteDataSource,
                &DM::QuoteDataSet, 13, "rcCustomerQuote", "QuotePopupMenu", kzQuoteTabColumns());
    byKey(rows.last(), "CustomerManagerDM_GetQuote", "Quote_CustID");
    rows << tab("TabDetailSale", ctsSale, "CustomerManagerForm_TabDetailSale", &DM::SaleDataSource, &DM::SaleDataSet,
                10, "rcCustomerSales", "SalePopupMenu", kzSaleTabColumns());
    // With true as the last argument the commands are set to the right, so they are switched on as
    // well as off; the activity and project limits leave it out and can only disable.
    rows.last().editLimits = newEditDelete("Sale", "rcCustomerSales", true);
    // This command creates a consignment, not a sale, so it follows the system right rcExpressage,
    // the same right that the consignment tab below is read by.
    rows.last().editLimits << KzTabRightLimit{QString::fromLatin1(KzCustomerCommand::NewConsignment),
                                              KzRightNeed{QStringLiteral("rcExpressage"), rtSystem, roReadOnly}, true};
    byKey(rows.last(), "CustomerManagerDM_GetSaleList", "Customers.Cust_ID");
    // GetDetailData makes an exception for this tab: it does not switch off the dataset's filter
    // before loading.
    rows << tab("TabDetailSaleback", ctsSaleback, "CustomerManagerForm_TabSaleback", &DM::SalebackDataSource,
                &DM::SalebackDataSet, 15, "rcCustomerSaleback", "SalebackPopupMenu", kzSalebackTabColumns());
    byKey(rows.last(), "CustomerManagerDM_GetSaleback", "Saleback_Order.Cust_ID");
    rows << tab("TabContract", ctsContract, "CustomerManagerForm_TabContract", &DM::ContractDataSource,
                &DM::ContractDataSet, 11, "rcContract", "ContractPopupMenu", kzContractTabColumns());
    // The flag alone does not touch the columns, which were made in the call above; the loop at
    // the end of this function carries it over to them.
    rows.last().allReadOnly = true;
    rows.last().editLimits = newEditDelete("Contract", "rcContract", true);
    byKey(rows.last(), "CustomerManager_GetContractList", "Cust_ID");
    rows << tab("TabDetailChange", ctsChange, "CustomerManagerForm_TabDetailChange", &DM::ProjectDataSource,
                &DM::ProjectDataSet, 3, "rcChange", "ProjectPopupMenu", projectColumns(QStringLiteral("Chance")));
    project(rows.last(), "rcChange");
    rows << tab("TabDetailProject", ctsProject, "CustomerManagerForm_TabDetailProject", &DM::ProjectDataSource,
                &DM::ProjectDataSet, 4, "rcProject", "ProjectPopupMenu", projectColumns(QStringLiteral("Project")));
    project(rows.last(), "rcProject");
    rows << tab("TabDetailAfterSale", ctsAfterSale, "CustomerManagerForm_TabDetailAfterSale", &DM::ProjectDataSource,
                &DM::ProjectDataSet, 5, "rcAfterSale", "ProjectPopupMenu", projectColumns(QStringLiteral("SaleAfter")));
    project(rows.last(), "rcAfterSale");
    rows << tab("TabDetailProduct", ctsProduct, "CustomerManagerForm_TabDetailProduct", &DM::SalesForecastDataSource,
                &DM::SalesForecastDataSet, 6, "rcProduct", "SalesForecastPopupMenu", forecastColumns());
    rows.last().insertRights = {QStringLiteral("rcProduct")};
    rows.last().editLimits = newEditDelete("SalesForecast", "rcProduct");
    byKey(rows.last(), "CustomerManagerDM_GetSalesForecast", "Cust_ID");
    // The parameter rows is the dataset to check and hides the outer list of the same name; the
    // lambda captures nothing and must not reach for that list.
    rows.last().check = [](DM &dm, KzDataSet &rows) { dm.CheckSalesForecast(rows); };
    rows << tab("TabDetailExpense", ctsExpense, "CustomerManagerForm_TabDetailExpense", &DM::ExpenseDataSource,
                &DM::ExpenseDataSet, 12, "rcExpense", "ExpensePopupMenu", kzExpenseTabColumns());
    rows.last().allReadOnly = true;
    rows.last().noEditButtons = true;
    byKey(rows.last(), "CustomerManagerDM_GetExpense", "Expense.Cust_ID");
    rows << tab("TabDetailDocument", ctsDocument, "CustomerManagerForm_TabDetailDocument", &DM::DocumentDataSource,
                &DM::DocumentDataSet, 7, "rcCustomerDocument", "DocumentPopupMenu", kzDocumentTabColumns());
    rows.last().insertRights = {QStringLiteral("rcCustomerDocument")};
    rows.last().editLimits = {limit(KzCustomerCommand::NewDocument, "rcCustomerDocument", roInsert, true),
                              limit(KzCustomerCommand::ViewDocument, "rcCustomerDocument", roEdit, true),
                              limit(KzCustomerCommand::DeleteDocument, "rcCustomerDocument", roDelete, true)};
    // The first query must stay first: LoadDocuments loads it as the customer's own documents and
    // clears the project and contract link keys in its rows. The rows of the other two are
    // appended by column position, so these queries have to return their columns in the same order
    // as the first.
    rows.last().queries = kzLatin1List(
        {"CustomerManagerDM_GetDocument", "CustomerManagerDM_GetDocument_1", "CustomerManagerDM_GetDocument_2"});
    rows.last().load = &DM::LoadDocuments;
    rows << tab("TabDetailConsignment", ctsConsignment, "CustomerManagerForm_TabDetailConsignment",
                &DM::ConsignmentDataSource, &DM::ConsignmentDataSet, 14, "rcExpressage", "ConsignmentPopupMenu",
                kzConsignmentTabColumns());
    // The tab helper sets just the name of the read right, so the kind is given here for a system
    // right.
    rows.last().readKind = rtSystem;
    rows.last().allReadOnly = true;
    byKey(rows.last(), "CustomerManagerDM_GetConsignment", "Consignment_Cust_ID");
    rows << tab("TabDetailShare", ctsShare, "CustomerManagerForm_TabDetailShare", &DM::ShareDataSource,
                &DM::ShareDataSet, 8, "rcCustomerShareList", "",
                {counted(col(QStringLiteral("ShareUser_Name"), QStringLiteral("CustomerForm_ShareUser_Name")))});
    byKey(rows.last(), "CustomerManagerDM_GetShareList", "Cust_User_List.Cust_ID");
    rows << tab("TabDetailMove", ctsMove, "CustomerManagerForm_TabDetailMove", &DM::MoveDataSource, &DM::MoveDataSet, 9,
                "rcCustomerMoveList", "",
                kzMoveTabColumns(QStringLiteral("Cust_Move_Date"), QStringLiteral("Cust_Move_Reason")));
    byKey(rows.last(), "CustomerManagerDM_GetCust_MoveList", "Cust_ID");
    // Has to run after the rows are complete, since allReadOnly is set when a tab's columns
    // already exist. It only ever locks columns; one that is read-only by itself stays so on the
    // other tabs.
    for (CustomerDetailTabRow &t : rows)
        if (t.allReadOnly)
            for (Col &c : t.columns)
                c.readOnly = true;
    return rows;
}

} // namespace

// The list is built at the first call and then lives unchanged until the program ends, so
// references and row pointers taken from it stay valid.
const QList<CustomerDetailTabRow> &kzCustomerDetailTabRows()
{
    static const QList<CustomerDetailTabRow> rows = buildRows();
    return rows;
}

// ---------------------------------------------------------------- the widget

TCustomerDetailTabs::TCustomerDetailTabs(TCustomerManagerDMForm &dm, QWidget *parent)
    : KzDetailTabs(dm, kzCustomerDetailTabRows(), parent, {}, columnHandlers(&dm)), m_dm(dm), m_dmAlive(&dm)
{
    setObjectName(QStringLiteral("CustomerDetailTabs"));
    // The listeners are given a tab type instead of a row number, so they do not depend on the
    // order of the table. The type is read when the signal goes out.
    connect(this, &KzDetailTabPages::currentTabLoaded, this, [this] { Q_EMIT TabSheetChanged(GetTabSheetType()); });
    // ---- tab menus: the grid's right and double clicks go to the menus
    connect(this, &KzDetailTabPages::gridContextMenuRequested, this,
            [this](int row, const QPoint &globalPos) { Q_EMIT GridContextMenuRequested(rows()[row].type, globalPos); });
    // The row number from the base class is an index into rows() and is turned into the tab type
    // here, as for the context menu above.
    connect(this, &KzDetailTabPages::gridDoubleClicked, this,
            [this](int row) { Q_EMIT GridDoubleClicked(rows()[row].type); });
    // ---- end of tab menus
    // The data module asks the window's current tab through the tabs.
    QPointer<TCustomerDetailTabs> self(this);
    // The function is stored in the data module, which may outlive this widget. The guarded
    // pointer makes a late call answer ctsNull instead of touching a deleted widget.
    m_dm.CurrentTabSheetType = [self] { return self ? self->GetTabSheetType() : ctsNull; };
}

// Prepares a tab's grid before the base class does its own part: it gives the contact and contract
// grids to the data module and installs the edit handler. The index is the tab's row in rows().
void TCustomerDetailTabs::gridBuilt(int index, TKzGrid *grid)
{
    const CustomerDetailTabRow &row = rows()[index];
    // The field-group rights reach these two grids through the data module.
    if (row.type == ctsContact)
        m_dm.ContactGridView = grid;
    else if (row.type == ctsContract)
        m_dm.ContractGridView = grid;
    // The tab type is copied into the handler, while the dataset is asked from the grid at each
    // edit, as it may be missing or have changed by then.
    grid->OnEditValueChanged() = [grid, type = row.type](const KzGridColumn &column, const QVariant &value) {
        KzDataSet *ds = grid->dataSet();
        if (!ds)
            return;
        try {
            // The editor is tested before the tab, so an image combo is stored by
            // SetValueByImageCombobox wherever it appears. kzSalesForecastEdited sees the
            // remaining edits of the product tab; on other tabs this handler does nothing with
            // them.
            if (column.editor == KzGridEditor::ImageCombo)
                SetValueByImageCombobox(*ds, column.fieldName, value);
            else if (type == ctsProduct)
                kzSalesForecastEdited(*ds, column.fieldName, value);
        } catch (const KzError &e) {
            // A KzError ends here as a message, so it does not travel out through the grid's event
            // handling. Other exceptions are not caught.
            KzClientMessages::showError(e.message());
        }
    };
    KzDetailTabs::gridBuilt(index, grid);
}

TCustomerDetailTabs::~TCustomerDetailTabs()
{
    // m_dm is a reference and cannot tell whether the module still exists, so m_dmAlive is asked
    // first. Once the function is cleared, the module's own GetTabSheetType answers ctsNull.
    if (m_dmAlive)
        m_dm.CurrentTabSheetType = nullptr;
}

// The constructor calls this for its base class, before m_dm is set. It must therefore work from
// the argument and not use members of the widget; the handlers keep that pointer too.
KzColumnHandlers TCustomerDetailTabs::columnHandlers(TCustomerManagerDMForm *dm)
{
    KzColumnHandlers handlers;
    handlers.lookup = [dm](TKzGrid *grid, const QString &key) { dm->EditLookup(grid, key); };
    // Fills a column's pick list with the contact names of the current customer, queried anew at
    // each call.
    handlers.modulePickList = [dm](KzGridColumn &column) {
        // Without a current customer the list stays as it was.
        if (!dm->CustomerDataSet.Active() || dm->CustomerDataSet.IsEmpty() || !DM_DataAccessForm)
            return;
        const QString id = dm->CustomerDataSet.FieldByName(QStringLiteral("Cust_ID")).AsString();
        try {
            KzDataSet names;
            // The key is passed as a quoted literal for &Cust_ID, the way LoadDocuments does it,
            // and the two empty lists mean that there are no where-parameters.
            names.setData(DM_DataAccessForm->GetData(QStringLiteral("CustomerManagerDM_GetContactNameByCust_ID"), {},
                                                     {}, QStringLiteral("&Cust_ID"),
                                                     {TDM_ClientForm::QuotedLiteral(id)}));
            // Reached only when the query has succeeded; if it throws a KzError, the user sees the
            // message and the column keeps its old list.
            FillStringsFromField(names, column.pickList, QStringLiteral("Contact_Name"));
        } catch (const KzError &e) {
            KzClientMessages::showError(e.message());
        }
    };
    return handlers;
}

// Locks again the columns that the table marks read-only, for use after rights have been applied
// to the grid. Without a grid, or for a type that has no row, it does nothing.
void kzKeepDetailColumnsReadOnly(TKzGrid *grid, TCustomerTabSheetType type)
{
    const CustomerDetailTabRow *tab = kzDetailTabRowOf(kzCustomerDetailTabRows(), type);
    if (!grid || !tab)
        return;
    kzKeepColumnsReadOnly(grid, tab->columns);
    // The owner column is locked on both activity tabs in addition to the table's flags. This
    // matters most on the ctsActive tab, which is not allReadOnly. A grid without that column is
    // skipped.
    if (type == ctsActive || type == ctsActived)
        if (KzGridColumn *owner = grid->columnByField(QStringLiteral("User_Name")))
            grid->setColumnReadOnly(owner->name, true);
}

// Applies the insert right to the columns of the given tab. The contact branch does not use the
// grid for this: the data module works on the one it received in gridBuilt, so that must have run
// before.
void TCustomerDetailTabs::applyInsertRightToColumns(const Row &row, TKzGrid *grid)
{
    if (row.type == ctsContact) {
        // The contact columns follow their two field groups.
        m_dm.SetContactBaseRight(roInsert, kzAnyEditRight({QStringLiteral("rcContactBase")}, roInsert));
        m_dm.SetContactDetailRight(roInsert, kzAnyEditRight({QStringLiteral("rcContactDetail")}, roInsert));
    } else {
        DisEnabledTableView(grid, roInsert, insertAllowed(row));
    }
    // Must come last, because the calls above can open columns according to the right, including
    // those that the table keeps read-only.
    kzKeepDetailColumnsReadOnly(grid, row.type);
}

void TCustomerDetailTabs::applyEditRights()
{
    // The same step that the module's DetailTimerTimer takes after its delay, but done at once and
    // without waiting for a save or a modal dialog.
    m_dm.SetEditDetailRight();
}

// Records in the data module whether the user is on a new-item row. CustomerTimerTimer reads the
// two flags after a change of customer: if either is set, it clears both and cancels pending
// contact, activity, project and forecast edits.
void TCustomerDetailTabs::markNewItemRow(const Row *row, bool onNewItemRow, bool alone)
{
    const bool contact = row && row->type == ctsContact;
    // With alone, just the flag of this kind of tab is written and the other keeps its value. A
    // null row counts as not being the contact tab, so it writes NewDetailItemRecord.
    if (alone) {
        (contact ? m_dm.NewContactItemRecord : m_dm.NewDetailItemRecord) = onNewItemRow;
    } else {
        // Both flags are written, so at most one is set: on the contact tab's new-item row the
        // first becomes true and the second false, and leaving the row clears both.
        m_dm.NewContactItemRecord = onNewItemRow && contact;
        m_dm.NewDetailItemRecord = onNewItemRow && !contact;
    }
}

void TCustomerDetailTabs::postPending()
{
    // Posts open edits of contacts, activities, projects and forecasts, not just those of the
    // visible tab. Nothing is posted when another data module is current or there is no customer.
    m_dm.UpdateDetailData();
}

void TCustomerDetailTabs::loadRow(int row)
{
    // The module may return without loading, when CanGetDetail is off or another data module is
    // current, so the old rows can still be there afterwards.
    m_dm.GetDetailData(rows()[row].type);
}

// Finds the type through the page's object name instead of its index, so the result does not
// depend on the order of the pages. Without a page it is ctsNull.
TCustomerTabSheetType TCustomerDetailTabs::GetTabSheetType() const
{
    QWidget *page = currentWidget();
    if (!page || count() == 0)
        return ctsNull;
    // By the page's name: a page no row names counts as the sharing tab.
    for (const CustomerDetailTabRow &row : rows())
        if (row.name == page->objectName())
            return row.type;
    return ctsShare;
}

void TCustomerDetailTabs::showActivityTab()
{
    // The name must match the one given to the tab in buildRows; the same holds for showContactTab
    // below.
    showTab(QStringLiteral("TabDetailActive"));
}

void TCustomerDetailTabs::showContactTab()
{
    showTab(QStringLiteral("TabDetailContact"));
}
