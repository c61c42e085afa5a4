#pragma once

#include <QPointer>
#include <QString>

#include "client/widgets/KzControls.h"
#include "client/widgets/TMDIForm.h"
#include "common/dataset/KzDataSet.h"

class KzDataSource;
class QTreeWidgetItem;
class TKzGrid;

// The UI-text editor: every text of the client grouped by the areas of the
// client (kzUiTextAreas) in a tree, edited in a two-column grid over a working
// copy of the client's text table. Apply saves the edited rows, reloads the
// texts and re-captions the main window and every child window at once.
class TCustomFieldManagerForm : public TMDIForm
{
    Q_OBJECT
public:
    explicit TCustomFieldManagerForm(QWidget *AOwner = nullptr);

    void InitUI() override;
    void StoreUI() override;
    void RestoreUI() override;
    void FindData() override;
    void RefreshData() override;
    void FormCreate(QObject *Sender) override;
    void FormDestroy(QObject *Sender) override;
    void FormShow(QObject *Sender) override;

    void KzTreeView1SelectItem(QTreeWidgetItem *Node);
    void ApplyClick();
    void OKClick();
    void CancelClick();
    void RestoreClick();

    // The first node whose caption is `caption`, selected as a click would;
    // false when no node has it.
    bool selectArea(const QString &caption);
    // The node of an area by its name; null when the tree lacks it.
    QTreeWidgetItem *areaNode(const QString &area) const;

    KzDataSet ClientDataSet1;
    KzDataSource *DataSource1 = nullptr;
    TKzTreeView *KzTreeView1 = nullptr;
    TKzGrid *KzGrid1 = nullptr;
    TKzButton *Restore = nullptr;
    TKzButton *Apply = nullptr;
    TKzButton *OK = nullptr;
    TKzButton *Cancel = nullptr;
    QTreeWidgetItem *FCurrentNode = nullptr;

private:
    void BuildAreaTree();
    void SetAreaCaption(const QString &area, const QString &key);
    void FilterByKeys(const QString &keyList);
    void ReInitAllWindows();
    // The client's text table into the copy, without the texts kept out.
    void loadCopy(bool keepOut);
};
