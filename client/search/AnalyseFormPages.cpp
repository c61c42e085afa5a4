// The analysis window's pages as rows: where each sits, the result it shows
// and its columns with their captions, footers and display roles.
#include "client/search/AnalyseDM.h"
#include "client/search/AnalyseForm.h"

namespace {

using Role = KzAnalyseColumnRole;
using DM = TAnalyseDM_Form;

// Turns the plain literals of this table into QString as Latin-1, so field names, caption keys and
// view names given here must stay within that character set.
QString s(const char *text)
{
    return QString::fromLatin1(text);
}

// The other column builders end up here, so a column starts read-only, with the Plain role, no
// component name and its header drop-down allowed. They then change the returned copy. The key is
// a caption key and not display text, which keeps the table free of any language.
KzAnalyseColumn col(const char *field, const QString &key, KzSummaryKind footer = KzSummaryKind::None,
                    KzGridEditor editor = KzGridEditor::Text)
{
    return {KzColumnRow{.field = s(field), .captionKey = key, .editor = editor, .readOnly = true, .footer = footer},
            Role::Plain, QString()};
}
KzAnalyseColumn col(const char *field, const char *key, KzSummaryKind footer = KzSummaryKind::None)
{
    return col(field, s(key), footer);
}
// Pass false for `sum` on unit prices, where adding up the rows means nothing: a sale list takes
// Price without a footer but Sum1 with one. The Money editor is set either way.
KzAnalyseColumn money(const char *field, const QString &key, bool sum = true)
{
    return col(field, key, sum ? KzSummaryKind::Sum : KzSummaryKind::None, KzGridEditor::Money);
}
KzAnalyseColumn money(const char *field, const char *key, bool sum = true)
{
    return money(field, s(key), sum);
}
KzAnalyseColumn sum(const char *field, const QString &key)
{
    return col(field, key, KzSummaryKind::Sum);
}
// A Count footer suits the column that identifies a row, such as a customer name or an order
// number, where a sum would have no meaning.
KzAnalyseColumn count(const char *field, const char *key)
{
    return col(field, s(key), KzSummaryKind::Count);
}
// A column left out of the header's filter drop-downs.
KzAnalyseColumn noDropDown(KzAnalyseColumn c)
{
    // The argument is a copy, so any builder's result can be wrapped in place. The flag matters
    // only where the page itself offers drop-downs; on the customer tab
    // KzAnalysePage::filterDropDowns() allows that for pages 7 and 12 alone.
    c.filterDropDown = false;
    return c;
}
// Carries the customer's key in the row without showing it, hence the empty caption key. Each page
// whose detail is CustomerIds includes this column, so a new page of that kind should include it
// too.
KzAnalyseColumn hiddenCustId()
{
    KzAnalyseColumn c = col("Cust_ID", QString());
    c.row.visible = false;
    return noDropDown(c);
}
// The sign that belongs to the row's amounts. The two pages with an AverageSale column both
// include it, as that role formats its value by the currency sign.
KzAnalyseColumn currency()
{
    return col(kzMoneyTypeField, "MainForm_CurrencyFormat");
}
// A column whose caption the run sets; `initialKey` until the first run.
KzAnalyseColumn caption(const char *field, const char *initialKey, KzSummaryKind footer = KzSummaryKind::None)
{
    // The footer passes through unchanged, so a column with a changing caption can still count its
    // rows, as the forecast ranking does with Sort_Name.
    KzAnalyseColumn c = col(field, s(initialKey), footer);
    c.role = Role::Caption;
    return c;
}
// A second column on a value field: its share of the rows shown.
KzAnalyseColumn percentOf(const char *field, const QString &key)
{
    // The field already has a column of its own, so this one needs a distinct component name:
    // "num" gives Column_num_Per. The percentage is taken over the footer total, so the field's
    // first column must have a Sum footer. With rows of 30 and 70 the total is 100 and the first
    // row shows 30 percent.
    KzAnalyseColumn c = col(field, key);
    c.role = Role::PercentOfTotal;
    c.name = QStringLiteral("Column_%1_Per").arg(s(field));
    return c;
}
// Unlike percentOf, the fraction comes ready in a field of its own, so 0.25 shows as 25 percent
// whatever rows are in view. It needs neither a summed partner column nor a separate component
// name.
KzAnalyseColumn share(const char *field, const char *key)
{
    KzAnalyseColumn c = col(field, key);
    c.role = Role::Share;
    return c;
}
// For columns whose value is worked out from other fields of the same row. AverageSale needs
// SaleSum and SaleCount, so 900 over 3 sales shows 300; AverageInterval needs FirstDate and
// LastDate as well as the count. Keep those fields in the result when changing such a page.
KzAnalyseColumn computed(const char *field, const QString &key, Role role)
{
    KzAnalyseColumn c = col(field, key);
    c.role = role;
    return c;
}
// Works only where the caption key is the prefix followed by the exact field name:
// "ProductManagerForm_" and Product_Spec give ProductManagerForm_Product_Spec. Fields whose key is
// spelled differently need their own col() call. The columns keep the order of `names` and get no
// footer.
QList<KzAnalyseColumn> fields(const char *prefix, const QStringList &names)
{
    QList<KzAnalyseColumn> out;
    // The Latin-1 bytes are a temporary that lasts until the end of the statement, which is long
    // enough because col() copies them into a QString before it returns.
    for (const QString &n : names)
        out << col(n.toLatin1().constData(), s(prefix) + n);
    return out;
}
// Shared by the sale order list, the stock-in detail and the profit detail, so a name added here
// appears in all three. Each of their results must then have the field, and a ProductManagerForm_
// caption key must exist for it.
QStringList productExtras()
{
    return {"Product_TextCustom1", "Product_TextCustom2", "Product_TextCustom3",
            "Product_TextCustom4", "Product_TextCustom5", "Product_TextCustom6",
            "Product_Select1",     "Product_Select2",     "Product_Select3"};
}
// Used by the two lists of single sales. The keys drop the Cust_ part of the field names, so
// fields() could not build them.
QList<KzAnalyseColumn> custPlaces()
{
    return {col("Cust_Country", "CustomerForm_Country"), col("Cust_Province", "CustomerForm_Province"),
            col("Cust_City", "CustomerForm_City")};
}

// Pages 4-6: the per-customer detail (kind "Chance", "Project", "SaleAfter").
QList<KzAnalyseColumn> projectDetail(const char *kind, bool competitors)
{
    // Only the caption keys depend on the kind; the field names are the same for all three,
    // Chance_Count included. So "Project" gives AnalyseForm_Analyse_Project_Chance_Count over the
    // field Chance_Count. Note that the field SaleCount takes a key ending in SalesCount.
    const QString key = QStringLiteral("AnalyseForm_Analyse_%1_").arg(s(kind));
    QList<KzAnalyseColumn> c{count("Cust_Name", "CustomerForm_Cust_Name"),
                             sum("Chance_Count", key + "Chance_Count"),
                             sum("ActiveCount", key + "ActiveCount"),
                             sum("TaskCount", key + "TaskCount"),
                             sum("SalesForecastCount", key + "SalesForecastCount"),
                             sum("SaleCount", key + "SalesCount")};
    // Columns show in the order they are appended, so this test has to stay between the sales
    // count and the document count. Only the "Chance" page passes true, and its result must supply
    // CompetitorCount.
    if (competitors)
        c << sum("CompetitorCount", key + "CompetitorCount");
    c << sum("DocumentCount", key + "DocumentCount") << sum("ActiveHistoryCount", key + "ActiveHistoryCount")
      << hiddenCustId();
    return c;
}
// The inner classification tab of pages 4-6. The class column starts with the country caption and
// the run replaces it with the classification chosen; the percentage column relies on the Sum
// footer of "num" beside it.
QList<KzAnalyseColumn> projectType(const char *kind)
{
    const QString key = QStringLiteral("AnalyseForm_Analyse_%1_Type_").arg(s(kind));
    return {caption("class_name", "CustomerForm_Country"), sum("num", key + "Num"), percentOf("num", key + "Per")};
}

// Fills KzAnalysePage by position, so the arguments must follow the order of its members. The
// dataset and source are pointers to members, not objects, which lets the table be built before a
// data module exists; they are resolved later against the form's own module.
// groupCountUnderSaleCount is not a parameter and stays false unless the caller sets it.
KzAnalysePage page(KzAnalyseTab tab, int index, int inner, const char *view, KzDataSet DM::*ds, KzDataSource *DM::*src,
                   QList<KzAnalyseColumn> columns, bool chart = false, KzAnalyseDetail detail = KzAnalyseDetail::None)
{
    KzAnalysePage p{tab, index, inner, s(view), ds, src, std::move(columns), chart, detail};
    return p;
}

// The order of appending is part of the contract, as the form keeps its grids and charts by index
// in this list. The customer tab gives 20 rows (0-19), channels 4 (20-23), suppliers 4 (24-27),
// stock-in 4 (28-31) and profit 5 (32-36), 37 in all.
QList<KzAnalysePage> build()
{
    using T = KzAnalyseTab;
    using D = KzAnalyseDetail;
    const auto C = T::Customer;
    // Two C strings cannot be joined with a plus, so both become QString first. An empty suffix
    // leaves the key as it is, while "_1" selects the sale-order wording.
    const auto sfx = [](const char *key, const char *suffix) { return s(key) + s(suffix); };
    QList<KzAnalysePage> pages;
    // ---- customers
    pages << page(C, 0, -1, "View_Analyse_Class", &DM::Analyse_ClassDataSet, &DM::Analyse_ClassDataSource,
                  {caption("class_name", "CustomerForm_Country"), sum("num", "AnalyseForm_Analyse_Class_Num"),
                   percentOf("num", "AnalyseForm_Analyse_Class_Per")},
                  true);
    // The rows here are months whatever the run, so Trend_Month has a fixed caption. The sale
    // trends of pages 10 and 15 use a Caption column instead, since their period is chosen.
    pages << page(C, 1, -1, "View_Analyse_Trend", &DM::Analyse_TrendDataSet, &DM::Analyse_TrendDataSource,
                  {col("Trend_Month", "AnalyseForm_Analyse_Trend_Month"),
                   sum("Trend_Num", "AnalyseForm_Analyse_Trend_Num"),
                   percentOf("Trend_Num", "AnalyseForm_Analyse_Trend_Per")},
                  true);
    {
        QList<KzAnalyseColumn> c{count("Cust_Name", "CustomerForm_Cust_Name"),
                                 col("Cust_RegTime", "CustomerForm_Cust_RegTime"),
                                 sum("Keep_Count", "AnalyseForm_Analyse_Keep_Count")};
        // Field and caption key share the same ending: First_Time gives the field Keep_First_Time
        // and the key AnalyseForm_Analyse_Keep_First_Time. A name added to this list needs both to
        // exist.
        for (const char *f : {"First_Time", "Last_Time", "User_Name", "FirstSale", "LastSale"})
            c << col(QStringLiteral("Keep_%1").arg(s(f)).toLatin1().constData(),
                     QStringLiteral("AnalyseForm_Analyse_Keep_%1").arg(s(f)));
        c << hiddenCustId();
        pages << page(C, 2, -1, "View_Analyse_Keep", &DM::Analyse_KeepDataSet, &DM::Analyse_KeepDataSource, c, false,
                      D::CustomerIds);
    }
    {
        const QString key = s("AnalyseForm_Analyse_Contribute_");
        KzAnalysePage p = page(
            C, 3, -1, "View_Analyse_Contribute", &DM::Analyse_ContributeDataSet, &DM::Analyse_ContributeDataSource,
            {currency(), caption("class_name", "CustomerForm_Country"), sum("SaleCount", key + "SaleCount"),
             percentOf("SaleCount", key + "SaleCountPer"), money("SaleSum", key + "SaleSum"),
             percentOf("SaleSum", key + "SaleSumPer"), computed("SaleAverage", key + "SaleAverage", Role::AverageSale)},
            true);
        // Set after the call because page() has no parameter for it. This is the one page that
        // asks for a count in the group footer under SaleCount.
        p.groupCountUnderSaleCount = true;
        pages << p;
    }
    // Pages 4-6 each take two rows with the same page number, told apart by `inner`: 0 is the
    // per-customer detail, 1 the classification, which alone draws a chart. A lookup by tab and
    // page number is therefore not enough for them.
    pages << page(C, 4, 0, "View_Analyse_Chance", &DM::Analyse_ChanceDataSet, &DM::Analyse_ChanceDataSource,
                  projectDetail("Chance", true), false, D::CustomerIds);
    pages << page(C, 4, 1, "View_Analyse_Chance_Type", &DM::Analyse_ChanceTypeDataSet,
                  &DM::Analyse_ChanceTypeDataSource, projectType("Chance"), true);
    pages << page(C, 5, 0, "View_Analyse_Project", &DM::Analyse_ProjectDataSet, &DM::Analyse_ProjectDataSource,
                  projectDetail("Project", false), false, D::CustomerIds);
    pages << page(C, 5, 1, "View_Analyse_Project_Type", &DM::Analyse_ProjectTypeDataSet,
                  &DM::Analyse_ProjectTypeDataSource, projectType("Project"), true);
    pages << page(C, 6, 0, "View_Analyse_SaleAfter", &DM::Analyse_SaleAfterDataSet, &DM::Analyse_SaleAfterDataSource,
                  projectDetail("SaleAfter", false), false, D::CustomerIds);
    pages << page(C, 6, 1, "View_Analyse_SaleAfter_Type", &DM::Analyse_SaleAfterTypeDataSet,
                  &DM::Analyse_SaleAfterTypeDataSource, projectType("SaleAfter"), true);
    {
        // The count sits on SaleDate because a row is one sale, so a customer with three sales
        // adds three. As this page offers header drop-downs, noDropDown really takes effect here
        // and keeps the price, number and sum out of them.
        QList<KzAnalyseColumn> c{count("SaleDate", "AnalyseForm_SaleDetail_SaleDate"),
                                 col("Cust_Name", "CustomerForm_Cust_Name"),
                                 col("Product", "CustomerForm_Grid_SalesForecast_Product"),
                                 noDropDown(money("Price", "AnalyseForm_SaleDetail_Price", false)),
                                 noDropDown(sum("Num", s("AnalyseForm_SaleDetail_Num"))),
                                 noDropDown(money("Sum1", "AnalyseForm_SaleDetail_Sum")),
                                 currency(),
                                 col("SalesForecast_User", "AnalyseForm_SaleDetail_User_Name"),
                                 hiddenCustId()};
        c << custPlaces();
        pages << page(C, 7, -1, "View_SaleAnalyse_List", &DM::Analyse_SaleDetailDataSet,
                      &DM::Analyse_SaleDetailDataSource, c, false, D::CustomerIds);
    }
    {
        // Page 13 uses the same key stem with "_1" after each name, so the two gathering pages can
        // be worded separately.
        const QString key = s("AnalyseForm_SaleGather_");
        pages << page(C, 8, -1, "View_SaleAnalyse_Gather", &DM::Analyse_SaleGatherDataSet,
                      &DM::Analyse_SaleGatherDataSource,
                      {count("Cust_Name", "CustomerForm_Cust_Name"), sum("SaleCount", key + "SaleCount"),
                       money("SaleSum", key + "SaleSum"), currency(),
                       computed("SaleAverage", key + "SaleAverage", Role::AverageSale),
                       col("FirstDate", key + "FirstDate"), col("LastDate", key + "LastDate"),
                       computed("AverageDate", key + "AverageDate", Role::AverageInterval), hiddenCustId()},
                      false, D::CustomerIds);
    }
    // Pages 9-11 and 14-16: the forecast and sale-order classification,
    // trend and ranking ("" and "_1").
    const auto classPages = [&](int first, const char *s1, KzDataSet DM::*cls, KzDataSource *DM::*clsSrc,
                                KzDataSet DM::*trend, KzDataSource *DM::*trendSrc, KzDataSet DM::*sort,
                                KzDataSource *DM::*sortSrc) {
        // The page number alone decides the variant: 14 means sale orders, anything else the
        // forecast. The suffix is passed separately and must agree with it, "" for 9 and "_1" for
        // 14, or the captions will not match the views.
        const bool orders = first == 14;
        QList<KzAnalyseColumn> c{caption("class_name", "CustomerForm_Country"),
                                 money("salesum", sfx("AnalyseForm_Analyse_SaleClass_Num", s1)),
                                 percentOf("salesum", sfx("AnalyseForm_Analyse_SaleClass_Per", s1))};
        // At this point the list holds three columns, so index 3 appends and index 2 goes before
        // the percentage. Orders show class, amount, percentage, currency; the forecast shows
        // class, amount, currency, percentage. The trend and ranking lists below follow the same
        // rule.
        c.insert(orders ? 3 : 2, currency());
        pages << page(C, first, -1, orders ? "View_SaleAnalyse_Class_1" : "View_SaleAnalyse_Class", cls, clsSrc, c,
                      true);
        QList<KzAnalyseColumn> t{caption("Trend",
                                         orders ? "AnalyseForm_SaleAnalyse_Trend_MonthCaption_1"
                                                : "AnalyseForm_SaleAnalyse_Trend_MonthCaption"),
                                 money("sum1", sfx("AnalyseForm_SaleAnalyse_sum", s1)),
                                 percentOf("sum1", sfx("AnalyseForm_SaleAnalyse_per", s1))};
        t.insert(orders ? 3 : 2, currency());
        pages << page(C, first + 1, -1, orders ? "View_SaleAnalyse_Trend_1" : "View_SaleAnalyse_Trend", trend, trendSrc,
                      t, true);
        // The forecast ranking counts its rows under the name, while the order ranking has no
        // footer there.
        QList<KzAnalyseColumn> r{caption("Sort_Name",
                                         orders ? "AnalyseForm_SaleAnalyse_Sort_CustomerCaption_1"
                                                : "AnalyseForm_SaleAnalyse_Sort_CustomerCaption",
                                         orders ? KzSummaryKind::None : KzSummaryKind::Count),
                                 money("sum1", sfx("AnalyseForm_SaleAnalyse_Sort_sum", s1)),
                                 percentOf("sum1", sfx("AnalyseForm_SaleAnalyse_Sort_per", s1))};
        r.insert(orders ? 3 : 2, currency());
        // Must come after the currency is inserted, so that orders end with percentage, currency,
        // sum2, price1. Neither extra column has a footer, and only the order ranking's result
        // needs these fields.
        if (orders)
            r << col("sum2", "AnalyseForm_SaleAnalyse_Sort_Sum2")
              << money("price1", "AnalyseForm_SaleAnalyse_Sort_Price1", false);
        pages << page(C, first + 2, -1, orders ? "View_SaleAnalyse_Sort_1" : "View_SaleAnalyse_Sort", sort, sortSrc, r,
                      true);
    };
    classPages(9, "", &DM::Analyse_SaleAnalyse_ClassDataSet, &DM::Analyse_SaleAnalyse_ClassDataSource,
               &DM::Analyse_SaleAnalyse_TrendDataSet, &DM::Analyse_SaleAnalyse_TrendDataSource,
               &DM::Analyse_SaleAnalyse_SortDataSet, &DM::Analyse_SaleAnalyse_SortDataSource);
    {
        QList<KzAnalyseColumn> c{col("Sale_Order_Date", "AnalyseForm_SaleDetail_SaleDate_1"),
                                 col("Sale_Order_SerialNO", "Sale_Order_SerialNO"),
                                 count("Cust_Name", "CustomerForm_Cust_Name"),
                                 col("Product_Name", "ProductManagerForm_Product_Name"),
                                 noDropDown(money("Product_Price", "SetSale_OrderForm_Product_Price", false)),
                                 noDropDown(sum("Product_Num", s("SetSale_OrderForm_Product_Num"))),
                                 noDropDown(money("Product_Total", "SetSale_OrderForm_Product_Total")),
                                 currency(),
                                 col("User_Name", "AnalyseForm_SaleDetail_User_Name_1"),
                                 hiddenCustId()};
        c << custPlaces();
        // Together these make twelve product columns: specification and unit, the nine from
        // productExtras(), then the type name. The order of this list is the order on screen.
        QStringList extras{"Product_Spec", "Product_Unit"};
        extras << productExtras() << "Product_Type_Name";
        c << fields("ProductManagerForm_", extras);
        c << col("Sale_Order_Type", "SetSale_OrderForm_Sale_Order_Type");
        pages.append(page(C, 12, -1, "View_SaleAnalyse_List_1", &DM::Analyse_SaleDetailDataSet_1,
                          &DM::Analyse_SaleDetailDataSource_1, c, false, D::CustomerIds));
    }
    {
        const QString key = s("AnalyseForm_SaleGather_");
        // Unlike page 8 there are no average columns and no count under the customer name; the
        // user and department columns come in their place.
        pages.append(page(C, 13, -1, "View_SaleAnalyse_Gather_1", &DM::Analyse_SaleGatherDataSet_1,
                          &DM::Analyse_SaleGatherDataSource_1,
                          {col("Cust_Name", "CustomerForm_Cust_Name"), sum("SaleCount", key + "SaleCount_1"),
                           money("SaleSum", key + "SaleSum_1"), currency(), col("FirstDate", key + "FirstDate_1"),
                           col("LastDate", key + "LastDate_1"), hiddenCustId(), col("User_Name", "AnalyseForm_User"),
                           col("Department", "AnalyseForm_Department")},
                          false, D::CustomerIds));
    }
    classPages(14, "_1", &DM::Analyse_SaleAnalyse_ClassDataSet_1, &DM::Analyse_SaleAnalyse_ClassDataSource_1,
               &DM::Analyse_SaleAnalyse_TrendDataSet_1, &DM::Analyse_SaleAnalyse_TrendDataSource_1,
               &DM::Analyse_SaleAnalyse_SortDataSet_1, &DM::Analyse_SaleAnalyse_SortDataSource_1);

    // ---- channels and suppliers: the same four pages over their own names
    const auto partyPages = [&](T tab) {
        // Every choice below hangs on this flag, and any tab but Channel is treated as the
        // supplier tab, so the lambda should be called for these two tabs only.
        const bool channel = tab == T::Channel;
        const char *form = channel ? "ChannelManagerForm_" : "ProvideManagerForm_";
        const char *party = channel ? "Channel" : "Provide";
        const auto name = [&](const char *f) { return QStringLiteral("%1_%2").arg(s(party), s(f)); };
        // Both member pointers are given side by side and one is picked, so each page names its
        // channel and supplier result on the same line. Keep the channel first in each pair.
        const auto sets = [&](KzDataSet DM::*ch, KzDataSet DM::*pr) { return channel ? ch : pr; };
        const auto srcs = [&](KzDataSource *DM::*ch, KzDataSource *DM::*pr) { return channel ? ch : pr; };
        const auto view = [&](const char *what) { return QStringLiteral("View_%1%2").arg(s(party), s(what)); };
        // Used only for the keep and sale pages, whose rows each stand for one party and carry its
        // name. Rows of the type and trend pages are classes or months, so there is no party to
        // open.
        const KzAnalyseDetail detail = channel ? D::Channel : D::Provide;
        KzAnalysePage type = page(
            tab, 0, -1, "", sets(&DM::ChannelTypeDataSet, &DM::ProvideTypeDataSet),
            srcs(&DM::ChannelTypeDataSource, &DM::ProvideTypeDataSource),
            {caption("classname", channel ? "ChannelManagerForm_User_Name" : "ProvideManagerForm_User_Name"),
             sum("num", s("AnalyseForm_Column_ChannelType_Num")), share("per", "AnalyseForm_Column_ChannelType_Per")},
            true);
        // The view name is put together at run time, for example View_ChannelType, while page()
        // takes a literal. It is therefore created with an empty name and filled in here; the
        // other three pages do the same.
        type.viewName = view("Type");
        KzAnalysePage trend =
            page(tab, 1, -1, "", sets(&DM::ChannelTrendDataSet, &DM::ProvideTrendDataSet),
                 srcs(&DM::ChannelTrendDataSource, &DM::ProvideTrendDataSource),
                 {col("Trend_Month", "AnalyseForm_Analyse_Trend_Month"), sum("num", s("AnalyseForm_Analyse_Trend_Num")),
                  share("per", "AnalyseForm_Analyse_Trend_Per")},
                 true);
        trend.viewName = view("Trend");
        // Held in a named variable because col() takes a char pointer and two pages use it; a
        // pointer kept from a temporary would dangle.
        const QByteArray partyName = name("Name").toLatin1();
        // The field ends in Regtime but its caption key, further down, ends in RegTime. The
        // difference in case is needed, so the two must not be merged into one name.
        const QByteArray regTime = name("Regtime").toLatin1();
        KzAnalysePage keep = page(tab, 2, -1, "", sets(&DM::ChannelKeepDataSet, &DM::ProvideKeepDataSet),
                                  srcs(&DM::ChannelKeepDataSource, &DM::ProvideKeepDataSource),
                                  {col(partyName.constData(), s(form) + name("Name"), KzSummaryKind::Count),
                                   col(regTime.constData(), s(form) + name("RegTime")),
                                   sum("keepcount", s("AnalyseForm_ChannelKeep_keepcount")),
                                   col("Keep_First_Time", "AnalyseForm_ChannelKeep_Keep_First_Time"),
                                   col("Keep_Last_Time", "AnalyseForm_ChannelKeep_Keep_Last_Time")},
                                  false, detail);
        keep.viewName = view("Keep");
        const QString saleKey = channel ? s("AnalyseForm_ChannelSale_") : s("AnalyseForm_ProvideSale_");
        KzAnalysePage sale =
            page(tab, 3, -1, "", sets(&DM::ChannelSaleDataSet, &DM::ProvideSaleDataSet),
                 srcs(&DM::ChannelSaleDataSource, &DM::ProvideSaleDataSource),
                 {col(partyName.constData(), s(form) + name("Name"), KzSummaryKind::Count),
                  sum("salecount", saleKey + "salecount"), money("salemoney", saleKey + "salemoney"),
                  col("FirstDate", saleKey + "FirstDate"), col("LastDate", saleKey + "LastDate"), currency()},
                 false, detail);
        sale.viewName = view("Sale");
        pages << type << trend << keep << sale;
    };
    partyPages(T::Channel);
    partyPages(T::Provide);

    // ---- stock-in
    {
        // On the stock tab the header drop-downs are on for the page, and no column here opts out,
        // so prices and totals are offered as well.
        QList<KzAnalyseColumn> c{count("Stock_Date", "Stock_Order_Date"),
                                 col("Stock_SerialNO", "Stock_Order_SerialNO"),
                                 col("Provide_Name", "ProvideManagerForm_Provide_Name"),
                                 col("Product_Name", "ProductManagerForm_Product_Name"),
                                 money("Product_Price", "SetStock_OrderForm_Product_Price", false),
                                 sum("Product_Num", s("SetStock_OrderForm_Product_Num")),
                                 money("Product_Total", "SetStock_OrderForm_Product_Total"),
                                 col("Stock_Maker", "StockManagerForm_Maker")};
        c << fields("ProvideManagerForm_", {"Provide_Country", "Provide_Province", "Provide_City"});
        QStringList extras{"Product_Spec", "Product_Unit"};
        extras << productExtras();
        c << fields("ProductManagerForm_", extras);
        c << currency() << col("Product_Type_Name", "ProductManagerForm_Product_Type_Name");
        pages << page(T::Stock, 0, -1, "View_StockDetail", &DM::StockDetailDataSet, &DM::StockDetailDataSource, c,
                      false, D::Provide);
        const QString key = s("AnalyseForm_StockGather_");
        pages << page(T::Stock, 1, -1, "View_StockGather", &DM::StockGatherDataSet, &DM::StockGatherDataSource,
                      {count("Provide_Name", "ProvideManagerForm_Provide_Name"), sum("StockCount", key + "StockCount"),
                       money("StockMoney", key + "StockMoney"), col("FirstDate", key + "FirstDate"),
                       col("LastDate", key + "LastDate"), currency()},
                      false, D::Provide);
        // Class_Num is a plain number and not money, and Class_Per comes from the result as a
        // fraction. The trend page below shows stockmoney as money instead.
        pages << page(T::Stock, 2, -1, "View_StockType", &DM::StockTypeDataSet, &DM::StockTypeDataSource,
                      {caption("Class_Name", "ProvideManagerForm_User_Name"),
                       sum("Class_Num", s("AnalyseForm_Column_ChannelType_Num")),
                       share("Class_Per", "AnalyseForm_Column_ChannelType_Per"), currency()},
                      true);
        pages << page(T::Stock, 3, -1, "View_StockTrend", &DM::StockTrendDataSet, &DM::StockTrendDataSource,
                      {caption("classname", "AnalyseForm_StockTrendItem_Month"),
                       money("stockmoney", "AnalyseForm_StockTrend_stockmoney"),
                       share("per", "AnalyseForm_StockTrend_per"), currency()},
                      true);
    }

    // ---- profit
    {
        // Columns are plain values, so these shared ones are copied into the five profit views. A
        // change to one of them reaches each view that uses it.
        const QList<KzAnalyseColumn> sums{money("SaleSum", "AnalyseForm_Profit_SaleSum"),
                                          money("CostSum", "AnalyseForm_Profit_CostSum"),
                                          money("ProfitSum", "AnalyseForm_Profit_ProfitSum")};
        // Has no footer, unlike the three sums, so quantities are not totalled in any of the
        // profit views.
        const KzAnalyseColumn num = col("ProductNum", "AnalyseForm_Profit_ProductSum");
        const KzAnalyseColumn custNo = col("Cust_SerialNO", "CustomerForm_Cust_SerialNO");
        const KzAnalyseColumn custName = col("Cust_Name", "CustomerForm_Cust_Name");
        const KzAnalyseColumn orderNo = count("Sale_Order_SerialNO", "Sale_Order_SerialNO");
        const KzAnalyseColumn orderDate = col("Sale_Order_Date", "Sale_Order_Date");
        const KzAnalyseColumn orderType = col("Sale_Order_Type", "SetSale_OrderForm_Sale_Order_Type");
        // Cust_SerialNO is built anew with a Count footer because it identifies the rows here. The
        // shared custNo has none, since in the order view the count belongs to the order number.
        QList<KzAnalyseColumn> cust{count("Cust_SerialNO", "CustomerForm_Cust_SerialNO"), custName};
        cust << sums << num << currency();
        // The profit results have no Cust_ID column, so the detail window is opened by name. The
        // three profit pages that use CustomerName all show Cust_Name for that reason.
        pages << page(T::Profit, 0, -1, "View_Profit_Cust", &DM::ProfitCustDataSet, &DM::ProfitCustDataSource, cust,
                      false, D::CustomerName);
        QList<KzAnalyseColumn> product{count("Product_SerialNO", "ProductManagerForm_Product_SerialNO"),
                                       col("Product_Name", "ProductManagerForm_Product_Name")};
        product << sums << fields("ProductManagerForm_", {"Product_Type_Name", "Product_Spec", "Product_Unit"}) << num
                << currency();
        // The chart and detail are left at their defaults: a product row has no party to open, and
        // no profit page draws a chart. The user page below is the same.
        pages << page(T::Profit, 1, -1, "View_Profit_Product", &DM::ProfitProductDataSet, &DM::ProfitProductDataSource,
                      product);
        QList<KzAnalyseColumn> user{col("DepartmentName", "AnalyseForm_Profit_Department"),
                                    count("User_Name", "AnalyseForm_Profit_User")};
        user << sums << num << currency();
        pages << page(T::Profit, 2, -1, "View_Profit_User", &DM::ProfitUserDataSet, &DM::ProfitUserDataSource, user);
        QList<KzAnalyseColumn> order{orderNo, orderDate, orderType, custNo, custName};
        order << sums << num << currency();
        pages << page(T::Profit, 3, -1, "View_Profit_Order", &DM::ProfitOrderDataSet, &DM::ProfitOrderDataSource, order,
                      false, D::CustomerName);
        QList<KzAnalyseColumn> detail{orderNo,
                                      orderDate,
                                      orderType,
                                      custName,
                                      col("Product_SerialNO", "ProductManagerForm_Product_SerialNO"),
                                      col("Product_Name", "ProductManagerForm_Product_Name")};
        // Cost and price are per unit, so they get no footer, while the sums before them are
        // totalled.
        detail << sums << fields("ProductManagerForm_", {"Product_Type_Name", "Product_Spec", "Product_Unit"})
               << money("Product_Cost", "ProductManagerForm_Product_Cost", false)
               << money("Product_Price", "ProductManagerForm_Product_Price", false);
        detail << fields("ProductManagerForm_", productExtras()) << num << currency();
        pages << page(T::Profit, 4, -1, "View_Profit_Detail", &DM::ProfitDetailDataSet, &DM::ProfitDetaiDataSource,
                      detail, false, D::CustomerName);
    }
    return pages;
}

} // namespace

// The table is built on the first call and then shared for the life of the program. As the list is
// constant, references to its rows and their indexes stay valid, which the form relies on when it
// matches a page to its grid and chart.
const QList<KzAnalysePage> &kzAnalysePages()
{
    static const QList<KzAnalysePage> pages = build();
    return pages;
}
