/*
 * Edits one bulletin and chooses its recipients. Title, text and the right-hand grid are bound
 * directly to the sets of TBulletinDMForm, so changes land there as pending ones; only the
 * left-hand list of users to pick from belongs to the dialog. The arrow buttons turn selections
 * into user ids, from which recipient rows are added or deleted. DoAction checks the input and has
 * the module store bulletin and recipients together, while CancelAction has it drop what is
 * pending. The module must already have its row in edit or insert state when the dialog opens, or
 * DoAction starts the edit itself.
 */
#include "client/office/BulletinEdit.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "client/core/DM_Client.h"
#include "client/core/DM_DataAccess.h"
#include "client/core/KzDataSource.h"
#include "client/core/KzUiText.h"
#include "client/office/BulletinDM.h"
#include "client/widgets/KzCommand.h"
#include "client/widgets/KzFieldBinding.h"
#include "client/widgets/KzGrid.h"
#include "common/dataset/KzField.h"
#include "common/types/KzError.h"
#include "common/util/KzUtils.h"

namespace {

QPushButton *button(QWidget *owner, const char *name, const QString &caption)
{
    auto *b = new QPushButton(caption, owner);
    b->setObjectName(QString::fromLatin1(name));
    return b;
}

} // namespace

TBulletinEditForm::TBulletinEditForm(TBulletinDMForm *dm, QWidget *AOwner) : TSetForm(AOwner), DM(dm)
{
    setObjectName(QStringLiteral("BulletinEditForm"));
    SourceDataSource = new KzDataSource(&SourceDataSet, this);

    auto *layout = new QVBoxLayout(this);
    auto *upper = new QGridLayout;
    auto *label1 = new QLabel(this);
    label1->setObjectName(QStringLiteral("KzLabel1"));
    KzDBEdit1 = new QLineEdit(this);
    KzDBEdit1->setObjectName(QStringLiteral("KzDBEdit1"));
    // Limits the title to 200 characters; the line edit accepts no more.
    KzDBEdit1->setMaxLength(200);
    auto *label2 = new QLabel(this);
    label2->setObjectName(QStringLiteral("KzLabel2"));
    KzDBMemo1 = new QPlainTextEdit(this);
    KzDBMemo1->setObjectName(QStringLiteral("KzDBMemo1"));
    upper->addWidget(label1, 0, 0);
    upper->addWidget(KzDBEdit1, 0, 1);
    upper->addWidget(label2, 1, 0, Qt::AlignTop);
    upper->addWidget(KzDBMemo1, 1, 1);
    // Spare height is shared 2 to 3 between the bulletin and the recipients. The label and the
    // button row have no stretch and keep their own height.
    layout->addLayout(upper, 2);
    auto *label3 = new QLabel(this);
    label3->setObjectName(QStringLiteral("KzLabel3"));
    layout->addWidget(label3);

    auto *readers = new QHBoxLayout;
    KzGrid1 = new TKzGrid(this);
    KzGrid1->setObjectName(QStringLiteral("KzGrid1"));
    KzGrid1->addColumn(QStringLiteral("DepartmentName"), QString(), KzGridEditor::Text,
                       QStringLiteral("Grid_DepartmentName"));
    KzGrid1->addColumn(QStringLiteral("User_Name"), QString(), KzGridEditor::Text, QStringLiteral("Grid_User_Name"));
    KzGrid2 = new TKzGrid(this);
    KzGrid2->setObjectName(QStringLiteral("KzGrid2"));
    KzGrid2->addColumn(QStringLiteral("DepartmentName"), QString(), KzGridEditor::Text,
                       QStringLiteral("Grid_DepartmentNameQuery"));
    KzGrid2->addColumn(QStringLiteral("User_Name"), QString(), KzGridEditor::Text,
                       QStringLiteral("Grid_User_NameQuery"));
    // Rows are only picked here, never typed into. Multiple selection lets one press of an arrow
    // move several users.
    for (TKzGrid *grid : {KzGrid1, KzGrid2}) {
        grid->setAllReadOnly(true);
        grid->setCellSelect(false);
        grid->setMultiSelect(true);
        grid->setNavigatorVisible(false);
    }
    auto *middle = new QVBoxLayout;
    SpeedButton1 = button(this, "SpeedButton1", QStringLiteral(">"));
    SpeedButton2 = button(this, "SpeedButton2", QStringLiteral(">>"));
    SpeedButton3 = button(this, "SpeedButton3", QStringLiteral("<"));
    SpeedButton4 = button(this, "SpeedButton4", QStringLiteral("<<"));
    // The stretch above and the one below keep the four arrows in the middle of the grids' height.
    middle->addStretch();
    for (QPushButton *b : {SpeedButton1, SpeedButton2, SpeedButton3, SpeedButton4})
        middle->addWidget(b);
    middle->addStretch();
    readers->addWidget(KzGrid1, 1);
    readers->addLayout(middle);
    readers->addWidget(KzGrid2, 1);
    layout->addLayout(readers, 3);

    auto *buttons = new QHBoxLayout;
    KzButton1 = button(this, "KzButton1", QString());
    KzButton2 = button(this, "KzButton2", QString());
    buttons->addStretch();
    buttons->addWidget(KzButton1);
    buttons->addWidget(KzButton2);
    layout->addLayout(buttons);

    connect(SpeedButton1, &QPushButton::clicked, this, [this] { kzRunCommand([this] { SpeedButton1Click(); }); });
    connect(SpeedButton2, &QPushButton::clicked, this, [this] { kzRunCommand([this] { AddAllReaders(); }); });
    connect(SpeedButton3, &QPushButton::clicked, this, [this] { kzRunCommand([this] { SpeedButton3Click(); }); });
    connect(SpeedButton4, &QPushButton::clicked, this, [this] { kzRunCommand([this] { RemoveAllReaders(); }); });
    connect(KzButton1, &QPushButton::clicked, this, [this] { kzRunCommand([this] { DoAction(); }); });
    // Closes without undoing anything at this point; dropping the pending changes is the work of
    // CancelAction.
    connect(KzButton2, &QPushButton::clicked, this, [this] { reject(); });
    resize(640, 560);

    if (DM) {
        new KzFieldBinding(KzDBEdit1, DM->BulletinDataSource, QStringLiteral("Bulletin_Title"));
        new KzFieldBinding(KzDBMemo1, DM->BulletinDataSource, QStringLiteral("Bulletin_Text"));
        // The module's filter applies here too, so the grid shows the recipients of the bulletin
        // being edited and no others.
        KzGrid2->setDataSource(DM->Bulletin_ListDataSource);
    }
    KzGrid1->setDataSource(SourceDataSource);
    // Comes after the widgets are built, because InitUI finds the labels by object name and uses
    // the result unchecked.
    InitUI();
    InitData();
}

void TBulletinEditForm::InitUI()
{
    TSetForm::InitUI();
    setWindowTitle(kzUiText("BulletinEdit_Caption"));
    findChild<QLabel *>(QStringLiteral("KzLabel1"))->setText(kzUiText("Bulletin_Title"));
    findChild<QLabel *>(QStringLiteral("KzLabel2"))->setText(kzUiText("Bulletin_Text"));
    findChild<QLabel *>(QStringLiteral("KzLabel3"))->setText(kzUiText("BulletinEdit_SelectList"));
    KzGrid1->setColumnCaption(QStringLiteral("Grid_DepartmentName"), kzUiText("BulletinEdit_Department"));
    KzGrid1->setColumnCaption(QStringLiteral("Grid_User_Name"), kzUiText("BulletinEdit_User_Name"));
    KzGrid2->setColumnCaption(QStringLiteral("Grid_DepartmentNameQuery"), kzUiText("BulletinEdit_Department"));
    KzGrid2->setColumnCaption(QStringLiteral("Grid_User_NameQuery"), kzUiText("BulletinEdit_User_Name"));
    KzButton1->setText(kzUiText("BulletinEdit_OK"));
    KzButton2->setText(kzUiText("BulletinEdit_Cancel"));
}

// Fills the list of users to choose from. It is separate from the recipients, and adding a reader
// copies values out of it without changing it.
void TBulletinEditForm::InitData()
{
    TSetForm::InitData();
    SourceDataSet.setData(DM_DataAccessForm->GetData(QStringLiteral("BulletinDM_GetUserList"), {}, {}));
}

// Adds the user in the given source row as an unread recipient of the current bulletin. The row is
// posted only to the module's set and reaches storage when DoAction saves.
void TBulletinEditForm::addReader(int sourceRow)
{
    const int id = SourceDataSet.fieldIndex(QStringLiteral("User_ID"));
    const int name = SourceDataSet.fieldIndex(QStringLiteral("User_Name"));
    const int department = SourceDataSet.fieldIndex(QStringLiteral("DepartmentName"));
    const QString userId = SourceDataSet.valueAt(sourceRow, id).toString();
    // Readers() is read anew on each call, so a user added a moment earlier in the same run counts
    // too. For example, with A already a recipient, >> over A, B and C adds only B and C.
    if (userId.isEmpty() || Readers().contains(userId))
        return; // a reader once
    KzDataSet &list = DM->Bulletin_ListDataSet;
    list.Append();
    list.FieldByName(QStringLiteral("Bulletin_List_ID")).setAsString(NewGUIDText());
    // During an add this is the key made for the new bulletin, the same one the filter uses, so
    // the new recipient shows up in the grid at once.
    list.FieldByName(QStringLiteral("Bulletin_ID")).setAsString(DM->CurrentBulletin_ID());
    list.FieldByName(QStringLiteral("User_ID")).setAsString(userId);
    list.FieldByName(QStringLiteral("User_Name")).setValue(SourceDataSet.valueAt(sourceRow, name));
    list.FieldByName(QStringLiteral("DepartmentName")).setValue(SourceDataSet.valueAt(sourceRow, department));
    list.FieldByName(QStringLiteral("Bulletin_List_Readed")).setValue(false);
    list.Post();
}

// Adds the users with these ids. An id that is not in the source list is passed over, and the
// search for one id stops at its first match.
void TBulletinEditForm::AddReaders(const QStringList &userIds)
{
    const int id = SourceDataSet.fieldIndex(QStringLiteral("User_ID"));
    for (const QString &userId : userIds)
        for (int row = 0; row < SourceDataSet.RecordCount(); ++row)
            if (SourceDataSet.valueAt(row, id).toString() == userId) {
                addReader(row);
                break;
            }
}

void TBulletinEditForm::AddAllReaders()
{
    for (int row = 0; row < SourceDataSet.RecordCount(); ++row)
        addReader(row);
}

void TBulletinEditForm::SpeedButton1Click()
{
    QStringList ids;
    for (const QVariant &v : KzGrid1->selectedValues(QStringLiteral("User_ID")))
        ids << v.toString();
    AddReaders(ids);
}

// The ids are copied out before anything is removed, as deleting rows changes the grid the
// selection lives in.
void TBulletinEditForm::SpeedButton3Click()
{
    QStringList ids;
    for (const QVariant &v : KzGrid2->selectedValues(QStringLiteral("User_ID")))
        ids << v.toString();
    RemoveReaders(ids);
}

// Deletes the recipients with these ids, except the author. Ids that are not in the list are
// skipped.
void TBulletinEditForm::RemoveReaders(const QStringList &userIds)
{
    KzDataSet &list = DM->Bulletin_ListDataSet;
    const QString author = DM->BulletinDataSet.FieldByName(QStringLiteral("User_Name")).AsString();
    for (const QString &userId : userIds) {
        // Locate also moves the list to the row it finds; the name check and the Delete below work
        // on that row.
        if (!list.Locate(QStringLiteral("User_ID"), userId))
            continue;
        // The author's own row stays.
        if (!author.isEmpty() && list.FieldByName(QStringLiteral("User_Name")).AsString() == author)
            continue;
        list.Delete();
    }
}

// Readers() returns a copy of the ids, so the list can shrink during the loop. With the author A
// and the recipients A, B and C, B and C are deleted and A stays.
void TBulletinEditForm::RemoveAllReaders()
{
    RemoveReaders(Readers());
}

// The user ids in the filtered list, so only recipients of the current bulletin are counted.
QStringList TBulletinEditForm::Readers() const
{
    QStringList ids;
    const KzDataSet &list = DM->Bulletin_ListDataSet;
    const int id = list.fieldIndex(QStringLiteral("User_ID"));
    for (int row = 0; row < list.RecordCount(); ++row)
        ids << list.valueAt(row, id).toString();
    return ids;
}

// Checks, stores and closes. An exception from the check or the save skips accept(), so the dialog
// stays open with the input still in it.
void TBulletinEditForm::DoAction()
{
    KzDataSet &bulletin = DM->BulletinDataSet;
    const QString title = KzDBEdit1->text().trimmed();
    // Only refused when title and text are both blank; either one is enough. The check comes
    // before any change to the data.
    if (title.isEmpty() && KzDBMemo1->toPlainText().trimmed().isEmpty())
        throw KzError(kzUiText("BulletinEdit_IsEmpty"));
    // After an add or edit the row is already open. A save that failed may have closed it, since
    // Bulletin_SaveExecute calls CheckBrowseMode before it sends, so a second OK has to open it
    // again.
    if (bulletin.State() == KzDataSetState::Browse)
        bulletin.Edit();
    // The box shows what is stored: the title without blanks around it.
    KzDBEdit1->setText(title);
    // Written to the field directly, so the stored title does not depend on when the binding
    // passes the box's text on. "  News " is stored as "News".
    bulletin.FieldByName(QStringLiteral("Bulletin_Title")).setAsString(title);
    DM->Bulletin_SaveExecute();
    m_saved = true;
    accept();
}

void TBulletinEditForm::CancelAction()
{
    // Whatever closed the dialog: what OK did not save is undone.
    if (m_closing || !DM)
        return;
    // Keeps a second call from starting another undo while this one is still running.
    m_closing = true;
    DM->Bulletin_CancelExecute();
    m_closing = false;
}
