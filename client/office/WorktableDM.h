#pragma once

#include <QString>
#include <QVariantList>

#include "client/core/DM_Root.h"
#include "common/dataset/KzDataSet.h"

// What one count asks of the database: the catalogued query and its
// parameters as GetData takes them.
struct KzWorktableRequest
{
    QString query;
    QVariantList names, values;
    QString customNames;
    QVariantList customValues;
};

// The worktable's counts: how many records of a kind await the user today,
// each over the user's own records (IsSystem false) or over every record of
// the user's data scope and of those shared with the user (IsSystem true).
// Each counter runs one catalogued count query, "WorktableDM_<base>_My" or
// "WorktableDM_<base>_System", and gives the first field of its first row,
// or 0 without a row. One instance, "WorktableDMForm".
class TWorktableDMForm : public TDM_RootForm
{
    Q_OBJECT

public:
    static constexpr const char *RegistryName = "WorktableDMForm";

    explicit TWorktableDMForm(QObject *owner = nullptr);

    // The last count's one-row result.
    KzDataSet ClientDataSet1;

    int GetNewCustomer(bool IsSystem);
    int GetContactCustomer(bool IsSystem);
    int GetContactedCustomer(bool IsSystem);
    int GetNewQuote(bool IsSystem);
    int GetNewSale(bool IsSystem);
    int GetNewStock(bool IsSystem);
    int GetNewSaleback(bool IsSystem);
    int GetNewStockback(bool IsSystem);
    int GetNewExpense(bool IsSystem);
    int GetNewContract(bool IsSystem);
    int GetNewService(bool IsSystem);
    int GetNewWorkPlan(bool IsSystem);
    int GetReViewQuote(bool IsSystem);
    int GetReviewStock(bool IsSystem);
    int GetReviewStockback(bool IsSystem);
    int GetReviewSales(bool IsSystem);
    int GetReviewSaleback(bool IsSystem);
    int GetReviewContract(bool IsSystem);
    int GetReviewExpense(bool IsSystem);
    int GetReviewWorkplan(bool IsSystem);
    // Entries nobody has evaluated yet, of every date.
    int GetEstimateService(bool IsSystem);
    int GetEstimateWorkPlan(bool IsSystem);
    // The user's consignments of every date.
    int GetConsignment(bool IsSystem);

    // The counters by the worktable's kind (1-22; 23 the consignments), so
    // that a window or a benchmark can walk them; -1 for another kind.
    int Count(int kind, bool IsSystem);
    static constexpr int KindCount = 23;
    // The request the counter of the kind makes, without running it (a
    // benchmark runs the same statement beside us); an empty query for
    // another kind.
    KzWorktableRequest Request(int kind, bool IsSystem);

private:
    // Runs "WorktableDM_<base>_My" with `mine` or "..._System" with
    // `system` and the custom names and values (already quoted).
    int run(const char *base, bool IsSystem, const QVariantList &mineNames, const QVariantList &mineValues,
            const QVariantList &systemNames, const QVariantList &systemValues, const QString &customNames,
            const QVariantList &customValues);

    // While set, `run` writes its request here instead of running it.
    KzWorktableRequest *m_capture = nullptr;
};
