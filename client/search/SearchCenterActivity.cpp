// The search centre's activity tab: the activities of every kind of record
// within the data scope, by a range of start days and an owner, in one list
// with the kind each row was found through.
#include <QComboBox>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

#include "client/core/DM_Client.h"
#include "client/core/DM_DataAccess.h"
#include "client/core/KzSearchPeriods.h"
#include "client/core/KzUiText.h"
#include "client/core/KzWhereParams.h"
#include "client/faces/KzCommunicationServices.h"
#include "client/kit/KzColumnRows.h"
#include "client/kit/KzFieldGroupRights.h"
#include "client/kit/KzGridCommands.h"
#include "client/search/SearchCenter.h"
#include "client/search/SearchCenterDM.h"
#include "client/search/SearchCommandNames.h"
#include "client/widgets/DocumentProgress.h"
#include "client/widgets/KzCommand.h"
#include "client/widgets/KzControls.h"
#include "client/widgets/KzDateEdit.h"
#include "client/widgets/KzGrid.h"
#include "client/widgets/KzGridModel.h"
#include "common/dataset/KzDataSetRoutines.h"

namespace {

// The six queries in the order they run, their label's placeholder and key.
struct ActiveSource
{
    // The placeholder goes to GetData as the name of a bound value and labelKey names the UI text
    // sent as that value, so each row comes back tagged with the kind of record it was found
    // through. Menu_ActivePopup reads that tag again from Active_Source.
    const char *query, *placeholder, *labelKey;
};
// The order matters: the packet of the first entry sets the field layout that the other five are
// compared with in bn_ActiveSearchClick. A label key changed here must also be changed in
// Menu_ActivePopup, which recognises channel and supplier rows by the same texts.
const ActiveSource kActiveSources[] = {
    {"SearchCenterDM_GetActiveByCustomer", "&sourcebycustomer", "MainForm_NavigationCustomer"},
    {"SearchCenterDM_GetActiveByChance", "&sourcebyChance", "MainForm_NavigationChance"},
    {"SearchCenterDM_GetActiveByProject", "&sourcebyProject", "MainForm_NavigationProject"},
    {"SearchCenterDM_GetActiveBySaleAfter", "&sourcebySaleAfter", "MainForm_NavigationSaleAfter"},
    {"SearchCenterDM_GetActiveByChannel", "&sourcebyChannel", "MainForm_NavigationChannel"},
    {"SearchCenterDM_GetActiveByProvide", "&sourcebyProvide", "MainForm_NavigationProvide"},
};

// Rows that name no captionKey get one from their field name in the loop at the end, so a key is
// spelled out only where the caption text is filed under another name.
QList<KzColumnRow> buildActiveColumns()
{
    QList<KzColumnRow> rows{
        {.field = QStringLiteral("Cust_NameA"), .captionKey = QStringLiteral("CustomerForm_Cust_Name"), .width = 120},
        {.field = QStringLiteral("Cust_Active_Name"), .footer = KzSummaryKind::Count},
        {.field = QStringLiteral("Cust_Active_End"), .width = 130},
        {.field = QStringLiteral("Cust_Active_Color"), .kind = KzColumnKind::ActivityColor},
        {.field = QStringLiteral("Cust_Active_Location")},
        {.field = QStringLiteral("Cust_Active_Msg"), .editor = KzGridEditor::Memo},
        {.field = QStringLiteral("Cust_Active_Start"), .width = 130},
        {.field = QStringLiteral("Cust_Active_State"), .kind = KzColumnKind::ActivityState},
        {.field = QStringLiteral("Contact_Name"), .captionKey = QStringLiteral("ContactForm_Contact_Name")},
    };
    // These fields carry no captionKey of their own and rely on the default given below.
    for (const QString &f : kzNumberedFields(QStringLiteral("Cust_Active_Text"), 6)
             + kzNumberedFields(QStringLiteral("Cust_Active_Select"), 4)
             + kzNumberedFields(QStringLiteral("Cust_Active_Date"), 2))
        rows << KzColumnRow{.field = f};
    rows << KzColumnRow{.field = QStringLiteral("User_Name"),
                        .captionKey = QStringLiteral("CustomerForm_Cust_Active_User_Name")};
    rows << KzColumnRow{.field = QStringLiteral("Active_Source"),
                        .captionKey = QStringLiteral("SearchCenterForm_ActiveSource"),
                        .width = 80};
    // The key stays out of sight and gets no caption key, which is why setActiveCaptions leaves
    // hidden rows out.
    rows << KzColumnRow{.field = QStringLiteral("Cust_Active_ID"), .visible = false};
    // Cust_Active_Location, for example, ends up with the key CustomerForm_Cust_Active_Location,
    // while Cust_NameA keeps its explicit CustomerForm_Cust_Name. The whole list is read-only,
    // because it is a search result and not a place to edit.
    for (KzColumnRow &row : rows) {
        row.readOnly = true;
        if (row.visible && row.captionKey.isEmpty())
            row.captionKey = QStringLiteral("CustomerForm_") + row.field;
    }
    return rows;
}

// Built on the first call and kept for the life of the program, so the reference stays valid. The
// grid's columns, its display texts and its captions all draw on this one list and cannot drift
// apart.
const QList<KzColumnRow> &activeColumns()
{
    static const QList<KzColumnRow> rows = buildActiveColumns();
    return rows;
}

// Appends every row of `from` (the same fields) at the end of `into`, as
// loaded rows.
void appendRows(KzDataSet &into, const KzDataSet &from)
{
    // Values are read by position in the source but handed over by field name, so the two sets may
    // hold their fields in a different order. That is what lets this path take the lists that
    // sameFields turns down.
    const QList<KzFieldDef> &defs = from.FieldDefs();
    for (int r = 0; r < from.RecordCount(); ++r) {
        QVariantMap values;
        for (int f = 0; f < defs.size(); ++f)
            values.insert(defs.at(f).name, from.valueAt(r, f));
        into.AppendUnlogged(values);
    }
}

// Whether the rows of `b` can be copied into `a` as they are: the same
// fields in the same order, of the same types.
bool sameFields(const KzDataPacket &a, const KzDataPacket &b)
{
    // The size check comes first because the loop indexes both lists by the positions of the first
    // one.
    if (a.fields.size() != b.fields.size())
        return false;
    // Position counts because the fast path copies whole rows without looking at names. User_Name
    // and USER_NAME in the same place match, but the same two fields in swapped places do not,
    // even if their types agree.
    for (qsizetype f = 0; f < a.fields.size(); ++f)
        if (a.fields.at(f).type != b.fields.at(f).type
            || a.fields.at(f).name.compare(b.fields.at(f).name, Qt::CaseInsensitive) != 0)
            return false;
    return true;
}

bool searchCenterActivityReadRight(const QString &rightClass)
{
    return DM_ClientForm->HasRight(rightClass, rtEdit, roReadOnly);
}

bool searchCenterActivitySystemRight(const QString &rightClass)
{
    return DM_ClientForm->HasRight(rightClass, rtSystem, roReadOnly);
}

// The object name is more than a debugging aid: setActiveCaptions finds the label by it to set the
// text, so both places must use the same name. The parent owns the label.
QLabel *label(QWidget *parent, const char *name, const QRect &place)
{
    auto *l = new TKzLabel(parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setGeometry(place);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return l;
}

} // namespace

// Needs the data module to exist already, since the grid is bound to its data source here. The
// page is created without a parent, so whoever calls this has to place it in a widget that takes
// ownership. Captions are left to setActiveCaptions.
void TSearchCenterForm::createActiveTab()
{
    Tab_Active = new QWidget;
    Tab_Active->setObjectName(QStringLiteral("Tab_Active"));
    auto *layout = new QVBoxLayout(Tab_Active);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    Panel2 = new QWidget(Tab_Active);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    Panel2->setFixedHeight(41);
    layout->addWidget(Panel2);
    // The text is right-aligned, so what counts is the right edge: -3 + 68 = 65, which leaves 6
    // pixels before the date field at 71.
    label(Panel2, "lb_ActiveFrom", QRect(-3, 10, 68, 21));
    de_ActiveFrom = new TKzDateEdit(Panel2);
    de_ActiveFrom->setObjectName(QStringLiteral("de_ActiveFrom"));
    de_ActiveFrom->setGeometry(71, 10, 121, 21);
    label(Panel2, "lb_ActiveTo", QRect(188, 10, 42, 21));
    de_ActiveTo = new TKzDateEdit(Panel2);
    de_ActiveTo->setObjectName(QStringLiteral("de_ActiveTo"));
    de_ActiveTo->setGeometry(234, 10, 121, 21);
    label(Panel2, "lb_ActiveUser", QRect(360, 10, 66, 21));
    cb_ActiveUser = new QComboBox(Panel2);
    cb_ActiveUser->setObjectName(QStringLiteral("cb_ActiveUser"));
    // An editable box lets the user clear the owner again, which the list alone would not allow as
    // it has no empty item.
    cb_ActiveUser->setEditable(true);
    cb_ActiveUser->setCompleter(nullptr); // no incremental search
    cb_ActiveUser->setGeometry(432, 10, 121, 21);
    bn_ActiveSearch = new QPushButton(Panel2);
    bn_ActiveSearch->setObjectName(QStringLiteral("bn_ActiveSearch"));
    bn_ActiveSearch->setGeometry(576, 8, 75, 25);
    kzConnectCommand(bn_ActiveSearch, &QPushButton::clicked, this, [this] { bn_ActiveSearchClick(); });

    KzGrid2 =
        kzMakeListGrid(Tab_Active, QStringLiteral("KzGrid2"), QStringLiteral("KzGrid2DBTableView1"), activeColumns());
    KzGrid2->setMultiSelect(true);
    KzGrid2->setCellSelect(false);
    KzGrid2->setDataSource(m_dm->ActiveDataSource);
    kzShowRowDisplayTexts(KzGrid2, activeColumns());
    layout->addWidget(KzGrid2, 1);
    // The data module holds this pointer to the grid as well, so code that replaces KzGrid2 has to
    // set it again.
    m_dm->ActiveGrid = KzGrid2;
}

// Runs after createActiveTab, because the popup is attached to KzGrid2, and after m_commands has
// been filled, because the delete and recording items are looked up there by name and used later
// without a null check.
void TSearchCenterForm::createActiveMenu()
{
    ActiveGridCommands = new KzGridCommands(this,
                                            {QStringLiteral("PrintActive"), QStringLiteral("ExportActive"),
                                             QStringLiteral("SetGridActive"), QStringLiteral("FullExpandActive"),
                                             QStringLiteral("FullCollapseActive")},
                                            [this] { return KzGrid2; });
    Menu_Active = new QMenu(this);
    Menu_Active->setObjectName(QStringLiteral("Menu_Active"));
    Menu_Active->addAction(m_dm->Action(QLatin1String(KzSearchCommand::ShowDetailByActive)));
    Menu_Active->addSeparator();
    MenuDeleteActive = m_commands.find(QLatin1String(KzSearchCommand::MenuDeleteActive));
    Menu_Active->addAction(MenuDeleteActive);
    Menu_Active->addSeparator();
    OutputRecFile = m_commands.find(QLatin1String(KzSearchCommand::OutputRecFile));
    DeleteRecFile = m_commands.find(QLatin1String(KzSearchCommand::DeleteRecFile));
    Menu_Active->addActions({OutputRecFile, DeleteRecFile});
    Menu_Active->addSeparator();
    Menu_Active->addAction(ActiveGridCommands->action(KzGridCommands::Print));
    Menu_Active->addAction(ActiveGridCommands->action(KzGridCommands::Export));
    Menu_Active->addSeparator();
    Menu_Active->addAction(ActiveGridCommands->action(KzGridCommands::Columns));
    Menu_Active->addSeparator();
    Menu_Active->addAction(ActiveGridCommands->action(KzGridCommands::Expand));
    Menu_Active->addAction(ActiveGridCommands->action(KzGridCommands::Collapse));
    // The first callback brings the item states up to date for the current row, the second
    // supplies the menu to show.
    kzPopupMenuOnGrid(
        this, KzGrid2, [this] { Menu_ActivePopup(); }, [this] { return Menu_Active; });
}

// Needs both the tab and its menu, as the labels, actions and grid are used without null checks.
// It can run again to refresh the texts; only the owner list is filled a single time.
void TSearchCenterForm::setActiveCaptions()
{
    Panel2->findChild<QLabel *>(QStringLiteral("lb_ActiveFrom"))
        ->setText(kzUiText(QStringLiteral("SearchCenterForm_ActiveFrom")));
    Panel2->findChild<QLabel *>(QStringLiteral("lb_ActiveTo"))
        ->setText(kzUiText(QStringLiteral("SearchCenterForm_ActiveTo")));
    Panel2->findChild<QLabel *>(QStringLiteral("lb_ActiveUser"))
        ->setText(kzUiText(QStringLiteral("SearchCenterForm_ActiveUser")));
    bn_ActiveSearch->setText(kzUiText(QStringLiteral("SearchCenterForm_ActiveSearch")));
    m_dm->Action(QLatin1String(KzSearchCommand::ShowDetailByActive))
        ->setText(kzUiText(QStringLiteral("SearchCenterForm_ShowDetail")));
    m_dm->Action(QLatin1String(KzSearchCommand::DeleteActive))
        ->setText(kzUiText(QStringLiteral("SearchCenterForm_Delete")));
    MenuDeleteActive->setText(kzUiText(QStringLiteral("SearchCenterForm_Delete")));
    OutputRecFile->setText(kzUiText(QStringLiteral("IncomingManager_Output")));
    DeleteRecFile->setText(kzUiText(QStringLiteral("IncomingManager_DeleteRec")));
    ActiveGridCommands->setCaptions(QStringLiteral("SearchCenterForm_Print"),
                                    QStringLiteral("SearchCenterForm_Export"));
    QList<KzColumnRow> captioned;
    for (const KzColumnRow &row : activeColumns())
        if (row.visible)
            captioned << row;
    kzSetColumnCaptions(KzGrid2, captioned);
    // the owner list, built once: every user, no empty item
    if (cb_ActiveUser->count() == 0) {
        // This walks the client module's own user list through a reference, so its cursor is left
        // at the end afterwards.
        KzDataSet &users = DM_ClientForm->UserList();
        for (users.First(); !users.Eof(); users.Next())
            cb_ActiveUser->addItem(users.FieldByName(QStringLiteral("User_Name")).AsString());
        // Qt selects the first item added to an empty combo box. Without this reset the first user
        // would silently become the owner condition of the first search.
        cb_ActiveUser->setCurrentIndex(-1);
        cb_ActiveUser->setEditText(QString());
    }
}

// The grid commands are decided by the system right on the class they pass in, while the two
// recording items hang on the system right for rcIncoming. Rights that depend on the row are
// settled in Menu_ActivePopup instead.
void TSearchCenterForm::applyActiveRights()
{
    ActiveGridCommands->applyRights([](const QString &c) { return searchCenterActivitySystemRight(c); });
    const bool recordings = searchCenterActivitySystemRight(QStringLiteral("rcIncoming"));
    OutputRecFile->setVisible(recordings);
    DeleteRecFile->setVisible(recordings);
}

// Builds one set of conditions, runs the six queries with it, joins the results into a single
// packet and loads that into the data set behind the grid. Sorting and focus come last, since they
// depend on the complete list.
void TSearchCenterForm::bn_ActiveSearchClick()
{
    // Lives on the stack, so the progress window goes away on every way out of the search.
    TDocumentProgressForm progress(kzUiText(QStringLiteral("SearchCenterForm_Hint")), this);
    progress.popup();
    // From the first moment of the first day to the last second of the last
    // day; without both days no date condition at all.
    KzWhereParams where;
    // A single filled day is ignored, not treated as an open range. The same day in both fields
    // covers that whole day.
    if (!de_ActiveFrom->isNull() && !de_ActiveTo->isNull()) {
        where.add(QStringLiteral("Cust_Active_Start>="), kzDayStart(de_ActiveFrom->date()));
        where.add(QStringLiteral("Cust_Active_Start<="), kzDayEnd(de_ActiveTo->date()));
    }
    // Takes the text in the box and not the selected item, so a typed name that is not in the list
    // is sent as it stands. Empty text means every owner.
    const QString owner = cb_ActiveUser->currentText();
    if (!owner.isEmpty())
        where.add(QStringLiteral("User_Name"), owner);
    KzDataSet &ds = m_dm->ActiveDataSet;
    // The six lists become one packet, loaded once: rows of lists with the
    // first one's fields are copied column by column; a list whose fields
    // differ is appended row by row into the loaded rows afterwards.
    KzDataPacket all;
    QList<KzDataPacket> differing;
    bool first = true;
    for (const ActiveSource &source : kActiveSources) {
        // the label is a value bound into the query, whatever it holds
        const QString labelText = kzUiText(QString::fromLatin1(source.labelKey)) + QString(10, QLatin1Char(' '));
        // The values must line up with the names passed below: first those of the data scope, then
        // the label for this source's placeholder. The list is fetched afresh for each query
        // because the label is appended to it.
        QVariantList values = DM_ClientForm->DataScopeValues();
        values << kzQuotedLiteral(labelText);
        const KzDataPacket packet = DM_DataAccessForm->GetData(
            QString::fromLatin1(source.query), where.Params, where.ParamValues,
            TDM_ClientForm::DataScopeParams() + QLatin1Char(',') + QString::fromLatin1(source.placeholder), values);
        // The first packet becomes the base even when it holds no rows, because its field list is
        // what the later packets are measured against.
        if (first) {
            all = packet;
            first = false;
        } else if (sameFields(all, packet)) {
            // no room set aside: the columns grow by adding pieces, while
            // setting room aside copied every row so far once per list
            for (qsizetype r = 0; r < packet.rows.size(); ++r)
                all.rows.appendFrom(packet.rows, r);
        } else {
            // Set aside because the row-by-row path needs a loaded data set, and that exists only
            // after the loop.
            differing << packet;
        }
    }
    // Must come before the differing lists are added, as they are appended to the rows loaded
    // here.
    ds.setData(all);
    for (const KzDataPacket &packet : std::as_const(differing)) {
        KzDataSet more;
        more.setData(packet);
        // Keeps the bound grid from reacting to each appended row; it catches up once per list.
        ds.DisableControls();
        appendRows(ds, more);
        ds.EnableControls();
    }
    // Leaves the joined rows as the data set's base state, so a search result does not count as
    // pending changes.
    ds.MergeChangeLog();
    // the latest end first, until the user orders the rows otherwise
    if (ds.IndexFields().isEmpty())
        KzGrid2->setSorting({{KzGrid2->columnByField(QStringLiteral("Cust_Active_End"))->name, true}});
    ds.First();
    // the first row as the grid shows them
    const int top = ds.RecordCount() > 0 ? KzGrid2->model()->dataRowOf(0) : -1;
    // The row shown on top need not be the first in the data set. With ends on the 1st, 5th and
    // 3rd, descending order shows data row 1 first, so row 1 is focused. An empty list, or a top
    // row without a data row, falls back to 0.
    KzGrid2->focusDataRow(top < 0 ? 0 : top);
}

// The states follow the current row, since one list mixes records that fall under different right
// classes. With no rows the items keep the states they had.
void TSearchCenterForm::Menu_ActivePopup()
{
    KzDataSet &ds = m_dm->ActiveDataSet;
    if (!kzHasRows(ds))
        return;
    // The search pads each label with ten blanks, so the text has to be trimmed before it can
    // equal a plain caption.
    const QString source = kzFieldText(ds, QStringLiteral("Active_Source")).trimmed();
    // Customers, chances, projects and after-sales rows all share the customer right; only channel
    // and supplier rows switch to a class of their own.
    QString rightClass = QStringLiteral("rcCustomers");
    if (source == kzUiText(QStringLiteral("MainForm_NavigationChannel")))
        rightClass = QStringLiteral("rcChannel");
    else if (source == kzUiText(QStringLiteral("MainForm_NavigationProvide")))
        rightClass = QStringLiteral("rcProvide");
    m_dm->Action(QLatin1String(KzSearchCommand::ShowDetailByActive))
        ->setEnabled(searchCenterActivityReadRight(rightClass));
    MenuDeleteActive->setVisible(DM_ClientForm->IsSystemAccount());
}

// The data set itself is handed over, not a copy, so the service works on the list the grid shows.
void TSearchCenterForm::OutputRecFileClick()
{
    if (kzHasRows(m_dm->ActiveDataSet))
        KzCommunicationFace::get().OutputRecFile(m_dm->ActiveDataSet);
}

// Besides the rows, the service is told the table and its key field, which it cannot take from a
// list joined out of six queries.
void TSearchCenterForm::DeleteRecFileClick()
{
    if (kzHasRows(m_dm->ActiveDataSet))
        KzCommunicationFace::get().DeleteRecFile(m_dm->ActiveDataSet, QStringLiteral("Cust_Active"),
                                                 QStringLiteral("Cust_Active_ID"));
}
