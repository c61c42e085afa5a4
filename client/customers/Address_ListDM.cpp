/*
 * Holds the logged-in user's categories and entries in two datasets and runs the address book's
 * commands on them. A command changes rows locally, a dialog may edit them, and UpdateData then
 * sends the changes; the cancel commands and the failure guards take back what was not sent. The
 * tree's selection arrives in TypeNodeSelected, which filters the entries to one category.
 * Category changes return to the tree through ListForm while the window is open; without a window
 * the module moves its own selection fields.
 */
#include "client/customers/Address_ListDM.h"
#include "client/core/KzDataModule.h"

#include <QAction>
#include <QRegularExpression>

#include <memory>

#include "client/core/DM_Client.h"
#include "client/core/DM_DataAccess.h"
#include "client/core/KzClientMessages.h"
#include "client/core/KzDataSource.h"
#include "client/core/KzScopeGuard.h"
#include "client/core/KzSilentAbort.h"
#include "client/core/KzUiText.h"
#include "client/customers/CustomerCommandNames.h"
#include "client/faces/KzMessagingServices.h"
#include "client/kit/KzModuleDialogs.h"
#include "client/widgets/KzCommand.h"
#include "client/widgets/KzGrid.h"
#include "common/dataset/KzDataSetRoutines.h"
#include "common/dataset/KzField.h"
#include "common/util/KzUtils.h"

namespace {

const QString kTypeID = QStringLiteral("Lookup_ID");
const QString kEntry = QStringLiteral("Entry");
const QString kListID = QStringLiteral("Address_List_ID");
// An entry's link to its category: it holds the Lookup_ID of a row in Address_List_Type. The entry
// filter compares this field.
const QString kListTypeID = QStringLiteral("Address_List_Type_ID");
const QString kName = QStringLiteral("Address_List_Name");

void inform(const char *key)
{
    KzClientMessages::showInformation(kzUiText(QString::fromLatin1(key)));
}

// The owner's categories as where-parameters.
QVariantList typeParams()
{
    return {QStringLiteral("FieldName"), QStringLiteral("FieldValue")};
}

// Runs parallel to typeParams: the first value belongs to FieldName, the second to FieldValue.
// Changing the order in one list means changing it in the other.
QVariantList typeValues()
{
    return {QString::fromLatin1(TAddress_ListDMForm::TypeFieldName), DM_ClientForm->User_ID()};
}

} // namespace

TAddress_ListDMForm::TAddress_ListDMForm(QObject *owner) : TDM_RootForm(owner)
{
    setObjectName(QString::fromLatin1(RegistryName));
    Address_List_Type.setName(QStringLiteral("Address_List_Type"));
    Address_List.setName(QStringLiteral("Address_List"));
    Address_List_TypeDataSource = new KzDataSource(&Address_List_Type, this);
    Address_List_TypeDataSource->setObjectName(QStringLiteral("Address_List_TypeDataSource"));
    Address_ListDataSource = new KzDataSource(&Address_List, this);
    Address_ListDataSource->setObjectName(QStringLiteral("Address_ListDataSource"));
    createActions();
    InitData();
}

TAddress_ListDMForm::~TAddress_ListDMForm() = default;

TAddress_ListDMForm *TAddress_ListDMForm::Instance()
{
    TAddress_ListDMForm *dm = kzDataModule<TAddress_ListDMForm>();
    // Another user of the same group logged in since the book was loaded
    // (the registry keeps its modules then): never show the former user's.
    if (dm->FLoadedUser_ID != DM_ClientForm->User_ID()) {
        // The selection and the filter still name a category of the former user. Left on, that
        // filter would hide the new user's entries, so both are dropped before the reload. A
        // module just made has stored the present user's id in its constructor and skips this
        // block.
        dm->TypeNodesCleared();
        dm->Address_List.setFiltered(false);
        dm->InitData();
    }
    return dm;
}

void TAddress_ListDMForm::createActions()
{
    using DM = TAddress_ListDMForm;
    // Each command has a group, a name and the method it runs. Save and Cancel are registered like
    // the rest, although the list window puts neither in its menus.
    m_commands.create<DM>(this,
                          {
                              {"Type", KzCustomerCommand::Type_Add, &DM::Type_Add},
                              {"Type", KzCustomerCommand::Type_Edit, &DM::Type_Edit},
                              {"Type", KzCustomerCommand::Type_Delete, &DM::Type_Delete},
                              {"Type", KzCustomerCommand::Type_Save, &DM::Type_Save},
                              {"Type", KzCustomerCommand::Type_Cancel, &DM::Type_Cancel},
                              {"Address", KzCustomerCommand::Address_List_Add, &DM::Address_List_Add},
                              {"Address", KzCustomerCommand::Address_List_Edit, &DM::Address_List_Edit},
                              {"Address", KzCustomerCommand::Address_List_Delete, &DM::Address_List_Delete},
                              {"Address", KzCustomerCommand::Address_List_Save, &DM::Address_List_Save},
                              {"Address", KzCustomerCommand::Address_List_Cancel, &DM::Address_List_Cancel},
                              {"Other", KzCustomerCommand::SendMail, &DM::SendMail},
                              {"Other", KzCustomerCommand::SendNote, &DM::SendNote},
                              {"Other", KzCustomerCommand::OpenQQ, &DM::OpenQQ},
                              {"Other", KzCustomerCommand::OpenMSN, &DM::OpenMSN},
                          });
}

QAction *TAddress_ListDMForm::Action(const QString &name) const
{
    return m_commands.find(name);
}

void TAddress_ListDMForm::InitData()
{
    // Instance() compares this id with the logged-in user's to decide whether the book must be
    // loaded again.
    FLoadedUser_ID = DM_ClientForm->User_ID();
    Address_List_Type.setData(
        DM_DataAccessForm->GetData(QStringLiteral("Address_ListDM_GetType"), typeParams(), typeValues()));
    Address_List.setData(
        DM_DataAccessForm->GetData(QStringLiteral("Address_ListDM_GetList"), typeParams(), typeValues()));
}

void TAddress_ListDMForm::showDialog(const char *className)
{
    kzModuleDialogs().run(QString::fromLatin1(className), this, ListForm.widget());
}

// ---------------------------------------------------------------- selection

void TAddress_ListDMForm::filterEntriesTo(const QString &Lookup_ID)
{
    // Quotes in the id are doubled so that it stays one literal in the filter expression: the id
    // a'b gives Address_List_Type_ID='a''b'.
    QString literal = Lookup_ID;
    literal.replace(QLatin1Char('\''), QStringLiteral("''"));
    Address_List.setFilter(kListTypeID + QStringLiteral("='") + literal + QLatin1Char('\''));
    Address_List.setFiltered(true);
}

void TAddress_ListDMForm::TypeNodeSelected(const QString &Lookup_ID)
{
    // Set for the root too, so a selected root shows as true with an empty FSelectedType_ID. An id
    // that is not in the dataset ends in the same state, and the entry filter stays as it was.
    FTypeNodeSelected = true;
    FSelectedType_ID.clear();
    // The root keeps the entry list as it was.
    if (Lookup_ID.isEmpty())
        return;
    if (!Address_List_Type.Locate(kTypeID, Lookup_ID))
        return;
    FSelectedType_ID = Lookup_ID;
    // Unlike FSelectedType_ID, this outlives a move to the root. After selecting category A and
    // then the root, the grid still lists A's entries and Address_List_Add still files a new one
    // under A.
    FLastType_ID = Lookup_ID;
    filterEntriesTo(Lookup_ID);
}

void TAddress_ListDMForm::TypeNodesCleared()
{
    // The entry filter is not touched here; Instance() switches it off itself when the user
    // changes.
    FTypeNodeSelected = false;
    FSelectedType_ID.clear();
    FLastType_ID.clear();
}

// ---------------------------------------------------------------- categories

void TAddress_ListDMForm::Type_Add()
{
    // Key, kind and owner are set before the dialog opens. Type_Save reads the key and the owner
    // back for its duplicate check, and InitData finds the category again by its kind and owner.
    Address_List_Type.Append();
    Address_List_Type.FieldByName(kTypeID).setAsString(NewGUIDText());
    Address_List_Type.FieldByName(QStringLiteral("FieldName")).setAsString(QString::fromLatin1(TypeFieldName));
    Address_List_Type.FieldByName(QStringLiteral("FieldValue")).setAsString(DM_ClientForm->User_ID());
    showDialog(TypeEditDialog);
}

void TAddress_ListDMForm::Type_Edit()
{
    if (!FTypeNodeSelected || FSelectedType_ID.isEmpty())
        return;
    // The dialog works on the current row, and CreateTree's scan or another command may have moved
    // the cursor since the node was selected.
    if (!Address_List_Type.Locate(kTypeID, FSelectedType_ID))
        return;
    showDialog(TypeEditDialog);
}

void TAddress_ListDMForm::Type_Save()
{
    KzDataSet &type = Address_List_Type;
    // Posted before the checks, so a refused name leaves a posted row that has not been sent. On
    // the next attempt the dataset may no longer be in edit mode, hence the test.
    if (kzEditing(type))
        type.Post();
    // Trimmed for the test only: a name of blanks counts as empty, but a valid name is kept as
    // typed.
    const QString name = type.FieldByName(kEntry).AsString();
    if (name.trimmed().isEmpty()) {
        inform("Address_List_TypeEdit_Empty");
        throw KzSilentAbort();
    }
    // Looks for another category of the same owner with this name. The condition lookup_id<>
    // leaves out the row being saved, so an unchanged name does not clash with itself. The name
    // travels apart from the other values, as a quoted literal for &Entry.
    KzDataSet found;
    found.setData(DM_DataAccessForm->GetData(
        QStringLiteral("Address_ListDM_TypeIsExisted"),
        {QStringLiteral("fieldname"), QStringLiteral("fieldvalue"), QStringLiteral("lookup_id<>")},
        {QString::fromLatin1(TypeFieldName), type.FieldByName(QStringLiteral("FieldValue")).AsString(),
         type.FieldByName(kTypeID).AsString()},
        QStringLiteral("&Entry"), {TDM_ClientForm::QuotedLiteral(name)}));
    if (!found.IsEmpty()) {
        inform("Address_List_TypeEdit_Existed");
        throw KzSilentAbort();
    }
    // Read before the tree is rebuilt, because CreateTree scans this dataset and leaves it on
    // another row.
    const QString savedID = type.FieldByName(kTypeID).AsString();
    DM_DataAccessForm->UpdateData(QStringLiteral("Lookup"), QStringLiteral("Lookup_ID"), {&type}, QString());
    if (ListForm) {
        ListForm->CreateTree();
        ListForm->SelectTypeNode(savedID);
    } else {
        // The same two steps that CreateTree and SelectTypeNode trigger when the window is open.
        TypeNodesCleared();
        TypeNodeSelected(savedID);
    }
}

void TAddress_ListDMForm::Type_Cancel()
{
    // Cancel ends an edit still in progress; CancelUpdates also takes back a row that Type_Save
    // had posted before it refused the name.
    if (kzEditing(Address_List_Type))
        Address_List_Type.Cancel();
    Address_List_Type.CancelUpdates();
}

void TAddress_ListDMForm::Type_Delete()
{
    if (!FTypeNodeSelected)
        return;
    if (QueryMessage(kzUiText(QStringLiteral("Address_List_TypeDeleteQuestion"))) != KzClientMessages::Yes)
        return;
    // A copy, because FSelectedType_ID changes when the selection moves on at the end.
    const QString id = FSelectedType_ID;
    if (id.isEmpty() || !Address_List_Type.Locate(kTypeID, id))
        return; // the root
    // The category before it in the tree, where the selection goes.
    const int at = Address_List_Type.RecNo();
    QString previous;
    // Record numbers start at 1. With the category at 3, the id is read from row 2 and the cursor
    // goes back to 3, since Delete below acts on the current row. At 1 there is no earlier row,
    // and the empty id stands for the root.
    if (at > 1) {
        Address_List_Type.setRecNo(at - 1);
        previous = Address_List_Type.FieldByName(kTypeID).AsString();
        Address_List_Type.setRecNo(at);
    }

    // The loop deletes whatever the filter lets through, so the filter must be on this category
    // first, even if the grid already showed it. Each pass deletes the first remaining row until
    // none is left: three entries take three passes.
    filterEntriesTo(id);
    Address_List.DisableControls();
    while (!Address_List.IsEmpty()) {
        Address_List.First();
        Address_List.Delete();
    }
    Address_List.EnableControls();
    Address_List_Type.Delete();
    {
        const KzRestoreOnFailure onFailure([&] {
            // Nothing was deleted: the rows come back.
            Address_List_Type.CancelUpdates();
            Address_List.CancelUpdates();
        });
        // The tables, their key fields and the datasets are matched by position. Both go in one
        // call, so the category and its entries are sent together. The enclosing block ends the
        // guard before the tree is updated, so a later failure does not take back rows already
        // sent.
        DM_DataAccessForm->UpdateData(QStringLiteral("Lookup,Address_List"),
                                      QStringLiteral("Lookup_ID,Address_List_ID"), {&Address_List_Type, &Address_List},
                                      QString());
    }
    if (ListForm) {
        // The window selects the node before the removed one and reports it through
        // TypeNodeSelected, so previous is needed only in the other branch.
        ListForm->RemoveTypeNode(id);
    } else {
        FTypeNodeSelected = false;
        TypeNodeSelected(previous);
    }
}

// ---------------------------------------------------------------- entries

void TAddress_ListDMForm::Address_List_Add()
{
    // An entry needs a category to be filed under.
    if (Address_List_Type.IsEmpty())
        return;
    // The category last selected in the tree, else the last of the list.
    if (FLastType_ID.isEmpty() || !Address_List_Type.Locate(kTypeID, FLastType_ID))
        Address_List_Type.Last();
    // Read after the cursor has settled. FLastType_ID can name a category deleted since; Locate
    // then fails and the last category is used.
    const QString typeID = Address_List_Type.FieldByName(kTypeID).AsString();
    Address_List.Append();
    Address_List.FieldByName(kListID).setAsString(NewGUIDText());
    Address_List.FieldByName(QStringLiteral("User_ID")).setAsString(DM_ClientForm->User_ID());
    Address_List.FieldByName(kListTypeID).setAsString(typeID);
    showDialog(EntryEditDialog);
}

void TAddress_ListDMForm::Address_List_Edit()
{
    if (Address_List.IsEmpty())
        return;
    showDialog(EntryEditDialog);
}

void TAddress_ListDMForm::Address_List_Delete()
{
    if (Address_List.IsEmpty())
        return;
    if (QueryMessage(kzUiText(QStringLiteral("Address_List_DeleteQuestion"))) != KzClientMessages::Yes)
        return;
    // Only a local change until UpdateData succeeds; if that fails, the guard brings the row back.
    Address_List.Delete();
    const KzRestoreOnFailure onFailure([&] { Address_List.CancelUpdates(); });
    DM_DataAccessForm->UpdateData(QStringLiteral("Address_List"), QStringLiteral("Address_List_ID"), {&Address_List},
                                  QString());
}

bool TAddress_ListDMForm::textsFitTheirColumns()
{
    for (int i = 0; i < Address_List.FieldCount(); ++i) {
        const KzField &field = Address_List.Fields(i);
        // Only text fields with a declared length are checked. With a size of 50, a text of 50
        // passes and one of 51 is refused.
        if (field.DataType() != KzFieldType::String || field.Size() <= 0)
            continue;
        if (field.AsString().size() <= field.Size())
            continue;
        // The field's name is also the key of its caption, so the message shows the caption the
        // grid uses, then the limit. The check stops at the first text that is too long.
        KzClientMessages::showInformation(kzUiText(QStringLiteral("Address_List_TooLong"))
                                              .arg(kzUiText(field.FieldName()), QString::number(field.Size())));
        return false;
    }
    return true;
}

bool TAddress_ListDMForm::CheckAddress_List()
{
    const QString name = Address_List.FieldByName(kName).AsString();
    if (name.trimmed().isEmpty()) {
        inform("Address_List_Empty");
        return false;
    }
    if (!textsFitTheirColumns())
        return false;
    // The query comes after the local checks, so an empty or overlong entry is refused without it.
    // It looks for the same name among this user's other entries; the entry's own id is excluded,
    // so it can be saved again under its name.
    KzDataSet found;
    found.setData(
        DM_DataAccessForm->GetData(QStringLiteral("Address_ListDM_IsExisted"),
                                   {kName, QStringLiteral("Address_List_ID<>"), QStringLiteral("User_ID")},
                                   {name, Address_List.FieldByName(kListID).AsString(), DM_ClientForm->User_ID()}));
    if (!found.IsEmpty()) {
        inform("Address_List_Existed");
        return false;
    }
    return true;
}

void TAddress_ListDMForm::Address_List_Save()
{
    // The check has already told the user the reason, so the exception only stops the save.
    if (!CheckAddress_List())
        throw KzSilentAbort();
    DM_DataAccessForm->UpdateData(QStringLiteral("Address_List"), QStringLiteral("Address_List_ID"), {&Address_List},
                                  QString());
}

void TAddress_ListDMForm::Address_List_Cancel()
{
    if (kzEditing(Address_List))
        Address_List.Cancel();
    Address_List.CancelUpdates();
}

// ---------------------------------------------------------------- messages

QStringList TAddress_ListDMForm::MailRecipients(const QVariantList &MailCells)
{
    // The CR LF pair stands first so that it counts as one break instead of two.
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));
    QStringList recipients;
    for (const QVariant &cell : MailCells) {
        if (!cell.isValid() || cell.isNull())
            continue;
        // One cell may hold several addresses, one to a line. Duplicates are kept.
        for (const QString &line : cell.toString().split(lineBreak)) {
            const QString address = line.trimmed();
            if (!address.isEmpty() && IsEmailAddress(address))
                recipients << address;
        }
    }
    return recipients;
}

QVariantList TAddress_ListDMForm::selectedMailCells() const
{
    // With the window open, the rows selected in the grid count; without it, the dataset's current
    // row is the only source.
    if (ListForm)
        return ListForm->SelectedMailCells();
    if (Address_List.IsEmpty())
        return {};
    return {Address_List.FieldByName(QStringLiteral("Address_List_Mail")).Value()};
}

void TAddress_ListDMForm::SendMail()
{
    const QStringList recipients = MailRecipients(selectedMailCells());
    if (recipients.isEmpty()) {
        inform("Address_List__EMailNoFound");
        return;
    }
    KzMessagingFace::get().CreateByMailAddress(recipients);
}

void TAddress_ListDMForm::SendNote()
{
    // The empty list is tested first, as there is no row to read a number from. What is passed on
    // below is the entry's id, not the number.
    if (Address_List.IsEmpty()
        || Address_List.FieldByName(QStringLiteral("Address_List_Mobile")).AsString().isEmpty()) {
        inform("Address_List__MobileNoFound");
        return;
    }
    KzMessagingFace::get().CreateByAddress_List_ID(Address_List.FieldByName(kListID).AsString());
}

void TAddress_ListDMForm::OpenQQ()
{
    if (Address_List.IsEmpty())
        return;
    // The field itself is handed over, so the dataset must stand on a row; the test above ensures
    // that.
    DM_ClientForm->OpenQQ(Address_List.FieldByName(QStringLiteral("Address_List_OICQ")));
}

void TAddress_ListDMForm::OpenMSN()
{
    if (Address_List.IsEmpty())
        return;
    DM_ClientForm->OpenMSN(Address_List.FieldByName(QStringLiteral("Address_List_MSN")));
}
