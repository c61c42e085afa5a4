/*
 * Shows system log entries in a read-only grid, limited by a period, a user name or both. The
 * constructor builds the search bar, the grid and its menu, then InitUI sets the texts and
 * InitData presets both dates to today and runs the first search, so the window opens with today's
 * entries of all users. Each search turns the filled boxes into parallel lists of conditions and
 * values and replaces the whole content of ClientDataSet1, which feeds the grid. Beginupdate in
 * the constructor is matched by Endupdate in FormShow.
 */
#include "client/admin/SystemLog.h"
#include "client/widgets/KzFormUtils.h"

#include <QAction>
#include <QHBoxLayout>
#include <QHash>
#include <QMenu>
#include <QVBoxLayout>

#include "client/core/DM_Client.h"
#include "client/core/DM_DataAccess.h"
#include "client/core/KzDataSource.h"
#include "client/core/KzHeldRights.h"
#include "client/core/KzRights.h"
#include "client/core/KzSearchPeriods.h"
#include "client/core/KzUiText.h"
#include "client/kit/KzGridCommands.h"
#include "client/widgets/KzCommand.h"
#include "client/widgets/KzDateEdit.h"
#include "client/widgets/KzGrid.h"
#include "common/dataset/KzField.h"
#include "common/types/KzError.h"

namespace {

const QLatin1String kSystemLogLog("InsertLog_SystemLogForm");

// Each name is used three ways: as the field of a grid column, behind "Column_" to address that
// column, and behind "SystemLogForm_" as its caption key. A new entry therefore needs a caption
// text too.
const char *const kColumns[] = {"SystemLog_Source", "SystemLog_User", "SystemLog_Time", "SystemLog_Module",
                                "SystemLog_Operation"};

QString systemLogText(const char *key)
{
    return kzUiText(QStringLiteral("SystemLogForm_") + QLatin1String(key));
}

} // namespace

QString kzSystemLogWord(const QString &column, const QString &stored)
{
    static const QHash<QString, const char *> words = {
        {QStringLiteral("Source/local"), "SystemLogForm_SourceLocal"},
        {QStringLiteral("Operation/open"), "SystemLogForm_OperationOpen"},
        {QStringLiteral("Operation/close"), "SystemLogForm_OperationClose"},
        {QStringLiteral("Operation/insert"), "SystemLogForm_OperationInsert"},
        {QStringLiteral("Operation/update"), "SystemLogForm_OperationUpdate"},
        {QStringLiteral("Operation/delete"), "SystemLogForm_OperationDelete"},
    };
    // The column is part of the key, so "open" under "Operation" gives "Operation/open" and is
    // translated, while "open" under "Source" is not. A missing key yields a null pointer, and the
    // stored text is returned unchanged.
    const char *key = words.value(column + u'/' + stored);
    return key ? kzUiText(QLatin1String(key)) : stored;
}

TSystemLogForm::TSystemLogForm(QWidget *AOwner) : TMDIForm(AOwner)
{
    setObjectName(QStringLiteral("SystemLogForm"));
    Beginupdate();
    ClientDataSet1.setName(QStringLiteral("ClientDataSet1"));
    DataSource1 = new KzDataSource(&ClientDataSet1, this);

    Label_From = kzNamed(new TKzLabel, QStringLiteral("Label_From"));
    de_From = kzNamed(new TKzDateEdit, QStringLiteral("de_From"));
    Label_To = kzNamed(new TKzLabel, QStringLiteral("Label_To"));
    de_To = kzNamed(new TKzDateEdit, QStringLiteral("de_To"));
    Label_User = kzNamed(new TKzLabel, QStringLiteral("Label_User"));
    cb_User = kzNamed(new TKzComboBox, QStringLiteral("cb_User"));
    // Editable, so that a name missing from the user list can be searched as well; the search
    // takes the text of the box, not the chosen item.
    cb_User->setEditable(true);
    cb_User->setMinimumWidth(140);
    bn_Search = kzNamed(new TKzButton, QStringLiteral("bn_Search"));
    auto *bar = new QHBoxLayout;
    bar->addWidget(Label_From);
    bar->addWidget(de_From);
    bar->addWidget(Label_To);
    bar->addWidget(de_To);
    bar->addSpacing(12);
    bar->addWidget(Label_User);
    bar->addWidget(cb_User);
    bar->addWidget(bn_Search);
    bar->addStretch(1);

    KzGrid1 = kzNamed(new TKzGrid, QStringLiteral("KzGrid1"));
    KzGrid1->setViewName(QStringLiteral("KzGrid1DBTableView1"));
    for (const char *field : kColumns)
        KzGrid1->addColumn(QLatin1String(field), QString(), KzGridEditor::Text);
    // The codes the program writes, in words; addresses and other text as
    // stored.
    KzGrid1->OnGetDisplayText() = [](int, const KzGridColumn &column, QString &text) {
        // Only the text handed in for display changes; the data set keeps the stored codes.
        if (column.fieldName == QLatin1String("SystemLog_Source"))
            text = kzSystemLogWord(QStringLiteral("Source"), text);
        else if (column.fieldName == QLatin1String("SystemLog_Operation"))
            text = kzSystemLogWord(QStringLiteral("Operation"), text);
    };
    KzGrid1->setDataSource(DataSource1);
    KzGrid1->setAllReadOnly(true);
    KzGrid1->setNewItemRowVisible(false);
    KzGrid1->setNavigatorVisible(false);
    KzGrid1->setColumnWidth(QStringLiteral("Column_SystemLog_Time"), 150);
    KzGrid1->setColumnWidth(QStringLiteral("Column_SystemLog_Module"), 180);
    KzGrid1->setFooterVisible(true);
    KzGrid1->setFooterSummary(QStringLiteral("Column_SystemLog_User"), KzSummaryKind::Count);
    KzGrid1->setGroupSummary(QStringLiteral("Column_SystemLog_User"), KzSummaryKind::Count);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    layout->addWidget(KzGrid1, 1);

    GridCommands =
        new KzGridCommands(this,
                           {QStringLiteral("MenuPrint"), QStringLiteral("MenuExport"), QStringLiteral("MenuSetGrid"),
                            QStringLiteral("MenuFullExpand"), QStringLiteral("MenuFullCollapse")},
                           [this] { return KzGrid1; });
    dxBarPopupMenu1 = kzNamed(new QMenu(this), QStringLiteral("dxBarPopupMenu1"));
    dxBarPopupMenu1->addAction(GridCommands->action(KzGridCommands::Print));
    dxBarPopupMenu1->addAction(GridCommands->action(KzGridCommands::Export));
    dxBarPopupMenu1->addSeparator();
    dxBarPopupMenu1->addAction(GridCommands->action(KzGridCommands::Columns));
    dxBarPopupMenu1->addSeparator();
    dxBarPopupMenu1->addAction(GridCommands->action(KzGridCommands::Expand));
    dxBarPopupMenu1->addAction(GridCommands->action(KzGridCommands::Collapse));
    kzAttachGridMenu(KzGrid1, dxBarPopupMenu1, [this] { dxBarPopupMenu1Popup(); });
    kzConnectCommand(bn_Search, &QPushButton::clicked, this, [this] { bn_SearchClick(); });

    // InitUI comes first; InitData already runs a search that fills the grid.
    InitUI();
    InitData();
}

void TSystemLogForm::InitUI()
{
    TMDIForm::InitUI();
    // Without a grid the bar, the grid and the menu commands do not exist yet, so only the base
    // class's part may run.
    if (!KzGrid1)
        return;
    setWindowTitle(systemLogText("Caption"));
    Label_From->setText(systemLogText("DateFrom"));
    Label_To->setText(systemLogText("DateTo"));
    Label_User->setText(systemLogText("User"));
    bn_Search->setText(systemLogText("Search"));
    for (const char *field : kColumns)
        KzGrid1->setColumnCaption(QStringLiteral("Column_") + QLatin1String(field), systemLogText(field));
    GridCommands->setCaptions(QStringLiteral("SystemLogForm_Print"), QStringLiteral("SystemLogForm_Export"));
}

void TSystemLogForm::InitData()
{
    TMDIForm::InitData();
    const QDate today = DM_ClientForm->GetDate();
    de_From->setDate(today);
    de_To->setDate(today);
    cb_User->clear();
    // This is a reference to the client module's own data set, so the loop moves its cursor and
    // leaves it at the end.
    KzDataSet &users = DM_ClientForm->UserList();
    users.First();
    while (!users.Eof()) {
        cb_User->addItem(users.FieldByName(QStringLiteral("User_Name")).AsString());
        users.Next();
    }
    // Adding the first item to an empty box selects it. Index and text are both cleared, since
    // otherwise the search below would be limited to the first user.
    cb_User->setCurrentIndex(-1);
    cb_User->setEditText(QString());
    bn_SearchClick();
}

void TSystemLogForm::bn_SearchClick()
{
    // A date counts only when its box holds one; the end day is whole, to
    // its last second.
    const bool period = !de_From->text().trimmed().isEmpty() && !de_To->text().trimmed().isEmpty()
        && de_From->dateTime().isValid() && de_To->dateTime().isValid();
    const QString user = cb_User->currentText();
    QVariantList params;
    QVariantList values;
    // Only a complete pair of dates limits the time. With 3 May in both boxes the conditions run
    // from the start of 3 May to its last second; with one box empty neither date is used.
    if (period) {
        params << QStringLiteral("SystemLog_Time>=") << QStringLiteral("SystemLog_Time<=");
        values << kzDayStart(de_From->date()) << kzDayEnd(de_To->date());
    }
    if (!user.isEmpty()) {
        // The two lists match by position, so a condition and its value must be added together.
        // Period and user at once give three entries in each list.
        params << QStringLiteral("SystemLog_User");
        values << user;
    }
    // Without a condition the request would cover the whole log. The exception comes before
    // setData, so the grid keeps the result of the former search.
    if (params.isEmpty())
        throw KzError(systemLogText("SearchError"));
    ClientDataSet1.setData(DM_DataAccessForm->GetData(QStringLiteral("SystemLogForm_Search"), params, values));
}

void TSystemLogForm::dxBarPopupMenu1Popup()
{
    GridCommands->applyRights(kzHoldsSystemRight);
}

void TSystemLogForm::StoreUI()
{
    TMDIForm::StoreUI();
    // The grid layout is kept through the client module; when that does not exist, only the base
    // class's part is stored.
    if (DM_ClientForm)
        DM_ClientForm->SaveGridUI({KzGrid1});
}

void TSystemLogForm::RestoreUI()
{
    TMDIForm::RestoreUI();
    if (DM_ClientForm)
        DM_ClientForm->LoadGridUI({KzGrid1});
}

void TSystemLogForm::FormCreate(QObject *Sender)
{
    TMDIForm::FormCreate(Sender);
    SetSystemLogByOpen(kSystemLogLog);
}

void TSystemLogForm::FormShow(QObject *Sender)
{
    TMDIForm::FormShow(Sender);
    // Ends the update begun in the constructor, once the base class has handled the showing.
    Endupdate();
}

void TSystemLogForm::FormDestroy(QObject *Sender)
{
    // The closing is logged while the form is still whole; the base class's part comes last.
    kzRunCommand([this] { SetSystemLogByClose(kSystemLogLog); });
    TMDIForm::FormDestroy(Sender);
}
