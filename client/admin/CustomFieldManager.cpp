/*
 * Edits the client's UI texts in a working copy, ClientDataSet1, taken from
 * DM_DataAccessForm->FCustomField. Selecting a tree node turns the area's key list into a filter
 * on that one copy, so edits made in several areas collect there and are saved together.
 * ApplyClick writes the copy to the lookup table, reloads the client's texts, raises the
 * CustomDate counter and then runs InitUI on the open windows, this one included. InitUI rebuilds
 * the tree, so node pointers do not survive it. The constructor loads the copy before it selects
 * the first node, because the selection filters the copy.
 */
#include "client/admin/CustomFieldManager.h"
#include "client/widgets/KzFormUtils.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QSet>
#include <QSplitter>
#include <QTreeWidgetItem>
#include <QVBoxLayout>

#include "client/admin/UiTextAreas.h"
#include "client/core/DM_Client.h"
#include "client/core/DM_DataAccess.h"
#include "client/core/KzDataSource.h"
#include "client/core/KzRights.h"
#include "client/core/KzUiText.h"
#include "client/widgets/KzCommand.h"
#include "client/widgets/KzFormHost.h"
#include "client/widgets/KzGrid.h"
#include "client/widgets/KzGridParts.h"
#include "common/dataset/KzField.h"
#include "common/types/KzError.h"
#include "common/util/KzUtils.h"

namespace {

const QLatin1String kLog("InsertLog_CustomField");
// The area's name is stored beside the caption, since captions are editable texts and cannot serve
// as a fixed key.
constexpr int kAreaRole = Qt::UserRole + 1;

QString fieldManagerText(const char *key)
{
    return kzUiText(QStringLiteral("CustomFieldManagerForm_") + QLatin1String(key));
}

} // namespace

TCustomFieldManagerForm::TCustomFieldManagerForm(QWidget *AOwner) : TMDIForm(AOwner)
{
    setObjectName(QStringLiteral("CustomFieldManagerForm"));
    // Paired with the Endupdate in FormShow.
    Beginupdate();
    ClientDataSet1.setName(QStringLiteral("ClientDataSet1"));
    DataSource1 = new KzDataSource(&ClientDataSet1, this);

    KzTreeView1 = kzNamed(new TKzTreeView, QStringLiteral("KzTreeView1"));
    KzTreeView1->setHeaderHidden(true);
    KzTreeView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    KzGrid1 = kzNamed(new TKzGrid, QStringLiteral("KzGrid1"));
    KzGrid1->setViewName(QStringLiteral("KzGrid1DBTableView1"));
    KzGrid1->addColumn(QStringLiteral("Entry"), QString(), KzGridEditor::Memo, QStringLiteral("Default")).width = 221;
    KzGrid1->addColumn(QStringLiteral("U_Entry"), QString(), KzGridEditor::Memo, QStringLiteral("Current")).width = 221;
    // addColumn hands back the column itself and the widths were written straight into it, so the
    // grid is told about them afterwards.
    KzGrid1->columnChanged(QStringLiteral("Default"));
    KzGrid1->columnChanged(QStringLiteral("Current"));
    KzGrid1->setDataSource(DataSource1);
    // Default shows the Entry field for comparison; Current, the U_Entry field, is the one to
    // edit.
    KzGrid1->setColumnReadOnly(QStringLiteral("Default"), true);
    KzGrid1->setNewItemRowVisible(false);
    KzGrid1->setNavigatorVisible(false);
    KzGrid1->setSorting({{QStringLiteral("Default"), true}});

    auto *splitter = kzNamed(new QSplitter(Qt::Horizontal), QStringLiteral("cxSplitter1"));
    splitter->setHandleWidth(3);
    splitter->addWidget(KzTreeView1);
    splitter->addWidget(KzGrid1);
    // Index 1 is the grid, so it takes the extra width when the window grows. The starting sizes,
    // 161 + 559, add up to the 720 pixels of the window's own width.
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({161, 559});

    Restore = kzNamed(new TKzButton, QStringLiteral("Restore"));
    Apply = kzNamed(new TKzButton, QStringLiteral("Apply"));
    OK = kzNamed(new TKzButton, QStringLiteral("OK"));
    Cancel = kzNamed(new TKzButton, QStringLiteral("Cancel"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    for (TKzButton *button : {Restore, Apply, OK, Cancel}) {
        button->setMinimumSize(89, 25);
        buttons->addWidget(button);
    }
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(splitter, 1);
    layout->addLayout(buttons);
    resize(720, 504);

    connect(KzTreeView1, &TKzTreeView::SelectItem, this,
            [this](QTreeWidgetItem *node) { kzRunCommand([this, node] { KzTreeView1SelectItem(node); }); });
    kzConnectCommand(Restore, &QPushButton::clicked, this, [this] { RestoreClick(); });
    kzConnectCommand(Apply, &QPushButton::clicked, this, [this] { ApplyClick(); });
    kzConnectCommand(OK, &QPushButton::clicked, this, [this] { OKClick(); });
    connect(Cancel, &QPushButton::clicked, this, [this] { CancelClick(); });

    loadCopy(true);
    InitUI();
    if (QTreeWidgetItem *root = KzTreeView1->topLevelItem(0)) {
        root->setExpanded(true);
        KzTreeView1->setCurrentItem(root);
        // setCurrentItem may already have led here through SelectItem. KzTreeView1SelectItem
        // ignores the node it already holds, so the copy is filtered once either way.
        KzTreeView1SelectItem(root);
    }
}

void TCustomFieldManagerForm::loadCopy(bool keepOut)
{
    ClientDataSet1.DisableControls();
    const bool filtered = ClientDataSet1.Filtered();
    const QString filter = ClientDataSet1.Filter();
    // The filter comes off for the refill, since a filtered walk would pass over the rows of the
    // other areas. It is put back at the end, so the area on show stays the same.
    ClientDataSet1.setFiltered(false);
    ClientDataSet1.CopyFrom(DM_DataAccessForm->FCustomField, false);
    if (keepOut) {
        // The About window's texts and the application's name are not the
        // administrator's to change: kept out of the copy, never saved.
        const QString key = QStringLiteral("FieldValue");
        ClientDataSet1.First();
        while (!ClientDataSet1.Eof()) {
            const QString value = ClientDataSet1.FieldByName(key).AsString();
            // Delete leaves the cursor on the following row, so Next is called for kept rows
            // alone; calling it after a deletion too would skip a row unchecked.
            if (value.startsWith(QLatin1String("About")) || value == QLatin1String("MainForm_ApplicationName"))
                ClientDataSet1.Delete();
            else
                ClientDataSet1.Next();
        }
        // Makes the deletions part of the copy's starting state. Left in the change log, they
        // would reach the database as deleted rows with the next save.
        ClientDataSet1.MergeChangeLog();
    }
    ClientDataSet1.setFilter(filter);
    ClientDataSet1.setFiltered(filtered);
    ClientDataSet1.First();
    ClientDataSet1.EnableControls();
}

// An area's parent has to stand before it in kzUiTextAreas: the parent is looked up among the
// nodes made so far, and a node whose parent is not found there becomes a top-level one.
void TCustomFieldManagerForm::BuildAreaTree()
{
    KzTreeView1->clear();
    QHash<QString, QTreeWidgetItem *> nodes;
    for (const KzUiTextArea &area : kzUiTextAreas()) {
        QTreeWidgetItem *parent = nodes.value(area.parent);
        auto *node = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(KzTreeView1);
        node->setText(0, area.defaultCaption);
        node->setData(0, kAreaRole, area.name);
        nodes.insert(area.name, node);
    }
    // clear() deleted the node this pointed to. With null, the next selection filters again
    // instead of being taken for a repeat.
    FCurrentNode = nullptr;
}

QTreeWidgetItem *TCustomFieldManagerForm::areaNode(const QString &area) const
{
    for (QTreeWidgetItemIterator it(KzTreeView1); *it; ++it)
        if ((*it)->data(0, kAreaRole).toString() == area)
            return *it;
    return nullptr;
}

void TCustomFieldManagerForm::SetAreaCaption(const QString &area, const QString &key)
{
    QTreeWidgetItem *node = areaNode(area);
    // InitUI passes the same areas BuildAreaTree has just made nodes for, so a missing node means
    // a name outside that list.
    if (!node)
        throw KzError(QString());
    node->setText(0, kzUiText(key));
}

void TCustomFieldManagerForm::InitUI()
{
    TMDIForm::InitUI();
    // Before the constructor has made the tree there are no controls to caption.
    if (!KzTreeView1)
        return;
    BuildAreaTree();
    setWindowTitle(fieldManagerText("Caption"));
    Restore->setText(fieldManagerText("Restore"));
    Apply->setText(fieldManagerText("Apply"));
    OK->setText(fieldManagerText("OK"));
    Cancel->setText(fieldManagerText("Cancel"));
    KzGrid1->setColumnCaption(QStringLiteral("Default"), fieldManagerText("Default"));
    KzGrid1->setColumnCaption(QStringLiteral("Current"), fieldManagerText("Current"));
    // The nodes start with their default captions; the ones from the text table replace them here,
    // so this has to follow BuildAreaTree.
    for (const KzUiTextArea &area : kzUiTextAreas())
        SetAreaCaption(area.name, kzUiTextAreaCaptionKey(area.name));
}

// Shows the rows whose fieldvalue is in the comma-separated list. For example "A,B" becomes
// fieldvalue='A' or fieldvalue='B'; empty items, as in "A,,B", are dropped.
void TCustomFieldManagerForm::FilterByKeys(const QString &keyList)
{
    QStringList terms;
    for (const QString &item : keyList.split(QLatin1Char(','), Qt::SkipEmptyParts))
        terms << QStringLiteral("fieldvalue='") + item + QLatin1Char('\'');
    ClientDataSet1.DisableControls();
    // A pending cell edit stays in the copy while another area shows.
    if (ClientDataSet1.State() != KzDataSetState::Browse && ClientDataSet1.Active())
        ClientDataSet1.Post();
    ClientDataSet1.setFiltered(false);
    ClientDataSet1.setFilter(terms.join(QStringLiteral(" or ")));
    ClientDataSet1.setFiltered(true);
    ClientDataSet1.First();
    ClientDataSet1.EnableControls();
}

void TCustomFieldManagerForm::KzTreeView1SelectItem(QTreeWidgetItem *Node)
{
    // Filtering again for the current node would send the grid back to its first row, so a
    // repeated selection is ignored.
    if (!Node || Node == FCurrentNode)
        return;
    FCurrentNode = Node;
    FilterByKeys(kzUiTextAreaKeyList(Node->data(0, kAreaRole).toString()));
}

// Goes by the caption on show, which depends on the loaded texts; areaNode is the lookup that does
// not. When two areas share a caption, the first in tree order wins.
bool TCustomFieldManagerForm::selectArea(const QString &caption)
{
    for (QTreeWidgetItemIterator it(KzTreeView1); *it; ++it)
        if ((*it)->text(0) == caption) {
            for (QTreeWidgetItem *up = (*it)->parent(); up; up = up->parent())
                up->setExpanded(true);
            KzTreeView1->setCurrentItem(*it);
            KzTreeView1SelectItem(*it);
            return true;
        }
    return false;
}

// Walks the filtered rows, so the texts of the area on show go back to their defaults and the
// other areas keep theirs. The filter tests fieldvalue, which is not changed here, so no row drops
// out during the walk. Nothing reaches the database before Apply.
void TCustomFieldManagerForm::RestoreClick()
{
    if (QueryMessage(fieldManagerText("RestoreQuestion")) != KzClientMessages::Yes)
        return;
    ClientDataSet1.DisableControls();
    if (ClientDataSet1.State() != KzDataSetState::Browse)
        ClientDataSet1.Post();
    ClientDataSet1.First();
    while (!ClientDataSet1.Eof()) {
        const QVariant entry = ClientDataSet1.FieldByName(QStringLiteral("Entry")).Value();
        // Rows that already equal their default are not edited, which keeps them out of the
        // changes to be saved.
        if (ClientDataSet1.FieldByName(QStringLiteral("U_Entry")).Value() != entry) {
            ClientDataSet1.Edit();
            ClientDataSet1.FieldByName(QStringLiteral("U_Entry")).setValue(entry);
            ClientDataSet1.Post();
        }
        ClientDataSet1.Next();
    }
    ClientDataSet1.First();
    ClientDataSet1.EnableControls();
}

void TCustomFieldManagerForm::ApplyClick()
{
    // The save is the administrator's, whatever opened the window.
    if (!DM_ClientForm || !DM_ClientForm->HasRight(QStringLiteral("rcCustom"), rtSystem, roReadOnly))
        throw KzError(kzUiText(QStringLiteral("MainForm_NotRight")));
    TDM_DataAccessForm &access = *DM_DataAccessForm;
    access.UpdateData(QStringLiteral("lookup"), QStringLiteral("lookup_id"), {&ClientDataSet1}, QString());
    // The whole text table again from the database (the texts kept out of
    // the copy included), and the lookup cache built from it.
    access.GetCustomData();

    // The CustomDate row of the lookup table holds a whole number as text, raised by one with each
    // Apply: "41" becomes "42". When the row does not exist yet, it is created with the value "1".
    KzDataSet counter;
    counter.setData(access.GetData(QStringLiteral("DM_DataAccess_GetCustomField"), {QStringLiteral("fieldname")},
                                   {QStringLiteral("CustomDate")}));
    if (!counter.IsEmpty()) {
        counter.First();
        const QString value = counter.FieldByName(QStringLiteral("fieldvalue")).AsString();
        bool ok = false;
        const qlonglong number = value.trimmed().toLongLong(&ok);
        if (!ok)
            throw KzError(kzFormatS(fieldManagerText("CounterNotInteger"), {value}));
        counter.Edit();
        counter.FieldByName(QStringLiteral("fieldvalue")).setValue(QString::number(number + 1));
        counter.Post();
    } else {
        counter.Append();
        counter.FieldByName(QStringLiteral("Lookup_ID")).setValue(NewGUIDText());
        counter.FieldByName(QStringLiteral("fieldname")).setValue(QStringLiteral("CustomDate"));
        counter.FieldByName(QStringLiteral("fieldvalue")).setValue(QStringLiteral("1"));
        counter.Post();
    }
    access.UpdateData(QStringLiteral("lookup"), QStringLiteral("lookup_id"), {&counter}, QString());
    ReInitAllWindows();
}

void TCustomFieldManagerForm::ReInitAllWindows()
{
    // Holds the windows already done, so that no form runs InitUI twice and the end of the method
    // can tell whether this editor was among them.
    QSet<QWidget *> done;
    for (QWidget *top : QApplication::topLevelWidgets())
        if (top->inherits("TMainForm")) {
            qobject_cast<TRootForm *>(top)->InitUI();
            done.insert(top);
        }
    if (QMdiArea *area = kzFormHost().mdiArea) {
        for (QMdiSubWindow *sub : area->subWindowList(QMdiArea::CreationOrder))
            if (auto *form = qobject_cast<TRootForm *>(sub->widget()); form && !done.contains(form)) {
                done.insert(form);
                form->InitUI();
            }
    }
    // Without a document area (no main window) the editor still re-captions
    // itself.
    if (!done.contains(this))
        InitUI();
}

void TCustomFieldManagerForm::OKClick()
{
    // A failure in ApplyClick throws past close, so the window stays open.
    ApplyClick();
    close();
}

void TCustomFieldManagerForm::CancelClick()
{
    close();
}

void TCustomFieldManagerForm::RefreshData()
{
    TMDIForm::RefreshData();
    DM_DataAccessForm->GetCustomData();
    loadCopy(false);
    ReInitAllWindows();
}

void TCustomFieldManagerForm::FindData()
{
    TMDIForm::FindData();
    // The filter of the focused column (the current texts when none), in a
    // dialog that leaves the program's event loop running; it acts within the
    // rows the area shows.
    KzGridModel *model = KzGrid1->model();
    int at = KzGrid1->view()->currentIndex().column();
    // With no focused cell the index is -1, which becomes the last column: with two columns, 2 - 1
    // = 1, the current texts. A grid without columns stays at -1 and returns below.
    if (at < 0 || at >= model->columnCount())
        at = model->columnCount() - 1;
    if (at < 0)
        return;
    const KzGridColumn &column = model->column(at);
    auto *dialog = new KzGridFilterDialog(column.caption.isEmpty() ? column.fieldName : column.caption,
                                          model->columnFilter(at), model->distinctValues(at), this);
    dialog->setObjectName(QStringLiteral("FilterDialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // open() returns at once, so the filter cannot be read after it. It is read when the dialog is
    // accepted, while the dialog still exists; WA_DeleteOnClose removes it afterwards.
    connect(dialog, &QDialog::accepted, this, [model, at, dialog] { model->setColumnFilter(at, dialog->filter()); });
    dialog->open();
}

void TCustomFieldManagerForm::StoreUI()
{
    TMDIForm::StoreUI();
    if (DM_ClientForm)
        DM_ClientForm->SaveGridUI({KzGrid1});
}

void TCustomFieldManagerForm::RestoreUI()
{
    TMDIForm::RestoreUI();
    if (DM_ClientForm)
        DM_ClientForm->LoadGridUI({KzGrid1});
}

void TCustomFieldManagerForm::FormCreate(QObject *Sender)
{
    TMDIForm::FormCreate(Sender);
    SetSystemLogByOpen(kLog);
}

void TCustomFieldManagerForm::FormShow(QObject *Sender)
{
    TMDIForm::FormShow(Sender);
    // Ends the update begun in the constructor, once the base class has handled the show.
    Endupdate();
}

void TCustomFieldManagerForm::FormDestroy(QObject *Sender)
{
    kzRunCommand([this] { SetSystemLogByClose(kLog); });
    TMDIForm::FormDestroy(Sender);
}
