#pragma once

#include <QAction>
#include <QPointer>
#include <functional>

#include "client/faces/KzProductsServices.h"
#include "client/kit/KzColumnRows.h"
#include "client/kit/KzDetailTabs.h"
#include "client/kit/KzModuleCommands.h"
#include "client/kit/KzTabMenus.h"
#include "client/partners/PartyManagerDM.h"
#include "client/widgets/KzGrid.h"

// The supplier window's tabs, in the order of its pages.
enum TProvideTabSheetType {
    ptsContact,
    ptsActive,
    ptsActived,
    ptsContract,
    ptsDocument,
    ptsExpense,
    ptsQuote,
    ptsStock,
    ptsShare,
    ptsMove,
    ptsStockback
};

// The supplier module's data module, registered as "ProvideManagerDMForm":
// the supplier list, one detail list per tab of the window, and the
// supplier commands.
class TProvideManagerDMForm : public TPartyManagerDMForm
{
    Q_OBJECT
public:
    explicit TProvideManagerDMForm(QObject *owner = nullptr);

    // The one instance of the login (made on first use).
    static TProvideManagerDMForm *Instance();
    static const KzPartyNames &PartyNames();

    QAction *Action(const QString &name) const { return m_commands.find(name); }
    KzModuleCommands &Commands() { return m_commands; }

    void GetProvideList(int kind, const QVariantList &names, const QVariantList &values)
    {
        GetPartyList(static_cast<KzPartyListKind>(kind), names, values);
    }
    // The active tab of the supplier window; ptsContact without one.
    TProvideTabSheetType GetTabType() const { return TabTypeSource ? TabTypeSource() : ptsContact; }
    std::function<TProvideTabSheetType()> TabTypeSource;
    // Loads one tab's rows for a supplier.
    void LoadTab(TProvideTabSheetType type, const QString &Provide_ID);
    // The supplier's last contact becomes the server's date; an unknown key
    // creates nothing.
    static void UpdateProvide_LastTime(const QString &AProvide_ID);

    // ---- commands
    void NewProvide();
    void EditProvide();
    void DeleteProvide() { DeleteCurrentParty(); }
    void ShareProvide() { ShareParty(); }
    void AssignProvide() { AssignParty(); }

    // ---- purchase orders and returns of the supplier, entered in the
    // products module's editors; an unreviewed one is deleted after the
    // question, in one unit that first reads the stored review flag under
    // the document's lock (reviewed meanwhile: refused)
    void NewStock();
    void EditStock();
    void DeleteStock();
    void ToStock();
    void NewStockback();
    void EditStockback();
    void DeleteStockback();
    void ToStockback();
    // ---- quotes (the base's with ConvertToQuote) and expenses
    // A purchase order made from the current (reviewed) quote.
    void ConvertToQuote();
    void NewExpense();
    void EditExpense();
    void DeleteExpense();

    using TabRow = KzDetailTabRow<TProvideManagerDMForm, TProvideTabSheetType>;
    static const QList<TabRow> &tabRows();
    static const QList<KzColumnRow> &listColumns();
    static const QList<KzTabMenuRow<TProvideManagerDMForm>> &menuRows();

    // The own attachments and those of the supplier's contracts.
    void LoadDocuments(TProvideTabSheetType, const QStringList &queries, const QVariant &key)
    {
        loadDocuments(queries, key);
    }
    void LoadActivities(TProvideTabSheetType type, const QStringList &queries, const QVariant &key)
    {
        loadActivities(type == ptsActived, queries, key);
    }

    KzDataSet &ProvideDataSet = PartyDataSet;
    KzDataSet &ProvideGroupDataSet = GroupDataSet;
    KzDataSet ExpenseDataSet, StockDataSet, StockbackDataSet;
    KzDataSource *ProvideDataSource = PartyDataSource;
    KzDataSource *ExpenseDataSource = new KzDataSource(&ExpenseDataSet, this);
    KzDataSource *StockDataSource = new KzDataSource(&StockDataSet, this);
    KzDataSource *StockbackDataSource = new KzDataSource(&StockbackDataSet, this);
    QPointer<TKzGrid> ListGridView;

protected:
    void LoadDetails(const QString &id) override { LoadTab(GetTabType(), id); }
    QStringList GroupColumns() const override;
    int ShownActivityTab() const override
    {
        const TProvideTabSheetType type = GetTabType();
        return type == ptsActive ? 1 : type == ptsActived ? 2 : 0;
    }
    void LoadTabOf(KzDataSet &rows, const QString &id) override { kzLoadPartyTabOf(*this, rows, id); }

private:
    void createCommands();
    // The edit dialog on the current row, new or being edited: it saves or
    // cancels the row.
    void showEditor();
    void showStockEditor(TStock_OrderType type);
    void showStockbackEditor(TStock_OrderType type);
    KzModuleCommands m_commands;
};
