// The analysis window's runs: the conditions of each tab, the routine and
// chart of each page, and the texts its computed columns show.
#include <QComboBox>
#include <QLineEdit>
#include <QPointer>

#include "client/core/DM_Client.h"
#include "client/core/KzSearchPeriods.h"
#include "client/core/KzSearchTemplate.h"
#include "client/core/KzSystemOptions.h"
#include "client/core/KzUiText.h"
#include "client/search/AnalyseDM.h"
#include "client/search/AnalyseForm.h"
#include "client/search/KzDBChart.h"
#include "client/search/KzDBChartController.h"
#include "client/search/KzSearchPanel.h"
#include "client/widgets/DocumentProgress.h"
#include "client/widgets/KzControls.h"
#include "client/widgets/KzDateEdit.h"
#include "client/widgets/KzGrid.h"
#include "client/widgets/KzGridModel.h"
#include "common/types/KzMoney.h"
#include "common/types/KzVariant.h"
#include "common/util/KzDateUtils.h"

namespace {

// Tries the most exact reading first: a stored KzMoney comes back as it is, text goes through
// KzMoney::fromString, and what that cannot parse falls back to a conversion from double. A null
// cell gives a default KzMoney, so callers need no null check of their own.
KzMoney analyseFormRunsMoney(const QVariant &v)
{
    if (kzIsNull(v))
        return KzMoney();
    if (v.userType() == qMetaTypeId<KzMoney>())
        return v.value<KzMoney>();
    KzMoney m;
    return KzMoney::fromString(v.toString(), &m) ? m : KzMoney::fromDouble(v.toDouble());
}

// Money with two decimals, half away from zero.
QString twoDecimals(KzMoney m)
{
    const qint64 u = m.units();
    // Units are ten-thousandths, so adding or subtracting 50 before the truncating division rounds
    // to hundredths. For example, 12350 units (1.2350) become 124 and show as 1.24, and -12350
    // becomes -124. Subtracting for negatives is needed because C++ integer division truncates
    // toward zero.
    const qint64 hundredths = (u >= 0 ? u + 50 : u - 50) / 100;
    const qint64 whole = hundredths / 100;
    const qint64 cents = hundredths % 100;
    // The sign comes from the rounded hundredths, not from the whole part: -50 units round to -1
    // hundredth, whose whole part is 0, and must still show as -0.01. For the same reason -49
    // units round to 0 and show 0.00 without a minus. The cents are padded to two digits, so 5
    // reads as 05.
    return QStringLiteral("%1%2.%3")
        .arg(hundredths < 0 ? QStringLiteral("-") : QString())
        .arg(qAbs(whole))
        .arg(qAbs(cents), 2, 10, QLatin1Char('0'));
}

// Takes a fraction, not a percentage: 0.125 gives 12.50%.
QString percent(double fraction)
{
    return QString::number(fraction * 100.0, 'f', 2) + QLatin1Char('%');
}

// The day of a cell: a date as stored, or its text read as year-month-day;
// an empty or unreadable one counts as day zero of the date system.
QDate dayOf(const QVariant &v)
{
    // Two empty dates both become this day, so the difference between them is zero days, not an
    // error.
    static const QDate dayZero(1899, 12, 30);
    if (kzIsNull(v))
        return dayZero;
    if (v.userType() == QMetaType::QDateTime)
        return v.toDateTime().date();
    if (v.userType() == QMetaType::QDate)
        return v.toDate();
    QDateTime parsed;
    return TryParseDate(v.toString().trimmed(), parsed) ? parsed.date() : dayZero;
}

using AnalyseFormRunsRole = KzAnalyseColumnRole;

} // namespace

// ---- display texts

void TAnalyseForm::showDisplayTexts(const KzAnalysePage &page)
{
    // Computes texts at display time, so the dataset keeps its raw numbers. The method collects a
    // rule for each column with a computed role, then installs one callback that looks the rule up
    // by column name and replaces the text. A page without such columns returns early and leaves
    // the grid's callback untouched.
    TKzGrid *g = grid(page);
    struct Rule
    {
        AnalyseFormRunsRole role;
        QString field;
    };
    // Keyed by lower-case column name, and the callback lowers the name in the same way before
    // looking it up. A column without a name of its own goes by Column_ plus its field. If two
    // columns share a name, the later one replaces the rule of the earlier.
    QHash<QString, Rule> rules;
    for (const KzAnalyseColumn &c : page.columns)
        if (c.role != AnalyseFormRunsRole::Plain && c.role != AnalyseFormRunsRole::Caption)
            rules.insert((c.name.isEmpty() ? QStringLiteral("Column_") + c.row.field : c.name).toLower(),
                         {c.role, c.row.field});
    if (rules.isEmpty())
        return;
    // The footer totals of the rows shown, kept until the rows change.
    auto totals = std::make_shared<QHash<QString, double>>();
    // The cache is held by shared pointer because the signal handlers and the display callback all
    // outlive this method and must see the same totals.
    KzGridModel *model = g->model();
    // A total depends on which rows are shown and on their values, so a reset, a new layout, added
    // or removed rows and edited data each empty the cache. Without this, percentages would be
    // divided by the sum of an earlier set of rows.
    connect(model, &QAbstractItemModel::modelReset, this, [totals] { totals->clear(); });
    connect(model, &QAbstractItemModel::layoutChanged, this, [totals] { totals->clear(); });
    connect(model, &QAbstractItemModel::rowsInserted, this, [totals] { totals->clear(); });
    connect(model, &QAbstractItemModel::rowsRemoved, this, [totals] { totals->clear(); });
    connect(model, &QAbstractItemModel::dataChanged, this, [totals] { totals->clear(); });
    // Sums a field on first request and remembers it, so drawing a column walks the rows once
    // instead of once per cell. A field the dataset lacks skips the loop and is remembered as 0,
    // which the caller shows as 0.00%.
    const auto total = [model, totals](const QString &field) {
        const auto found = totals->constFind(field);
        if (found != totals->constEnd())
            return *found;
        double sum = 0;
        const KzDataSet *ds = model->dataSet();
        const int f = ds ? ds->fieldIndex(field) : -1;
        // The position among the filtered rows must be turned into a dataset row before valueAt is
        // called; the two numberings differ as soon as a filter hides a row.
        for (int p = 0; f >= 0 && p < model->filteredRowCount(); ++p)
            sum += kzToNumber(ds->valueAt(model->filteredDataRow(p), f));
        totals->insert(field, sum);
        return sum;
    };
    // Runs for a cell about to be drawn. The rules and the total function are captured by value,
    // since the locals are gone by then. Columns without a rule, and a model without a dataset,
    // leave the text as it came in.
    g->OnGetDisplayText() = [this, model, rules, total](int dataRow, const KzGridColumn &column, QString &text) {
        const auto rule = rules.constFind(column.name.toLower());
        if (rule == rules.constEnd())
            return;
        const KzDataSet *ds = model->dataSet();
        if (!ds)
            return;
        // A field missing from the dataset yields an empty QVariant, so valueAt is not asked for
        // field index -1.
        const auto value = [ds, dataRow](const char *field) {
            const int f = ds->fieldIndex(QString::fromLatin1(field));
            return f < 0 ? QVariant() : ds->valueAt(dataRow, f);
        };
        switch (rule->role) {
        // The divisor is the sum over the rows now shown, so the same row can change its
        // percentage when the filter changes. With 25 in this row and a total of 200 the text is
        // 12.50%. A total of zero gives 0.00% and avoids the division.
        case AnalyseFormRunsRole::PercentOfTotal: {
            const int f = ds->fieldIndex(rule->field);
            const double sum = total(rule->field);
            text = sum == 0 || f < 0 ? QStringLiteral("0.00%") : percent(kzToNumber(ds->valueAt(dataRow, f)) / sum);
            break;
        }
        // The field already holds a fraction, so no total is involved: 0.25 shows as 25.00%. A
        // null stays blank, which keeps it distinct from a real 0.00%.
        case AnalyseFormRunsRole::Share: {
            const int f = ds->fieldIndex(rule->field);
            text =
                f < 0 || kzIsNull(ds->valueAt(dataRow, f)) ? QString() : percent(kzToNumber(ds->valueAt(dataRow, f)));
            break;
        }
        // Divides as money, not as double, and rounds only for display: 100 over 3 sales gives
        // 33.33. A count of zero shows 0.00 instead of dividing.
        case AnalyseFormRunsRole::AverageSale: {
            // the currency sign only when all money is in one currency
            const QString sign = kzUseMoneyType() ? QString() : DM_ClientForm->SystemOptions()->CurrencyFormat;
            const qint64 count = qint64(kzToNumber(value("SaleCount")));
            text = sign
                + (count == 0 ? QStringLiteral("0.00") : twoDecimals(analyseFormRunsMoney(value("SaleSum")) / count));
            break;
        }
        // Days from the first to the last sale divided by the number of sales: 30 days and 4 sales
        // give 7.50. When both fall on one day the span counts as one day, so 4 sales give 0.25
        // and not 0. No sales, or a last date before the first, leaves the cell blank.
        case AnalyseFormRunsRole::AverageInterval: {
            const qint64 count = qint64(kzToNumber(value("SaleCount")));
            const qint64 days = dayOf(value("FirstDate")).daysTo(dayOf(value("LastDate")));
            if (count > 0 && days > 0)
                text = QString::number(double(days) / double(count), 'f', 2) + SaleAnalyse_Gather_AverageDate;
            else if (count > 0 && days == 0)
                text = QString::number(1.0 / double(count), 'f', 2) + SaleAnalyse_Gather_AverageDate;
            else
                text.clear();
            break;
        }
        default: break;
        }
    };
}

// ---- charts and captions

void TAnalyseForm::BindChart(const KzAnalysePage &page, const QString &title, const QString &valueField,
                             const QString &labelField)
{
    // Pages without a chart come through here too and stop at the null check, so callers need not
    // test for one.
    KzDBChart *c = chart(page);
    TKzDBChartController *kind = controller(page);
    if (!c)
        return;
    // Bind takes the label field before the value field, the reverse of this method's own
    // parameters. The page holds a pointer to a member, so the dataset bound is the one living
    // inside m_dm.
    c->Bind(&(m_dm->*page.dataSet), labelField, valueField);
    // All series are switched off first so that one alone stays visible. Which one follows the
    // page's chart type box, or is the first series when the page has no controller.
    for (int i = 0; i < KzDBChart::SeriesCount; ++i)
        c->setSeriesActive(i, false);
    c->setSeriesActive(kind ? kind->KzComboBox1->currentIndex() : 0, true);
    c->setTitle(title);
}

void TAnalyseForm::setRunCaption(const KzAnalysePage &page, const QString &field, const QString &caption)
{
    const QString name = QStringLiteral("Column_") + field;
    // The caption is recorded in the page's parts even if the grid has no such column at the
    // moment; only the change to the visible column depends on its being there.
    m_parts[indexOf(page)].captions.insert(name, caption);
    if (grid(page)->column(name))
        grid(page)->setColumnCaption(name, caption);
}

QString TAnalyseForm::columnCaption(const KzAnalysePage &page, const QString &field) const
{
    // Reads the caption the grid shows now, including one set by setRunCaption, so a caller that
    // wants the new text must set it before asking. A missing column gives an empty string.
    TKzGrid *g = grid(page);
    const KzGridColumn *c = g->column(QStringLiteral("Column_") + field);
    return c ? c->caption : QString();
}

// ---- the customer tab

void TAnalyseForm::KzButton1Click()
{
    const KzAnalysePage *page = customerPage();
    // A page of a group the rights hide never runs (the refresh command
    // presses this button from any tab).
    if (!page || !MayRunCustomerPage(PageControl_Main->currentIndex()))
        return;
    // Hidden panels (the narrow screen's) still give their conditions; a
    // number that does not read stops here, before any progress shows.
    QList<KzSearchTemplateBlock> blocks;
    for (TKzSearchPanel *p : panels())
        blocks << p->conditionBlock();
    // The conditions of all panels are merged into one set, with the client's date passed along,
    // before the progress window is created. That window is a local object, so it lasts until the
    // page's run has returned.
    const KzWhereParams where = kzSearchConditionWhereParams(blocks, DM_ClientForm->GetDate());
    TDocumentProgressForm progress(kzUiText(QStringLiteral("SearchCenterForm_Hint")), this);
    progress.popup();
    runCustomerPage(*page, where);
}

void TAnalyseForm::runCustomerPage(const KzAnalysePage &page, const KzWhereParams &where)
{
    TAnalyseDM_Form &dm = *m_dm;
    const QVariantList &P = where.Params;
    const QVariantList &V = where.ParamValues;
    // The numbers are page identifiers, not tab positions. Pages 12 to 16 mirror 7 to 11 with the
    // routines ending in _1: page 15, for instance, is page 10 run with orders set to true. An
    // unknown number runs nothing.
    switch (page.page) {
    case 0:
        // The lambda captures locals by reference, which holds because runByClass calls it before
        // returning and does not store it.
        runByClass(
            page, Combobox_Analyse_Class, [&](const QString &f) { dm.Analyse_Class(P, f, V); }, "num");
        break;
    case 1:
        dm.Analyse_Trend(P, V);
        // The chart title is taken from the grid's own month column, so both show the same
        // wording.
        BindChart(page, columnCaption(page, QStringLiteral("Trend_Month")), QStringLiteral("Trend_Num"),
                  QStringLiteral("Trend_Month"));
        break;
    case 2: dm.Analyse_Keep(P, V); break;
    case 3:
        runByClass(
            page, ComboBox_Analyse_Contribute, [&](const QString &f) { dm.Analyse_Contribute(P, f, V); }, "SaleSum");
        break;
    case 4:
    case 5:
    case 6: runProjectPage(page, where); break;
    case 7: dm.SaleAnalyse_List(P, V); break;
    case 8: dm.SaleAnalyse_Gather(P, V); break;
    case 12: dm.SaleAnalyse_List_1(P, V); break;
    case 13: dm.SaleAnalyse_Gather_1(P, V); break;
    case 9:
        runByClass(
            page, ComboBox_SaleAnalyse_Class, [&](const QString &f) { dm.Analyse_SaleAnalyse_Class(P, f, V); },
            "salesum");
        break;
    case 14:
        runByClass(
            page, ComboBox_SaleAnalyse_Class_1, [&](const QString &f) { dm.Analyse_SaleAnalyse_Class_1(P, f, V); },
            "salesum");
        break;
    case 10:
    case 15: runSaleTrend(page, where, page.page == 15); break;
    case 11:
    case 16: runSaleRanking(page, where, page.page == 16); break;
    default: break;
    }
}

// A page by class: the chooser's item gives the field the routine groups by
// and the caption of the class column and the chart.
void TAnalyseForm::runByClass(const KzAnalysePage &page, QComboBox *chooser,
                              const std::function<void(const QString &field)> &run, const char *value)
{
    // With nothing chosen the method leaves before the routine, so the grid, caption and chart
    // keep the state of the previous run.
    TAnalyseSelectItem *item = chosenItem(chooser);
    if (!item)
        return;
    // SelectValue goes to the query and SelectName to the user; swapping them would group by a
    // display text.
    run(item->SelectValue);
    setRunCaption(page, QStringLiteral("class_name"), item->SelectName);
    BindChart(page, item->SelectName, QString::fromLatin1(value), QStringLiteral("class_name"));
}

// The opportunity, project and after-sale pages: the detail tab lists, the
// other counts by the chosen type.
void TAnalyseForm::runProjectPage(const KzAnalysePage &page, const KzWhereParams &where)
{
    TAnalyseDM_Form &dm = *m_dm;
    // Pages 4, 5 and 6 become types 0, 1 and 2. Renumbering those pages would change the type
    // passed to the routines.
    const int projectType = page.page - 4;
    // The three pages share the same routines, so the dataset to fill is passed in; it must be the
    // page's own, as that is the one BindChart binds.
    KzDataSet &ds = dm.*page.dataSet;
    // The detail tab is a plain list: it has no class to choose, so it returns before the caption
    // and chart are touched.
    if (page.inner == 0) {
        dm.Analyse_ProjectDetail(ds, where.Params, where.ParamValues, projectType, 1);
        return;
    }
    QComboBox *chooser = page.page == 4 ? ComboBox_Chance_Type
        : page.page == 5                ? ComboBox_Project_Type
                                        : ComboBox_SaleAfter_Type;
    // The field is taken by value so that the replacements work on a copy and the chooser item
    // keeps its own SelectValue. A value of Chance_Type, for example, would reach the routine as
    // Project_Type.
    runByClass(
        page, chooser,
        [&](QString f) {
            // opportunities and after-sale projects are rows of Project
            f.replace(QStringLiteral("Chance"), QStringLiteral("Project"));
            f.replace(QStringLiteral("SaleAfter"), QStringLiteral("Project"));
            dm.Analyse_ProjectType(ds, where.Params, f, where.ParamValues, projectType);
        },
        "num");
}

namespace {

// The trend and ranking pages: the radio group's choice gives the first
// column's caption and the routine (or ranking field).
QString saleAnalyseCaption(const char *stem, const char *choice, bool orders)
{
    // Builds the text key from its parts: Trend, Month and true give
    // AnalyseForm_SaleAnalyse_Trend_MonthCaption_1, and false drops the _1. The stems and choices
    // are therefore parts of resource keys and cannot be renamed here alone.
    const QString key =
        QStringLiteral("AnalyseForm_SaleAnalyse_%1_%2Caption%3")
            .arg(QString::fromLatin1(stem), QString::fromLatin1(choice), orders ? QStringLiteral("_1") : QString());
    return kzUiText(key);
}

} // namespace

void TAnalyseForm::runSaleTrend(const KzAnalysePage &page, const KzWhereParams &where, bool orders)
{
    // The order must match both the radio buttons and the columns of the trends table below,
    // because one index selects the caption and the routine.
    static const char *const periods[] = {"Month", "Quarter", "Year"};
    using Trend = void (TAnalyseDM_Form::*)(const QVariantList &, const QVariantList &);
    // The first index is the orders flag, with false as row 0 and true as row 1; the second is the
    // period. Orders with choice 1 thus calls Analyse_SaleAnalyse_Trend_Quarter_1.
    static const Trend trends[2][3] = {
        {&TAnalyseDM_Form::Analyse_SaleAnalyse_Trend_Month, &TAnalyseDM_Form::Analyse_SaleAnalyse_Trend_Quarter,
         &TAnalyseDM_Form::Analyse_SaleAnalyse_Trend_Year},
        {&TAnalyseDM_Form::Analyse_SaleAnalyse_Trend_Month_1, &TAnalyseDM_Form::Analyse_SaleAnalyse_Trend_Quarter_1,
         &TAnalyseDM_Form::Analyse_SaleAnalyse_Trend_Year_1}};
    // Each variant has its own radio group. An index outside the table, such as -1 for no
    // selection, stops here, before either array is read.
    const int choice = (orders ? KzRadioGroup3 : KzRadioGroup1)->ItemIndex();
    if (choice < 0 || choice > 2)
        return;
    const QString caption = saleAnalyseCaption("Trend", periods[choice], orders);
    setRunCaption(page, QStringLiteral("Trend"), caption);
    (m_dm->*trends[orders][choice])(where.Params, where.ParamValues);
    BindChart(page, caption, QStringLiteral("sum1"), QStringLiteral("Trend"));
}

void TAnalyseForm::runSaleRanking(const KzAnalysePage &page, const KzWhereParams &where, bool orders)
{
    static const char *const ranks[] = {"Customer", "Product", "Department", "Individual"};
    // Rows follow the orders flag and columns follow ranks. Choice 2, Department, ranks by
    // fieldvalue in the first row and by Department in the second, so a new ranking needs an entry
    // in ranks and in both rows.
    static const char *const rankFields[2][4] = {
        {"Cust_Name", "SalesForecast_Product", "fieldvalue", "SalesForecast_User"},
        {"Cust_Name", "Product_Name", "Department", "temp.user_name"}};
    // The bound of 3 is the last column of ranks and rankFields and has to grow with them.
    const int choice = (orders ? KzRadioGroup4 : KzRadioGroup2)->ItemIndex();
    if (choice < 0 || choice > 3)
        return;
    const QString caption = saleAnalyseCaption("Sort", ranks[choice], orders);
    setRunCaption(page, QStringLiteral("Sort_Name"), caption);
    const QString field = QString::fromLatin1(rankFields[orders][choice]);
    orders ? m_dm->Analyse_SaleAnalyse_Sort_1(field, where.Params, where.ParamValues)
           : m_dm->Analyse_SaleAnalyse_Sort(field, where.Params, where.ParamValues);
    BindChart(page, caption, QStringLiteral("sum1"), QStringLiteral("Sort_Name"));
}

// ---- the channel, supplier and stock tabs

KzWhereParams TAnalyseForm::stripConditions(KzAnalyseTab tab) const
{
    // The strips are stored from the tab whose enum value is 1, so a tab with value 0 must not be
    // passed in.
    const Strip &s = strips[int(tab) - 1];
    KzWhereParams where;
    // Adds a condition only for a box that exists and holds more than blanks, so a strip may lack
    // some of the boxes and an empty choice does not restrict the result.
    const auto text = [&where](QComboBox *box, const char *field) {
        const QString value = box ? box->currentText().trimmed() : QString();
        if (!value.isEmpty())
            where.add(QString::fromLatin1(field), value);
    };
    const bool channel = tab == KzAnalyseTab::Channel;
    const bool stock = tab == KzAnalyseTab::Stock;
    text(s.department, "FieldValue");
    text(s.user, "User_Name");
    // The range counts only when both ends are filled in; with one end empty, neither condition is
    // added. The profit tab differs here and takes each end by itself.
    if (!s.from->isNull() && !s.to->isNull()) {
        const QString field = channel ? QStringLiteral("Channel_RegTime")
            : stock                   ? QStringLiteral("Stock_Date")
                                      : QStringLiteral("Provide_RegTime");
        // the whole last day: a record of 23:00 on it counts
        where.add(field + QStringLiteral(">="), kzDayStart(s.from->date()));
        where.add(field + QStringLiteral("<="), kzDayEnd(s.to->date()));
    }
    // The stock tab falls into the second branch as well, so its country, province and city filter
    // on the supplier's fields.
    text(s.country, channel ? "Channel_Country" : "Provide_Country");
    text(s.province, channel ? "Channel_Province" : "Provide_Province");
    text(s.city, channel ? "Channel_City" : "Provide_City");
    if (stock)
        text(s.storage, "Product_Storage_Name");
    return where;
}

void TAnalyseForm::KzButton2Click()
{
    runStripPage(KzAnalyseTab::Channel);
}

void TAnalyseForm::KzButton3Click()
{
    runStripPage(KzAnalyseTab::Provide);
}

void TAnalyseForm::KzButton4Click()
{
    runStripPage(KzAnalyseTab::Stock);
}

void TAnalyseForm::runStripPage(KzAnalyseTab tab)
{
    TKzPageControl *pc = tab == KzAnalyseTab::Channel ? KzPageControl2
        : tab == KzAnalyseTab::Provide                ? KzPageControl3
                                                      : KzPageControl4;
    // The tab's current inner page decides what runs; if no analysis page is registered for it,
    // nothing does.
    const KzAnalysePage *page = find(tab, pc->currentIndex());
    if (!page)
        return;
    Strip &s = strip(tab);
    // A working copy that some pages extend below. P and V refer to its lists, so a condition has
    // to be added before the routine is called, not after.
    KzWhereParams where = stripConditions(tab);
    TAnalyseDM_Form &dm = *m_dm;
    const QVariantList &P = where.Params;
    const QVariantList &V = where.ParamValues;
    // The order must match the items of the type list from its second entry on, because classField
    // picks the name by position.
    static const char *const tail[] = {"Country", "Province", "City",  "Rate",  "Habit",
                                       "Type",    "Source",   "Trade", "Credit"};
    // the class field by the list's index
    const auto classField = [&s](const QString &party, const QString &first) {
        const int i = s.type->currentIndex();
        if (i <= 0)
            return first;
        if (i <= 9)
            return QStringLiteral("%1_%2").arg(party, QString::fromLatin1(tail[i - 1]));
        return QStringLiteral("%1_Select%2").arg(party).arg(i - 9);
    };
    if (tab == KzAnalyseTab::Stock) {
        switch (page->page) {
        case 0: dm.AnalyseForm_StockDetail(P, V); break;
        // The null value with <> keeps out rows without a stock date, in the same way as the
        // registration time condition of the other two tabs.
        case 1:
            where.add(QStringLiteral("Stock_Date<>"), QVariant());
            dm.AnalyseForm_StockGather(where.Params, where.ParamValues);
            break;
        case 2: {
            // Stock is classed by the supplier's fields, hence the Provide prefix: position 1
            // gives Provide_Country. The first entry classes by Stock_UserName instead.
            dm.AnalyseForm_StockType(classField(QStringLiteral("Provide"), QStringLiteral("Stock_UserName")), P, V);
            const QString caption = s.type->currentText();
            setRunCaption(*page, QStringLiteral("Class_Name"), caption);
            BindChart(*page, caption, QStringLiteral("Class_Num"), QStringLiteral("Class_Name"));
            break;
        }
        default: {
            where.add(QStringLiteral("Stock_Review"), true);
            static const char *const captions[] = {"AnalyseForm_SaleAnalyse_Trend_MonthCaption_1",
                                                   "AnalyseForm_SaleAnalyse_Trend_QuarterCaption_1",
                                                   "AnalyseForm_SaleAnalyse_Trend_YearCaption_1"};
            // Without a valid choice, neither the caption nor the data is renewed.
            const int choice = KzRadioGroup5->ItemIndex();
            if (choice >= 0 && choice <= 2) {
                // Set before the chart is bound, since BindChart below gets its title by reading
                // this column's caption back from the grid.
                setRunCaption(*page, QStringLiteral("classname"), kzUiText(QString::fromLatin1(captions[choice])));
                if (choice == 0)
                    dm.AnalyseForm_StockTrend_Month(where.Params, where.ParamValues);
                else if (choice == 1)
                    dm.AnalyseForm_StockTrend_Quarter(where.Params, where.ParamValues);
                else
                    dm.AnalyseForm_StockTrend_Year(where.Params, where.ParamValues);
            }
            // bound in every case, to whatever the trend holds
            BindChart(*page, columnCaption(*page, QStringLiteral("classname")), QStringLiteral("stockmoney"),
                      QStringLiteral("classname"));
            break;
        }
        }
        return;
    }
    const bool channel = tab == KzAnalyseTab::Channel;
    // The channel and supplier tabs run the same pages under different field prefixes, so this one
    // word serves the class field, the registration time and the name condition.
    const QString party = channel ? QStringLiteral("Channel") : QStringLiteral("Provide");
    switch (page->page) {
    case 0: {
        // The first entry of the type list groups by User_Name; the others use the party's own
        // fields.
        const QString field = classField(party, QStringLiteral("User_Name"));
        channel ? dm.AnalyseForm_ChannelType(field, P, V) : dm.AnalyseForm_ProvideType(field, P, V);
        const QString caption = s.type->currentText();
        setRunCaption(*page, QStringLiteral("classname"), caption);
        BindChart(*page, caption, QStringLiteral("num"), QStringLiteral("classname"));
        break;
    }
    case 1:
        // parties without a registration time are left out
        where.add(party + QStringLiteral("_RegTime<>"), QVariant());
        channel ? dm.AnalyseForm_ChannelTrend(where.Params, where.ParamValues)
                : dm.AnalyseForm_ProvideTrend(where.Params, where.ParamValues);
        BindChart(*page, columnCaption(*page, QStringLiteral("Trend_Month")), QStringLiteral("num"),
                  QStringLiteral("Trend_Month"));
        break;
    case 2: channel ? dm.AnalyseForm_ChannelKeep(P, V) : dm.AnalyseForm_ProvideKeep(P, V); break;
    default: {
        where.add(channel ? QStringLiteral("Sale_Order_Review") : QStringLiteral("Stock_Review"), true);
        // Name and storage are read only for this page, so text left in those boxes does not
        // narrow the class, trend and keep pages.
        const QString name = s.name->text().trimmed();
        if (!name.isEmpty())
            where.add(QStringLiteral("%%1_Name%").arg(party), name);
        // Storage is added here because stripConditions takes it for the stock tab alone.
        const QString storage = s.storage->currentText().trimmed();
        if (!storage.isEmpty())
            where.add(QStringLiteral("Product_Storage_Name"), storage);
        channel ? dm.AnalyseForm_ChannelSale(where.Params, where.ParamValues)
                : dm.AnalyseForm_ProvideSale(where.Params, where.ParamValues);
        break;
    }
    }
}

// ---- the profit tab

KzWhereParams TAnalyseForm::profitConditions() const
{
    KzWhereParams where;
    // Each end stands by itself: a from date alone leaves the range open at the top. kzDayEnd
    // makes the last day count in full.
    if (!ed_Profit_From->isNull())
        where.add(QStringLiteral("Sale_Order_Date>="), kzDayStart(ed_Profit_From->date()));
    if (!ed_Profit_To->isNull())
        where.add(QStringLiteral("Sale_Order_Date<="), kzDayEnd(ed_Profit_To->date()));
    // The test and the stored value both use the trimmed text, so a field of blanks adds no
    // condition and stray spaces do not spoil a match.
    const auto text = [&where](const QString &value, const char *field) {
        if (!value.trimmed().isEmpty())
            where.add(QString::fromLatin1(field), value.trimmed());
    };
    text(ed_Storage->currentText(), "Product_Storage_Name");
    text(ed_User->currentText(), "User_Name");
    text(ed_ProductNO->text(), "Product_SerialNO");
    text(ed_ProductName->text(), "Sale_Order_Detail.Product_Name");
    text(ed_CustNO->text(), "Cust_SerialNO");
    text(ed_CustName->text(), "Cust_Name");
    return where;
}

void TAnalyseForm::bn_SearchClick()
{
    // Starts from what the user entered and adds the fixed conditions, so the five profit pages
    // apply the same rules about currency and reviewed orders and their figures rest on the same
    // set of orders.
    KzWhereParams where = profitConditions();
    // one currency: only the orders in RMB count
    if (!kzUseMoneyType())
        where.add(QStringLiteral("CurrencyFormat"), QStringLiteral("RMB"));
    where.add(QStringLiteral("Sale_Order_Review"), true);
    TAnalyseDM_Form &dm = *m_dm;
    const QVariantList &P = where.Params;
    const QVariantList &V = where.ParamValues;
    // Only the visible page is run; the others keep their earlier results until they are searched
    // themselves. An index outside 0 to 4 runs nothing.
    switch (cxPageControl1->currentIndex()) {
    case 0: dm.AnalyseForm_ProfitCustomer(P, V); break;
    case 1: dm.AnalyseForm_ProfitProduct(P, V); break;
    case 2: dm.AnalyseForm_ProfitUser(P, V); break;
    case 3: dm.AnalyseForm_ProfitOrder(P, V); break;
    case 4: dm.AnalyseForm_ProfitDetail(P, V); break;
    default: break;
    }
}
