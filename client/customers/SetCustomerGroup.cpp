/*
 * Edits which entries each branch of a manager's tree shows. A host supplies the group dataset,
 * the catalogues of possible entries and the row names; Init copies the catalogues and turns each
 * stored row into ticks. OK goes the other way: ticks become "name=value" lines, the rows are
 * saved in one update and the host rebuilds its tree. Init must run before OK has anything to
 * store. The customer manager's own host is implemented at the end.
 */
#include "client/customers/SetCustomerGroup.h"

#include <QPushButton>
#include <QSet>
#include <QTabWidget>

#include "client/core/DM_DataAccess.h"
#include "client/core/KzScopeGuard.h"
#include "client/core/KzUiText.h"
#include "client/customers/CustomerManagerDM.h"
#include "client/widgets/KzCheckListBox.h"
#include "client/widgets/KzCommand.h"
#include "client/widgets/KzLayouting.h"
#include "common/dataset/KzDataSet.h"
#include "common/dataset/KzField.h"
#include "common/types/KzError.h"
#include "common/util/KzUtils.h"

namespace {

const QString kFieldValue = QStringLiteral("FieldValue");
const QString kSetCustomerGroupEntry = QStringLiteral("Entry");

KzCheckListBox *checkList(QWidget *owner, const QString &name)
{
    auto *list = new KzCheckListBox(owner);
    list->setObjectName(name);
    list->setMinimumSize(300, 360);
    return list;
}

// An entry's caption is the UI text named by the entry; an entry without a
// text shows its name rather than keep the dialog from opening.
QString entryCaption(const QString &name)
{
    // A KzError from the look-up and an empty text both lead to the plain name; other exceptions
    // pass through.
    try {
        const QString text = kzUiText(name);
        if (!text.isEmpty())
            return text;
    } catch (const KzError &) {
    }
    return name;
}

// Line ends are unified first, because a "\r" left on a line without "=" would become part of its
// name and match nothing in the catalogue. "A=1\r\nB\r\n" gives "A=1" and "B"; empty lines are
// dropped.
QStringList entryLines(const QString &entry)
{
    QString text = entry;
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    return text.split(u'\n', Qt::SkipEmptyParts);
}

} // namespace

TSetCustomerGroupForm::TSetCustomerGroupForm(QWidget *AOwner) : TSetForm(AOwner)
{
    setObjectName(QStringLiteral("SetCustomerGroupForm"));
    PageControl = new QTabWidget(this);
    PageControl->setObjectName(QStringLiteral("PageControl"));
    MyGroup = checkList(this, QStringLiteral("MyGroup"));
    MyQuery = checkList(this, QStringLiteral("MyQuery"));
    SystemQuery = checkList(this, QStringLiteral("SystemQuery"));
    PageControl->addTab(MyGroup, QString());
    PageControl->addTab(MyQuery, QString());
    PageControl->addTab(SystemQuery, QString());
    OKButton = new QPushButton(this);
    OKButton->setObjectName(QStringLiteral("OKButton"));
    OKButton->setDefault(true);
    CancelButton = new QPushButton(this);
    CancelButton->setObjectName(QStringLiteral("CancelButton"));

    using namespace KzLayouting;
    Column{stretch(PageControl, 1), Row{Stretch{}, OKButton, CancelButton}}.attachTo(this);

    kzConnectCommand(OKButton, &QPushButton::clicked, this, [this] { OKClick(); });
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);

    // Comes last because InitUI sets texts on the tabs and buttons created above.
    InitUI();
}

TSetCustomerGroupForm::~TSetCustomerGroupForm() = default;

void TSetCustomerGroupForm::InitUI()
{
    TSetForm::InitUI();
    setWindowTitle(kzUiText(QStringLiteral("SetCustomerGroupForm_Caption")));
    // The tab indexes follow the addTab order in the constructor; change both together.
    PageControl->setTabText(0, kzUiText(QStringLiteral("CustomerManagerForm_MyGroup")));
    PageControl->setTabText(1, kzUiText(QStringLiteral("CustomerManagerForm_MyQuery")));
    PageControl->setTabText(2, kzUiText(QStringLiteral("CustomerManagerForm_SystemQuery")));
    OKButton->setText(kzUiText(QStringLiteral("SetCustomerGroupForm_OK")));
    CancelButton->setText(kzUiText(QStringLiteral("SetCustomerGroupForm_Cancel")));
}

// Cuts at the first "=": "A=1=2" gives "A", and a line without "=" is its own name.
QString TSetCustomerGroupForm::LineName(const QString &line)
{
    const qsizetype eq = line.indexOf(u'=');
    return eq < 0 ? line : line.left(eq);
}

void TSetCustomerGroupForm::Init(int AType)
{
    std::unique_ptr<IKzGroupTreeHost> host;
    // The range is checked before the cast, so a number outside the enum's span never reaches the
    // host makers. It ends in the same error as a type for which no host is made.
    if (AType >= GTCustomer && AType <= GTProvide)
        host = KzGroupTreeHosts::make(static_cast<TGroupType>(AType));
    if (!host)
        throw KzError(kzUiText(QStringLiteral("SetCustomerGroupForm_NoManager")));
    // The dialog takes ownership before the other Init runs, since that one keeps just a plain
    // pointer to the host.
    FOwnedHost = std::move(host);
    Init(static_cast<TGroupType>(AType), *FOwnedHost);
}

void TSetCustomerGroupForm::Init(TGroupType AType, IKzGroupTreeHost &AHost)
{
    // The catalogues are copied here, so the lists shown and the lists stored later agree even if
    // the host's own change in between. The dataset is not copied: edits go straight into the
    // host's.
    FHost = &AHost;
    GroupType = AType;
    GroupDataSet = &AHost.GroupDataSet();
    MyGroupList = AHost.MyGroupList();
    MyQueryList = AHost.MyQueryList();
    SystemQueryList = AHost.SystemQueryList();
    MyGroupName = AHost.MyGroupName();
    MyQueryName = AHost.MyQueryName();
    SystemQueryName = AHost.SystemQueryName();

    PageControl->setCurrentIndex(0);
    fillList(MyGroup, MyGroupList, MyGroupName);
    fillList(MyQuery, MyQueryList, MyQueryName);
    fillList(SystemQuery, SystemQueryList, SystemQueryName);
}

// On success the dataset stands on the row found, and the callers read or edit that current row.
// An inactive dataset counts as "not found".
bool TSetCustomerGroupForm::locateRow(const QString &rowName)
{
    return GroupDataSet->Active() && GroupDataSet->Locate(kFieldValue, rowName);
}

// Ticks are matched by name alone, so a stored "A=1" still ticks a catalogue line "A=2". A missing
// row leaves all entries unticked. Items are added in catalogue order, one per line, which
// storeRow relies on.
void TSetCustomerGroupForm::fillList(KzCheckListBox *list, const QStringList &catalogue, const QString &rowName)
{
    QSet<QString> shown;
    if (locateRow(rowName))
        for (const QString &line : entryLines(GroupDataSet->FieldByName(kSetCustomerGroupEntry).AsString()))
            shown.insert(LineName(line));
    list->clear();
    for (const QString &line : catalogue) {
        const QString name = LineName(line);
        list->addCheckItem(entryCaption(name), shown.contains(name), line);
    }
}

// Item i of the list stands for line i of the catalogue. Values are taken from the catalogue, not
// from the old row, and stored names that the catalogue lacks are dropped.
void TSetCustomerGroupForm::storeRow(KzCheckListBox *list, const QStringList &catalogue, const QString &rowName)
{
    QStringList lines;
    for (int i = 0; i < list->count() && i < catalogue.size(); ++i) {
        if (!list->Checked(i))
            continue;
        const QString &line = catalogue.at(i);
        const qsizetype eq = line.indexOf(u'=');
        // Every stored line gets an "=". With the catalogue "A=1", "B", "C=3" and the first two
        // ticked, the row becomes "A=1" and "B=".
        lines << (eq < 0 ? line + u'=' : LineName(line) + u'=' + line.mid(eq + 1));
    }
    if (locateRow(rowName)) {
        GroupDataSet->Edit();
    } else {
        // A row gone since the manager made it: made again, nothing lost.
        GroupDataSet->Append();
        GroupDataSet->FieldByName(QStringLiteral("Lookup_ID")).setValue(NewGUIDText());
        GroupDataSet->FieldByName(QStringLiteral("FieldName")).setValue(FHost->GroupFieldName());
        GroupDataSet->FieldByName(kFieldValue).setValue(rowName);
    }
    // With nothing ticked the row is kept with an empty entry; it is not deleted.
    GroupDataSet->FieldByName(kSetCustomerGroupEntry).setValue(lines.join(u'\n'));
    GroupDataSet->Post();
}

void TSetCustomerGroupForm::DoAction()
{
    TSetForm::DoAction();
    if (!FHost)
        return;
    {
        // Covers the edits as well as the save. A row still being edited is cancelled first, then
        // the rows already posted are undone.
        const KzRestoreOnFailure onFailure([&] {
            // The rows stay as stored, so no later save of the manager sends
            // these ticks behind the user's back.
            if (GroupDataSet->State() != KzDataSetState::Browse && GroupDataSet->Active())
                GroupDataSet->Cancel();
            GroupDataSet->CancelUpdates();
        });
        storeRow(MyGroup, MyGroupList, MyGroupName);
        storeRow(MyQuery, MyQueryList, MyQueryName);
        storeRow(SystemQuery, SystemQueryList, SystemQueryName);
        // The three rows go out in one call, after all of them are posted. The block ends right
        // after it, so an error in RebuildTree does not undo rows that are already saved.
        DM_DataAccessForm->UpdateData(QStringLiteral("lookup"), QStringLiteral("lookup_id"), {GroupDataSet}, QString());
    }
    FHost->RebuildTree();
}

// An exception from DoAction skips accept(), which keeps the dialog open with the user's ticks.
void TSetCustomerGroupForm::OKClick()
{
    DoAction();
    accept();
}

// ---------------------------------------------------------------- customers

TCustomerGroupTreeHost::TCustomerGroupTreeHost(TCustomerManagerDMForm &dm, std::function<void()> rebuildTree)
    : m_dm(dm), m_rebuildTree(std::move(rebuildTree))
{
}

KzDataSet &TCustomerGroupTreeHost::GroupDataSet()
{
    return m_dm.CustomerGroupDataSet;
}

// The module's own list wins when it has one; otherwise the built-in default applies. The two
// query lists below follow the same rule.
QStringList TCustomerGroupTreeHost::MyGroupList() const
{
    return m_dm.MyGroupList ? *m_dm.MyGroupList : TCustomerManagerDMForm::defaultMyGroupList();
}

QStringList TCustomerGroupTreeHost::MyQueryList() const
{
    return m_dm.MyQueryList ? *m_dm.MyQueryList : TCustomerManagerDMForm::defaultMyQueryList();
}

QStringList TCustomerGroupTreeHost::SystemQueryList() const
{
    return m_dm.SystemQueryList ? *m_dm.SystemQueryList : TCustomerManagerDMForm::defaultSystemQueryList();
}

void TCustomerGroupTreeHost::RebuildTree()
{
    // Calling an empty std::function would throw, so a host without a rebuild callback does
    // nothing here.
    if (m_rebuildTree)
        m_rebuildTree();
}
