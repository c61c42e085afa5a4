/*
 * Lets a user choose whom a folder is shared with and under which rights, and stores the choice as
 * share rows. CreateByFolderID drives it: it creates the dialog, loads the users and the folder's
 * rows into the module's two data sets, runs the dialog and reads the rights back. The move
 * buttons change only TargetDataSet in memory and then refill both lists from the data sets. OK
 * alone writes to the database, through UpdateFolder, which brings a freshly read copy of the
 * stored rows in line with the edited ones. The folder id must be set before users are added, as
 * their rows take it from the module.
 */
#include "client/office/DocumentManager_ShareFolder.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSet>
#include <QVBoxLayout>

#include "client/core/DM_Client.h"
#include "client/core/DM_DataAccess.h"
#include "client/core/KzClientMessages.h"
#include "client/core/KzUiText.h"
#include "client/core/KzUnitOfWork.h"
#include "client/widgets/KzCommand.h"
#include "common/dataset/KzDataSetRoutines.h"
#include "common/dataset/KzField.h"
#include "common/util/KzUtils.h"

namespace {

// One runner serves every dialog. It starts out empty, and an empty one means the modal loop.
TDocumentManager_ShareFolderForm::Runner &documentManagerShareFolderRunner()
{
    static TDocumentManager_ShareFolderForm::Runner r;
    return r;
}

} // namespace

// ---- the data module

TDocumentManager_ShareFolderDMForm::TDocumentManager_ShareFolderDMForm(QObject *owner) : TDM_RootForm(owner)
{
}

void TDocumentManager_ShareFolderDMForm::InitData()
{
    SourceDataSet.CopyFrom(DM_ClientForm->UserList(), false);
    // The deletion acts on the current row, so it may run only when Locate has moved onto the
    // signed-in user; otherwise some other user would drop out of the list.
    if (SourceDataSet.Locate(QStringLiteral("User_ID"), DM_ClientForm->User_ID()))
        SourceDataSet.DeleteUnlogged();
    SourceDataSet.First();
}

// Replaces the target rows, so unsaved changes for an earlier folder are gone. The id is kept
// because both the rows added later and the re-read in UpdateFolder depend on it.
void TDocumentManager_ShareFolderDMForm::setFolder_ID(const QString &id)
{
    FFolder_ID = id;
    TargetDataSet.setData(DM_DataAccessForm->GetData(QStringLiteral("DocumentManager_ShareFolderDM_GetUserList"),
                                                     {QStringLiteral("Folder_ID")}, {id}));
}

// Gives all listed users the same rights and matches stored rows to them by user, not by row id.
// With A and B stored, and B and C listed with 3 (read and new), A's row is deleted, B's is set to
// 3 and C gets a new row.
bool TDocumentManager_ShareFolderDMForm::UpdateFolder(int shareType)
{
    TargetDataSet.CheckBrowseMode();
    for (TargetDataSet.First(); !TargetDataSet.Eof(); TargetDataSet.Next()) {
        TargetDataSet.Edit();
        TargetDataSet.FieldByName(QStringLiteral("ShareType")).setValue(shareType);
        TargetDataSet.Post();
    }
    TargetDataSet.First();
    // An empty list passes even with no right: that is how sharing ends, since every stored row is
    // then deleted below. By this point the listed rows already carry the 0, also when the dialog
    // stays open.
    if (!TargetDataSet.IsEmpty() && shareType == 0) {
        KzClientMessages::showError(kzUiText("DocumentManager_ShareFolderIsEmpty"));
        return false;
    }
    // The share rows as stored, brought to the list: removed users deleted,
    // new ones inserted, every row with the one right set.
    KzDataSet stored;
    stored.setData(DM_DataAccessForm->GetData(QStringLiteral("DocumentManager_ShareFolderDM_GetShareRows"),
                                              {QStringLiteral("Folder_ID")}, {FFolder_ID}));
    QSet<QString> wanted;
    for (TargetDataSet.First(); !TargetDataSet.Eof(); TargetDataSet.Next())
        wanted.insert(kzFieldText(TargetDataSet, "User_ID"));
    // Row ids first: deleting the last row moves back onto the one before.
    QList<QPair<QString, QString>> storedRows;
    for (stored.First(); !stored.Eof(); stored.Next())
        storedRows.append({kzFieldText(stored, "Document_ShareInfo_ID"), kzFieldText(stored, "User_ID")});
    // Users whose stored row has been kept. A second stored row of the same user finds the name
    // here and is deleted, which leaves one row per user.
    QSet<QString> have;
    for (const auto &[rowId, user] : std::as_const(storedRows)) {
        // Each deletion moves the cursor, so every step finds its row again by id instead of
        // relying on the position.
        if (!stored.Locate(QStringLiteral("Document_ShareInfo_ID"), rowId))
            continue;
        if (!wanted.contains(user) || have.contains(user)) {
            stored.Delete();
            continue;
        }
        have.insert(user);
        stored.Edit();
        stored.FieldByName(QStringLiteral("ShareType")).setValue(shareType);
        stored.Post();
    }
    for (TargetDataSet.First(); !TargetDataSet.Eof(); TargetDataSet.Next()) {
        const QString user = kzFieldText(TargetDataSet, "User_ID");
        // Skips the users whose stored row was updated above, and through the insert at the end of
        // the loop also a user listed twice.
        if (have.contains(user))
            continue;
        stored.Append();
        stored.FieldByName(QStringLiteral("Document_ShareInfo_ID")).setValue(NewGUIDText());
        stored.FieldByName(QStringLiteral("Folder_ID")).setValue(FFolder_ID);
        stored.FieldByName(QStringLiteral("User_ID")).setValue(user);
        stored.FieldByName(QStringLiteral("ShareType")).setValue(shareType);
        stored.Post();
        have.insert(user);
    }
    // An exception from UpdateData leaves the method before the commit and before the target's
    // change log is merged, so the target set still counts its changes as unsaved.
    KzUnitOfWork work(*DM_DataAccessForm);
    DM_DataAccessForm->UpdateData(QStringLiteral("Document_ShareInfo"), QStringLiteral("Document_ShareInfo_ID"),
                                  {&stored}, QStringLiteral("Document_ShareInfo"));
    work.commit();
    TargetDataSet.MergeChangeLog();
    return true;
}

// ---- the dialog

TDocumentManager_ShareFolderForm::TDocumentManager_ShareFolderForm(QWidget *AOwner) : TRootForm(AOwner)
{
    setObjectName(QStringLiteral("DocumentManager_ShareFolderForm"));
    // Fills DM, through which the lists and the buttons reach the data; it has to be there before
    // any of them is used.
    DM_ClientForm->GetDataModule(QStringLiteral("DocumentManager_ShareFolderDMForm"), DM);

    KzGrid1 = new QListWidget(this);
    KzGrid1->setObjectName(QStringLiteral("KzGrid1"));
    KzGrid1->setSelectionMode(QAbstractItemView::ExtendedSelection);
    KzGrid2 = new QListWidget(this);
    KzGrid2->setObjectName(QStringLiteral("KzGrid2"));
    KzGrid2->setSelectionMode(QAbstractItemView::ExtendedSelection);

    auto *moves = new QVBoxLayout;
    moves->addStretch(1);
    // The order here is the order on screen, top to bottom, which is why KzButton4 comes before
    // KzButton3.
    const struct
    {
        const char *name, *caption;
        void (TDocumentManager_ShareFolderForm::*slot)();
    } buttons[] = {
        {"KzButton1", ">", &TDocumentManager_ShareFolderForm::AddSelected},
        {"KzButton2", ">>", &TDocumentManager_ShareFolderForm::AddAll},
        {"KzButton4", "<", &TDocumentManager_ShareFolderForm::RemoveSelected},
        {"KzButton3", "<<", &TDocumentManager_ShareFolderForm::RemoveAll},
    };
    for (const auto &b : buttons) {
        auto *button = new QPushButton(QString::fromLatin1(b.caption), this);
        button->setObjectName(QString::fromLatin1(b.name));
        // The slot is captured by value: the table is a local of the constructor and no longer
        // exists when a click comes.
        connect(button, &QPushButton::clicked, this, [this, slot = b.slot] { (this->*slot)(); });
        moves->addWidget(button);
    }
    moves->addStretch(1);

    auto *lists = new QHBoxLayout;
    lists->addWidget(KzGrid1, 1);
    lists->addLayout(moves);
    lists->addWidget(KzGrid2, 1);

    auto *KzRadioGroup1 = new QGroupBox(this);
    KzRadioGroup1->setObjectName(QStringLiteral("KzRadioGroup1"));
    auto *boxes = new QHBoxLayout(KzRadioGroup1);
    CheckBox_ReadOnly = new QCheckBox(KzRadioGroup1);
    CheckBox_New = new QCheckBox(KzRadioGroup1);
    CheckBox_Edit = new QCheckBox(KzRadioGroup1);
    CheckBox_Delete = new QCheckBox(KzRadioGroup1);
    CheckBox_ReadOnly->setObjectName(QStringLiteral("CheckBox_ReadOnly"));
    CheckBox_New->setObjectName(QStringLiteral("CheckBox_New"));
    CheckBox_Edit->setObjectName(QStringLiteral("CheckBox_Edit"));
    CheckBox_Delete->setObjectName(QStringLiteral("CheckBox_Delete"));
    for (QCheckBox *box : {CheckBox_ReadOnly, CheckBox_New, CheckBox_Edit, CheckBox_Delete})
        boxes->addWidget(box);
    // New, edit and delete need reading; without reading none of them.
    for (QCheckBox *box : {CheckBox_New, CheckBox_Edit, CheckBox_Delete})
        connect(box, &QCheckBox::toggled, this, [this](bool on) {
            // Ticking edit while reading is off ticks reading too. The handler of reading acts
            // only on unticking, so the two do not call each other in a circle.
            if (on)
                CheckBox_ReadOnly->setChecked(true);
        });
    connect(CheckBox_ReadOnly, &QCheckBox::toggled, this, [this](bool on) {
        if (!on)
            for (QCheckBox *box : {CheckBox_New, CheckBox_Edit, CheckBox_Delete})
                box->setChecked(false);
    });

    KzButton5 = new QPushButton(this);
    KzButton5->setObjectName(QStringLiteral("KzButton5"));
    KzButton6 = new QPushButton(this);
    KzButton6->setObjectName(QStringLiteral("KzButton6"));
    connect(KzButton5, &QPushButton::clicked, this, [this] { kzRunCommand([this] { KzButton5Click(); }); });
    connect(KzButton6, &QPushButton::clicked, this, [this] { KzButton6Click(); });
    auto *okRow = new QHBoxLayout;
    okRow->addStretch(1);
    okRow->addWidget(KzButton5);
    okRow->addWidget(KzButton6);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(lists, 1);
    layout->addWidget(KzRadioGroup1);
    layout->addLayout(okRow);
    resize(560, 420);
    // Comes last because it looks up the group box by its object name and sets texts on boxes and
    // buttons that must exist by then.
    InitUI();
}

void TDocumentManager_ShareFolderForm::InitUI()
{
    TRootForm::InitUI();
    setWindowTitle(kzUiText("DocumentManager_ShareFolderCaption"));
    findChild<QGroupBox *>(QStringLiteral("KzRadioGroup1"))
        ->setTitle(kzUiText("DocumentManager_ShareFolderDescription"));
    CheckBox_ReadOnly->setText(kzUiText("DocumentManager_ShareFolderReadOnly"));
    CheckBox_New->setText(kzUiText("DocumentManager_ShareFolderNew"));
    CheckBox_Edit->setText(kzUiText("DocumentManager_ShareFolderEdit"));
    CheckBox_Delete->setText(kzUiText("DocumentManager_ShareFolderDelete"));
    KzButton5->setText(kzUiText("DocumentManager_ShareFolderOK"));
    KzButton6->setText(kzUiText("DocumentManager_ShareFolderCancel"));
}

// Adds up the bits of the ticked boxes: reading and edit give 1 | 4 = 5.
int TDocumentManager_ShareFolderForm::ShareType() const
{
    return (CheckBox_ReadOnly->isChecked() ? frRead : 0) | (CheckBox_New->isChecked() ? frNew : 0)
        | (CheckBox_Edit->isChecked() ? frWrite : 0) | (CheckBox_Delete->isChecked() ? frDelete : 0);
}

// The reverse of ShareType: 5 ticks reading and edit. A value that has another right but not
// reading, such as 4, ends up as 5, because ticking edit ticks reading through its handler.
void TDocumentManager_ShareFolderForm::setShareType(int value)
{
    // Reading first: its unchecking would clear the others.
    CheckBox_ReadOnly->setChecked(value & frRead);
    CheckBox_New->setChecked(value & frNew);
    CheckBox_Edit->setChecked(value & frWrite);
    CheckBox_Delete->setChecked(value & frDelete);
}

// Rebuilds both lists from the data sets, which drops the selections and moves both cursors to the
// end. The user id travels in the item's UserRole, as the caption holds only the name. Users
// already on the right stay on the left as well.
void TDocumentManager_ShareFolderForm::showLists()
{
    KzGrid1->clear();
    KzDataSet &source = DM->SourceDataSet;
    for (source.First(); !source.Eof(); source.Next()) {
        auto *item = new QListWidgetItem(kzFieldText(source, "User_Name"), KzGrid1);
        item->setData(Qt::UserRole, kzFieldText(source, "User_ID"));
    }
    KzGrid2->clear();
    KzDataSet &target = DM->TargetDataSet;
    for (target.First(); !target.Eof(); target.Next()) {
        auto *item = new QListWidgetItem(kzFieldText(target, "User_Name"), KzGrid2);
        item->setData(Qt::UserRole, kzFieldText(target, "User_ID"));
    }
}

void TDocumentManager_ShareFolderForm::addUser(const QString &User_ID, const QString &User_Name)
{
    KzDataSet &target = DM->TargetDataSet;
    // Keeps a user from being listed twice, so the callers may pass users who are already on the
    // right.
    if (target.Locate(QStringLiteral("User_ID"), User_ID))
        return;
    target.Append();
    target.FieldByName(QStringLiteral("Document_ShareInfo_ID")).setValue(NewGUIDText());
    target.FieldByName(QStringLiteral("Folder_ID")).setValue(DM->Folder_ID());
    target.FieldByName(QStringLiteral("User_ID")).setValue(User_ID);
    target.FieldByName(QStringLiteral("User_Name")).setValue(User_Name);
    // OK overwrites this in every row; it counts only when the dialog is left otherwise and
    // CreateByFolderID reads the first row.
    target.FieldByName(QStringLiteral("ShareType")).setValue(ShareType());
    target.Post();
}

void TDocumentManager_ShareFolderForm::AddSelected()
{
    // The widget items stay valid through the loop, since addUser touches only the data set;
    // showLists frees them afterwards.
    for (QListWidgetItem *item : KzGrid1->selectedItems())
        addUser(item->data(Qt::UserRole).toString(), item->text());
    showLists();
}

void TDocumentManager_ShareFolderForm::AddAll()
{
    for (int i = 0; i < KzGrid1->count(); ++i)
        addUser(KzGrid1->item(i)->data(Qt::UserRole).toString(), KzGrid1->item(i)->text());
    showLists();
}

void TDocumentManager_ShareFolderForm::RemoveSelected()
{
    // Delete acts on the current row, hence the Locate before each one.
    for (QListWidgetItem *item : KzGrid2->selectedItems())
        if (DM->TargetDataSet.Locate(QStringLiteral("User_ID"), item->data(Qt::UserRole)))
            DM->TargetDataSet.Delete();
    showLists();
}

void TDocumentManager_ShareFolderForm::RemoveAll()
{
    KzDataSet &target = DM->TargetDataSet;
    target.First();
    // No Next is needed: after each deletion the cursor stands on a remaining row, until none is
    // left.
    while (!target.IsEmpty())
        target.Delete();
    showLists();
}

void TDocumentManager_ShareFolderForm::KzButton5Click()
{
    // When UpdateFolder refuses, the dialog stays open so that the rights can be corrected.
    if (DM->UpdateFolder(ShareType()))
        accept();
}

void TDocumentManager_ShareFolderForm::KzButton6Click()
{
    reject();
}

// Passing an empty function brings the modal loop back.
void TDocumentManager_ShareFolderForm::setRunner(Runner r)
{
    documentManagerShareFolderRunner() = std::move(r);
}

TFolderRights TDocumentManager_ShareFolderForm::CreateByFolderID(const QString &AFolder_ID, QWidget *owner)
{
    auto *dialog = CreateForm<TDocumentManager_ShareFolderForm>(owner);
    dialog->DM->InitData();
    dialog->DM->setFolder_ID(AFolder_ID);
    KzDataSet &target = dialog->DM->TargetDataSet;
    target.First();
    // The first row speaks for all, as UpdateFolder gives every row the same rights. A folder not
    // shared yet starts with reading ticked.
    dialog->setShareType(target.Eof() ? frRead : target.FieldByName(QStringLiteral("ShareType")).Value().toInt());
    dialog->showLists();
    if (documentManagerShareFolderRunner())
        documentManagerShareFolderRunner()(*dialog);
    else
        dialog->exec();
    // As the list holds it now: after Cancel, its unsaved state.
    target.First();
    // GetFolderRights keeps the low four bits, so a stored 21 gives 21 & 15 = 5.
    const TFolderRights rights = target.Eof() ? 0
                                              : TDocumentManagerTemplateDMForm::GetFolderRights(
                                                  target.FieldByName(QStringLiteral("ShareType")).Value().toInt());
    delete dialog;
    return rights;
}
