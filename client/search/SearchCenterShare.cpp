// The search centre's share tab: which customers, channels or suppliers are
// shared, by owner, by sharer or both; the upper grid shows the records
// through the view of their kind, the lower one the sharers of the current
// record (loaded by the data module).
#include <QComboBox>
#include <QMenu>
#include <QPushButton>
#include <QSplitter>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "client/core/DM_Client.h"
#include "client/core/DM_DataAccess.h"
#include "client/core/KzClientMessages.h"
#include "client/core/KzUiText.h"
#include "client/core/KzWhereParams.h"
#include "client/kit/KzColumnRows.h"
#include "client/kit/KzFieldGroupRights.h"
#include "client/kit/KzGridCommands.h"
#include "client/search/SearchCenter.h"
#include "client/search/SearchCenterDM.h"
#include "client/search/SearchCommandNames.h"
#include "client/widgets/KzClientServicesUI.h"
#include "client/widgets/KzCommand.h"
#include "client/widgets/KzControls.h"
#include "client/widgets/KzGrid.h"
#include "client/widgets/KzGridModel.h"
#include "common/dataset/KzDataSetRoutines.h"

namespace {

// The kinds' names as the queries and captions spell them.
const char *const kShareKinds[] = {"Customer", "Channel", "Provide"};

// Builds the grid rows for one kind: 1 is customers, 2 channels, and anything else falls into the
// supplier branch. The branches gather the field names, the id field and the caption prefix; the
// loop at the end turns them into rows. The order of the names is the order of the rows handed to
// the grid.
QList<KzColumnRow> buildShareColumns(int kind)
{
    QStringList fields;
    QString manager, idField;
    if (kind == 1) {
        idField = QStringLiteral("Cust_ID");
        manager = QStringLiteral("CustomerForm_");
        // Written out in full because customers have fields the other two kinds lack, such as the
        // tax and demand groups, and a different caption prefix form. Department and User_Name
        // carry no Cust_ prefix.
        fields = QStringList{"Cust_SerialNO", "Cust_Name",     "Department",      "User_Name",     "Cust_PostCode",
                             "Cust_Country",  "Cust_Province", "Cust_City",       "Cust_RegTime",  "Cust_NextTime",
                             "Cust_LastTime", "Cust_Address",  "Cust_HomePage",   "Cust_Integral", "Cust_Rate",
                             "Cust_Habit",    "Cust_Type",     "Cust_Source",     "Cust_Trade",    "Cust_Region",
                             "Cust_Credit",   "Cust_Back",     "Cust_Back_Open",  "Cust_TaxName",  "Cust_TaxNo",
                             "Cust_TaxBack",  "Cust_TaxOpen",  "Cust_TaxAddress", "Cust_TaxPhone"}
            + kzNumberedFields(QStringLiteral("Cust_Demand"), 24)
            + kzNumberedFields(QStringLiteral("Cust_TextCustom"), 6)
            + kzNumberedFields(QStringLiteral("Cust_Select"), 6)
            + kzNumberedFields(QStringLiteral("Cust_DateCustom"), 3)
            + kzNumberedFields(QStringLiteral("Cust_NumberCustom"), 3)
            + QStringList{"Cust_Memo", "Cust_MemoCustom1", "Cust_MemoCustom2"};
    } else {
        // Channels and suppliers share one pattern, with the kind's name as prefix. They differ in
        // the stem of their custom fields: channels repeat their own name (Channel_TextChannel,
        // Channel_DateChannel), while suppliers use the word Custom (Provide_TextCustom,
        // Provide_DateCustom).
        const bool channel = kind == 2;
        const QString s = channel ? QStringLiteral("Channel") : QStringLiteral("Provide");
        const QString custom = channel ? s : QStringLiteral("Custom");
        idField = s + QStringLiteral("_ID");
        manager = s + QStringLiteral("ManagerForm_");
        for (const char *f : {"SerialNO", "Name"})
            fields << s + QLatin1Char('_') + QLatin1String(f);
        // These two have no kind prefix, so they can't go through the loops before and after; they
        // are added here to keep them right behind the name, as in the customer list.
        fields << QStringLiteral("Department") << QStringLiteral("User_Name");
        for (const char *f : {"PostCode", "Country", "Province", "City", "RegTime", "NextTime", "LastTime", "Address",
                              "HomePage", "Rate", "Habit", "Type", "Source", "Trade"})
            fields << s + QLatin1Char('_') + QLatin1String(f);
        // The region stands at a different place per kind: before the credit for suppliers, at the
        // very end, after the memo, for channels.
        if (!channel)
            fields << QStringLiteral("Provide_Region");
        fields << s + QStringLiteral("_Credit") << kzNumberedFields(s + QStringLiteral("_Text") + custom, 6)
               << kzNumberedFields(s + QStringLiteral("_Select"), 6)
               << kzNumberedFields(s + QStringLiteral("_Date") + custom, 3)
               << kzNumberedFields(s + QStringLiteral("_Number") + custom, 3) << s + QStringLiteral("_Memo");
        if (channel)
            fields << QStringLiteral("Channel_Region");
    }
    // The id comes first as a hidden row without a caption key, so the view carries the record's
    // key without showing it. captioned() later drops this row.
    QList<KzColumnRow> rows{{.field = idField, .readOnly = true, .visible = false}};
    for (const QString &f : fields) {
        // The key is normally prefix plus full field name, e.g. CustomerForm_Cust_Name. The
        // customers' country, province and city are the exception: mid(5) cuts off "Cust_", so
        // Cust_City becomes CustomerForm_City. Channels and suppliers keep the full name there
        // too, e.g. ChannelManagerForm_Channel_City.
        QString key = manager + f;
        if (kind == 1
            && (f == QLatin1String("Cust_Country") || f == QLatin1String("Cust_Province")
                || f == QLatin1String("Cust_City")))
            key = manager + f.mid(5);
        // The editor is picked from the name alone. The Memo test uses contains, so it also
        // catches Cust_MemoCustom1 and Cust_MemoCustom2; the time tests look at the end of the
        // name and so work for all three prefixes. A new field that matches none of the tests
        // keeps the row's default editor.
        KzColumnRow row{.field = f, .captionKey = key, .readOnly = true};
        if (f.contains(QLatin1String("_Demand")))
            row.editor = KzGridEditor::Check;
        else if (f.contains(QLatin1String("Memo")))
            row.editor = KzGridEditor::Memo;
        else if (f.endsWith(QLatin1String("RegTime")) || f.endsWith(QLatin1String("NextTime"))
                 || f.endsWith(QLatin1String("LastTime")))
            row.editor = KzGridEditor::Date;
        rows << row;
    }
    return rows;
}

// The three lists are built together on the first call and kept until the program ends, so the
// returned reference stays valid. The kind must be 1 to 3: it is used unchecked as index kind - 1,
// so kind 3 reads rows[2].
const QList<KzColumnRow> &shareColumns(int kind)
{
    static const QList<KzColumnRow> rows[] = {buildShareColumns(1), buildShareColumns(2), buildShareColumns(3)};
    return rows[kind - 1];
}

// Leaves the rows that need a caption. The hidden id row has no caption key, so it must not reach
// kzSetColumnCaptions.
QList<KzColumnRow> captioned(const QList<KzColumnRow> &rows)
{
    QList<KzColumnRow> out;
    for (const KzColumnRow &row : rows)
        if (row.visible)
            out << row;
    return out;
}

} // namespace

// Creates the widgets without texts; setShareCaptions() supplies those. It has to run before
// createShareMenus(), which attaches menus to the grids made here, and it needs m_dm to exist
// already, since the grids are bound to its data sources.
void TSearchCenterForm::createShareTab()
{
    Tab_Share = new QWidget;
    Tab_Share->setObjectName(QStringLiteral("Tab_Share"));
    auto *layout = new QVBoxLayout(Tab_Share);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    Panel5 = new QWidget(Tab_Share);
    Panel5->setObjectName(QStringLiteral("Panel5"));
    Panel5->setFixedHeight(41);
    layout->addWidget(Panel5);
    // The object name matters: setShareCaptions() finds the labels through it and uses the result
    // at once, so a renamed label must be renamed there too.
    const auto label = [this](const char *name, int left) {
        auto *l = new TKzLabel(Panel5);
        l->setObjectName(QString::fromLatin1(name));
        l->setGeometry(left, 10, 46, 21);
    };
    const auto combo = [this](const char *name, int left, bool editable) {
        auto *c = new QComboBox(Panel5);
        c->setObjectName(QString::fromLatin1(name));
        c->setGeometry(left, 10, 121, 21);
        c->setEditable(editable);
        return c;
    };
    label("KzLabel1", 24);
    KzComboBox1 = combo("KzComboBox1", 72, false);
    label("KzLabel2", 200);
    // only the listed owners: a typed name would reach records outside the
    // data scope
    KzComboBox2 = combo("KzComboBox2", 264, false);
    label("KzLabel3", 408);
    // Editable, unlike the other two: a sharer's name may be typed, and KzButton3Click() takes
    // whatever text stands here.
    KzComboBox3 = combo("KzComboBox3", 456, true);
    KzButton3 = new QPushButton(Panel5);
    KzButton3->setObjectName(QStringLiteral("KzButton3"));
    KzButton3->setGeometry(600, 7, 75, 25);
    kzConnectCommand(KzButton3, &QPushButton::clicked, this, [this] { KzButton3Click(); });

    auto *splitter = new QSplitter(Qt::Vertical, Tab_Share);
    splitter->setObjectName(QStringLiteral("cxSplitter1"));
    splitter->setHandleWidth(4);
    KzGrid4 = new QStackedWidget(splitter);
    KzGrid4->setObjectName(QStringLiteral("KzGrid4"));
    // Views are appended in kind order, so kind k sits at index k - 1 of both the stack and
    // m_shareViews.
    for (int kind = 1; kind <= 3; ++kind) {
        TKzGrid *view = kzMakeListGrid(KzGrid4, QStringLiteral("KzGrid4DBTableView%1").arg(kind),
                                       QStringLiteral("KzGrid4DBTableView%1").arg(kind), shareColumns(kind));
        view->setMultiSelect(true);
        view->setCellSelect(false);
        KzGrid4->addWidget(view);
        m_shareViews << view;
    }
    // One column fits the sharers of any kind, so a single grid serves all three and is bound
    // once, while the upper views are rebound on each switch.
    KzGrid5 = kzMakeListGrid(splitter, QStringLiteral("KzGrid5"), QStringLiteral("KzGrid5DBTableView1"),
                             {{.field = QStringLiteral("ShareUser_Name"),
                               .captionKey = QStringLiteral("SearchCenterForm_Sharer"),
                               .readOnly = true,
                               .width = 200}});
    KzGrid5->setDataSource(m_dm->ShareDetailDataSource);
    // Adding the widgets in this order fixes the upper grid at index 0 and the lower at index 1,
    // which the stretch factor and the sizes below rely on.
    splitter->addWidget(KzGrid4);
    splitter->addWidget(KzGrid5);
    splitter->setStretchFactor(0, 1);
    // The sizes act as proportions: 400 to 200 gives the upper grid about two thirds of the
    // height.
    splitter->setSizes({400, 200});
    layout->addWidget(splitter, 1);
    m_dm->ShareDetailGrid = KzGrid5;
    // the data module reads the kind of the listed records from the view shown
    m_dm->ShareKind = [w = QPointer<TSearchCenterForm>(this)] { return w ? w->ShareViewKind : 0; };
    // Must come last, as it needs all three views and the stack in place.
    showShareView(1);
}

// Makes one kind's view the current one. All three views draw on the same data set, whose fields
// depend on the kind loaded, so just the shown view is bound: showShareView(2) gives
// ShareDataSource to view 2 and nullptr to views 1 and 3.
void TSearchCenterForm::showShareView(int kind)
{
    // The data module's ShareKind callback reads this field at call time, so it follows each
    // switch. Once the form is gone the callback returns 0, which is no valid kind.
    ShareViewKind = kind;
    for (int k = 1; k <= 3; ++k)
        ShareView(k)->setDataSource(k == kind ? m_dm->ShareDataSource : nullptr);
    KzGrid4->setCurrentWidget(ShareView(kind));
    m_dm->ShareGrid = ShareView(kind);
}

void TSearchCenterForm::createShareMenus()
{
    // The view is looked up when a command asks for it, not fixed here, because the shown kind
    // changes after the menus are built.
    ShareGridCommands =
        new KzGridCommands(this,
                           {QStringLiteral("SharePrint"), QStringLiteral("ShareExport"), QStringLiteral("ShareSetGrid"),
                            QStringLiteral("ShareFullExpand"), QStringLiteral("ShareFullCollapse")},
                           [this] { return ShareView(ShareViewKind); });
    Menu_Share = new QMenu(this);
    Menu_Share->setObjectName(QStringLiteral("Menu_Share"));
    Menu_Share->addAction(m_dm->Action(QLatin1String(KzSearchCommand::ShowShareDetail)));
    Menu_Share->addSeparator();
    Menu_Share->addAction(m_dm->Action(QLatin1String(KzSearchCommand::CancelShare)));
    Menu_Share->addAction(m_dm->Action(QLatin1String(KzSearchCommand::CancelShareByUser)));
    Menu_Share->addSeparator();
    Menu_Share->addAction(ShareGridCommands->action(KzGridCommands::Print));
    Menu_Share->addAction(ShareGridCommands->action(KzGridCommands::Export));
    Menu_Share->addSeparator();
    Menu_Share->addAction(ShareGridCommands->action(KzGridCommands::Columns));
    Menu_Share->addSeparator();
    Menu_Share->addAction(ShareGridCommands->action(KzGridCommands::Expand));
    Menu_Share->addAction(ShareGridCommands->action(KzGridCommands::Collapse));
    // The three views share one menu; its sharing actions belong to the data module, its grid
    // actions to ShareGridCommands.
    for (TKzGrid *view : m_shareViews)
        kzPopupMenuOnGrid(
            this, view, [] {}, [this] { return Menu_Share; });
    Menu_ShareDetail = new QMenu(this);
    Menu_ShareDetail->setObjectName(QStringLiteral("Menu_ShareDetail"));
    Menu_ShareDetail->addAction(m_dm->Action(QLatin1String(KzSearchCommand::CancelShareDetailByUser)));
    kzPopupMenuOnGrid(
        this, KzGrid5, [] {}, [this] { return Menu_ShareDetail; });
}

// Needs the tab and the menus, since it writes to the labels, the grids and ShareGridCommands.
// Texts are set on each call, whereas the lists at the end are filled while the kind box is still
// empty, so a repeated call keeps the user's choices.
void TSearchCenterForm::setShareCaptions()
{
    for (const auto &[name, key] :
         {std::pair{"KzLabel1", "SearchCenterForm_ShareType"}, std::pair{"KzLabel2", "SearchCenterForm_Owner"},
          std::pair{"KzLabel3", "SearchCenterForm_Sharer"}})
        Panel5->findChild<QLabel *>(QString::fromLatin1(name))->setText(kzUiText(QString::fromLatin1(key)));
    KzButton3->setText(kzUiText(QStringLiteral("SearchCenterForm_Button1")));
    const auto caption = [this](const char *action, const char *key) {
        m_dm->Action(QString::fromLatin1(action))->setText(kzUiText(QString::fromLatin1(key)));
    };
    caption(KzSearchCommand::ShowShareDetail, "SearchCenterForm_ShareShowDetail");
    caption(KzSearchCommand::CancelShare, "SearchCenterForm_CancelShare");
    caption(KzSearchCommand::CancelShareByUser, "SearchCenterForm_CancelShareByUser");
    // Shares its text with the action above: both cancel by user, one from the upper grid's menu,
    // the other from the lower one's.
    caption(KzSearchCommand::CancelShareDetailByUser, "SearchCenterForm_CancelShareByUser");
    ShareGridCommands->setCaptions(QStringLiteral("MainForm_Print"), QStringLiteral("MainForm_Export"));
    for (int kind = 1; kind <= 3; ++kind)
        kzSetColumnCaptions(ShareView(kind), captioned(shareColumns(kind)));
    kzSetColumnCaptions(
        KzGrid5,
        {{.field = QStringLiteral("ShareUser_Name"), .captionKey = QStringLiteral("SearchCenterForm_Sharer")}});
    // the lists, once per window: the kinds of the tabs shown, the owners
    if (KzComboBox1->count() == 0) {
        // Kind 1 belongs to tab 0, while kinds 2 and 3 equal their tab index; tab 1 has no share
        // kind. Hidden tabs are left out, so a box index is not a kind: without channels, index 1
        // is suppliers, kind 3.
        for (int kind = 1; kind <= 3; ++kind)
            if (KzPageControl1->isTabVisible(kind == 1 ? 0 : kind)) // customers, channels, suppliers
                KzComboBox1->addItem(kzUiText(QStringLiteral("SearchCenterForm_ShareType%1").arg(kind)));
        // With no kind to offer the index is -1 and the text empty, which KzButton3Click() reports
        // as its first error.
        KzComboBox1->setCurrentIndex(KzComboBox1->count() > 0 ? 0 : -1);
        InitShareUserList();
    }
}

void TSearchCenterForm::InitShareUserList()
{
    // the users whose records the group may query, then the user himself
    KzDataSet scope;
    scope.setData(DM_DataAccessForm->GetData(QStringLiteral("RightDM_QueryGroup"), {QStringLiteral("Right_Module_ID")},
                                             {DM_ClientForm->Right_Module_ID()}));
    // Rows of other modules are skipped, and the user is appended if not yet listed, so he doesn't
    // appear twice. If the query yields no rows, the list holds just him.
    QStringList owners;
    for (scope.First(); !scope.Eof(); scope.Next())
        if (kzFieldText(scope, QStringLiteral("Right_Module_ID")) == DM_ClientForm->Right_Module_ID())
            owners << kzFieldText(scope, QStringLiteral("User_Name"));
    if (!owners.contains(DM_ClientForm->User_Name()))
        owners << DM_ClientForm->User_Name();
    KzComboBox2->clear();
    // The blank entry stands for "no owner chosen", and as the first item of an emptied box it
    // becomes the current one.
    KzComboBox2->addItem(QString());
    KzComboBox2->addItems(owners);
    FillUserList(*DM_ClientForm, KzComboBox3);
    // Inserting ahead of the filled names shifts the current entry along, so the blank one has to
    // be selected explicitly.
    KzComboBox3->insertItem(0, QString());
    KzComboBox3->setCurrentIndex(0);
}

// Checks the input, works out the kind, switches the view and then loads the records. The query
// name ends in 1 for owner alone, 2 for sharer alone and 3 for both.
void TSearchCenterForm::KzButton3Click()
{
    if (KzComboBox1->currentText().isEmpty()) {
        KzClientMessages::showError(kzUiText(QStringLiteral("SearchCenterForm_ShareErrorInfo1")));
        return;
    }
    const QString ownerName = KzComboBox2->currentText();
    const QString sharerName = KzComboBox3->currentText();
    // One of the two names is enough, but with neither the search would have no person to go by.
    if (ownerName.isEmpty() && sharerName.isEmpty()) {
        KzClientMessages::showError(kzUiText(QStringLiteral("SearchCenterForm_ShareErrorInfo2")));
        return;
    }
    // The kind is found by comparing texts, because the box index shifts when tabs are hidden. If
    // no text matches, kind stays 0 and the click ends without a query.
    int kind = 0;
    for (int k = 1; k <= 3 && !kind; ++k)
        if (KzComboBox1->currentText() == kzUiText(QStringLiteral("SearchCenterForm_ShareType%1").arg(k)))
            kind = k;
    if (!kind)
        return;
    // Switched before the data is loaded, so that the bound view and ShareKind already agree with
    // the new records when they arrive.
    showShareView(kind);
    // The branches below test the names, not these ids, so the choice of query doesn't depend on
    // what the lookup returns.
    const QString owner = ownerName.isEmpty() ? QString() : DM_ClientForm->GetUser_IDByName(ownerName);
    const QString sharer = sharerName.isEmpty() ? QString() : DM_ClientForm->GetUser_IDByName(sharerName);
    // For example, channels with just an owner chosen give SearchCenterDM_ShareUserByChannel1.
    const QString query = QStringLiteral("SearchCenterDM_ShareUserBy") + QString::fromLatin1(kShareKinds[kind - 1]);
    // The values must follow the order of the names in the comma-separated string. The same name
    // changes its meaning between the queries: &User_ID is the owner in query 1 but the sharer in
    // 2 and 3, and &Owner is the chosen owner in 3 but the logged-in user in 2.
    KzDataPacket packet;
    if (!ownerName.isEmpty() && !sharerName.isEmpty())
        packet = DM_DataAccessForm->GetData(query + QLatin1Char('3'), {}, {}, QStringLiteral("&Owner,&User_ID"),
                                            {kzQuotedLiteral(owner), kzQuotedLiteral(sharer)});
    else if (!ownerName.isEmpty())
        packet = DM_DataAccessForm->GetData(query + QLatin1Char('1'), {}, {}, QStringLiteral("&User_ID"),
                                            {kzQuotedLiteral(owner)});
    else
        packet = DM_DataAccessForm->GetData(query + QLatin1Char('2'), {}, {},
                                            QStringLiteral("&User_ID,&Owner,&Right_Module_ID"),
                                            {kzQuotedLiteral(sharer), kzQuotedLiteral(DM_ClientForm->User_ID()),
                                             kzQuotedLiteral(DM_ClientForm->Right_Module_ID())});
    m_dm->ShareDataSet.setData(packet);
    // Starts on the first record, the one whose sharers the lower grid is to show.
    m_dm->ShareDataSet.First();
}
