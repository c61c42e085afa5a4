#include "client/core/KzRights.h"

#include "common/dataset/KzDataSet.h"
#include "common/dataset/KzField.h"
#include "common/types/KzError.h"

const QStringList &kzRightClassNames()
{
    // clang-format off
    static const QStringList names = {
        "rcActive", "rcActived", "rcAddressList", "rcAffiche", "rcAfterSale", "rcAfterSaleActive",
        "rcAfterSaleActived", "rcAfterSaleContact", "rcAfterSaleDocument", "rcAfterSaleExpense", "rcAfterSaleGroup",
        "rcAfterSaleProduct", "rcAfterSaleQuestion", "rcAfterSaleTask", "rcBackup", "rcBaseData", "rcCalendar",
        "rcCalendarOther", "rcChange", "rcChangeActive", "rcChangeActived", "rcChangeCompetitor", "rcChangeContact",
        "rcChangeDocument", "rcChangeExpense", "rcChangeGroup", "rcChangeProduct", "rcChangeQuestion",
        "rcChangeTask", "rcChannel", "rcChannelActive", "rcChannelActived", "rcChannelAnalyse", "rcChannelBase",
        "rcChannelContact", "rcChannelCustom", "rcChannelCustomer", "rcChannelDetail", "rcChannelDocument",
        "rcChannelMarket", "rcChannelMoveList", "rcChannelQuote", "rcChannelSale", "rcChannelSaleback",
        "rcChannelShareList", "rcContact", "rcContactBase", "rcContactDetail", "rcContract", "rcContractActive",
        "rcContractActived", "rcContractBase", "rcContractDescribing", "rcContractDetail", "rcContractDocument",
        "rcContractMemo", "rcContractReview", "rcContractSales", "rcContractSignatory", "rcCostManager", "rcCustom",
        "rcCustomerAnalyse", "rcCustomerAssign", "rcCustomerDocument", "rcCustomerMoveList", "rcCustomerQuote",
        "rcCustomerSale", "rcCustomerSaleback", "rcCustomerSales", "rcCustomerSalesForecast", "rcCustomerShareList",
        "rcCustomers", "rcCustomersBase", "rcCustomersCustom", "rcCustomersDemand", "rcCustomersDetail",
        "rcCustomersFinance", "rcDataIn", "rcDataInActive", "rcDataInAddressList", "rcDataInChannel",
        "rcDataInProduct", "rcDataInProvide", "rcDataOut", "rcDocument", "rcExpense", "rcExpenseManager",
        "rcExpenseReview", "rcExpressage", "rcGoods", "rcGoodsCost", "rcGoodsView", "rcIM", "rcIncoming",
        "rcIndividuation", "rcMail", "rcMailOther", "rcMarket", "rcMarketBase", "rcMarketContact", "rcNote",
        "rcNoteSend", "rcPrint", "rcPrintModule", "rcProduct", "rcProfitAnalyse", "rcProject", "rcProjectActive",
        "rcProjectActived", "rcProjectContact", "rcProjectDocument", "rcProjectExpense", "rcProjectGroup",
        "rcProjectProduct", "rcProjectQuestion", "rcProjectTask", "rcProviceActive", "rcProviceActived", "rcProvide",
        "rcProvideAnalyse", "rcProvideBase", "rcProvideContact", "rcProvideContract", "rcProvideCustom",
        "rcProvideDetail", "rcProvideDocument", "rcProvideExpense", "rcProvideQuote", "rcProvideStock",
        "rcProvideStockback", "rcQuote", "rcQuoteReview", "rcRedressalManager", "rcRedressalReview", "rcRepository",
        "rcRight", "rcSalePriorGathering", "rcSaleback", "rcSalebackReview", "rcSalesManager", "rcSalesReview",
        "rcSearch", "rcSearchActive", "rcSearchChannel", "rcSearchProvide", "rcSelf", "rcService",
        "rcServiceAnalyse", "rcServiceDocument", "rcServiceLog", "rcServiceUser", "rcShareCustomers", "rcStock",
        "rcStockAnalyse", "rcStockReview", "rcStockback", "rcStockbackReview", "rcStorageWarning", "rcSystemLog",
        "rcSystemOptions", "rcUI", "rcUser", "rcUserManager", "rcWorkPlan", "rcWorkPlanReview"
    };
    // clang-format on
    return names;
}

int kzRightMask(TRightSetType Righttype, TUserRightOper RightOper)
{
    switch (Righttype) {
    case rtReView: return KzRightBits::Review;
    case rtSystem: return KzRightBits::System;
    case rtEdit: break;
    }
    switch (RightOper) {
    case roInsert: return KzRightBits::New;
    case roEdit: return KzRightBits::Edit;
    case roDelete: return KzRightBits::Delete;
    case roReadOnly: return KzRightBits::ReadOnly;
    }
    return 0;
}

namespace {

// The bit set of the group's row of the class; false when the class or the
// row is missing.
bool findRightBits(KzDataSet &RightClass, const QString &Right_Module_ID, const QString &RightName,
                   KzDataSet &RightGroupDataSet, int &bits)
{
    // The class is matched exactly: "rccustomers" is not "rcCustomers".
    QString classId;
    if (RightClass.Active() && RightClass.Locate(QStringLiteral("Right_Class_Name"), RightName))
        classId = RightClass.FieldByName(QStringLiteral("Right_Class_ID")).AsString();
    if (classId.isEmpty() || !RightGroupDataSet.Active()
        || !RightGroupDataSet.Locate(QStringLiteral("Right_Module_ID;Right_Class_ID"),
                                     QVariantList{Right_Module_ID, classId}))
        return false;
    bits = RightGroupDataSet.FieldByName(QStringLiteral("Right_Group_RightType")).AsInteger();
    return true;
}

bool bitsGrant(int bits, TRightSetType Righttype, TUserRightOper RightOper)
{
    return bits > 0 && (bits & kzRightMask(Righttype, RightOper)) != 0;
}

} // namespace

bool kzCheckRight(KzDataSet &RightClass, const QString &Right_Module_ID, const QString &RightName,
                  TRightSetType Righttype, TUserRightOper RightOper, KzDataSet &RightGroupDataSet,
                  const QString &ERightNameNotFound)
{
    int bits = 0;
    if (!findRightBits(RightClass, Right_Module_ID, RightName, RightGroupDataSet, bits))
        throw KzError(QString(ERightNameNotFound).replace(QLatin1String("%s"), RightName));
    return bitsGrant(bits, Righttype, RightOper);
}

bool kzHasRight(KzDataSet &RightClass, const QString &Right_Module_ID, const QString &RightName,
                TRightSetType Righttype, TUserRightOper RightOper, KzDataSet &RightGroupDataSet)
{
    int bits = 0;
    return findRightBits(RightClass, Right_Module_ID, RightName, RightGroupDataSet, bits)
        && bitsGrant(bits, Righttype, RightOper);
}

void kzDisEnabledTableView(IKzRightTableView &TableView, TUserRightOper RightType, bool RightValue, bool CanGridEdit)
{
    if (TableView.navigatorVisible())
        TableView.setNavigatorVisible(CanGridEdit);
    if (TableView.cellSelect())
        TableView.setCellSelect(CanGridEdit);
    switch (RightType) {
    case roInsert:
        TableView.setNewItemRowVisible(CanGridEdit && RightValue);
        TableView.setInsertButtonVisible(RightValue);
        TableView.setColumnsReadOnly(!RightValue);
        break;
    case roEdit:
        TableView.setColumnsReadOnly(!RightValue);
        TableView.setEditButtonVisible(RightValue);
        break;
    case roDelete: break;
    case roReadOnly:
        if (RightValue) {
            TableView.setNewItemRowVisible(false);
            TableView.setInsertButtonVisible(false);
            TableView.setEditButtonVisible(false);
        }
        break;
    }
}
