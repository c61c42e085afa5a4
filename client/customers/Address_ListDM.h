#pragma once

#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <functional>

#include "client/core/DM_Root.h"
#include "client/kit/KzModuleCommands.h"
#include "client/kit/KzWindowLink.h"
#include "common/dataset/KzDataSet.h"

class KzDataSource;
class QAction;

// The address book window as its data module sees it: the category tree it
// rebuilds and the grid whose selected rows a mail goes to.
class IAddress_ListWindow
{
public:
    virtual ~IAddress_ListWindow() = default;
    virtual void CreateTree() = 0;
    virtual void SelectTypeNode(const QString &Lookup_ID) = 0;
    virtual void RemoveTypeNode(const QString &Lookup_ID) = 0;
    // The mail cells of the grid's selected rows.
    virtual QVariantList SelectedMailCells() const = 0;
};

// The data module of the address book: the logged-in user's categories
// (Lookup rows "Address_List_Type" owned through FieldValue) and the entries
// filed under them, with every command of the window as an action. One
// instance per login, kept in the client services' registry as
// "Address_ListDMForm".
//
// Categories are told apart by their Lookup_ID everywhere (tree nodes,
// selection, deletion), never by their names.
class TAddress_ListDMForm : public TDM_RootForm
{
    Q_OBJECT
public:
    static constexpr const char *RegistryName = "Address_ListDMForm";
    static constexpr const char *TypeFieldName = "Address_List_Type";

    // Needs DM_ClientForm and DM_DataAccessForm; loads the user's data.
    explicit TAddress_ListDMForm(QObject *owner = nullptr);
    ~TAddress_ListDMForm() override;

    // The registry's one instance, made on first use; reloaded when another
    // user logged in since.
    static TAddress_ListDMForm *Instance();

    // Loads the categories, then their entries.
    void InitData() override;

    // ---- actions (the window's commands run these)
    void Type_Add();
    void Type_Edit();
    void Type_Delete();
    // Raises KzSilentAbort after its message when the name is empty or taken.
    void Type_Save();
    void Type_Cancel();
    void Address_List_Add();
    void Address_List_Edit();
    void Address_List_Delete();
    // Raises KzSilentAbort after its message when the entry check fails.
    void Address_List_Save();
    void Address_List_Cancel();
    void SendMail();
    void SendNote();
    void OpenQQ();
    void OpenMSN();

    // The command of the name ("Type_Add"); null for an unknown name.
    QAction *Action(const QString &name) const;
    const QList<QAction *> &Actions() const { return m_commands.actions(); }

    // ---- selection in the categories tree
    // A node was selected: the root (empty id) keeps the entry list's
    // filter; a category filters the entries to its own.
    void TypeNodeSelected(const QString &Lookup_ID);
    // Whether a node is selected, and which category (empty: the root).
    bool TypeNodeIsSelected() const { return FTypeNodeSelected; }
    const QString &SelectedType_ID() const { return FSelectedType_ID; }
    // The category the tree shows nothing of any more (the tree was rebuilt).
    void TypeNodesCleared();

    // The entry check before a save; shows its message and returns false
    // when the entry is refused.
    bool CheckAddress_List();

    // The mail recipients of the mail cells: every line of a cell that is a
    // mail address, in order; blank and invalid lines are skipped.
    static QStringList MailRecipients(const QVariantList &MailCells);

    // The edit dialogs it opens through the kit's dialogs (kzModuleDialogs).
    static constexpr const char *TypeEditDialog = "TAddress_List_TypeEditForm";
    static constexpr const char *EntryEditDialog = "TAddress_ListEditFom";

    // ---- datasets
    KzDataSet Address_List_Type;
    KzDataSet Address_List;
    KzDataSource *Address_List_TypeDataSource = nullptr;
    KzDataSource *Address_ListDataSource = nullptr;

    // The list window while it is open: the tree it rebuilds and the grid
    // whose selected rows a mail goes to.
    KzWindowLink<IAddress_ListWindow> ListForm;

private:
    void createActions();
    void showDialog(const char *className);
    QVariantList selectedMailCells() const;
    bool textsFitTheirColumns();
    // Puts the entry list on one category's rows.
    void filterEntriesTo(const QString &Lookup_ID);

    KzModuleCommands m_commands;
    bool FTypeNodeSelected = false;
    QString FSelectedType_ID;
    // The category last selected since the tree was built.
    QString FLastType_ID;
    // The user whose book the datasets hold.
    QString FLoadedUser_ID;
};
