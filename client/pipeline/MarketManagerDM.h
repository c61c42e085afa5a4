#pragma once

#include <QObject>
#include <QString>

#include <functional>

#include "client/core/DM_Root.h"
#include "client/core/KzDataModule.h"
#include "client/faces/ISyncActive.h"
#include "client/kit/KzModuleCommands.h"
#include "common/dataset/KzDataSet.h"

class KzDataSource;
class QAction;

// What the campaign data module asks of the campaign window: its tree
// follows the campaigns the module adds, renames and deletes.
class IMarketManagerWindow
{
public:
    virtual ~IMarketManagerWindow() = default;
    // Adds the campaign node of the name (with its sub-nodes), selects and
    // expands it and runs the selection handler on it.
    virtual void AddMarketActive(const QString &MarketName) = 0;
    // Gives the selected campaign node (the selected node itself when it has
    // children, else its parent) the saved name.
    virtual void RenameMarketNode(const QString &MarketName) = 0;
    // Removes the selected campaign node (or the parent of a selected
    // sub-node) and runs the selection handler on what is selected then.
    virtual void RemoveMarketNode() = 0;
};

// The data module of the market campaigns: the user's campaigns, the open or
// completed activities of one campaign and its contacts, and the save of
// every change. A campaign activity is one Cust_Active row linked to its
// campaign (Market_Active_List) and to its customer (Cust_Active_List), all
// three written in one call, so the customer module lists it among the
// customer's activities.
class TMarketManagerDMForm : public TDM_RootForm, public ISyncActive
{
    Q_OBJECT
public:
    // The kind of the pending change of MarketActiveList.
    enum TMarket_ActiveState { msDeleteMarket_Active, msInsertMarket_Active, msEditMarket_Active, msMarket_ActiveNull };

    static constexpr const char *RegistryName = "MarketManagerDMForm";

    explicit TMarketManagerDMForm(QObject *owner = nullptr);
    ~TMarketManagerDMForm() override;

    // The registered module, made on first use (null before a login).
    static TMarketManagerDMForm *Instance() { return kzDataModule<TMarketManagerDMForm>(); }

    KzDataSet MarketList;
    KzDataSet MarketActiveList;
    KzDataSet MarketContactList;
    KzDataSource *MarketListDataSource = nullptr;
    KzDataSource *MarketActiveListDataSource = nullptr;
    KzDataSource *MarketContactListDataSource = nullptr;

    // The user's campaigns.
    void InitData() override;
    // Moves MarketList to the campaign of the name; found: loads its open
    // (Completed false) or completed activities. Not found: nothing changes.
    void ActiveFilter(const QString &MarketName, bool Completed);
    // Moves MarketList to the campaign of the name; found: loads its contacts.
    void ContactFilter(const QString &MarketName);
    // Saves the campaign row being edited; a new one gets its tree node, an
    // edited one renames its node.
    void SaveMarket(const QString &MarketName);
    // The campaign dialog's OK: an empty name is refused; then, in one unit
    // holding the owner's campaign-name lock row, another campaign of the
    // owner with the name is refused ("MarketManagerDM_IsExisted") and the
    // row is saved. Two clients saving one name at once store it once.
    void CheckAndSaveMarket(const QString &MarketName);
    // Drops the unsaved changes of MarketList.
    void CancelMarketActive();
    // Asks the window to add the campaign's node.
    void AddMarketActive(const QString &ActiveName);

    // ---- actions (ActionList1)
    void Market_Add();
    void Market_Edit();
    void Market_Delete();
    void Active_Add();
    void Active_Edit();
    void Active_Delete();
    void Active_Done();
    void Contact_Add();
    void Contact_Delete();
    QAction *Action(const QString &name) const { return m_commands.find(name); }
    const KzModuleCommands &Commands() const { return m_commands; }

    // "MarketActiveList" (the customer module mirrors activity edits and
    // deletes made elsewhere into it).
    KzDataSet *FindDataSet(const QString &Name) override;
    void BeginSyncActive() override { FSyncActive = true; }
    void EndSyncActive() override { FSyncActive = false; }
    bool SyncActive() const { return FSyncActive; }

    // The window whose tree follows the campaigns; cleared when it goes.
    IMarketManagerWindow *FMarketManagerForm = nullptr;

    // Asks a delete question (tests stand in); empty: QueryMessage.
    std::function<bool(const QString &question)> Ask;
    // The campaign dialog on the current MarketList row, opened through the
    // kit's dialogs (kzModuleDialogs).
    static constexpr const char *EditDialog = "TMarketActiveEditForm";

    TMarket_ActiveState FMarket_ActiveState = msMarket_ActiveNull;

private:
    void createCommands();
    void connectActiveEvents();
    void MarketActiveListAfterPost(KzDataSet &DataSet);
    void saveActive(KzDataSet &DataSet);
    void showMarketDialog();
    bool askYes(const char *key) const;
    QString currentMarketID() const;
    // Posts MarketList and writes it; false when there was nothing to send.
    bool storeMarket(bool &inserting);
    void followStoredMarket(bool inserting, const QString &MarketName);

    bool FSyncActive = false;
    // The campaign Market_Add appended and not yet stored: its save adds a
    // node even when a failed try already posted the row.
    QString m_newMarketID;
    KzModuleCommands m_commands;
};
