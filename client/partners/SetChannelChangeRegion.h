#pragma once

#include "client/widgets/TSetForm.h"

class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
class TChannelManagerDMForm;

// Files the channel window's current channel under another region: the
// region tree under its root "全部" (which files it under none), each node
// carrying its region's key, so two regions of one name under different
// parents are two nodes. Showing selects the channel's own region; OK moves
// the channel to the selected node's region by its key.
class TSetChannelChangeRegionForm : public TSetForm
{
    Q_OBJECT
public:
    static constexpr int RegionIDRole = Qt::UserRole;

    explicit TSetChannelChangeRegionForm(QWidget *AOwner = nullptr);

    void InitUI() override;
    void FormShow(QObject *Sender) override;
    // Without a selected node the channel stays where it is and the user is
    // told to choose one.
    void Button_OKClick();

    // The first node of the region (the root for "1"); null when none.
    QTreeWidgetItem *NodeOfRegion(const QString &regionId) const;

    QTreeWidget *KzTreeView1 = nullptr;
    QPushButton *Button_OK = nullptr;
    QPushButton *Button_Cancel = nullptr;

private:
    void addChildren(QTreeWidgetItem *node, const QString &parentId, QStringList &seen);

    TChannelManagerDMForm *m_dm = nullptr;
};
