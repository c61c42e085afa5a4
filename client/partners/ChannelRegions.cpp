// The channel regions: a tree of Lookup rows ("ChannelRegion") whose
// FieldValue names the parent region ("1" for the top).
#include "client/core/DM_Client.h"
#include "client/core/DM_DataAccess.h"
#include "client/core/KzSerialClaim.h"
#include "client/core/KzUiText.h"
#include "client/core/KzUnitOfWork.h"
#include "client/partners/ChannelManagerDM.h"
#include "common/dataset/KzDataSetRoutines.h"
#include "common/types/KzError.h"
#include "common/util/KzUtils.h"

namespace {

// Serves two purposes: it is the FieldName that marks a Lookup row as a region, and the name under
// which locks are taken. Locks for naming add the parent, as in "ChannelRegion:1" for the top
// level, while deletions and moves lock under the plain word with the region's key.
const QString kRegion = QStringLiteral("ChannelRegion");

// Makes the text put in place of "&ids" in a statement: each key becomes a quoted literal, joined
// by commas without spaces. An empty list would give empty text, but the callers pass a subtree,
// which holds at least the region itself.
QString quotedList(const QStringList &ids)
{
    QStringList quoted;
    for (const QString &id : ids)
        quoted << kzQuotedLiteral(id);
    return quoted.join(QLatin1Char(','));
}

// The name is free under the parent; the caller's unit holds the parent's
// lock row, so two sessions naming one region alike run one after another.
void checkRegionName(const QString &parentId, const QString &name, const QString &id)
{
    // Both callers trim first, so a name of blanks only is refused here too.
    if (name.isEmpty())
        throw KzError(kzUiText(QStringLiteral("SetChannelRegionForm_EmptyName")));
    // The lock has to come before the query. Taken after it, two sessions could both find the name
    // free and both store it.
    kzLockValue(KzSerialCalls::of(*DM_DataAccessForm), kRegion + QLatin1Char(':') + parentId, name);
    // The region's own key goes along so that a rename, for instance one that only changes case,
    // does not meet itself as a duplicate. For a new region the key matches no row yet.
    const KzDataPacket others = DM_DataAccessForm->GetData(
        QStringLiteral("ChannelManagerDMForm_RegionExisted"), {}, {}, QStringLiteral("&Entry,&FieldValue,&Lookup_ID"),
        {kzQuotedLiteral(name), kzQuotedLiteral(parentId), kzQuotedLiteral(id)});
    if (!others.rows.isEmpty())
        throw KzError(kzUiText(QStringLiteral("SetChannelRegionForm_RegionExisted")));
}

} // namespace

// Walks the rows once for every region found and leaves the cursor past the last row, so a caller
// that needs the current row must restore it.
QStringList TChannelManagerDMForm::regionSubtree(KzDataSet &regions, const QString &id)
{
    // The region itself comes first, so the result is never empty; closed rows give just that one
    // key.
    QStringList ids{id};
    if (!regions.Active())
        return ids;
    // Breadth first over the rows; a parent loop cannot run forever.
    for (int i = 0; i < ids.size(); ++i)
        for (regions.First(); !regions.Eof(); regions.Next())
            if (kzFieldText(regions, QStringLiteral("FieldValue")) == ids.at(i)) {
                // The list grows while the outer loop runs over it. With B under A and C under B,
                // a start at A adds B on the first pass and C on the second; the third adds
                // nothing and the loop ends.
                const QString child = kzFieldText(regions, QStringLiteral("Lookup_ID"));
                // This test is what ends a parent loop: with A under B and B under A, the result
                // is A, B and no more.
                if (!ids.contains(child))
                    ids << child;
            }
    return ids;
}

// Compares the stored parent only, so deeper regions are left out; pass "1" for the top level. It
// moves the cursor of the rows given.
QList<QPair<QString, QString>> TChannelManagerDMForm::childRegions(KzDataSet &regions, const QString &parentId)
{
    QList<QPair<QString, QString>> children;
    if (!regions.Active())
        return children;
    for (regions.First(); !regions.Eof(); regions.Next())
        if (kzFieldText(regions, QStringLiteral("FieldValue")) == parentId)
            children << qMakePair(kzFieldText(regions, QStringLiteral("Lookup_ID")),
                                  kzFieldText(regions, QStringLiteral("Entry")));
    return children;
}

QString TChannelManagerDMForm::AddRegion(const QString &parentId, const QString &name)
{
    const QString trimmed = name.trimmed();
    const QString id = NewGUIDText();
    // Settled once, so that the lock, the duplicate check and the stored row all use the same
    // parent.
    const QString parent = parentId.isEmpty() ? QStringLiteral("1") : parentId;
    KzDataSet row;
    // The key was just made, so no row comes back; the query supplies the columns that Append
    // needs.
    row.setData(DM_DataAccessForm->GetData(QStringLiteral("DM_DataAccess_GetCustomField"),
                                           {QStringLiteral("Lookup_ID")}, {id}));
    row.Append();
    row.FieldByName(QStringLiteral("Lookup_ID")).setValue(id);
    row.FieldByName(QStringLiteral("FieldName")).setValue(kRegion);
    row.FieldByName(QStringLiteral("FieldValue")).setValue(parent);
    row.FieldByName(QStringLiteral("Entry")).setValue(trimmed);
    row.Post();
    {
        KzUnitOfWork work(*DM_DataAccessForm);
        // A refused name throws before the write and the commit, and the region list below is not
        // read again.
        checkRegionName(parent, trimmed, id);
        DM_DataAccessForm->UpdateData(QStringLiteral("Lookup"), QStringLiteral("Lookup_ID"), {&row}, QString());
        work.commit();
    }
    RegionDataSet.setData(DM_DataAccessForm->GetData(QStringLiteral("ChannelManagerDM_GetRegionList"), {}, {}));
    return id;
}

void TChannelManagerDMForm::RenameRegion(const QString &id, const QString &name)
{
    const QString trimmed = name.trimmed();
    KzDataSet row;
    // FieldName is part of the search, so a Lookup row of another kind with this key is not
    // renamed.
    row.setData(DM_DataAccessForm->GetData(QStringLiteral("DM_DataAccess_GetCustomField"),
                                           {QStringLiteral("Lookup_ID"), QStringLiteral("FieldName")}, {id, kRegion}));
    // The region no longer exists: nothing is renamed and no message appears.
    if (row.IsEmpty())
        return;
    row.Edit();
    row.FieldByName(QStringLiteral("Entry")).setValue(trimmed);
    row.Post();
    {
        KzUnitOfWork work(*DM_DataAccessForm);
        // The parent comes from the stored row, since the name must be free among the region's
        // siblings.
        checkRegionName(kzFieldText(row, QStringLiteral("FieldValue")), trimmed, id);
        DM_DataAccessForm->UpdateData(QStringLiteral("Lookup"), QStringLiteral("Lookup_ID"), {&row}, QString());
        work.commit();
    }
    RegionDataSet.setData(DM_DataAccessForm->GetData(QStringLiteral("ChannelManagerDM_GetRegionList"), {}, {}));
    // The list shows the region's name as stored.
    QStringList channels;
    // The keys are gathered before anything is rewritten, because CurrentPartyID depends on the
    // cursor and the walk should not be disturbed by the rewriting.
    for (ChannelDataSet.First(); !ChannelDataSet.Eof(); ChannelDataSet.Next())
        if (kzFieldText(ChannelDataSet, QStringLiteral("Channel_RegionID")) == id)
            channels << CurrentPartyID();
    for (const QString &channel : channels)
        ChannelDataSet.RewriteByKey(QStringLiteral("Channel_ID"), channel,
                                    {{QStringLiteral("Channel_Region"), trimmed}});
    // The walk ran the cursor past the end; the list is left on its first channel.
    ChannelDataSet.First();
}

void TChannelManagerDMForm::DeleteRegion(const QString &id)
{
    // An empty key would make regionSubtree collect the rows whose parent is empty.
    if (id.isEmpty())
        return;
    // The query's first cell is the number of channels filed under the keys: 0 or no row passes, 1
    // or more throws.
    const auto refuseFiled = [](const QStringList &ids) {
        const KzDataPacket count =
            DM_DataAccessForm->GetData(QStringLiteral("ChannelManagerDMForm_ChannelIsEmptyByRegionID"), {}, {},
                                       QStringLiteral("&ids"), {quotedList(ids)});
        if (!count.rows.isEmpty() && count.rows.first().first().toLongLong() > 0)
            throw KzError(kzUiText(QStringLiteral("ChannelManagerForm_NOTIsEmpty")));
    };
    // A region with channels is refused before the question; the deletion's
    // unit checks again.
    refuseFiled(regionSubtree(RegionDataSet, id));
    // The question is asked before the unit opens, so no lock is held while the user decides.
    if (QueryMessage(kzUiText(QStringLiteral("ChannelManagerForm_DeleteRegionQuery"))) != KzClientMessages::Yes)
        return;
    {
        KzUnitOfWork work(*DM_DataAccessForm);
        // The subtree is read in the unit, each region under its lock row, so
        // a region or a channel filed meanwhile is seen or waits.
        KzDataSet regions;
        // A fresh read into a local set, as RegionDataSet may be older than what other sessions
        // have stored.
        regions.setData(DM_DataAccessForm->GetData(QStringLiteral("ChannelManagerDM_GetRegionList"), {}, {}));
        const QStringList ids = regionSubtree(regions, id);
        // The same lock name and key as in MoveChannelToRegion; the two only exclude each other
        // while both match.
        for (const QString &region : ids)
            kzLockValue(KzSerialCalls::of(*DM_DataAccessForm), kRegion, region);
        // Counted after the locks are held, so a move that finished first is included. A throw
        // here leaves the deletion uncommitted.
        refuseFiled(ids);
        DM_DataAccessForm->ExecSQL(QStringLiteral("ChannelManagerDMForm_DeleteRegion"), {}, {}, QStringLiteral("&ids"),
                                   {quotedList(ids)}, QString());
        work.commit();
    }
    RegionDataSet.setData(DM_DataAccessForm->GetData(QStringLiteral("ChannelManagerDM_GetRegionList"), {}, {}));
}

void TChannelManagerDMForm::MoveChannelToRegion(const QString &regionId)
{
    if (!kzHasRows(ChannelDataSet))
        return;
    // The top level is stored as no region, so "1" and an empty key take the same path from here
    // on.
    const QString region = regionId == QLatin1String("1") ? QString() : regionId;
    const QString channelId = CurrentPartyID();
    KzDataSet row;
    row.setData(DM_DataAccessForm->GetData(QStringLiteral("ChannelManagerDM_GetChannelRegion"),
                                           {QStringLiteral("Channel_ID")}, {channelId}));
    if (row.IsEmpty())
        return;
    // Stays empty when the channel leaves its region, which then clears the name shown in the
    // list.
    QString name;
    {
        KzUnitOfWork work(*DM_DataAccessForm);
        if (!region.isEmpty()) {
            // The region's lock row: a deletion of it waits for the move, or
            // the move finds the region gone.
            kzLockValue(KzSerialCalls::of(*DM_DataAccessForm), kRegion, region);
            KzDataSet target;
            // Read after the lock, so a region deleted in the meantime gives no row and the move
            // is refused.
            target.setData(DM_DataAccessForm->GetData(QStringLiteral("DM_DataAccess_GetCustomField"),
                                                      {QStringLiteral("Lookup_ID"), QStringLiteral("FieldName")},
                                                      {region, kRegion}));
            if (target.IsEmpty())
                throw KzError(kzUiText(QStringLiteral("ChannelManagerForm_RegionGone")));
            name = kzFieldText(target, QStringLiteral("Entry"));
        }
        row.Edit();
        // No region is written as a null value, not as empty text or "1".
        row.FieldByName(QStringLiteral("Channel_RegionID")).setValue(region.isEmpty() ? QVariant() : QVariant(region));
        row.Post();
        DM_DataAccessForm->UpdateData(QStringLiteral("Channel"), QStringLiteral("Channel_ID"), {&row}, QString());
        work.commit();
    }
    // Done after the commit, so a failed move leaves the list as it was. Key and name are set
    // together to keep the shown row consistent without loading the list again.
    ChannelDataSet.RewriteByKey(QStringLiteral("Channel_ID"), channelId,
                                {{QStringLiteral("Channel_RegionID"), region.isEmpty() ? QVariant() : QVariant(region)},
                                 {QStringLiteral("Channel_Region"), name}});
}
