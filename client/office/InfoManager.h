#pragma once

#include <QPointer>
#include <QString>

#include <functional>

#include "client/kit/KzModuleCommands.h"
#include "client/widgets/TMDIForm.h"
#include "client/widgets/TRootForm.h"

class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class TInfoManagerDMForm;
class KzDataSet;
class TKzDHTMLEdit;

// The article dialog: a title and the HTML editor; "更改节点" moves the item
// under another category at once.
class TSetInfoForm : public TRootForm
{
    Q_OBJECT

public:
    explicit TSetInfoForm(QWidget *AOwner = nullptr);

    QLineEdit *ed_Title = nullptr;
    TKzDHTMLEdit *dhe_Edit = nullptr;
    QPushButton *bn_OK = nullptr;
    QPushButton *bn_Cancel = nullptr;
    QPushButton *bn_Type = nullptr;
    bool Saved = false;
    // What "更改节点" does (the knowledge window sets it).
    std::function<void()> moveItem;

    void InitUI() override;

    // Tests and scripted runs act in the dialog instead of its modal loop.
    using Runner = std::function<void(TSetInfoForm &dialog)>;
    static void setRunner(Runner runner);
    // Shows the dialog modally, or hands it to the runner.
    void run();
};

// The knowledge window (command 9): the tree of categories and articles, the
// search, and the read-only viewer of the selected item with its character
// set menu.
class TInfoManagerForm : public TMDIForm
{
    Q_OBJECT

public:
    explicit TInfoManagerForm(QWidget *AOwner = nullptr);

    TInfoManagerDMForm *DM = nullptr;
    QTreeWidget *KzTreeView1 = nullptr;
    QLineEdit *KzEdit3 = nullptr; // search text
    QPushButton *bn_Search = nullptr;
    QLineEdit *KzEdit1 = nullptr; // title
    QToolButton *bn_Charset = nullptr;
    TKzDHTMLEdit *KzDHTMLEdit1 = nullptr;
    QMenu *dxBarPopupMenu1 = nullptr;
    QString CustomCharSet;

    void InitUI() override;
    void ApplyRight() override;
    void RefreshData() override;
    void FormCreate(QObject *Sender) override;
    void FormShow(QObject *Sender) override;
    void FormDestroy(QObject *Sender) override;

    // The tree from the data module's items; a search shows its finds flat.
    void CreateTree(bool searched = false);
    // The root node of the items' tree, the items under their parents (or
    // all under the root when flat); the caller owns it.
    static QTreeWidgetItem *itemTree(KzDataSet &rows, bool flat);
    QTreeWidgetItem *rootNode() const;
    QTreeWidgetItem *nodeOf(const QString &key) const;
    // The first node with the caption, breadth first.
    QTreeWidgetItem *findNode(const QString &caption) const;
    static QString keyOf(const QTreeWidgetItem *node);
    // "Info_Folder" for a category, "Info_Article" for an article.
    static QString kindOf(const QTreeWidgetItem *node);
    // Shows the item of the node; the number of its attachments.
    int ViewInfo(QTreeWidgetItem *node);
    void bn_SearchClick();
    void setCharset(const QString &charset);

    // The commands of the tree's menu.
    void AddFolder();
    void AddArticle();
    void EditFolder();
    void Delete();
    // Adds an item under the selected node (the root when none) from a page
    // file, as the article dialog's OK would; the new key.
    QString AddItem(const QString &kind, const QString &title, const QString &pageFile);

private:
    KzModuleCommands m_commands; // the tree menu's items
    void addOrEdit(const QString &kind, bool isNew);
    void selectKey(const QString &key);
};
