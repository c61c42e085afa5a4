#include "client/admin/RightClasses.h"

#include <QHash>
#include <QSet>

#include <initializer_list>

namespace {

// Which operations a data class offers (bits of the page indexes).
constexpr int R = 1 << KzRightPage::ReadOnly;
constexpr int N = 1 << KzRightPage::New;
constexpr int E = 1 << KzRightPage::Edit;
constexpr int D = 1 << KzRightPage::Delete;
constexpr int S = 1 << KzRightPage::System;

struct PanelRow
{
    const char *titleKey;
    std::initializer_list<const char *> classes;
};

// The panels of the ReadOnly, New and Edit pages, in page order.
const PanelRow kDataPanels[] = {
    {"RightForm_CustomerData",
     {"rcCustomers", "rcCustomersBase", "rcCustomersDetail", "rcCustomersFinance", "rcCustomersDemand",
      "rcCustomersCustom"}},
    {"RightForm_ContactData", {"rcContact", "rcContactBase", "rcContactDetail"}},
    {"RightForm_CustomerRelate",
     {"rcActive", "rcProduct", "rcCustomerDocument", "rcActived", "rcCustomerSales", "rcCustomerShareList",
      "rcCustomerMoveList", "rcExpense", "rcCustomerQuote", "rcCustomerSaleback"}},
    {"RightForm_Contract",
     {"rcContract", "rcContractBase", "rcContractDetail", "rcContractDescribing", "rcContractMemo"}},
    {"RightForm_ContractRelate",
     {"rcContractSignatory", "rcContractActive", "rcContractActived", "rcContractSales", "rcContractDocument"}},
    {"RightForm_ChanceManagment",
     {"rcChange", "rcChangeContact", "rcChangeProduct", "rcChangeTask", "rcChangeGroup", "rcChangeCompetitor",
      "rcChangeDocument", "rcChangeActive", "rcChangeActived", "rcChangeExpense", "rcChangeQuestion"}},
    {"RightForm_ProjectManagment",
     {"rcProject", "rcProjectContact", "rcProjectProduct", "rcProjectTask", "rcProjectGroup", "rcProjectDocument",
      "rcProjectActive", "rcProjectActived", "rcProjectExpense", "rcProjectQuestion"}},
    {"RightForm_SaleAfterManagment",
     {"rcAfterSale", "rcAfterSaleContact", "rcAfterSaleProduct", "rcAfterSaleTask", "rcAfterSaleGroup",
      "rcAfterSaleDocument", "rcAfterSaleActive", "rcAfterSaleActived", "rcAfterSaleExpense", "rcAfterSaleQuestion"}},
    {"RightForm_Market", {"rcMarket", "rcMarketBase", "rcMarketContact"}},
    {"RightForm_MyOffice", {"rcAffiche", "rcRepository"}},
    {"RightForm_rcChannel",
     {"rcChannel", "rcChannelBase", "rcChannelDetail", "rcChannelCustom", "rcChannelContact", "rcChannelActive",
      "rcChannelActived", "rcChannelCustomer", "rcChannelMarket", "rcChannelDocument", "rcChannelMoveList",
      "rcChannelShareList", "rcChannelSale", "rcChannelQuote", "rcChannelSaleback"}},
    {"RightForm_rcService", {"rcService", "rcServiceUser", "rcServiceLog", "rcServiceDocument"}},
    {"RightForm_rcProvide",
     {"rcProvide", "rcProvideBase", "rcProvideDetail", "rcProvideCustom", "rcProvideContact", "rcProviceActive",
      "rcProvideStock", "rcProvideContract", "rcProvideDocument", "rcProvideExpense", "rcProvideQuote",
      "rcProviceActived", "rcProvideStockback"}},
};

// The Delete page's own first two panels; the data panels from the sixth on
// follow them.
const PanelRow kDeletePanels[] = {
    {"RightForm_CustomerRelate",
     {"rcActive", "rcProduct", "rcCustomerDocument", "rcActived", "rcCustomers", "rcContact", "rcCustomerSales",
      "rcExpense", "rcCustomerQuote", "rcCustomerSaleback"}},
    {"RightForm_Contract",
     {"rcContract", "rcContractSignatory", "rcContractActive", "rcContractActived", "rcContractSales",
      "rcContractDocument"}},
};
constexpr int kDeleteFollowsFrom = 5;

// The System page's panels (System boxes only).
const PanelRow kSystemPanels[] = {
    {"RightForm_MyOffice", {"rcCalendar", "rcCalendarOther", "rcDocument", "rcAddressList", "rcWorkPlan"}},
    {"RightForm_SearchCenter", {"rcSearch", "rcSearchActive", "rcSearchChannel", "rcSearchProvide"}},
    {"RightForm_CommunicateCenter", {"rcMail", "rcMailOther", "rcNote", "rcNoteSend", "rcIM"}},
    {"RightForm_System",
     {"rcBaseData", "rcCustom", "rcUser", "rcRight", "rcUI", "rcSelf", "rcSystemOptions", "rcIndividuation",
      "rcPrintModule", "rcSystemLog"}},
    {"RightForm_Business",
     {"rcUserManager", "rcCustomerAnalyse", "rcCustomerSalesForecast", "rcCustomerSale", "rcExpenseManager",
      "rcCostManager", "rcChannelAnalyse", "rcProvideAnalyse", "rcServiceAnalyse", "rcStockAnalyse", "rcProfitAnalyse",
      "rcSalePriorGathering"}},
    {"RightForm_DataIn",
     {"rcDataIn", "rcDataInProduct", "rcDataInProvide", "rcDataInChannel", "rcDataInActive", "rcDataInAddressList"}},
    {"RightForm_Product",
     {"rcGoodsView", "rcGoods", "rcGoodsCost", "rcStorageWarning", "rcSalesManager", "rcQuote", "rcSaleback", "rcStock",
      "rcStockback", "rcExpressage", "rcRedressalManager"}},
    {"RightForm_Review",
     {"rcSalesReview", "rcSalebackReview", "rcStockReview", "rcStockbackReview", "rcContractReview", "rcExpenseReview",
      "rcWorkPlanReview", "rcRedressalReview", "rcQuoteReview"}},
    {"RightForm_Other", {"rcIncoming", "rcDataOut", "rcPrint", "rcShareCustomers", "rcCustomerAssign", "rcBackup"}},
};

// The data classes that offer fewer than all four data operations.
struct OfferRow
{
    int operations;
    std::initializer_list<const char *> classes;
};
const OfferRow kOffers[] = {
    {R | D, {"rcCustomers", "rcContact"}},
    {R, {"rcCustomerShareList", "rcCustomerMoveList", "rcChannelMoveList", "rcChannelShareList"}},
    {R | N | E,
     {"rcCustomersBase", "rcCustomersDetail", "rcCustomersFinance", "rcCustomersDemand", "rcCustomersCustom",
      "rcContactBase", "rcContactDetail", "rcContractBase", "rcContractDetail", "rcContractDescribing",
      "rcContractMemo", "rcChannelBase", "rcChannelDetail", "rcChannelCustom", "rcProvideBase", "rcProvideDetail",
      "rcProvideCustom"}},
    {R | E | D,
     {"rcActived", "rcContractActived", "rcChangeActived", "rcProjectActived", "rcAfterSaleActived", "rcChannelActived",
      "rcProviceActived"}},
    {R | N | D, {"rcServiceUser"}},
};

// Boxes that exist, are filled like the others, but are never shown (and so
// never recounted): every box of the three question classes, and the System
// boxes of two classes.
const QSet<QString> &neverShownClasses()
{
    static const QSet<QString> classes = {QStringLiteral("rcChangeQuestion"), QStringLiteral("rcProjectQuestion"),
                                          QStringLiteral("rcAfterSaleQuestion"), QStringLiteral("rcServiceAnalyse"),
                                          QStringLiteral("rcIM")};
    return classes;
}

int offeredOperations(const QString &className, bool systemClass)
{
    if (systemClass)
        return S;
    for (const OfferRow &row : kOffers)
        for (const char *name : row.classes)
            if (className == QLatin1String(name))
                return row.operations;
    return R | N | E | D;
}

// The caption key of a box: "RightForm_" + the class, but for five classes.
QString captionKeyOf(const QString &className, int page)
{
    if (className == QLatin1String("rcContract"))
        return page == KzRightPage::Delete ? QStringLiteral("RightForm_Contract")
                                           : QStringLiteral("RightForm_rcContractMain");
    if (className == QLatin1String("rcCustomerSales"))
        return QStringLiteral("RightForm_rcCustomersSales");
    if (className == QLatin1String("rcShareCustomers"))
        return QStringLiteral("RightForm_rcShareCustomer");
    if (className == QLatin1String("rcRedressalManager"))
        return QStringLiteral("RightForm_rcRedressal");
    if (className == QLatin1String("rcBackup"))
        return QStringLiteral("RightForm_Backup");
    return QStringLiteral("RightForm_") + className;
}

const KzRightOperationInfo kOperations[] = {
    {"ReadOnly", KzRightBits::ReadOnly, rtEdit, roReadOnly},
    {"New", KzRightBits::New, rtEdit, roInsert},
    {"Edit", KzRightBits::Edit, rtEdit, roEdit},
    {"Delete", KzRightBits::Delete, rtEdit, roDelete},
    {"System", KzRightBits::System, rtSystem, roReadOnly},
};

} // namespace

const KzRightOperationInfo &kzRightOperationInfo(KzRightOperation operation)
{
    return kOperations[int(operation)];
}

bool kzRightOperationOfSuffix(const QString &suffix, KzRightOperation &operation)
{
    for (int i = 0; i < KzRightPage::Count; ++i)
        if (suffix == QLatin1String(kOperations[i].suffix)) {
            operation = KzRightOperation(i);
            return true;
        }
    return false;
}

const KzRightVocabulary &KzRightVocabulary::get()
{
    static const KzRightVocabulary vocabulary;
    return vocabulary;
}

KzRightVocabulary::KzRightVocabulary()
{
    const auto addPanel = [this](int page, const PanelRow &row) {
        KzRightPanel panel;
        panel.page = page;
        panel.index = int(m_panels[page].size());
        panel.titleKey = QString::fromLatin1(row.titleKey);
        int tag = 0;
        for (const char *name : row.classes) {
            const QString className = QString::fromLatin1(name);
            if (!(offeredOperations(className, page == KzRightPage::System) & (1 << page)))
                continue;
            KzRightBox box;
            box.className = className;
            box.operation = KzRightOperation(page);
            box.name = className + QLatin1Char('_') + QLatin1String(kOperations[page].suffix);
            box.page = page;
            box.panel = panel.index;
            box.tag = neverShownClasses().contains(className) ? -1 : tag++;
            box.captionKey = captionKeyOf(className, page);
            panel.boxes.append(int(m_boxes.size()));
            m_boxes.append(box);
            if (!m_classes.contains(className))
                m_classes.append(className);
        }
        m_panels[page].append(panel);
    };
    for (int page : {KzRightPage::ReadOnly, KzRightPage::New, KzRightPage::Edit})
        for (const PanelRow &row : kDataPanels)
            addPanel(page, row);
    for (const PanelRow &row : kDeletePanels)
        addPanel(KzRightPage::Delete, row);
    for (int i = kDeleteFollowsFrom; i < int(std::size(kDataPanels)); ++i)
        addPanel(KzRightPage::Delete, kDataPanels[i]);
    for (const PanelRow &row : kSystemPanels)
        addPanel(KzRightPage::System, row);
}

const KzRightBox *KzRightVocabulary::box(const QString &name) const
{
    static const QHash<QString, int> index = [this] {
        QHash<QString, int> byName;
        for (int i = 0; i < m_boxes.size(); ++i)
            byName.insert(m_boxes.at(i).name, i);
        return byName;
    }();
    const auto it = index.constFind(name);
    return it == index.constEnd() ? nullptr : &m_boxes.at(*it);
}

QList<int> KzRightVocabulary::boxesOfClass(const QString &className) const
{
    QList<int> found;
    for (int i = 0; i < m_boxes.size(); ++i)
        if (m_boxes.at(i).className == className)
            found.append(i);
    return found;
}

QString KzRightVocabulary::outerPageKey(int outerPage)
{
    return outerPage == 0 ? QStringLiteral("RightFormDataEdit") : QStringLiteral("RightFormSystem");
}

QString KzRightVocabulary::dataPageKey(int dataPage)
{
    static const char *const keys[] = {"RightFormReadOnly", "RightFormNew", "RightFormEdit", "RightFormDelete"};
    return QString::fromLatin1(keys[dataPage]);
}
