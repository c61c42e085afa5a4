#pragma once

#include "client/kit/KzDetailTabMenus.h"
#include "client/partners/ChannelManagerDM.h"
#include "client/partners/PartyManagerForm.h"

// The channel window (main-window command 54): the party tree with the
// region branch, the keyword box, the channel list and the detail tabs of
// the current channel with their menus.
class TChannelManagerForm : public TPartyManagerForm
{
    Q_OBJECT
public:
    // A region node of the tree (its key in NameRole).
    static constexpr int tntRegion = PartyNodeOwn;

    explicit TChannelManagerForm(QWidget *owner = nullptr);
    ~TChannelManagerForm() override;

    static TChannelManagerForm *Current();

    void ApplyRight() override;
    // The region of the selected node: its key, "1" on the region branch's
    // group node, empty elsewhere.
    QString SelectedRegionID() const;
    // ---- the region commands. A new region's name is asked for in the
    // region dialog and stored under the selected region node (the branch's
    // top otherwise); a renamed region's too.
    void NewRegion();
    void EditRegion();
    void DeleteRegion();
    // The move dialog: files the current channel under the region chosen in
    // its tree, by the region's key.
    void ChangeRegion();

    TChannelManagerDMForm *DM = nullptr;
    KzDetailTabMenus<TChannelManagerDMForm, TChannelTabSheetType> *Menus = nullptr;
    QMenu *MenuRegion = nullptr;

protected:
    QAction *action(const QString &name) const override { return DM->Action(name); }
    void expandOwnNode(QTreeWidgetItem *node) override;
    void selectOwnNode(QTreeWidgetItem *node) override;
    bool fillOwnGroup(QTreeWidgetItem *node) override;

private:
    void addRegionChildren(QTreeWidgetItem *node, const QString &parentId);
    // Shows the region name dialog on the name; true once `save` stored it.
    bool askRegionName(const QString &current, const std::function<void(const QString &name)> &save);
    QTreeWidgetItem *regionGroupNode() const;
};
