/*
 * Runs the actions on rows picked in the search centre's result lists: opening, sharing, handing
 * over, deleting, thinning out, mailing and messaging. The per-kind methods pass a number to one
 * shared private method, which looks up the list's dataset, grid and field names through party()
 * and can take its rows from the grid the window has set. Dialogs and the deletion of parties go
 * through the faces of other modules, while share rows and activities are changed here with direct
 * statements or an update. Scrolling the share list restarts a one-shot timer that loads the
 * detail of the current row.
 */
#include "client/search/SearchCenterDM.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>

#include <memory>

#include "client/core/DM_Client.h"
#include "client/core/DM_DataAccess.h"
#include "client/core/KzClientMessages.h"
#include "client/core/KzDataSource.h"
#include "client/core/KzSystemOptions.h"
#include "client/core/KzUiText.h"
#include "client/core/KzWhereParams.h"
#include "client/faces/KzCustomersServices.h"
#include "client/faces/KzMainWindowServices.h"
#include "client/faces/KzMessagingServices.h"
#include "client/faces/KzPartnersServices.h"
#include "client/kit/KzModuleDialogs.h"
#include "client/kit/KzProgressWindows.h"
#include "client/kit/KzUserPicker.h"
#include "client/widgets/KzGrid.h"
#include "common/dataset/KzDataSetRoutines.h"
#include "common/sql/KzWhereBuilder.h"
#include "common/types/KzVariant.h"
#include "common/util/KzUtils.h"

// One result list as the actions see it.
struct TSearchCenterDMForm::PartyList
{
    // The kind is also the position in the table of party(), counted from one, and for 1 to 3 the
    // index into the share arrays below.
    int kind; // 1 customers, 2 channels, 3 suppliers, 4 activities
    // A pointer to a member rather than to an object: the table is static and shared, and each
    // call applies it to its own form with this->*.
    KzDataSet TSearchCenterDMForm::*dataSet;
    // Null until the window sets the grid, and null again once the grid is destroyed, because the
    // member is a QPointer.
    QPointer<TKzGrid> TSearchCenterDMForm::*grid;
    const char *idField;
    // Column with the owner's user name, which ownedIds compares with the signed-in user. It is
    // empty for activities, which have neither sharing nor assigning here.
    const char *ownerField;
    const char *nameField;
    KzPartyKind partyKind;
};

namespace {

// Slot 0 is a filler in these three arrays, so a kind indexes them directly: kind 2 gives
// Channel_UserList, Channel_ID and Channel_UserList_ID. A kind outside 1 to 3 must be turned away
// before the lookup.
const char *const kShareTables[] = {"", "Cust_User_List", "Channel_UserList", "Provide_UserList"};
const char *const kShareKeys[] = {"", "Cust_ID", "Channel_ID", "Provide_ID"};
const char *const kShareRowKeys[] = {"", "Cust_User_List_ID", "Channel_UserList_ID", "Provide_UserList_ID"};

// A missing column, a null and an empty value all come back as an empty string, so a caller cannot
// tell them apart.
QString text(const KzDataSet &ds, int row, const QString &field)
{
    const int f = ds.fieldIndex(field);
    if (f < 0)
        return QString();
    const QVariant v = ds.valueAt(row, f);
    return kzIsNull(v) ? QString() : v.toString();
}

// Wider than a plain null test: a missing column and an empty string count as null too, so note()
// falls back on the customer whichever way the contact key is blank.
bool isNullAt(const KzDataSet &ds, int row, const QString &field)
{
    const int f = ds.fieldIndex(field);
    return f < 0 || kzIsNull(ds.valueAt(row, f)) || ds.valueAt(row, f).toString().isEmpty();
}

// Joins the quoted literals with bare commas, so two IDs become two literals in one string. An
// empty list would give an empty string; cancelShare leaves before that can reach its statement.
QString quotedList(const QStringList &ids)
{
    QStringList quoted;
    for (const QString &id : ids)
        quoted << kzQuotedLiteral(id);
    return quoted.join(QLatin1Char(','));
}

// Keeps the grid away from its rows while the rows are rewritten.
class ControlsDisabled
{
public:
    // Disabling here and enabling in the destructor keeps the two calls paired on early returns
    // and exceptions as well. The guard holds a reference, so it must not outlive the dataset.
    explicit ControlsDisabled(KzDataSet &ds) : m_ds(ds) { m_ds.DisableControls(); }
    ~ControlsDisabled() { m_ds.EnableControls(); }

private:
    KzDataSet &m_ds;
};

} // namespace

TSearchCenterDMForm::TSearchCenterDMForm(QObject *owner) : TDM_RootForm(owner)
{
    SearchResultDataSource = new KzDataSource(&SearchResultDataSet, this);
    ActiveDataSource = new KzDataSource(&ActiveDataSet, this);
    ChannelDataSource = new KzDataSource(&ChannelDataSet, this);
    ProvideDataSource = new KzDataSource(&ProvideDataSet, this);
    ShareDataSource = new KzDataSource(&ShareDataSet, this);
    ShareDetailDataSource = new KzDataSource(&ShareDetailDataSet, this);
    Timer1 = new QTimer(this);
    // Starting a running timer begins its 100 ms again. Scrolling over ten share rows at 30 ms
    // each therefore loads the detail once, 100 ms after the last row, instead of ten times.
    Timer1->setInterval(100);
    Timer1->setSingleShot(true);
    connect(Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });
    ShareDataSet.AfterScroll = [this](KzDataSet &) { Timer1->start(); };
    kzCreateSearchCommands(this, m_commands);
}

// Sorts the conditions into five slots by the table group of their column, then passes each slot
// as a pair of name list and value list behind its placeholder. The two lists grow together, so
// position n in one belongs to position n in the other.
KzDataPacket TSearchCenterDMForm::GetSearchResult(const KzWhereParams &where, const QString &User_ID,
                                                  const QString &Right_Module_ID)
{
    // placeholders by table group (kzSearchFieldGroup): customers and
    // contacts share the listed row
    static const char *const placeholders[] = {"&CustomerWhere", "&ActiveWhere", "&ForecastWhere", "&OrderWhere",
                                               "&ContractWhere"};
    // Six groups fall into five slots: 0 and 1 share slot 0, 2 goes to slot 1, and 5 goes to slot
    // 4. A further group needs an entry here before kzSearchFieldGroup may return it.
    static const int slotOfGroup[] = {0, 0, 1, 2, 3, 4};
    static const QRegularExpression word(QStringLiteral("[A-Za-z_][A-Za-z0-9_]*"));
    QList<QVariantList> names(5), values(5);
    for (qsizetype i = 0; i < where.Params.size(); ++i) {
        // the column of the name, maybe inside a day form ("date(Cust_RegTime)>=")
        int group = 0;
        const QString field = GetFieldName(where.Params.at(i).toString());
        // The first word other than date decides. For date(Cust_RegTime) the first match is
        // skipped and Cust_RegTime gives the group; a name without such a word stays in group 0,
        // the customer slot.
        for (auto it = word.globalMatch(field); it.hasNext();) {
            const QString w = it.next().captured();
            if (w.compare(QLatin1String("date"), Qt::CaseInsensitive) != 0) {
                group = kzSearchFieldGroup(w);
                break;
            }
        }
        names[slotOfGroup[group]].append(where.Params.at(i));
        // value(i) gives an empty variant when the values run short, which keeps both lists
        // equally long.
        values[slotOfGroup[group]].append(where.ParamValues.value(i));
    }
    QString custom = TDM_ClientForm::DataScopeParams();
    // These values pair by position with the names in custom: the two for the data scope come
    // first, then one for each placeholder in loop order. A change on one side needs the same
    // change on the other.
    QVariantList customValues{kzQuotedLiteral(User_ID), kzQuotedLiteral(Right_Module_ID)};
    for (int slot = 0; slot < 5; ++slot) {
        custom += QLatin1Char(',') + QString::fromLatin1(placeholders[slot]);
        // A slot without conditions still sends its placeholder, with two empty lists, so all five
        // names have a value.
        customValues.append(QVariant(QVariantList{names.at(slot), values.at(slot)}));
    }
    return DM_DataAccessForm->GetData(QStringLiteral("SearchCenterDM_SearchResult"), {}, {}, custom, customValues);
}

// The rows stand in kind order, so kind 1 reads index 0 and kind 4 index 3; the kind must lie in 1
// to 4. Customers name their owner in User_Name, channels and suppliers in User_NameEx.
const TSearchCenterDMForm::PartyList &TSearchCenterDMForm::party(int kind) const
{
    using DM = TSearchCenterDMForm;
    static const PartyList lists[] = {
        {1, &DM::SearchResultDataSet, &DM::CustomerGrid, "Cust_ID", "User_Name", "Cust_Name", KzPartyKind::Customer},
        {2, &DM::ChannelDataSet, &DM::ChannelGrid, "Channel_ID", "User_NameEx", "Channel_Name", KzPartyKind::Channel},
        {3, &DM::ProvideDataSet, &DM::ProvideGrid, "Provide_ID", "User_NameEx", "Provide_Name", KzPartyKind::Provide},
        {4, &DM::ActiveDataSet, &DM::ActiveGrid, "Cust_Active_ID", "", "Cust_NameA", KzPartyKind::Customer},
    };
    return lists[kind - 1];
}

// Gives zero-based dataset rows, as valueAt takes them. Without a grid the selection counts as
// empty.
QList<int> TSearchCenterDMForm::selectedRows(const PartyList &list) const
{
    const TKzGrid *grid = (this->*list.grid).data();
    return grid ? grid->selectedDataRows() : QList<int>();
}

bool TSearchCenterDMForm::ownedIds(const PartyList &list, QStringList *ids) const
{
    const KzDataSet &ds = this->*list.dataSet;
    const bool system = DM_ClientForm->IsSystemAccount();
    for (int row : selectedRows(list)) {
        // One foreign row fails the whole selection. The IDs gathered before it stay in the output
        // list, so a caller must not use the list after a false. System accounts skip the
        // comparison.
        if (!system && text(ds, row, QString::fromLatin1(list.ownerField)) != DM_ClientForm->User_Name())
            return false;
        ids->append(text(ds, row, QString::fromLatin1(list.idField)));
    }
    return true;
}

// ------------------------------------------------------------------ share

void TSearchCenterDMForm::share(int kind)
{
    const PartyList &list = party(kind);
    KzDataSet &ds = this->*list.dataSet;
    if (!kzHasRows(ds))
        return;
    QStringList ids;
    {
        // The block ends before the dialog opens, so the grid is live again while the user works
        // in it.
        const ControlsDisabled off(ds);
        if (!ownedIds(list, &ids))
            return; // another owner's row: nothing, and silently
    }
    if (!ids.isEmpty())
        KzCustomersFace::get().ShowShareDialog(list.partyKind, ids);
}

void TSearchCenterDMForm::ShareCustomer()
{
    share(1);
}
void TSearchCenterDMForm::ShareChannel()
{
    share(2);
}
void TSearchCenterDMForm::ShareProvide()
{
    share(3);
}

// Asks first and checks the ownership afterwards, so a selection with another owner's row ends
// without a message even after a Yes. Otherwise one statement receives the whole selection.
void TSearchCenterDMForm::cancelShare(int kind)
{
    static const char *const queries[] = {"", "ShareCustomerDMForm_DeleteCustomerUserList",
                                          "ShareCustomerDMForm_DeleteChannelUserList",
                                          "ShareCustomerDMForm_DeleteProvideUserList"};
    const PartyList &list = party(kind);
    if (!kzHasRows(this->*list.dataSet))
        return;
    if (QueryMessage(kzUiText(QStringLiteral("CustomerForm_CancelShareCustomerQuery"))) != KzClientMessages::Yes)
        return;
    QStringList ids;
    if (!ownedIds(list, &ids) || ids.isEmpty())
        return;
    // the IDs travel as a quoted list, bound one by one
    DM_DataAccessForm->ExecSQL(QString::fromLatin1(queries[kind]), {}, {},
                               QLatin1Char('&') + QString::fromLatin1(list.idField), {quotedList(ids)},
                               QString::fromLatin1(kShareTables[kind]));
}

void TSearchCenterDMForm::CancelShareCustomer()
{
    cancelShare(1);
}
void TSearchCenterDMForm::CancelShareChannel()
{
    cancelShare(2);
}
void TSearchCenterDMForm::CancelShareProvide()
{
    cancelShare(3);
}

// ------------------------------------------------------------------ owner

void TSearchCenterDMForm::assign(int kind)
{
    const PartyList &list = party(kind);
    const KzDataSet &ds = this->*list.dataSet;
    QStringList ids;
    for (int row : selectedRows(list))
        ids << text(ds, row, QString::fromLatin1(list.idField));
    // An empty selection is reported here, whereas sharing, deleting and short messages end
    // silently.
    if (ids.isEmpty()) {
        KzClientMessages::showError(kzUiText(QStringLiteral("SearchCenterForm_SelectedIsEmpty")));
        return;
    }
    // The dialog gets plain IDs with commas between them, without the quoting that ShowDetail puts
    // round its customer IDs.
    KzCustomersFace::get().ShowAssignDialog(list.partyKind, ids.join(QLatin1Char(',')));
}

void TSearchCenterDMForm::CustomerAssign()
{
    assign(1);
}
void TSearchCenterDMForm::ChannelAssign()
{
    assign(2);
}
void TSearchCenterDMForm::ProvideAssign()
{
    assign(3);
}

// ----------------------------------------------------------------- delete

void TSearchCenterDMForm::dropRows(KzDataSet &dataSet, const QString &idField, const QStringList &ids)
{
    const QSet<QString> gone(ids.begin(), ids.end());
    const int f = dataSet.fieldIndex(idField);
    const ControlsDisabled off(dataSet);
    // Goes back to front, because a deletion moves the rows behind it up: with rows 1 and 3 to
    // remove, row 3 goes first and row 1 is still row 1. Record numbers count from one, hence row
    // + 1.
    for (int row = dataSet.RecordCount() - 1; row >= 0; --row)
        if (gone.contains(dataSet.valueAt(row, f).toString())) {
            dataSet.setRecNo(row + 1);
            dataSet.Delete();
        }
    // Folds the deletions into the base data so that they do not remain as pending changes; the
    // records themselves were already deleted by their modules.
    dataSet.MergeChangeLog();
}

// Collects the IDs, asks once, deletes the parties one at a time through their module, then takes
// the finished ones off the list. With three IDs and an exception on the second, the first leaves
// the list, the third is not tried, and the exception goes on to the caller.
void TSearchCenterDMForm::deleteParties(int kind)
{
    const PartyList &list = party(kind);
    KzDataSet &ds = this->*list.dataSet;
    // Only the system group deletes here: the item is hidden from everybody
    // else, and the action itself refuses as well.
    if (!DM_ClientForm->IsSystemAccount() || !kzHasRows(ds))
        return;
    const QString idField = QString::fromLatin1(list.idField);
    QStringList ids;
    // With the batch option the whole selection goes; without it the current row alone, whatever
    // is selected.
    if (DM_ClientForm->SystemOptions()->CanBatchDeleteCustomerInfo) {
        for (int row : selectedRows(list)) {
            const QString id = text(ds, row, idField);
            // A party with several contacts can stand on several rows. Without this test its ID
            // would come up again after the party is already gone.
            if (!ids.contains(id))
                ids << id;
        }
    } else {
        ids << kzFieldText(ds, idField);
    }
    if (ids.isEmpty())
        return;
    if (QueryMessage(kzUiText(QStringLiteral("SearchCenterForm_DeleteQuery"))) != KzClientMessages::Yes)
        return;
    // Held by a smart pointer, so the window also goes when the exception is thrown again below.
    const std::unique_ptr<QDialog> progress = kzPopUpDocumentProgress(QString());
    QStringList deleted;
    std::exception_ptr failure;
    for (int i = 0; i < ids.size(); ++i) {
        // The total comes before the current number: the first of three IDs passes 3 and then 1.
        kzSetProgressText(*progress,
                          kzFormatS(kzUiText(QStringLiteral("SearchCenterForm_DeleteProcess")),
                                    {QString::number(ids.size()), QString::number(i + 1)}));
        try {
            // Each through its own module, in a unit of its own with that
            // module's checks (a reviewed order keeps its customer).
            if (kind == 1) {
                KzCustomersFace::get().DeleteCustomerByID(ids.at(i));
            } else if (!KzPartnersFace::get().DeletePartyByID(
                           kind == 2 ? KzPartnerKind::Channel : KzPartnerKind::Provide, ids.at(i))) {
                break; // nothing can delete it: it stays listed
            }
        } catch (...) {
            // Held back for now, because the list still has to be brought in line with what was
            // deleted.
            failure = std::current_exception();
            break; // the first refusal stops the loop
        }
        // Reached only after a successful deletion, since both kinds of failure leave the loop
        // above.
        deleted << ids.at(i);
    }
    kzSetProgressText(*progress, kzUiText(QStringLiteral("SearchCenterForm_DeleteClearInfo")));
    // what was deleted leaves the list, also when a later one was refused
    dropRows(ds, idField, deleted);
    if (failure)
        std::rethrow_exception(failure);
}

void TSearchCenterDMForm::DeleteCustomer()
{
    deleteParties(1);
}
void TSearchCenterDMForm::DeleteChannel()
{
    deleteParties(2);
}
void TSearchCenterDMForm::DeleteProvide()
{
    deleteParties(3);
}

// Activities are removed from the dataset first and then sent in one update, unlike parties, which
// their modules delete one by one. The batch option chooses between selection and current row in
// the same way.
void TSearchCenterDMForm::DeleteActive()
{
    KzDataSet &ds = ActiveDataSet;
    if (!DM_ClientForm->IsSystemAccount() || !kzHasRows(ds))
        return;
    QStringList ids;
    if (DM_ClientForm->SystemOptions()->CanBatchDeleteCustomerInfo) {
        for (int row : selectedRows(party(4))) {
            const QString id = text(ds, row, QStringLiteral("Cust_Active_ID"));
            if (!ids.contains(id))
                ids << id;
        }
    } else {
        ids << kzFieldText(ds, QStringLiteral("Cust_Active_ID"));
    }
    if (ids.isEmpty()
        || QueryMessage(kzUiText(QStringLiteral("SearchCenterForm_DeleteQuery"))) != KzClientMessages::Yes)
        return;
    const QSet<QString> gone(ids.begin(), ids.end());
    {
        const ControlsDisabled off(ds);
        const int f = ds.fieldIndex(QStringLiteral("Cust_Active_ID"));
        for (int row = ds.RecordCount() - 1; row >= 0; --row)
            if (gone.contains(ds.valueAt(row, f).toString())) {
                ds.setRecNo(row + 1);
                ds.Delete();
            }
    }
    // There is no merge before this call, because the update works from the deletions still
    // pending in the dataset. The dataset is passed twice, once for each of the two tables, and
    // both use the same key name.
    DM_DataAccessForm->UpdateData(QStringLiteral("Cust_Active,Cust_Active_List"),
                                  QStringLiteral("Cust_Active_ID,Cust_Active_ID"), {&ds, &ds}, QString());
}

// -------------------------------------------------------- one per party

void TSearchCenterDMForm::distinct(int kind)
{
    const PartyList &list = party(kind);
    KzDataSet &ds = this->*list.dataSet;
    if (!ds.Active())
        return;
    const int idField = ds.fieldIndex(QString::fromLatin1(list.idField));
    const int contactField = ds.fieldIndex(QStringLiteral("Contact_ID"));
    // This column is optional: without it no row counts as a main contact, and the first row of
    // each party stays.
    const int mainField = ds.fieldIndex(QStringLiteral("Contact_IsMain"));
    if (idField < 0 || contactField < 0)
        return;
    // The map is never emptied, however many parties the list holds: each
    // party keeps exactly one row (its main contact's, else the first).
    QHash<QString, int> kept; // party -> row kept
    QSet<int> drop;
    for (int row = 0; row < ds.RecordCount(); ++row) {
        const QString id = ds.valueAt(row, idField).toString();
        const bool isMain = mainField >= 0 && ds.valueAt(row, mainField).toBool();
        // Take one party on rows 0, 1 and 2 with its main contact on row 1: row 0 is kept at
        // first, row 1 replaces it and sends it to drop, and row 2 is dropped. If two rows are
        // marked as main, the earlier one stays.
        const auto at = kept.constFind(id);
        if (at == kept.constEnd()) {
            kept.insert(id, row);
        } else if (isMain && !(mainField >= 0 && ds.valueAt(*at, mainField).toBool())) {
            drop.insert(*at);
            kept.insert(id, row);
        } else {
            drop.insert(row);
        }
    }
    const ControlsDisabled off(ds);
    // The deletions wait until the scan is over, since the row numbers in kept and drop refer to
    // the unchanged list. Going backwards keeps them valid while rows disappear.
    for (int row = ds.RecordCount() - 1; row >= 0; --row)
        if (drop.contains(row)) {
            ds.setRecNo(row + 1);
            ds.Delete();
        }
    // Merged so that rows taken off the view do not become deletions in a later update.
    ds.MergeChangeLog();
    ds.First();
}

void TSearchCenterDMForm::Distinct()
{
    distinct(1);
}
void TSearchCenterDMForm::DistinctbyChannel()
{
    distinct(2);
}
void TSearchCenterDMForm::DistinctbyProvide()
{
    distinct(3);
}

// ------------------------------------------------------ mail and notes

void TSearchCenterDMForm::mail(int kind)
{
    const PartyList &list = party(kind);
    const KzDataSet &ds = this->*list.dataSet;
    QStringList addresses;
    for (int row : selectedRows(list)) {
        const QString value = text(ds, row, QStringLiteral("Contact_Mail"));
        if (value.isEmpty())
            continue;
        // One field may hold several addresses, one to a line; trimming also takes off a carriage
        // return left by the split. Text that fails the check is passed over without a message.
        for (const QString &line : value.split(QLatin1Char('\n'))) {
            const QString address = line.trimmed();
            if (!address.isEmpty() && IsEmailAddress(address))
                addresses << address;
        }
    }
    // An empty selection and a selection without a usable address both end here, with the same
    // message.
    if (addresses.isEmpty()) {
        KzClientMessages::showError(kzUiText(QStringLiteral("SearchCenterForm_EMailNoFound")));
        return;
    }
    KzMessagingFace::get().CreateByMailAddress(addresses);
}

void TSearchCenterDMForm::MailSend()
{
    mail(1);
}
void TSearchCenterDMForm::MailSendbyChannel()
{
    mail(2);
}
void TSearchCenterDMForm::MailSendbyProvide()
{
    mail(3);
}

void TSearchCenterDMForm::note(int kind)
{
    const PartyList &list = party(kind);
    const KzDataSet &ds = this->*list.dataSet;
    if (!kzHasRows(ds))
        return;
    const QList<int> rows = selectedRows(list);
    if (rows.isEmpty())
        return;
    // Every selected contact goes to the window in one call: each single
    // call would replace the recipients the one before gave.
    IKzMessagingServices::NoteRecipients recipients;
    recipients.Kind = kind == 1 ? KzPartyKind::Customer : kind == 2 ? KzPartyKind::Channel : KzPartyKind::Provide;
    for (int row : rows) {
        // The row's contact comes first, and the customer's own ID is used just for rows that lack
        // one. A channel or supplier row without a contact adds nobody, and an ID met twice is
        // listed once.
        if (!isNullAt(ds, row, QStringLiteral("Contact_ID"))) {
            const QString id = text(ds, row, QStringLiteral("Contact_ID"));
            if (!recipients.Contact_IDs.contains(id))
                recipients.Contact_IDs << id;
        } else if (kind == 1) {
            // a customer without a contact on the row: the customer's contacts
            const QString id = text(ds, row, QStringLiteral("Cust_ID"));
            if (!recipients.Party_IDs.contains(id))
                recipients.Party_IDs << id;
        }
    }
    KzMessagingFace::get().CreateByRecipients(recipients);
}

void TSearchCenterDMForm::SendNote()
{
    note(1);
}
void TSearchCenterDMForm::SendNotebyChannel()
{
    note(2);
}
void TSearchCenterDMForm::SendNotebyProvide()
{
    note(3);
}

void TSearchCenterDMForm::EnvelopePrint()
{
    const QList<int> rows = selectedRows(party(1));
    if (!kzHasRows(SearchResultDataSet) || rows.isEmpty())
        return;
    // The request refers to the dataset and the row list instead of copying them, so both must
    // live until ask returns; the report ID is a copy.
    KzEnvelopePrinting printing{SearchResultDataSet, rows, EnvelopeReport_ID};
    kzModuleDialogs().ask(printing);
}

// ---------------------------------------------------------------- details

void TSearchCenterDMForm::ShowDetail()
{
    const PartyList &list = party(1);
    QStringList ids;
    for (int row : selectedRows(list)) {
        // Quoted before the duplicate check, so the joined text is a ready list of literals. Two
        // contact rows of one customer give one entry.
        const QString id = kzQuotedLiteral(text(SearchResultDataSet, row, QStringLiteral("Cust_ID")));
        if (!ids.contains(id))
            ids << id;
    }
    if (!ids.isEmpty())
        KzCustomersFace::get().ShowCustomerByCust_ID(ids.join(QLatin1Char(',')));
}

// Goes by the current row, not by the selection, and finds the channel by its name.
void TSearchCenterDMForm::ShowDetailByChannel()
{
    if (kzHasRows(ChannelDataSet))
        KzPartnersFace::get().ShowChannelByChannel_Name(kzFieldText(ChannelDataSet, QStringLiteral("Channel_Name")));
}

void TSearchCenterDMForm::ShowDetailByProvide()
{
    if (kzHasRows(ProvideDataSet))
        KzPartnersFace::get().ShowProvideByProvide_Name(kzFieldText(ProvideDataSet, QStringLiteral("Provide_Name")));
}

void TSearchCenterDMForm::ShowDetailByActive()
{
    if (!kzHasRows(ActiveDataSet))
        return;
    const QString source = kzFieldText(ActiveDataSet, QStringLiteral("Active_Source")).trimmed();
    const QString name = kzFieldText(ActiveDataSet, QStringLiteral("Cust_NameA"));
    // The stored source is compared with the captions of the channel and supplier navigation, so
    // the texts have to agree. With another source, or an empty one, the name is opened as a
    // customer.
    if (source == kzUiText(QStringLiteral("MainForm_NavigationChannel")))
        KzPartnersFace::get().ShowChannelByChannel_Name(name);
    else if (source == kzUiText(QStringLiteral("MainForm_NavigationProvide")))
        KzPartnersFace::get().ShowProvideByProvide_Name(name);
    else
        KzCustomersFace::get().ShowCustomerByCustName(name);
}

void TSearchCenterDMForm::ShowShareDetail()
{
    if (!kzHasRows(ShareDataSet))
        return;
    // Customers are looked up by serial number, channels and suppliers by name; kind 0 opens
    // nothing.
    switch (GetShareKind()) {
    case 1:
        KzCustomersFace::get().ShowCustomerByFieldName(QStringLiteral("Cust_SerialNO"),
                                                       kzFieldText(ShareDataSet, QStringLiteral("Cust_SerialNO")));
        break;
    case 2:
        KzPartnersFace::get().ShowChannelByChannel_Name(kzFieldText(ShareDataSet, QStringLiteral("Channel_Name")));
        break;
    case 3:
        KzPartnersFace::get().ShowProvideByProvide_Name(kzFieldText(ShareDataSet, QStringLiteral("Provide_Name")));
        break;
    default: break;
    }
}

// ------------------------------------------------------------ share tab

void TSearchCenterDMForm::cancelShareRows(bool byUser)
{
    const int kind = GetShareKind();
    // Has to come before the share arrays are read, as it keeps their index within 1 to 3.
    if (kind < 1 || kind > 3 || !ShareDataSet.Active() || !ShareGrid)
        return;
    QString user;
    // Asked once, ahead of the loop, so one choice covers the whole selection.
    if (byUser) {
        // no user chosen: the empty ID matches no share row
        user = kzPickUser().id;
    }
    QStringList ids;
    for (int row : ShareGrid->selectedDataRows())
        ids << text(ShareDataSet, row, QString::fromLatin1(kShareKeys[kind]));
    const std::unique_ptr<QDialog> progress = kzPopUpDocumentProgress(QString());
    for (int i = 0; i < ids.size(); ++i) {
        kzSetProgressText(*progress,
                          kzFormatS(kzUiText(QStringLiteral("SearchCenterForm_DeleteProcess")),
                                    {QString::number(ids.size()), QString::number(i + 1)}));
        QString names = QStringLiteral("&table,&fieldname,&fieldvalue");
        // Names and values pair by position. For a customer they are Cust_User_List, Cust_ID and
        // the quoted ID; cancelling by user adds the user as a fourth pair.
        QVariantList values{QString::fromLatin1(kShareTables[kind]), QString::fromLatin1(kShareKeys[kind]),
                            kzQuotedLiteral(ids.at(i))};
        if (byUser) {
            names += QStringLiteral(",&user_id");
            values << kzQuotedLiteral(user);
        }
        DM_DataAccessForm->ExecSQL(byUser ? QStringLiteral("SearchCenterDM_CancelShareByUser")
                                          : QStringLiteral("SearchCenterDM_CancelShare"),
                                   {}, {}, names, values, QString::fromLatin1(kShareTables[kind]));
    }
    // Loads the detail again, once after the loop rather than after each statement.
    Timer1->start();
}

void TSearchCenterDMForm::CancelShare()
{
    cancelShareRows(false);
}
void TSearchCenterDMForm::CancelShareByUser()
{
    cancelShareRows(true);
}

// Runs the statement of CancelShare with the key of the share row itself: for a channel the field
// is Channel_UserList_ID instead of Channel_ID. The current detail row decides, not a selection.
void TSearchCenterDMForm::CancelShareDetailByUser()
{
    const int kind = GetShareKind();
    if (kind < 1 || kind > 3 || !kzHasRows(ShareDetailDataSet))
        return;
    DM_DataAccessForm->ExecSQL(
        QStringLiteral("SearchCenterDM_CancelShare"), {}, {}, QStringLiteral("&table,&fieldname,&fieldvalue"),
        {QString::fromLatin1(kShareTables[kind]), QString::fromLatin1(kShareRowKeys[kind]),
         kzQuotedLiteral(kzFieldText(ShareDetailDataSet, QString::fromLatin1(kShareRowKeys[kind])))},
        QString::fromLatin1(kShareTables[kind]));
    Timer1->start();
}

void TSearchCenterDMForm::Timer1Timer()
{
    // Drops a tick that is still pending, so a direct call is not followed by a second load.
    Timer1->stop();
    static const char *const queries[] = {"", "CustomerManagerDM_GetShareList", "ChannelManagerDM_GetShareList",
                                          "ProvideManagerDM_GetShareList"};
    // The customer parameter carries its table name, while its value is still read from the plain
    // Cust_ID column of the share list.
    static const char *const params[] = {"", "Cust_User_List.Cust_ID", "Channel_ID", "Provide_ID"};
    const int kind = GetShareKind();
    if (kind < 1 || kind > 3 || !kzHasRows(ShareDataSet))
        return;
    ShareDetailDataSet.setData(
        DM_DataAccessForm->GetData(QString::fromLatin1(queries[kind]), {QString::fromLatin1(params[kind])},
                                   {kzFieldText(ShareDataSet, QString::fromLatin1(kShareKeys[kind]))}));
}
