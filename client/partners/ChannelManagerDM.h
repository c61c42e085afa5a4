#pragma once

#include <QAction>
#include <QPointer>
#include <functional>

#include "client/faces/KzSalesServices.h"
#include "client/kit/KzColumnRows.h"
#include "client/kit/KzDetailTabs.h"
#include "client/kit/KzModuleCommands.h"
#include "client/kit/KzTabMenus.h"
#include "client/partners/PartyManagerDM.h"
#include "client/widgets/KzGrid.h"

// The channel window's tabs, in the order of its pages.
enum TChannelTabSheetType {
    ctsContact,
    ctsActive,
    ctsActived,
    ctsCustomer,
    ctsMarketActive,
    ctsDocument,
    ctsSale,
    ctsSaleback,
    ctsQuote,
    ctsContract,
    ctsConsignment,
    ctsShare,
    ctsMove
};

// The channel module's data module, registered as "ChannelManagerDMForm":
// the channel list with its regions, one detail list per tab of the window,
// and the channel commands. The lists, contacts, activities, documents and
// the deletion are the party base's; this adds the channel's customers,
// market activities, sale documents, quotes, contracts and consignments.
class TChannelManagerDMForm : public TPartyManagerDMForm
{
    Q_OBJECT
public:
    explicit TChannelManagerDMForm(QObject *owner = nullptr);

    static TChannelManagerDMForm *Instance();
    static const KzPartyNames &PartyNames();

    QAction *Action(const QString &name) const { return m_commands.find(name); }
    KzModuleCommands &Commands() { return m_commands; }

    // The regions too.
    void InitData() override;
    void GetChannelList(int kind, const QVariantList &names, const QVariantList &values)
    {
        GetPartyList(static_cast<KzPartyListKind>(kind), names, values);
    }
    // The channels of one region (not of its sub-regions).
    void GetChannelListByRegion(const QString &regionId);
    TChannelTabSheetType GetTabType() const { return TabTypeSource ? TabTypeSource() : ctsContact; }
    std::function<TChannelTabSheetType()> TabTypeSource;
    // Whether the window's tree has a node selected (a new channel needs one).
    std::function<bool()> NodeSelected;
    void LoadTab(TChannelTabSheetType type, const QString &Channel_ID);
    static void UpdateChannel_LastTime(const QString &AChannel_ID);

    // ---- commands
    void NewChannel();
    void EditChannel();
    void DeleteChannel() { DeleteCurrentParty(); }
    void ShareChannel() { ShareParty(); }
    void AssignChannel() { AssignParty(); }
    // ---- regions: Lookup rows "ChannelRegion", a region's parent in
    // FieldValue ("1" for the top). Names are trimmed and compared whole,
    // case ignored, under a lock row of the parent.
    // A new region under the parent; its key.
    QString AddRegion(const QString &parentId, const QString &name);
    void RenameRegion(const QString &id, const QString &name);
    // Deletes the region with its sub-regions, read in the deletion's unit;
    // refused while a channel is filed under one of them.
    void DeleteRegion(const QString &id);
    // Files the current channel under the region ("1" or empty: none).
    void MoveChannelToRegion(const QString &regionId);
    // The region and every region below it, in the rows given.
    static QStringList regionSubtree(KzDataSet &regions, const QString &id);
    // The key and name of each region right below the parent, in the rows'
    // order; none when the rows are closed.
    static QList<QPair<QString, QString>> childRegions(KzDataSet &regions, const QString &parentId);

    // ---- customers of the channel: a customer picked joins it (the link
    // and its class in one unit); one removed leaves it (no longer a
    // channel's customer once no channel links it)
    void SelectCustomer();
    // A new customer of the channel, or the current one edited, in the
    // customer module's dialog with its checks and numbering.
    void NewCustomer();
    void EditCustomer();
    void DeleteCustomer();
    void ViewCustomer();
    // ---- market activities
    void NewMarketActive();
    void EditMarketActive();
    void DeleteMarketActive();
    // ---- sale orders, returns, quotes (the base's with ConvertSale),
    // consignments
    void NewSale();
    void EditSale();
    void DeleteSale();
    void ToSale();
    void ConvertContract();
    void NewConsignment_1();
    void NewSaleback();
    void EditSaleback();
    void DeleteSaleback();
    void ToSaleback();
    void ConvertSale();
    void NewConsignment();
    void EditConsignment();
    void DeleteConsignment();

    // The customer picker: the chosen customer's key, empty for none.
    std::function<QString()> PickCustomer;

    using TabRow = KzDetailTabRow<TChannelManagerDMForm, TChannelTabSheetType>;
    static const QList<TabRow> &tabRows();
    static const QList<KzColumnRow> &listColumns();
    static const QList<KzTabMenuRow<TChannelManagerDMForm>> &menuRows();

    void LoadDocuments(TChannelTabSheetType, const QStringList &queries, const QVariant &key)
    {
        loadDocuments(queries, key);
    }
    void LoadActivities(TChannelTabSheetType type, const QStringList &queries, const QVariant &key)
    {
        loadActivities(type == ctsActived, queries, key);
    }

    KzDataSet &ChannelDataSet = PartyDataSet;
    KzDataSet &ChannelGroupDataSet = GroupDataSet;
    KzDataSet RegionDataSet, CustomerDataSet, MarketActiveDataSet, SaleDataSet, SalebackDataSet, ConsignmentDataSet;
    KzDataSource *ChannelDataSource = PartyDataSource;
    KzDataSource *CustomerDataSource = new KzDataSource(&CustomerDataSet, this);
    KzDataSource *MarketActiveDataSource = new KzDataSource(&MarketActiveDataSet, this);
    KzDataSource *SaleDataSource = new KzDataSource(&SaleDataSet, this);
    KzDataSource *SalebackDataSource = new KzDataSource(&SalebackDataSet, this);
    KzDataSource *ConsignmentDataSource = new KzDataSource(&ConsignmentDataSet, this);
    QPointer<TKzGrid> ListGridView;
    // The contract tab's grid, whose columns the contract classes govern.
    QPointer<TKzGrid> ContractGridView;

protected:
    void LoadDetails(const QString &id) override { LoadTab(GetTabType(), id); }
    QStringList GroupColumns() const override;
    int ShownActivityTab() const override
    {
        const TChannelTabSheetType type = GetTabType();
        return type == ctsActive ? 1 : type == ctsActived ? 2 : 0;
    }
    void LoadTabOf(KzDataSet &rows, const QString &id) override { kzLoadPartyTabOf(*this, rows, id); }

private:
    void createCommands();
    void editCustomer(bool isNew);
    // The edit dialogs of a channel and of a market activity, on the current
    // row of their list, new or being edited.
    void showEditor();
    void showMarketActiveDialog();
    void showSaleEditor(TSale_OrderEditType type);
    KzModuleCommands m_commands;
};
