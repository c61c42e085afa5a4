/*
 * Answers whether a user group holds a right, and sets up a table view to match one. A right is
 * found in two steps: the class name leads to a class ID, and the module ID with that class ID
 * leads to the group's row, whose integer holds the granted bits. The free functions search the
 * datasets on each call. KzRightIndex keeps hashes of row numbers for the same lookup and falls
 * back to that search when they cannot be relied on. Both ways move the datasets' cursors to the
 * rows they find.
 */
#include "client/core/KzRights.h"

#include "common/dataset/KzDataSet.h"
#include "common/dataset/KzField.h"
#include "common/dataset/KzFieldValue.h"
#include "common/types/KzError.h"
#include "common/types/KzVariant.h"

// Built on the first call and shared afterwards, so the returned reference stays valid for the
// rest of the run.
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

// For review and system rights the operation is ignored; just rtEdit goes on to the second switch.
// A value outside the enums gives 0, a mask that bitsGrant never grants.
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
    // An empty class ID stops here, so that it cannot match a group row whose own class ID is
    // empty.
    if (classId.isEmpty() || !RightGroupDataSet.Active()
        || !RightGroupDataSet.Locate(QStringLiteral("Right_Module_ID;Right_Class_ID"),
                                     QVariantList{Right_Module_ID, classId}))
        return false;
    // Written just on success; after false the caller's bits are unchanged.
    bits = RightGroupDataSet.FieldByName(QStringLiteral("Right_Group_RightType")).AsInteger();
    return true;
}

bool bitsGrant(int bits, TRightSetType Righttype, TUserRightOper RightOper)
{
    // The test for a positive number matters: -1 has every bit set and would otherwise grant each
    // right.
    return bits > 0 && (bits & kzRightMask(Righttype, RightOper)) != 0;
}

} // namespace

// Treats a missing class or group row as an error and not as a refusal. The message is the
// caller's text with "%s" replaced by the right's name.
bool kzCheckRight(KzDataSet &RightClass, const QString &Right_Module_ID, const QString &RightName,
                  TRightSetType Righttype, TUserRightOper RightOper, KzDataSet &RightGroupDataSet,
                  const QString &ERightNameNotFound)
{
    int bits = 0;
    if (!findRightBits(RightClass, Right_Module_ID, RightName, RightGroupDataSet, bits))
        throw KzError(QString(ERightNameNotFound).replace(QLatin1String("%s"), RightName));
    return bitsGrant(bits, Righttype, RightOper);
}

// The same lookup for callers that take a missing class or group row as a plain no.
bool kzHasRight(KzDataSet &RightClass, const QString &Right_Module_ID, const QString &RightName,
                TRightSetType Righttype, TUserRightOper RightOper, KzDataSet &RightGroupDataSet)
{
    int bits = 0;
    return findRightBits(RightClass, Right_Module_ID, RightName, RightGroupDataSet, bits)
        && bitsGrant(bits, Righttype, RightOper);
}

KzRightIndex::Watch::Watch(KzRightIndex &owner, KzDataSet &dataSet) : m_owner(owner), m_dataSet(&dataSet)
{
    // The dataset keeps this object's address, so a Watch must stay where it was built until its
    // destructor has taken it off the list.
    dataSet.addObserver(this);
}

KzRightIndex::Watch::~Watch()
{
    // A null pointer means there is no dataset left to unregister from.
    if (m_dataSet)
        m_dataSet->removeObserver(this);
}

// The index is not fully built when it is passed to the two Watch members; they just store the
// reference in their constructors.
KzRightIndex::KzRightIndex(KzDataSet &RightClass, KzDataSet &RightGroupDataSet)
    : m_classes(*this, RightClass), m_groups(*this, RightGroupDataSet)
{
}

// Destroying the two Watch members takes them off their datasets.
KzRightIndex::~KzRightIndex() = default;

// Answers as kzCheckRight does, exception included, but looks the row up through findBits.
bool KzRightIndex::CheckRight(const QString &Right_Module_ID, const QString &RightName, TRightSetType Righttype,
                              TUserRightOper RightOper, const QString &ERightNameNotFound)
{
    int bits = 0;
    if (!findBits(Right_Module_ID, RightName, bits))
        throw KzError(QString(ERightNameNotFound).replace(QLatin1String("%s"), RightName));
    return bitsGrant(bits, Righttype, RightOper);
}

bool KzRightIndex::HasRight(const QString &Right_Module_ID, const QString &RightName, TRightSetType Righttype,
                            TUserRightOper RightOper)
{
    int bits = 0;
    return findBits(Right_Module_ID, RightName, bits) && bitsGrant(bits, Righttype, RightOper);
}

// Tells whether the hashes may be used for this lookup: both datasets must be present, in browse
// state and with their controls enabled.
bool KzRightIndex::keysAnswer() const
{
    // A dataset with its controls disabled keeps its changes untold, and
    // Locate would first post a pending edit: the scan does both right.
    for (const Watch *watch : {&m_classes, &m_groups}) {
        const KzDataSet *ds = watch->dataSet();
        if (!ds || ds->State() != KzDataSetState::Browse || ds->ControlsDisabled())
            return false;
    }
    return true;
}

void KzRightIndex::build()
{
    // Cleared before the columns are checked, so datasets that cannot be keyed are not examined
    // again on each lookup; they are searched until the index is marked stale once more.
    m_stale = false;
    // Stays false through the early return below, which makes findBits use the search.
    m_keyed = false;
    ++m_builds;
    m_classRow.clear();
    m_groupRows.clear();
    const KzDataSet &classes = *m_classes.dataSet();
    const KzDataSet &groups = *m_groups.dataSet();
    const int nameColumn = classes.fieldIndex(QStringLiteral("Right_Class_Name"));
    m_classIdColumn = classes.fieldIndex(QStringLiteral("Right_Class_ID"));
    const int groupClassColumn = groups.fieldIndex(QStringLiteral("Right_Class_ID"));
    m_moduleColumn = groups.fieldIndex(QStringLiteral("Right_Module_ID"));
    m_bitsColumn = groups.fieldIndex(QStringLiteral("Right_Group_RightType"));
    // The hash keys are compared as exact text, which suits text columns alone; with another type,
    // or a column missing, the search has to do the matching.
    if (nameColumn < 0 || m_classIdColumn < 0 || groupClassColumn < 0 || m_moduleColumn < 0 || m_bitsColumn < 0
        || !kzIsTextType(classes.FieldDefs().at(nameColumn).type)
        || !kzIsTextType(groups.FieldDefs().at(groupClassColumn).type))
        return;
    m_moduleType = groups.FieldDefs().at(m_moduleColumn).type;
    // Locate takes the first row that matches; nulls match no text.
    const int classCount = classes.RecordCount();
    m_classRow.reserve(classCount);
    // A name on rows 2 and 5 is stored first as 5 and then overwritten with 2.
    for (int row = classCount - 1; row >= 0; --row) { // from the end: the first row of a name stays
        const QVariant name = classes.valueAt(row, nameColumn);
        if (!kzIsNull(name))
            m_classRow[name.toString()] = row;
    }
    const int groupCount = groups.RecordCount();
    m_groupRows.reserve(groupCount);
    // Going upwards keeps each list in row order, so the first match in findBits is also the first
    // in the dataset.
    for (int row = 0; row < groupCount; ++row) {
        const QVariant classId = groups.valueAt(row, groupClassColumn);
        if (!kzIsNull(classId))
            m_groupRows[classId.toString()].append(row);
    }
    m_keyed = true;
}

// Finds the group's bits through the hashes, with the same result and the same cursor moves as
// findRightBits. A missing dataset, class or row gives false and leaves bits alone.
bool KzRightIndex::findBits(const QString &Right_Module_ID, const QString &RightName, int &bits)
{
    KzDataSet *classes = m_classes.dataSet();
    KzDataSet *groups = m_groups.dataSet();
    if (!classes || !groups)
        return false;
    // Asked before m_stale, because rebuilding from a dataset in the middle of an edit would key
    // rows that are not final.
    if (!keysAnswer())
        return findRightBits(*classes, Right_Module_ID, RightName, *groups, bits);
    if (m_stale)
        build();
    if (!m_keyed)
        return findRightBits(*classes, Right_Module_ID, RightName, *groups, bits);

    const auto classRow = m_classRow.constFind(RightName);
    if (classRow == m_classRow.constEnd())
        return false;
    // The cursors end where Locate leaves them: callers read the rows found.
    classes->setRecNo(*classRow + 1);
    const QString classId = classes->Fields(m_classIdColumn).AsString();
    if (classId.isEmpty())
        return false;
    bool ok = false;
    // The module ID is converted once to the column's own type; a text that does not convert
    // cannot equal any row's value, so the answer is no.
    const QVariant module = kzTryCoerceFieldValue(m_moduleType, Right_Module_ID, &ok);
    if (!ok)
        return false;
    const auto rows = m_groupRows.constFind(classId);
    if (rows == m_groupRows.constEnd())
        return false;
    // The hash narrows the search to the rows of one class, and the module is compared here. With
    // rows 3 and 8 and the module on row 8, the cursor goes to record 9.
    for (int row : *rows) {
        if (kzSameFieldValue(m_moduleType, groups->valueAt(row, m_moduleColumn), module)) {
            groups->setRecNo(row + 1);
            bits = groups->Fields(m_bitsColumn).AsInteger();
            return true;
        }
    }
    return false;
}

// Fits a table view to one right. A caller with several rights calls it once for each, and the
// settings add up in the order of the calls.
void kzDisEnabledTableView(IKzRightTableView &TableView, TUserRightOper RightType, bool RightValue, bool CanGridEdit)
{
    // Switches the navigator, and below it the cell selection, just when it is on: without
    // CanGridEdit it goes off, and a later call with CanGridEdit does not bring it back.
    if (TableView.navigatorVisible())
        TableView.setNavigatorVisible(CanGridEdit);
    if (TableView.cellSelect())
        TableView.setCellSelect(CanGridEdit);
    switch (RightType) {
    case roInsert:
        TableView.setNewItemRowVisible(CanGridEdit && RightValue);
        TableView.setInsertButtonVisible(RightValue);
        // The insert and the edit case both set this, so after calls for both the later one
        // decides whether the columns can be typed into.
        TableView.setColumnsReadOnly(!RightValue);
        break;
    case roEdit:
        TableView.setColumnsReadOnly(!RightValue);
        TableView.setEditButtonVisible(RightValue);
        break;
    // The delete right changes nothing beyond the navigator and the cell selection above.
    case roDelete: break;
    case roReadOnly:
        // A false value shows nothing again; it leaves what earlier calls have set.
        if (RightValue) {
            TableView.setNewItemRowVisible(false);
            TableView.setInsertButtonVisible(false);
            TableView.setEditButtonVisible(false);
        }
        break;
    }
}
