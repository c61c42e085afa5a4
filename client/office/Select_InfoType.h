#pragma once

#include <QString>

#include <functional>

#include "client/widgets/TSetForm.h"

class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

// The category picker of the article dialog ("更改节点"): the knowledge
// base's categories in their tree, each under its own parent, so that
// categories of the same name under different parents are told apart. Only
// categories can be chosen; an article shows (greyed) only as the way to
// categories below it.
class TSelect_InfoTypeForm : public TSetForm
{
    Q_OBJECT

public:
    // `knowledgeRoot` is the root node of the items' tree
    // (TInfoManagerForm::itemTree); `currentNode` the key of the item to move.
    TSelect_InfoTypeForm(const QTreeWidgetItem *knowledgeRoot, const QString &currentNode, QWidget *AOwner = nullptr);

    QTreeWidget *KzTreeView1 = nullptr;
    QPushButton *bn_OK = nullptr;
    QPushButton *bn_Cancel = nullptr;
    QString CurrentNode;

    void InitUI() override;
    void bn_OKClick();
    void bn_CancelClick();

    // The key of the node chosen with OK ("ftInfoRoot" for the root); empty
    // when the picker was cancelled or nothing was chosen.
    QString chosenKey() const { return m_chosen; }
    // The key a node of the picker's tree stands for.
    static QString keyOf(const QTreeWidgetItem *node);
    // The picker's node of a key; null when it does not show it.
    QTreeWidgetItem *nodeOf(const QString &key) const;

    // Tests and scripted runs act in the picker instead of its modal loop.
    using Runner = std::function<void(TSelect_InfoTypeForm &picker)>;
    static void setRunner(Runner runner);
    // Shows the picker modally, or hands it to the runner.
    void run();

private:
    void addCategories(const QTreeWidgetItem *from, QTreeWidgetItem *to);
    QString m_chosen;
};
