// The store's user folders, moving mails between folders and accounts, and
// the search for the mails of given senders.
#include "client/core/KzWhereParams.h"
#include <QSet>

#include <algorithm>

#include "client/communication/MailManagerDM.h"
#include "client/core/DM_Client.h"
#include "client/core/DM_DataAccess.h"
#include "client/core/KzUnitOfWork.h"
#include "common/dataset/KzDataSetRoutines.h"
#include "common/dataset/KzField.h"
#include "common/util/KzUtils.h"

namespace {

} // namespace

// Inserts or renames, depending on whether a row with folderId is found. The account and the
// parent are written only for a new row: for a folder that exists, configId and parentId are
// ignored, so this call can rename it but not move it.
void TMailManagerDMForm::SaveFolder(const QString &folderId, const QString &configId, const QString &name,
                                    const QString &parentId)
{
    KzDataSet folders;
    folders.setData(DM_DataAccessForm->GetData(QStringLiteral("MailManagerDM_GetFolder"),
                                               {QStringLiteral("Mail_Folder_ID")}, {folderId}));
    folders.First();
    if (folders.IsEmpty()) {
        folders.Append();
        folders.FieldByName(QStringLiteral("Mail_Folder_ID")).setValue(folderId);
        folders.FieldByName(QStringLiteral("Mail_Config_ID")).setValue(configId);
        folders.FieldByName(QStringLiteral("Mail_Folder_ParentID")).setValue(parentId);
    } else {
        folders.Edit();
    }
    folders.FieldByName(QStringLiteral("Mail_Folder_Name")).setValue(name);
    folders.Post();
    DM_DataAccessForm->UpdateData(QStringLiteral("Mail_Folder"), QStringLiteral("Mail_Folder_ID"), {&folders},
                                  QString());
}

// Works on exactly the ids given. The folder tree therefore collects a folder together with the
// folders under it before it calls here. An empty list returns before any statement is run.
void TMailManagerDMForm::DeleteFolders(const QStringList &folderIds)
{
    if (folderIds.isEmpty())
        return;
    QStringList list;
    for (const QString &id : folderIds)
        list << kzQuotedLiteral(id);
    // The attachments of the mails filed there go with them (left behind they
    // would be rows nobody can reach), all or nothing.
    KzUnitOfWork work(*DM_DataAccessForm);
    // Despite the placeholder's name, folder ids go in here, not an account's. They become part of
    // the statement's text, which is why each one was quoted before the join.
    DM_DataAccessForm->ExecSQL(QStringLiteral("MailManagerDM_DeleteFolder"), {}, {}, QStringLiteral("&Mail_Config_ID"),
                               {list.join(QLatin1Char(','))}, QString());
    work.commit();
}

// Moves only mails that are in the loaded list: an id not found there is skipped and not counted.
// The result can thus be lower than the number of ids, and 0 also stands for a missing folder, a
// missing account or a closed list.
int TMailManagerDMForm::MoveMails(const QStringList &ids, const QString &folderId, const QString &configId)
{
    if (folderId.isEmpty() || configId.isEmpty() || !Mail_InfoDataSet.Active())
        return 0;
    int moved = 0;
    for (auto it = ids.crbegin(); it != ids.crend(); ++it) {
        if (!Mail_InfoDataSet.Locate(QStringLiteral("Mail_Info_ID"), *it))
            continue;
        Mail_InfoDataSet.Edit();
        // A mail's folder is its type: "1" to "4" for the system folders, otherwise the id of a
        // user folder. The account is set along with it, because the target may belong to another
        // account.
        Mail_InfoDataSet.FieldByName(QStringLiteral("Mail_Info_Type")).setValue(folderId);
        Mail_InfoDataSet.FieldByName(QStringLiteral("Mail_Config_ID")).setValue(configId);
        Mail_InfoDataSet.Post();
        ++moved;
    }
    // The loop changes only the loaded rows; this one update writes them all.
    if (moved > 0)
        DM_DataAccessForm->UpdateData(QStringLiteral("Mail_Info"), QStringLiteral("Mail_Info_ID"), {&Mail_InfoDataSet},
                                      QString());
    return moved;
}

QStringList TMailManagerDMForm::SearchableAccounts() const
{
    const QString me = DM_ClientForm->User_ID();
    const bool others = DM_ClientForm->HasRight(QStringLiteral("rcMailOther"), rtSystem, roReadOnly);
    QStringList accounts;
    // Walking the set moves its cursor, hence the cast in a const method. The shared account set
    // is left at its end, so code that needs a current account must locate it again.
    KzDataSet &configs = const_cast<KzDataSet &>(MailConfigDataSet);
    if (!configs.Active())
        return accounts;
    for (configs.First(); !configs.Eof(); configs.Next())
        if (others || kzFieldText(configs, QStringLiteral("User_ID")) == me)
            accounts << kzFieldText(configs, QStringLiteral("Mail_Config_ID"));
    return accounts;
}

// Returns -1 when no line is an email address, leaving the shown list as it was. Otherwise the
// list is replaced by the mails found and their number returned, which may be 0.
int TMailManagerDMForm::SearchMailFrom(const QStringList &lines)
{
    QStringList addresses;
    for (auto it = lines.crbegin(); it != lines.crend(); ++it) {
        const QString line = it->trimmed();
        if (IsEmailAddress(line) && !addresses.contains(line, Qt::CaseInsensitive))
            addresses << line;
    }
    if (addresses.isEmpty())
        return -1;
    QStringList accounts;
    for (const QString &id : SearchableAccounts())
        accounts << kzQuotedLiteral(id);
    // No account to look into: an empty list, which no mail matches.
    if (accounts.isEmpty())
        accounts << kzQuotedLiteral(QString());
    // Each address is a bound value matched as itself; the rows of all of
    // them merge, each mail once, newest first.
    KzDataPacket merged;
    QSet<QString> seen;
    for (const QString &address : std::as_const(addresses)) {
        const KzDataPacket part =
            DM_DataAccessForm->GetData(QStringLiteral("MailManagerDM_SearchbyKey"), {}, {},
                                       QStringLiteral("&mail,&accounts"), {address, accounts.join(QLatin1Char(','))});
        // Rows are appended by position under the first result's columns, which holds because
        // every pass runs the same query.
        if (merged.fields.isEmpty())
            merged.fields = part.fields;
        const int key = part.fieldIndex(QStringLiteral("Mail_Info_ID"));
        for (qsizetype r = 0; r < part.rows.size(); ++r) {
            const KzRow row = part.rows.at(r).toRow();
            if (key >= 0 && !seen.contains(row.at(key).toString())) {
                seen.insert(row.at(key).toString());
                merged.rows.append(row);
            }
        }
    }
    const int date = merged.fieldIndex(QStringLiteral("Mail_Info_Date"));
    // A single address keeps the order its query returned; only merged results need sorting.
    if (date >= 0 && addresses.size() > 1) {
        QList<KzRow> rows;
        for (qsizetype r = 0; r < merged.rows.size(); ++r)
            rows << merged.rows.at(r).toRow();
        // Mails with equal dates keep the order in which they were merged.
        std::stable_sort(rows.begin(), rows.end(), [date](const KzRow &a, const KzRow &b) {
            return a.at(date).toDateTime() > b.at(date).toDateTime();
        });
        KzDataPacket sorted;
        sorted.fields = merged.fields;
        for (const KzRow &row : std::as_const(rows))
            sorted.rows.append(row);
        merged = sorted;
    }
    Mail_InfoDataSet.setData(merged);
    return int(merged.rows.size());
}
