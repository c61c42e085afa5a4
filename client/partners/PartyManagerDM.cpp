/*
 * Runs the data side of a party window: it fills the party list, triggers the loading of the
 * details, keeps the tree's group rows and deletes parties. A refill or a move in the list starts
 * Timer1, and when it fires, the derived module's LoadDetails gets the key of the row then
 * current. Tables, queries and text keys come from m_names, so the same code serves each party
 * kind. InitData fills both the default lines and GroupDataSet, so it has to run before
 * GroupInfoLines can answer. Deletions go to the database first and to the list afterwards.
 */
#include "client/partners/PartyManagerDM.h"

#include "client/core/DM_Client.h"
#include "client/core/DM_DataAccess.h"
#include "client/core/KzCommand.h"
#include "client/core/KzUnitOfWork.h"
#include "common/dataset/KzDataSetRoutines.h"
#include "common/dataset/KzField.h"
#include "common/types/KzError.h"
#include "common/util/KzUtils.h"

// The names are copied into m_names, so the caller's object needn't outlive the call. The events
// are wired before a list is loaded, so that the first one already finds its handlers.
TPartyManagerDMForm::TPartyManagerDMForm(const KzPartyNames &names, QObject *owner)
    : TDM_RootForm(owner), m_names(names)
{
    // A child of the module, so that scripted runs find it by name.
    Timer1.setParent(this);
    // Having a parent doesn't lead to a second deletion: as a member the timer is destroyed before
    // the QObject base deletes its children, and it leaves the parent's list then.
    Timer1.setObjectName(QStringLiteral("Timer1"));
    Timer1.setInterval(100);
    Timer1.setSingleShot(true);
    connect(&Timer1, &QTimer::timeout, this, [this] { kzRunCommand([this] { Timer1Timer(); }); });
    PartyDataSet.AfterScroll = [this](KzDataSet &) { StartDetailTimer(); };
    ContactDataSet.BeforePost = [this](KzDataSet &ds) { ContactDataSetBeforePost(ds); };
    ContactDataSet.AfterPost = [this](KzDataSet &ds) { ContactDataSetAfterPost(ds); };
    // Pending and past activities share their handlers; each handler gets the dataset that raised
    // the event and so knows which list it works on.
    for (KzDataSet *list : {&ActiveDataSet, &ActivedDataSet}) {
        list->AfterInsert = [this](KzDataSet &ds) { ActiveAfterInsert(ds); };
        list->BeforePost = [this](KzDataSet &ds) { ActiveBeforePost(ds); };
        list->AfterPost = [this](KzDataSet &ds) { ActiveAfterPost(ds); };
        list->AfterCancel = [this](KzDataSet &ds) { ActiveAfterCancel(ds); };
    }
}

void TPartyManagerDMForm::InitData()
{
    TDM_RootForm::InitData();
    const QDate today = DM_ClientForm->GetDate();
    // The date() around the column drops the time of day, so a next contact at 15:30 today still
    // equals today's date.
    GetPartyList(KzPartyListKind::MyQuery, {QStringLiteral("date(%1NextTime)").arg(m_names.FieldPrefix)}, {today});
    initGroupInfo();
}

// Whatever the kind, the fetched packet replaces the rows of PartyDataSet. GroupValue and MyQuery
// run the same query here, limited by the user's key; they differ only in the where-parameters the
// caller passes.
void TPartyManagerDMForm::GetPartyList(KzPartyListKind kind, const QVariantList &names, const QVariantList &values)
{
    const QString user = kzQuotedLiteral(DM_ClientForm->User_ID());
    KzDataPacket packet;
    switch (kind) {
    case KzPartyListKind::GroupValue:
    case KzPartyListKind::MyQuery:
        packet = DM_DataAccessForm->GetData(m_names.OwnListQuery, names, values, QStringLiteral("&User_ID"), {user});
        break;
    case KzPartyListKind::SystemQuery:
        packet = DM_DataAccessForm->GetData(m_names.ScopeListQuery, names, values, TDM_ClientForm::DataScopeParams(),
                                            DM_ClientForm->DataScopeValues());
        break;
    case KzPartyListKind::Keyword: {
        // Without a value the keyword is empty text; first() must not be called on an empty list.
        const QString keyword = values.isEmpty() ? QString() : values.first().toString().trimmed();
        packet = DM_DataAccessForm->GetData(m_names.SearchListQuery, {}, {},
                                            TDM_ClientForm::DataScopeParams() + QStringLiteral(",&keyword"),
                                            DM_ClientForm->DataScopeValues() + QVariantList{keyword});
        break;
    }
    }
    PartyDataSet.setData(packet);
    // Started here as well, so the details follow the new list even if it is empty. If a scroll
    // has started the timer already, this call changes nothing.
    StartDetailTimer();
}

// A key of no preset returns false before anything is fetched, so the list stays as it was.
// Otherwise the preset itself says whether the own query or the one over the data scope runs.
bool TPartyManagerDMForm::GetPartyListByPreset(const QString &key, const QDate &today)
{
    const KzPartyPresetFields fields{m_names.FieldPrefix + QStringLiteral("LastTime"),
                                     m_names.FieldPrefix + QStringLiteral("NextTime"),
                                     m_names.FieldPrefix + QStringLiteral("RegTime")};
    KzPartyPreset preset;
    if (!kzPartyPreset(m_names.CaptionPrefix, fields, key, today, &preset))
        return false;
    GetPartyList(preset.system ? KzPartyListKind::SystemQuery : KzPartyListKind::MyQuery, preset.where.Params,
                 preset.where.ParamValues);
    return true;
}

QString TPartyManagerDMForm::CurrentPartyID() const
{
    return kzHasRows(PartyDataSet) ? kzFieldText(PartyDataSet, m_names.KeyField) : QString();
}

void TPartyManagerDMForm::StartDetailTimer()
{
    // With the first move at 0 ms and others at 30 and 80 ms, the timer still fires about 100 ms
    // after the first, and Timer1Timer reads the row current then. A move after that starts a new
    // period.
    if (!Timer1.isActive())
        Timer1.start();
}

void TPartyManagerDMForm::Timer1Timer()
{
    Timer1.stop();
    QString id = CurrentPartyID();
    if (id.isEmpty())
        id = NewGUIDText();
    LoadDetails(id);
}

QStringList TPartyManagerDMForm::GroupInfoLines(const QString &fieldValue) const
{
    // A value that is neither of the first two gets the system defaults.
    const QStringList *defaults = fieldValue == m_names.MyGroupValue ? &m_myGroupList
        : fieldValue == m_names.MyQueryValue                         ? &m_myQueryList
                                                                     : &m_systemQueryList;
    if (!GroupDataSet.Active() || !GroupDataSet.FindField(QStringLiteral("FieldValue")))
        return *defaults;
    QStringList lines;
    // The walk below moves the cursor of the member dataset although the method is const, so the
    // row number is kept here and put back afterwards.
    const int row = GroupDataSet.RecNo();
    auto &groups = const_cast<KzDataSet &>(GroupDataSet);
    for (groups.First(); !groups.Eof(); groups.Next()) {
        if (kzFieldText(groups, QStringLiteral("FieldValue")) != fieldValue)
            continue;
        // Entries are stored with CR LF line ends: splitting at the line feed leaves the CR, which
        // trimmed() removes, and the empty piece after the last line end is dropped.
        for (const QString &line : kzFieldText(groups, QStringLiteral("Entry")).split(QLatin1Char('\n')))
            if (!line.trimmed().isEmpty())
                lines << line.trimmed();
    }
    if (row > 0)
        groups.setRecNo(row);
    return lines.isEmpty() ? *defaults : lines;
}

void TPartyManagerDMForm::initGroupInfo()
{
    const QString &caption = m_names.CaptionPrefix;
    // The caption key stands left of the equals sign, the column to group by right of it:
    // ProvideManagerForm_Department=Department.
    m_myGroupList = {caption + QStringLiteral("Department=Department")};
    for (const QString &column : GroupColumns())
        m_myGroupList << caption + column + QLatin1Char('=') + column;
    // Emptied first, so a second InitData doesn't double the lines. A preset's line has its key on
    // both sides, the key GetPartyListByPreset looks up.
    m_myQueryList.clear();
    for (const QString &key : kzPartyPresetKeys(caption, false))
        m_myQueryList << key + QLatin1Char('=') + key;
    m_systemQueryList.clear();
    for (const QString &key : kzPartyPresetKeys(caption, true))
        m_systemQueryList << key + QLatin1Char('=') + key;

    GroupDataSet.setData(DM_DataAccessForm->GetData(QStringLiteral("DM_DataAccess_GetCustomField"),
                                                    {QStringLiteral("FieldName")}, {m_names.GroupInfoField}));
    // Defaults are written only if no row at all is stored. If just one branch is missing, nothing
    // is added, and GroupInfoLines gives that branch its default lines.
    if (GroupDataSet.IsEmpty()) {
        const struct
        {
            const QString &value;
            const QStringList &lines;
        } rows[] = {{m_names.MyGroupValue, m_myGroupList},
                    {m_names.MyQueryValue, m_myQueryList},
                    {m_names.SystemQueryValue, m_systemQueryList}};
        for (const auto &row : rows) {
            GroupDataSet.Append();
            GroupDataSet.FieldByName(QStringLiteral("Lookup_ID")).setValue(NewGUIDText());
            GroupDataSet.FieldByName(QStringLiteral("FieldName")).setValue(m_names.GroupInfoField);
            GroupDataSet.FieldByName(QStringLiteral("FieldValue")).setValue(row.value);
            GroupDataSet.FieldByName(QStringLiteral("Entry"))
                .setValue(row.lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
            GroupDataSet.Post();
        }
    }
    GroupDataSet.First();
    DM_DataAccessForm->UpdateData(QStringLiteral("Lookup"), QStringLiteral("Lookup_ID"), {&GroupDataSet}, QString());
}

// Works on a small dataset of its own, so a row of PartyDataSet keeps showing the old date until
// the list is loaded again.
void TPartyManagerDMForm::UpdatePartyLastTime(const QString &id)
{
    KzDataSet party;
    party.setData(DM_DataAccessForm->GetData(m_names.LastTimeQuery, {m_names.KeyField}, {id}));
    if (party.IsEmpty())
        return;
    party.Edit();
    party.FieldByName(m_names.FieldPrefix + QStringLiteral("LastTime")).setValue(DM_ClientForm->GetDate());
    party.Post();
    DM_DataAccessForm->UpdateData(m_names.Table, m_names.KeyField, {&party}, QString());
}

// Sets the values without posting them; PartyDataSet must already be on the new row and open for
// changes. Department is set only if the list has that column.
void TPartyManagerDMForm::StampNewOwner()
{
    PartyDataSet.FieldByName(QStringLiteral("User_ID")).setValue(DM_ClientForm->User_ID());
    PartyDataSet.FieldByName(QStringLiteral("User_Name")).setValue(DM_ClientForm->User_Name());
    if (KzField *department = PartyDataSet.FindField(QStringLiteral("Department")))
        department->setValue(DM_ClientForm->Department());
}

void TPartyManagerDMForm::DeleteCurrentParty()
{
    if (!PartyDataSet.Active() || PartyDataSet.IsEmpty())
        return;
    if (QueryMessage(kzUiText(m_names.DeleteQuestionKey)) != KzClientMessages::Yes)
        return;
    // Taken before the row is deleted, since afterwards another row is current.
    const QString id = CurrentPartyID();
    // The records go first, in one unit; only after its commit does the row
    // leave the list, so a failed deletion leaves the row and nothing pending.
    deletePartyRecords(id);
    PartyDataSet.Delete();
    // The database has already deleted the party, so the change log is merged to keep this removal
    // from counting as a pending change.
    PartyDataSet.MergeChangeLog();
}

// The records are deleted whether or not the list holds the party. Locate then makes its row
// current, as Delete works on the current row.
void TPartyManagerDMForm::DeletePartyByID(const QString &id)
{
    deletePartyRecords(id);
    if (PartyDataSet.Active() && PartyDataSet.Locate(m_names.KeyField, id)) {
        PartyDataSet.Delete();
        PartyDataSet.MergeChangeLog();
    }
}

void TPartyManagerDMForm::deletePartyRecords(const QString &id)
{
    const QString param = QStringLiteral("&") + m_names.KeyField;
    const QVariantList value{kzQuotedLiteral(id)};
    // Locks, count and deletion must share this one unit, or a review could slip in between the
    // count and the deletion.
    KzUnitOfWork work(*DM_DataAccessForm);
    // Each document row is locked first, as a review locks it, so that a
    // review running meanwhile either ends before the count or waits for the
    // deletion to end. One statement per kind locks its rows in key order
    // (the order a review of several takes them), not one call per row.
    for (const QString &query : m_names.LockQueries)
        DM_DataAccessForm->GetData(query, {}, {}, param, value);
    const KzDataPacket reviewed = DM_DataAccessForm->GetData(m_names.ReviewedQuery, {}, {}, param, value);
    // The count is the first value of the first row; an empty answer counts as none reviewed. The
    // exception leaves before ExecSQL and the commit, and also keeps the callers from removing the
    // row from the list.
    if (!reviewed.rows.isEmpty() && reviewed.rows.first().first().toLongLong() > 0)
        throw KzError(kzUiText(m_names.ReviewedKey));
    DM_DataAccessForm->ExecSQL(m_names.DeleteQuery, {}, {}, param, value, m_names.LogName);
    work.commit();
}
