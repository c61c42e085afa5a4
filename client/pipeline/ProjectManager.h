#pragma once

#include <QList>
#include <QPointer>
#include <QString>

#include "client/faces/KzPipelineServices.h"
#include "client/kit/KzColumnRows.h"
#include "client/kit/KzModuleCommands.h"
#include "client/kit/KzTabMenus.h"
#include "client/pipeline/ProjectManagerDM.h"
#include "client/widgets/TMDIForm.h"

class QAction;
class QMenu;
class QSplitter;
class QTabWidget;
class KzGridCommands;
class TKzGrid;

// One page of a project window: its grid and view, its popup menu, the
// module's list it shows and the area word of its right class.
struct KzProjectPage
{
    QString name; // "Tab_Project_Contact"
    TProjectTabSheetType type = ptsContact;
    QString grid; // "KzGrid1"
    QString view; // "KzGrid1DBTableView1"
    QString menu; // "MenuContact"
    KzDataSource *TProjectManagerDMForm::*source = nullptr;
    KzDataSet TProjectManagerDMForm::*dataSet = nullptr;
    QString area;       // "Contact": right class "rc" + kind word + area
    QString captionKey; // the tab's caption key before the kind's suffix
    QString gridWord;   // "Contact": Print_Contact, ExportContact, SetGridContact
    QString expandWord; // "Chance": FullExpandChance (the contacts' own)
    QString newCommand, editCommand, deleteCommand;
    bool editable = true;
};

// The list window of one kind of project (opportunities, projects,
// after-sale cases): the list on top, nine detail pages below, every menu
// command bound to the kind's data module, the kind's rights.
class TProjectManagerForm_Root : public TMDIForm, public IProjectManagerWindow
{
    Q_OBJECT
public:
    TProjectManagerForm_Root(QWidget *AOwner, TManagerType kind);
    ~TProjectManagerForm_Root() override;

    // "ProductManagerDMFormChance", "…Project", "…SaleAfter".
    static QString GetDMName(TManagerType ManagerType);
    // The window class of a kind.
    static QString WindowClass(TManagerType ManagerType);
    // "Change", "Project", "AfterSale": the kind's word in its right classes.
    static QString RightWord(TManagerType ManagerType);
    // The open window of a kind, or null.
    static TProjectManagerForm_Root *OpenWindow(TManagerType ManagerType);

    TManagerType ManagerType() const { return FManagerType; }
    // Stores the kind, its caption and log prefix, texts, the list and rights.
    void setManagerType(TManagerType value);
    TProjectManagerDMForm *DM() const { return FDM; }
    // Stores the module and binds the grids to its lists.
    void setDM(TProjectManagerDMForm *value);
    QString LogPrefix;

    void InitUI() override;
    void ApplyRight() override;
    void StoreUI() override;
    void RestoreUI() override;
    void FindData() override;
    void RefreshData() override;
    void FormCreate(QObject *Sender) override;
    void FormShow(QObject *Sender) override;
    void FormClose(QObject *Sender, TCloseAction &Action) override;
    void FormDestroy(QObject *Sender) override;

    // ---- what the data module asks
    TProjectTabSheetType GetTabSheetType() const override;
    void BindActiveViews(TProjectTabSheetType TabSheetType) override;
    void DetailDataLoaded(TProjectTabSheetType TabSheetType) override;

    // ---- menus (each popup's open step) and double clicks
    void MemuProjectPopup();
    void DetailMenuPopup(const QString &menu);
    void MenuActivePopup();
    void MenuExpensePopup();
    void ListDblClick();
    void PageDblClick(TProjectTabSheetType type);
    void BatchEdit();
    void AddSchedulerEvent();

    // A command by name (menu actions and grid commands).
    QAction *Command(const QString &name) const;
    QMenu *Menu(const QString &name) const;
    // The grid of a page, or the list (KzGrid4).
    TKzGrid *Grid(const QString &name) const;
    TKzGrid *PageGrid(TProjectTabSheetType type) const;
    const QList<KzProjectPage> &Pages() const { return m_pages; }

    QPointer<TKzGrid> KzGrid4;
    QTabWidget *KzPageControl1 = nullptr;

    // The class of an area of this kind ("rcChangeContact"); the list's area
    // is empty.
    QString RightClass(const QString &area) const;

protected:
    void onListFocusChanged(bool onNewItemRow);
    void onPageFocusChanged(TProjectTabSheetType type, bool onNewItemRow);

private:
    void buildList();
    void buildPages();
    void buildCommands();
    void buildMenus();
    void applyPageRights(const KzProjectPage &page);
    QString logName() const;
    bool has(const QString &rightClass, TUserRightOper oper) const;
    bool hasSystem(const char *rightClass) const;
    void setEnabled(const QString &command, bool on);
    void setVisible(const QString &command, bool on);
    bool enabled(const QString &command) const;
    const KzProjectPage *page(TProjectTabSheetType type) const;
    int pageIndex(TProjectTabSheetType type) const;
    void pickCustomer(TKzGrid *grid, const QString &idField, const QString &nameField);
    void pickContact(TKzGrid *grid, const QString &custField, const QString &contactField);
    void pickUser(TKzGrid *grid, const QString &nameField, const QString &idField, bool byId);
    void wirePickers();
    void gridValueChanged(TKzGrid *grid, TProjectTabSheetType type, const KzGridColumn &column, const QVariant &value);

    TManagerType FManagerType;
    QPointer<TProjectManagerDMForm> FDM;
    QList<KzProjectPage> m_pages;
    KzModuleCommands m_commands;
    QList<KzGridCommands *> m_gridCommands;
    QList<QMenu *> m_menus;
    QList<KzColumnRow> m_listColumns;
    QList<QList<KzColumnRow>> m_pageColumns;
    QList<TKzGrid *> m_pageGrids;
};

// Opportunities.
class TProjectManagerForm : public TProjectManagerForm_Root
{
    Q_OBJECT
public:
    explicit TProjectManagerForm(QWidget *AOwner = nullptr) : TProjectManagerForm_Root(AOwner, mtChance) {}
};

// Projects.
class TProjectManagerForm_1 : public TProjectManagerForm_Root
{
    Q_OBJECT
public:
    explicit TProjectManagerForm_1(QWidget *AOwner = nullptr) : TProjectManagerForm_Root(AOwner, mtProject) {}
};

// After-sale cases.
class TProjectManagerForm_2 : public TProjectManagerForm_Root
{
    Q_OBJECT
public:
    explicit TProjectManagerForm_2(QWidget *AOwner = nullptr) : TProjectManagerForm_Root(AOwner, mtSaleAfter) {}
};
