#pragma once

#include <QString>

#include "client/widgets/TMDIForm.h"

class QTreeWidget;
class QTreeWidgetItem;
class TWorktableDMForm;

// The worktable (command 71), opened at start when the workstation asks for
// it: two summaries, the user's own records and those of the user's data
// scope, each a count per kind of what awaits the user today. A kind whose
// window the user may not open has no nodes; a double click opens the
// kind's window narrowed to the counted records.
class TWorktableForm : public TMDIForm
{
    Q_OBJECT

public:
    explicit TWorktableForm(QWidget *AOwner = nullptr);

    // The count nodes carry their kind: 1-22 under the first root, the
    // same plus SystemOffset under the second.
    static constexpr int SystemOffset = 30;
    static constexpr int KindCount = 22;
    static constexpr int StateRole = Qt::UserRole + 1;

    QTreeWidget *KzTreeView1 = nullptr;

    void InitUI() override;
    void InitData() override;
    void RefreshData() override;
    void FormShow(QObject *Sender) override;

    // What a double click on the node does.
    void OpenNode(QTreeWidgetItem *node);
    void KzTreeView1DblClick();

    // The node of a state index; null once it is gone.
    QTreeWidgetItem *nodeOf(int stateIndex) const;
    static int stateIndexOf(const QTreeWidgetItem *node);
    // The count nodes left, in tree order.
    QList<QTreeWidgetItem *> countNodes() const;

    // The main-window command that opens the kind's window, and the class of
    // that window.
    static int commandOf(int kind);
    static QString windowOf(int kind);

private:
    TWorktableDMForm *m_dm = nullptr;
    void fill(int kind);
};
