// The search centre's channel and supplier tabs: six condition panels each
// over their own field lists, a search without substitute condition, a
// result grid with its column groups and a menu on the data module's
// actions. The two tabs are one set of rows, told apart by kind (2 channels,
// 3 suppliers, as the data module counts them).
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>
#include <functional>

#include "client/core/DM_Client.h"
#include "client/core/DM_DataAccess.h"
#include "client/core/KzSearchTemplate.h"
#include "client/core/KzUiText.h"
#include "client/core/KzWhereParams.h"
#include "client/kit/KzColumnRows.h"
#include "client/kit/KzFieldGroupRights.h"
#include "client/kit/KzGridCommands.h"
#include "client/search/KzSearchPanel.h"
#include "client/search/SearchCenter.h"
#include "client/search/SearchCenterDM.h"
#include "client/search/SearchCommandNames.h"
#include "client/search/SearchTemplate.h"
#include "client/widgets/DocumentProgress.h"
#include "client/widgets/KzCommand.h"
#include "client/widgets/KzGrid.h"
#include "common/dataset/KzDataSetRoutines.h"

namespace {

// The kinds meant here are 2 and 3. A number other than 2 is treated as a supplier, so a customer
// kind must not come in.
bool isChannel(int kind)
{
    return kind == 2;
}

// "Channel" or "Provide": the stem of every name of the tab.
QString stem(int kind)
{
    return isChannel(kind) ? QStringLiteral("Channel") : QStringLiteral("Provide");
}

// The party's custom field blocks are named apart: channels say
// "TextChannel", "DateChannel", "NumberChannel", suppliers "…Custom".
QString custom(int kind, const char *what)
{
    // With Text this gives Channel_TextChannel for kind 2 and Provide_TextCustom for kind 3;
    // kzNumberedFields then makes the numbered names from that base.
    return stem(kind) + QLatin1Char('_') + QString::fromLatin1(what)
        + (isChannel(kind) ? stem(kind) : QStringLiteral("Custom"));
}

// Puts the stem and an underscore before each name, so Name becomes Channel_Name or Provide_Name,
// and keeps the order given.
QStringList partyFields(int kind, const QStringList &names)
{
    QStringList out;
    for (const QString &n : names)
        out << stem(kind) + QLatin1Char('_') + n;
    return out;
}

// Activity captions are borrowed from the customer and contact forms, so both tabs use the same
// keys. Two fields have a key that does not follow from their name; the rest take the prefix, as
// in CustomerForm_Cust_Active_Msg.
QString activeCaptionKey(const QString &field)
{
    if (field == QLatin1String("Contact_Name_Active"))
        return QStringLiteral("ContactForm_Contact_Name");
    if (field == QLatin1String("User_NameEx1"))
        return QStringLiteral("CustomerForm_Cust_Active_User_Name");
    return QStringLiteral("CustomerForm_") + field;
}

// The searchable fields of panels 7-12 (channels) or 13-18 (suppliers):
// four groups, each a heading and blocks of one kind parted by separators.
QList<KzSearchFieldRow> buildPartyFields(int kind)
{
    const QString manager = stem(kind) + QStringLiteral("ManagerForm_");
    QList<KzSearchFieldRow> rows;
    // A heading has a caption key but no field, and a separator has neither.
    // InitChannelProvideCondition tells them apart by the flag and the empty field, so a real
    // condition must carry a field name.
    const auto heading = [&rows](const QString &key) { rows.append({SctNull, QString(), key, true}); };
    const auto separator = [&rows] { rows.append({SctNull, QString(), QString(), false}); };
    // The key function turns a field name into its caption key, which lets this one helper serve
    // the party, contact and activity groups with their different prefixes.
    const auto block = [&rows](TSearchConditionType type, const QStringList &fields,
                               const std::function<QString(const QString &)> &key) {
        for (const QString &f : fields)
            rows.append({type, f, key(f), false});
    };
    const auto partyKey = [manager](const QString &f) { return manager + f; };
    // For a channel this gives Channel_Contact_Fax, the same key that the grid's contact columns
    // use.
    const auto contactKey = [kind](const QString &f) { return stem(kind) + QLatin1Char('_') + f; };

    // the party
    heading(manager + QStringLiteral("Caption"));
    block(SctString,
          partyFields(kind, {"SerialNO", "Name", "PostCode", "Address", "HomePage"})
              + kzNumberedFields(custom(kind, "Text"), 6),
          partyKey);
    separator();
    QStringList selects =
        partyFields(kind, {"Country", "Province", "City", "Rate", "Habit", "Type", "Source", "Trade"});
    // The region belongs to suppliers alone, here as in detailFields.
    if (!isChannel(kind))
        selects << QStringLiteral("Provide_Region");
    selects << stem(kind) + QStringLiteral("_Credit") << kzNumberedFields(stem(kind) + QStringLiteral("_Select"), 6);
    block(SctSelect, selects, partyKey);
    separator();
    block(SctDate, partyFields(kind, {"RegTime", "NextTime", "LastTime"}) + kzNumberedFields(custom(kind, "Date"), 3),
          partyKey);
    separator();
    block(SctNumber, kzNumberedFields(custom(kind, "Number"), 3), partyKey);
    separator();
    block(SctMemo, {stem(kind) + QStringLiteral("_Memo")}, partyKey);

    // its contacts (suppliers list the dates before the check box)
    heading(manager + QStringLiteral("TabDetail_Contact"));
    block(SctString,
          {"Contact_Name", "Contact_PhoneWork", "Contact_Fax", "Contact_Mobile", "Contact_PhoneHome", "Contact_Mail",
           "Contact_QQ", "Contact_MSN", "Contact_ICQ", "Contact_Address", "Contact_TextCustom1", "Contact_TextCustom2"},
          contactKey);
    separator();
    block(SctSelect, {"Contact_Sex", "Contact_Department", "Contact_Func", "Contact_Select1", "Contact_Select2"},
          contactKey);
    separator();
    const QStringList contactDates{"Contact_Birthday", "Contact_DateCustom1", "Contact_DateCustom2"};
    if (isChannel(kind)) {
        block(SctBoolean, {"Contact_IsMain"}, contactKey);
        separator();
        block(SctDate, contactDates, contactKey);
    } else {
        block(SctDate, contactDates, contactKey);
        separator();
        block(SctBoolean, {"Contact_IsMain"}, contactKey);
    }
    separator();
    block(SctMemo, {"Contact_Memo"}, contactKey);

    // its activities
    heading(manager + QStringLiteral("TabDetail_Active"));
    block(SctString, {"Cust_Active_Name", "Contact_Name_Active"}, activeCaptionKey);
    // The memo stands between two text blocks, and since block() takes one type per call, the
    // texts need two calls.
    block(SctMemo, {"Cust_Active_Msg"}, activeCaptionKey);
    block(SctString, kzNumberedFields(QStringLiteral("Cust_Active_Text"), 6), activeCaptionKey);
    separator();
    block(SctSelect,
          QStringList{"Cust_Active_Location"} + kzNumberedFields(QStringLiteral("Cust_Active_Select"), 4)
              + QStringList{"User_NameEx1"},
          activeCaptionKey);
    block(SctImageColor, {"Cust_Active_Color"}, activeCaptionKey);
    block(SctImageState, {"Cust_Active_State"}, activeCaptionKey);
    separator();
    block(SctDate,
          QStringList{"Cust_Active_Start", "Cust_Active_End"} + kzNumberedFields(QStringLiteral("Cust_Active_Date"), 2),
          activeCaptionKey);

    // the owner and the owner's department
    heading(isChannel(kind) ? QStringLiteral("SearchTemplateForm_ChannelProperty")
                            : QStringLiteral("SearchTemplateForm_ProvideProperty"));
    // These two are appended directly, because the caption key for User_NameEx ends in User_Name
    // and partyKey would have used the field name.
    rows.append({SctSelect, QStringLiteral("Department"), manager + QStringLiteral("Department"), false});
    rows.append({SctSelect, QStringLiteral("User_NameEx"), manager + QStringLiteral("User_Name"), false});
    return rows;
}

// Shared by the columns and the right groups of both tabs. As a static inside the function it is
// built on first use, so it is ready when kPartyFieldGroups is filled at program start.
const QStringList &contactColumnFields()
{
    static const QStringList fields{
        "Contact_Name",        "Contact_Sex",         "Contact_Birthday",    "Contact_Department",  "Contact_Func",
        "Contact_PhoneWork",   "Contact_Fax",         "Contact_Mobile",      "Contact_PhoneHome",   "Contact_Mail",
        "Contact_QQ",          "Contact_MSN",         "Contact_ICQ",         "Contact_IsMain",      "Contact_Address",
        "Contact_TextCustom1", "Contact_TextCustom2", "Contact_DateCustom1", "Contact_DateCustom2", "Contact_Select1",
        "Contact_Select2",     "Contact_Memo"};
    return fields;
}

// Serves both as the leading grid columns and as the Base right group, so a field added here
// becomes a column and falls under that right in one step.
QStringList baseFields(int kind)
{
    QStringList f = partyFields(kind, {"SerialNO", "Name"});
    f << QStringLiteral("Department") << QStringLiteral("User_NameEx");
    f << partyFields(
        kind, {"PostCode", "Country", "Province", "City", "RegTime", "NextTime", "LastTime", "Address", "HomePage"});
    return f;
}

// The memo is left out of this list: buildPartyColumns places it after the custom columns, and
// kPartyFieldGroups adds it to the Detail group itself.
QStringList detailFields(int kind)
{
    QStringList f = partyFields(kind, {"Rate", "Habit", "Type", "Source", "Trade"});
    if (!isChannel(kind))
        f << QStringLiteral("Provide_Region");
    f << stem(kind) + QStringLiteral("_Credit");
    return f;
}

// Six texts, six selections, three dates and three numbers, in that order. buildPartyFields uses
// the same counts for the search conditions, so a change here has to be made there too.
QStringList customFields(int kind)
{
    return kzNumberedFields(custom(kind, "Text"), 6) + kzNumberedFields(stem(kind) + QStringLiteral("_Select"), 6)
        + kzNumberedFields(custom(kind, "Date"), 3) + kzNumberedFields(custom(kind, "Number"), 3);
}

// The result grid's columns: the hidden key, the party's columns, its
// contact's, and (channels only) the hidden contact key.
QList<KzColumnRow> buildPartyColumns(int kind)
{
    const QString manager = stem(kind) + QStringLiteral("ManagerForm_");
    // The party's key is a hidden column; setPartyCaptions passes over it because it is not
    // visible.
    QList<KzColumnRow> rows{{.field = stem(kind) + QStringLiteral("_ID"), .readOnly = true, .visible = false}};
    const QStringList dates = partyFields(kind, {"RegTime", "NextTime", "LastTime"});
    for (const QString &f : baseFields(kind) + detailFields(kind) + customFields(kind)
             + QStringList{stem(kind) + QStringLiteral("_Memo")}) {
        // User_NameEx is the one field whose caption key differs from its name: for a channel it
        // becomes ChannelManagerForm_User_Name.
        KzColumnRow row{.field = f, .captionKey = manager + (f == QLatin1String("User_NameEx") ? "User_Name" : f)};
        // The name column alone gets a set width and the count in the footer; the others keep the
        // defaults of KzColumnRow.
        if (f == stem(kind) + QStringLiteral("_Name")) {
            row.width = 160;
            row.footer = KzSummaryKind::Count;
        } else if (dates.contains(f)) {
            row.editor = KzGridEditor::Date; // shown without the time
        } else if (f.endsWith(QLatin1String("_Memo"))) {
            row.editor = KzGridEditor::Memo;
        }
        rows << row;
    }
    for (const QString &f : contactColumnFields()) {
        KzColumnRow row{.field = f, .captionKey = stem(kind) + QLatin1Char('_') + f};
        if (f == QLatin1String("Contact_IsMain"))
            row.editor = KzGridEditor::Check;
        else if (f == QLatin1String("Contact_Memo"))
            row.editor = KzGridEditor::Memo;
        rows << row;
    }
    if (isChannel(kind))
        rows << KzColumnRow{.field = QStringLiteral("Contact_ID"), .readOnly = true, .visible = false};
    // Sets the flag on all rows in one place, including those built above without it, since the
    // grid shows search results and is not meant for editing.
    for (KzColumnRow &row : rows)
        row.readOnly = true;
    return rows;
}

const QList<KzColumnRow> &partyColumns(int kind)
{
    // Both lists are built at the first call, whichever kind is asked for, and later calls return
    // the same objects. They hold caption keys rather than texts; the texts are set by
    // setPartyCaptions.
    static const QList<KzColumnRow> channel = buildPartyColumns(2), provide = buildPartyColumns(3);
    return isChannel(kind) ? channel : provide;
}

// The column groups of the two grids, each governed by one right class.
// clang-format off
const KzFieldGroupRow<TSearchCenterDMForm> kPartyFieldGroups[] = {
    {&TSearchCenterDMForm::ChannelGrid, {"rcChannelBase", baseFields(2), {}, KzFieldGroupRule::HideOnly}},
    {&TSearchCenterDMForm::ChannelGrid, {"rcChannelDetail", detailFields(2) << "Channel_Memo", {},
        KzFieldGroupRule::HideOnly}},
    {&TSearchCenterDMForm::ChannelGrid, {"rcChannelCustom", customFields(2), {}, KzFieldGroupRule::HideOnly}},
    {&TSearchCenterDMForm::ChannelGrid, {"rcChannelContact", contactColumnFields(), {}, KzFieldGroupRule::HideOnly}},
    {&TSearchCenterDMForm::ProvideGrid, {"rcProvideBase", baseFields(3), {}, KzFieldGroupRule::HideOnly}},
    {&TSearchCenterDMForm::ProvideGrid, {"rcProvideDetail", detailFields(3) << "Provide_Memo", {},
        KzFieldGroupRule::HideOnly}},
    {&TSearchCenterDMForm::ProvideGrid, {"rcProvideCustom", customFields(3), {}, KzFieldGroupRule::HideOnly}},
    {&TSearchCenterDMForm::ProvideGrid, {"rcProvideContact", contactColumnFields(), {}, KzFieldGroupRule::HideOnly}},
};
// clang-format on

bool searchCenterPartiesReadRight(const QString &rightClass)
{
    // Used for opening a record and for the column groups; the tools on the menu ask for the
    // system right below instead.
    return DM_ClientForm->HasRight(rightClass, rtEdit, roReadOnly);
}

// Governs tools rather than records: mail, short messages and the grid commands are checked here,
// with classes such as rcMail.
bool searchCenterPartiesSystemRight(const QString &rightClass)
{
    return DM_ClientForm->HasRight(rightClass, rtSystem, roReadOnly);
}

} // namespace

// Both lists are built once and kept for the rest of the run. They hold field names and caption
// keys, so InitChannelProvideCondition turns the keys into texts when it makes its conditions.
const QList<KzSearchFieldRow> &kzSearchPartyFields(int kind)
{
    static const QList<KzSearchFieldRow> channel = buildPartyFields(2), provide = buildPartyFields(3);
    return isChannel(kind) ? channel : provide;
}

// Builds one tab from top to bottom: a strip for the condition panels and the search button, then
// the grid on the remaining height. The widgets go into the members of that kind, which the steps
// for panels, menu, captions and rights read, so this has to run before them.
void TSearchCenterForm::createPartyTab(int kind)
{
    const bool channel = isChannel(kind);
    // Made without a parent; the strip and the grid below are children of the page and go with it.
    auto *page = new QWidget;
    page->setObjectName(channel ? QStringLiteral("Tab_Channel") : QStringLiteral("Tab_Provide"));
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *panel = new QWidget(page);
    panel->setObjectName(channel ? QStringLiteral("Panel3") : QStringLiteral("Panel4"));
    // Leaves room for two rows of condition panels, at heights 0 and 37. The button stands on the
    // second row, to the right of the third column, which starts at 545.
    panel->setFixedHeight(65);
    layout->addWidget(panel);
    auto *button = new QPushButton(panel);
    button->setObjectName(channel ? QStringLiteral("bn_ChannelSearch") : QStringLiteral("bn_ProvideSearch"));
    button->setGeometry(817, 37, 75, 25);
    kzConnectCommand(button, &QPushButton::clicked, this, [this, kind] { partySearch(kind); });

    TKzGrid *grid = kzMakeListGrid(
        page, channel ? QStringLiteral("KzGrid11") : QStringLiteral("KzGrid3"),
        channel ? QStringLiteral("cxGridDBTableView6") : QStringLiteral("cxGridDBTableView1"), partyColumns(kind));
    // The data module's actions work on several parties at once, so whole rows can be picked and
    // single cells cannot.
    grid->setMultiSelect(true);
    grid->setCellSelect(false);
    layout->addWidget(grid, 1);
    if (channel) {
        Tab_Channel = page;
        Panel3 = panel;
        bn_ChannelSearch = button;
        KzGrid11 = grid;
        grid->setDataSource(m_dm->ChannelDataSource);
        // The data module reads the selected rows from this grid; without the pointer the
        // selection would count as empty and its actions would find nothing to work on.
        m_dm->ChannelGrid = grid;
    } else {
        Tab_Provide = page;
        Panel4 = panel;
        bn_ProvideSearch = button;
        KzGrid3 = grid;
        grid->setDataSource(m_dm->ProvideDataSource);
        m_dm->ProvideGrid = grid;
    }
}

// Puts six panels into each strip and numbers them 7 to 18: i = 0 is KzSearchPanel7 in Panel3, and
// i = 8 is KzSearchPanel15 in Panel4, in the third column of the first row. Both strips come from
// createPartyTab and must exist by now.
void TSearchCenterForm::CreateChannelProvidePanels()
{
    static const QPoint places[] = {{0, 0}, {273, 0}, {545, 0}, {0, 37}, {273, 37}, {545, 37}};
    // The pointer is tested first, so without the client module the flag is simply false.
    const bool jet = DM_ClientForm && DM_ClientForm->IsAccess();
    for (int i = 0; i < 12; ++i) {
        auto *p = new TKzSearchPanel(i < 6 ? Panel3 : Panel4);
        p->setObjectName(QStringLiteral("KzSearchPanel%1").arg(i + 7));
        p->move(places[i % 6]);
        p->setDateCustom(true);
        p->IsAccess = jet;
        // the third column goes on a narrow screen; its panels still count
        if (narrowScreen() && (i % 3 == 2))
            p->hide();
        // Stays open while the conditions are added; InitChannelProvideConditionSelect closes it
        // with EndUpdate. Leaving that step out would keep the panels in update mode.
        p->BeginUpdate();
        // The order counts: channel panels take positions 0 to 5 and supplier panels 6 to 11, and
        // the later mid(0, 6) and mid(6, 6) calls depend on it.
        m_partyPanels.append(p);
    }
}

// Makes one condition object for each field row and adds that same object to the six panels of the
// kind. A value list filled for one panel is therefore there for the other five as well.
void TSearchCenterForm::InitChannelProvideCondition()
{
    static const QString separator = QStringLiteral("   --------");
    for (int kind : {2, 3}) {
        QList<TSearchCondition *> &list = isChannel(kind) ? m_channelConditions : m_provideConditions;
        const QList<TKzSearchPanel *> panels = m_partyPanels.mid(isChannel(kind) ? 0 : 6, 6);
        for (const KzSearchFieldRow &row : kzSearchPartyFields(kind)) {
            auto *condition = new TSearchCondition(this);
            condition->SearchConditionType = row.type;
            condition->SearchFieldName = row.field;
            // Tested before the empty field, since a heading has no field either and would
            // otherwise come out as a separator line.
            if (row.heading)
                condition->SearchFieldCaption =
                    QStringLiteral("---") + kzUiText(row.captionKey) + QStringLiteral("---");
            else if (row.field.isEmpty())
                condition->SearchFieldCaption = separator;
            else
                condition->SearchFieldCaption = kzUiText(row.captionKey);
            list.append(condition);
            for (TKzSearchPanel *p : panels)
                p->AddSearchCondition(condition);
        }
    }
}

// Runs after the panels exist and have their conditions: it connects the handler first and then
// ends the update begun at their creation. A second run would connect the handlers twice and call
// EndUpdate once too often.
void TSearchCenterForm::InitChannelProvideConditionSelect()
{
    for (int i = 0; i < m_partyPanels.size(); ++i) {
        TKzSearchPanel *p = m_partyPanels.at(i);
        if (i < 6)
            connect(p, &TKzSearchPanel::OnChangeConditionSelect, this,
                    [this](TKzSearchPanel *panel) { ChannelConditionSelectChange(panel); });
        else
            connect(p, &TKzSearchPanel::OnChangeConditionSelect, this,
                    [this](TKzSearchPanel *panel) { ProvideConditionSelectChange(panel); });
        p->EndUpdate();
    }
}

// Numbers 1 to 6 come from panel(), 7 to 18 from the list of this tab pair: 7 reads position 0 and
// 18 position 11. QList::value gives null outside the list, for 19 as an example, so a number that
// is not fixed needs a test of the result.
TKzSearchPanel *TSearchCenterForm::searchPanel(int number) const
{
    if (number >= 1 && number <= 6)
        return panel(number);
    return m_partyPanels.value(number - 7);
}

void TSearchCenterForm::InitDefaultCondition()
{
    TSearchTemplateForm::InitDefaultCondition();
    for (int kind : {2, 3}) {
        // Channels begin at panel 7 and suppliers at 13, so the city goes to panel 9 or 15. The
        // city and the department stand in the third column, which a narrow screen hides, yet
        // their panels are still read by the search.
        const int first = isChannel(kind) ? 7 : 13;
        // The name starts with OtLike, the other five conditions with OtAmount.
        SetDefaultCondition(searchPanel(first), stem(kind) + QStringLiteral("_Name"), OtLike);
        SetDefaultCondition(searchPanel(first + 1), QStringLiteral("Contact_Name"), OtAmount);
        SetDefaultCondition(searchPanel(first + 2), stem(kind) + QStringLiteral("_City"), OtAmount);
        SetDefaultCondition(searchPanel(first + 3), stem(kind) + QStringLiteral("_RegTime"), OtAmount);
        SetDefaultCondition(searchPanel(first + 4), QStringLiteral("User_NameEx"), OtAmount);
        SetDefaultCondition(searchPanel(first + 5), QStringLiteral("Department"), OtAmount);
    }
}

void TSearchCenterForm::ChannelConditionSelectChange(TKzSearchPanel *panel)
{
    partyConditionSelectChange(2, panel);
}

void TSearchCenterForm::ProvideConditionSelectChange(TKzSearchPanel *panel)
{
    partyConditionSelectChange(3, panel);
}

// Fills the value list of the chosen condition from one of three sources: two fixed texts for the
// sex, the user list for owner fields, and the lookup data for the rest. The list is fetched anew
// on each change and replaces the old one.
void TSearchCenterForm::partyConditionSelectChange(int kind, TKzSearchPanel *panel)
{
    TSearchCondition *condition = panel->GetCurrentSearchCondition();
    // A panel may have no current condition; then there is nothing to fill.
    if (!condition)
        return;
    const QString &field = condition->SearchFieldName;
    QStringList list;
    if (field == QLatin1String("Contact_Sex")) {
        list << kzUiText(QStringLiteral("Address_ListEditFom_Sex1"))
             << kzUiText(QStringLiteral("Address_ListEditFom_Sex2"));
    } else if (field.contains(QLatin1String("User_NameEx"))) {
        // The test above asks whether the name is contained, so User_NameEx1, the user of an
        // activity, comes here too.
        KzDataSet users;
        users.setData(DM_DataAccessForm->GetData(QStringLiteral("UserDM_GetUserList"), {}, {}));
        for (users.First(); !users.Eof(); users.Next())
            list << users.FieldByName(QStringLiteral("User_Name")).AsString();
    } else {
        // channels and suppliers use the customers' places
        QString lookupName = field;
        // Channel_City asks for Cust_City and Provide_Country for Cust_Country, while a field such
        // as Channel_Rate is looked up under its own name.
        for (const char *place : {"_Country", "_Province", "_City"})
            if (field == stem(kind) + QLatin1String(place))
                lookupName = QStringLiteral("Cust") + QLatin1String(place);
        // The lookup dataset belongs to the client module and is shared, so its values are copied
        // into the list at once, before another lookup can replace them.
        DM_ClientForm->GetLookupdata(lookupName);
        KzDataSet &lookup = DM_ClientForm->LookupDataSet;
        for (lookup.First(); !lookup.Eof(); lookup.Next())
            list << lookup.FieldByName(QStringLiteral("FieldValue")).AsString();
    }
    condition->SearchFieldSelectList = list;
}

void TSearchCenterForm::bn_ChannelSearchClick()
{
    partySearch(2);
}

void TSearchCenterForm::bn_ProvideSearchClick()
{
    partySearch(3);
}

// Reads the six panels of the kind, hidden ones included, runs the query and shows the result from
// its first row. The packet is fetched before the dataset is touched, so a query that throws
// leaves the earlier result in place.
void TSearchCenterForm::partySearch(int kind)
{
    QList<KzSearchTemplateBlock> blocks;
    for (TKzSearchPanel *p : m_partyPanels.mid(isChannel(kind) ? 0 : 6, 6))
        blocks << p->conditionBlock(); // a number that does not read stops here
    const KzWhereParams where = kzSearchConditionWhereParams(blocks, DM_ClientForm->GetDate());
    // A local object, so it goes when the method ends or the query throws. It is made after the
    // conditions are read, so input that cannot be read does not bring it up.
    TDocumentProgressForm progress(kzUiText(QStringLiteral("SearchCenterForm_Hint")), this);
    progress.popup();
    // no condition: every party of the scope (no substitute as for customers)
    const KzDataPacket packet = DM_DataAccessForm->GetData(
        QStringLiteral("SearchCenterDM_SearchResultBy") + stem(kind), where.Params, where.ParamValues,
        TDM_ClientForm::DataScopeParams(), DM_ClientForm->DataScopeValues());
    KzDataSet &ds = isChannel(kind) ? m_dm->ChannelDataSet : m_dm->ProvideDataSet;
    ds.setData(packet);
    // Dataset and grid both go to the first row, because the menu and the detail action work from
    // the current row.
    ds.First();
    (isChannel(kind) ? KzGrid11 : KzGrid3)->focusDataRow(0);
}

// Puts the menu together from the data module's actions, the grid commands made here and one
// delete item of the window. It needs the grid from createPartyTab, and the captions and rights
// steps in turn need the members stored at its end.
void TSearchCenterForm::createPartyMenu(int kind)
{
    const bool channel = isChannel(kind);
    const QString s = stem(kind);
    auto *commands =
        new KzGridCommands(this,
                           {QStringLiteral("Print") + s, QStringLiteral("Export") + s, QStringLiteral("SetGrid") + s,
                            QStringLiteral("FullExpand") + s, QStringLiteral("FullCollapse") + s},
                           [this, channel] { return channel ? KzGrid11 : KzGrid3; });
    auto *menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("Menu_") + s);
    // Adds the stem behind the name, so Share becomes ShareChannel. The assign action is named the
    // other way round, ChannelAssign, and therefore cannot go through this helper.
    const auto dm = [this, s](const char *name) { return m_dm->Action(QString::fromLatin1(name) + s); };
    menu->addAction(dm("ShowDetailBy"));
    menu->addSeparator();
    // the menu's own item for the data module's delete, hidden from all but
    // the system group
    QAction *deleteItem = m_commands.find(QStringLiteral("MenuDelete") + s);
    menu->addAction(deleteItem);
    menu->addSeparator();
    menu->addAction(dm("Share"));
    menu->addAction(dm(KzSearchCommand::CancelShare));
    menu->addSeparator();
    menu->addAction(dm("Distinctby"));
    menu->addSeparator();
    menu->addAction(m_dm->Action(s + QStringLiteral("Assign")));
    menu->addSeparator();
    menu->addAction(dm("SendNoteby"));
    menu->addAction(dm("MailSendby"));
    menu->addAction(commands->action(KzGridCommands::Print));
    menu->addAction(commands->action(KzGridCommands::Export));
    menu->addSeparator();
    menu->addAction(commands->action(KzGridCommands::Columns));
    menu->addSeparator();
    menu->addAction(commands->action(KzGridCommands::Expand));
    menu->addAction(commands->action(KzGridCommands::Collapse));
    // partyPopup is handed over with the menu so that the share, assign and delete items follow
    // the row that is current at the time of opening.
    kzPopupMenuOnGrid(
        this, channel ? KzGrid11 : KzGrid3, [this, kind] { partyPopup(kind); }, [menu] { return menu; });
    if (channel) {
        Menu_Channel = menu;
        MenuDeleteChannel = deleteItem;
        ChannelGridCommands = commands;
    } else {
        Menu_Provide = menu;
        MenuDeleteProvide = deleteItem;
        ProvideGridCommands = commands;
    }
}

// Gives the button, actions, grid commands and columns of one tab their texts. It writes to
// objects made by createPartyTab and createPartyMenu, so both have to come first.
void TSearchCenterForm::setPartyCaptions(int kind)
{
    const bool channel = isChannel(kind);
    const QString s = stem(kind);
    const auto caption = [this, s](const QString &action, const char *key) {
        m_dm->Action(action)->setText(kzUiText(QString::fromLatin1(key)));
    };
    (channel ? bn_ChannelSearch : bn_ProvideSearch)
        ->setText(kzUiText(channel ? QStringLiteral("SearchCenterForm_ChannelSearch")
                                   : QStringLiteral("SearchCenterForm_ProvideSearch")));
    caption(QStringLiteral("ShowDetailBy") + s, "SearchCenterForm_ShowDetail");
    caption(QStringLiteral("Distinctby") + s, "SearchCenterForm_Distinct");
    caption(QStringLiteral("SendNoteby") + s, "SearchCenter_SendNote");
    caption(QStringLiteral("MailSendby") + s, "SearchCenter_MailSend");
    // The data module's delete action and the menu's own item further down are two objects, so the
    // same text is set twice.
    caption(QStringLiteral("Delete") + s, "SearchCenterForm_Delete");
    // Sharing, cancelling and assigning have separate caption keys for channels and suppliers,
    // while the five captions above use one key for both.
    if (channel) {
        caption(QLatin1String(KzSearchCommand::ShareChannel), "ChannelManagerForm_ShareChannel");
        caption(QLatin1String(KzSearchCommand::CancelShareChannel), "ChannelManagerForm_CancelShareChannel");
        caption(QLatin1String(KzSearchCommand::ChannelAssign), "SearchCenter_ChannelAssign");
    } else {
        caption(QLatin1String(KzSearchCommand::ShareProvide), "ProvideManagerForm_ShareProvide");
        caption(QLatin1String(KzSearchCommand::CancelShareProvide), "ProvideManagerForm_CancelShareProvide");
        caption(QLatin1String(KzSearchCommand::ProvideAssign), "SearchCenter_ProvideAssign");
    }
    (channel ? MenuDeleteChannel : MenuDeleteProvide)->setText(kzUiText(QStringLiteral("SearchCenterForm_Delete")));
    (channel ? ChannelGridCommands : ProvideGridCommands)
        ->setCaptions(QStringLiteral("SearchCenterForm_Print"), QStringLiteral("SearchCenterForm_Export"));
    // the hidden key columns get no caption
    QList<KzColumnRow> captioned;
    for (const KzColumnRow &row : partyColumns(kind))
        if (row.visible)
            captioned << row;
    kzSetColumnCaptions(channel ? KzGrid11 : KzGrid3, captioned);
}

// Applies the user's rights to the actions and columns of one tab. The grid stays in update mode
// until the end, so the column changes are made together.
void TSearchCenterForm::applyPartyRights(int kind)
{
    const bool channel = isChannel(kind);
    const QString s = stem(kind);
    const QString rightClass = QStringLiteral("rc") + s;
    TKzGrid *grid = channel ? KzGrid11 : KzGrid3;
    grid->BeginUpdate();
    m_dm->Action(QStringLiteral("ShowDetailBy") + s)->setEnabled(searchCenterPartiesReadRight(rightClass));
    // A starting state: partyPopup sets it again at each opening, and there the owner of the
    // current row gets the item too.
    m_dm->Action(s + QStringLiteral("Assign"))->setEnabled(DM_ClientForm->IsSystemAccount());
    m_dm->Action(QStringLiteral("MailSendby") + s)
        ->setEnabled(searchCenterPartiesSystemRight(QStringLiteral("rcMail")));
    m_dm->Action(QStringLiteral("SendNoteby") + s)
        ->setEnabled(searchCenterPartiesSystemRight(QStringLiteral("rcNoteSend")));
    (channel ? ChannelGridCommands : ProvideGridCommands)->applyRights([](const QString &c) {
        return searchCenterPartiesSystemRight(c);
    });
    // Without the party's read right its three groups all go; the contact
    // columns follow their own class whatever the others.
    const bool party = searchCenterPartiesReadRight(rightClass);
    // The class names are put together here, rcChannelBase for example, and must match those in
    // kPartyFieldGroups. A user who has rcChannelBase but not rcChannel is still refused the
    // group.
    for (const char *group : {"Base", "Detail", "Custom"}) {
        const QString groupClass = rightClass + QLatin1String(group);
        kzApplyFieldGroupRights(*m_dm, kPartyFieldGroups, groupClass, roReadOnly,
                                party && searchCenterPartiesReadRight(groupClass));
    }
    const QString contactClass = rightClass + QStringLiteral("Contact");
    kzApplyFieldGroupRights(*m_dm, kPartyFieldGroups, contactClass, roReadOnly,
                            searchCenterPartiesReadRight(contactClass));
    grid->EndUpdate();
}

void TSearchCenterForm::Menu_ChannelPopup()
{
    partyPopup(2);
}

void TSearchCenterForm::Menu_ProvidePopup()
{
    partyPopup(3);
}

// Goes by the current row, while share() and cancelShare() later check the owner of each selected
// row. A user whose own row is current thus finds Share enabled, but a selection that includes
// another owner's row then ends without a message.
void TSearchCenterForm::partyPopup(int kind)
{
    const QString s = stem(kind);
    const KzDataSet &ds = isChannel(kind) ? m_dm->ChannelDataSet : m_dm->ProvideDataSet;
    const bool system = DM_ClientForm->IsSystemAccount();
    // The owner or the system group decides, each time the menu opens, also
    // over the assign item's state that the rights pass set.
    const bool mine =
        kzHasRows(ds) && (system || kzFieldText(ds, QStringLiteral("User_ID")) == DM_ClientForm->User_ID());
    // With an empty list these items are off for a system account as well, since mine asks for
    // rows before it looks at the account.
    m_dm->Action(QStringLiteral("Share") + s)->setEnabled(mine);
    m_dm->Action(QLatin1String(KzSearchCommand::CancelShare) + s)->setEnabled(mine);
    m_dm->Action(s + QStringLiteral("Assign"))->setEnabled(mine);
    (isChannel(kind) ? MenuDeleteChannel : MenuDeleteProvide)->setVisible(system);
}
