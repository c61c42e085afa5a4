#pragma once

#include <QPointer>
#include <QWidget>

#include "client/kit/KzModuleCommands.h"
#include "client/office/DocumentManagerTemplateDM.h"
#include "client/widgets/TMDIForm.h"
#include "client/widgets/TRootForm.h"

class QAction;
class QListView;
class QMenu;
class QStackedWidget;
class QTreeWidget;

// How the file list shows its files.
enum class TFileViewStyle { Big, Small, List, Detail };

// The folder tree on the left and the file list on the right with their two
// context menus, over the document data module registered under the owning
// window's name. The module window and the picker both hold one.
class TDocumentManagerTemplateForm : public QWidget
{
    Q_OBJECT

public:
    TDocumentManagerTemplateForm(const QString &ownerName, QWidget *window);
    ~TDocumentManagerTemplateForm() override;

    TDocumentManagerTemplateDMForm *DM = nullptr;
    QTreeWidget *KzTreeView1 = nullptr;
    QTreeWidget *ListView1 = nullptr;
    // The same files as icons or a list, over ListView1's items and
    // selection; shown in place of ListView1 in every style but details.
    QListView *IconView = nullptr;
    QMenu *dxBarPopupMenu1 = nullptr; // tree
    QMenu *dxBarPopupMenu2 = nullptr; // list
    QMenu *FileView = nullptr;        // the list menu's view submenu
    QAction *File_Big = nullptr;
    QAction *File_Small = nullptr;
    QAction *File_List = nullptr;
    QAction *File_Detail = nullptr;

    // Shows the files in the style (its view item pressed, the others not).
    void setFileView(TFileViewStyle style);
    TFileViewStyle fileView() const { return m_fileView; }

    void InitUI();
    void RefreshData();
    // Makes the window the one the data module fills (creation, activation).
    void FormActivate();
    // Selects the node as a click does.
    void selectNode(TFolderNode *node);
    // The tree menu and the list menu for the current selection; both
    // recompute which commands are shown or enabled.
    void updateTreeMenu();
    void updateListMenu();
    // A double click on a file: opens it when the list menu allows it.
    void ListView1DblClick();
    // Whether the group may change the store (the system right of rcDocument).
    bool CanChange() const { return m_canChange; }

private:
    void KzTreeView1SelectItem();
    void ListView1ColumnClick(int column);
    void installDialogs();

    void buildViews();

    QPointer<QWidget> m_window;
    KzModuleCommands m_viewCommands; // the view submenu's styles
    QStackedWidget *m_listStack = nullptr;
    TFileViewStyle m_fileView = TFileViewStyle::Detail;
    bool m_canChange = false;
    int FColumnToSort = 0;
    bool FAscSort = true;
};

// The document window the main window opens (command 7).
class TDocumentManagerForm : public TMDIForm
{
    Q_OBJECT

public:
    explicit TDocumentManagerForm(QWidget *AOwner = nullptr);
    TDocumentManagerTemplateForm *Template = nullptr;

    void InitUI() override;
    void RefreshData() override;
    void FormCreate(QObject *Sender) override;
    void FormShow(QObject *Sender) override;
    void FormActivate(QObject *Sender) override;
    void FormDestroy(QObject *Sender) override;
};

// The document picker: the same tree and list in a modal dialog; after it
// closes, AFileName is the chosen file's id ("" when none).
class TDocumentManagerSearchForm : public TRootForm
{
    Q_OBJECT

public:
    explicit TDocumentManagerSearchForm(QWidget *AOwner = nullptr);
    TDocumentManagerTemplateForm *Template = nullptr;
    QString AFileName;   // the chosen file's name
    QString AFileNameId; // its Document_File_ID (the list item's fourth sub-item)

    void InitUI() override;
    void FormShow(QObject *Sender) override;
    void KzButton1Click();
    void KzButton2Click();
};
