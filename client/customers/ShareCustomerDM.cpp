/*
 * Loads and saves the rows that share customer, channel or provide records with users.
 * setShareType picks the share table, its key and its record column, and the two query names
 * follow from the same kind, so the type has to be set before setShareList loads anything. The
 * dialog's moves then edit TargetDataSet in memory through AddTargetUser and RemoveTargetUser, and
 * nothing is sent to be stored until UpdateShareList. FShareList decides the way of saving: one
 * record sends its edited set, several records get newly built rows for the missing pairs.
 */
#include "client/customers/ShareCustomerDM.h"

#include <QSet>

#include "client/core/DM_Client.h"
#include "client/core/DM_DataAccess.h"
#include "client/core/KzDataSource.h"
#include "client/core/KzWhereParams.h"
#include "common/dataset/KzField.h"
#include "common/util/KzUtils.h"

namespace {

const QString kShareCustomerDMUser_ID = QStringLiteral("User_ID");
const QString kShareCustomerDMUser_Name = QStringLiteral("User_Name");
// The where-parameter suffix of an "in" test.
const QString kIn = QStringLiteral("in");

// The ids as one list value of an "in" condition: 'a','b'.
QString quotedList(const QStringList &ids)
{
    QStringList quoted;
    quoted.reserve(ids.size());
    for (const QString &id : ids)
        quoted << kzQuotedLiteral(id);
    return quoted.join(u',');
}

} // namespace

TShareCustomerDMForm::TShareCustomerDMForm(QObject *owner) : TDM_RootForm(owner)
{
    // Both data sources take the address of a member data set, so they are usable before any load.
    // The closing setShareType call gives the three table names a value even if no caller picks a
    // kind.
    setObjectName(QString::fromLatin1(RegistryName));
    SourceDataSource = new KzDataSource(&SourceDataSet, this);
    SourceDataSource->setObjectName(QStringLiteral("SourceDataSource"));
    TargetDataSource = new KzDataSource(&TargetDataSet, this);
    TargetDataSource->setObjectName(QStringLiteral("TargetDataSource"));
    setShareType(stCustomer);
}

void TShareCustomerDMForm::setShareType(TShareType type)
{
    // Changes names only: rows already loaded stay those of the former kind until setShareList
    // runs again.
    FShareType = type;
    switch (type) {
    case stCustomer:
        FShare_Table = QStringLiteral("Cust_User_List");
        FShare_KeyField = QStringLiteral("Cust_User_List_ID");
        FShare_Field = QStringLiteral("Cust_ID");
        break;
    case stChannel:
        FShare_Table = QStringLiteral("Channel_UserList");
        FShare_KeyField = QStringLiteral("Channel_UserList_ID");
        FShare_Field = QStringLiteral("Channel_ID");
        break;
    case stProvide:
        FShare_Table = QStringLiteral("Provide_UserList");
        FShare_KeyField = QStringLiteral("Provide_UserList_ID");
        FShare_Field = QStringLiteral("Provide_ID");
        break;
    }
}

QString TShareCustomerDMForm::kindName() const
{
    switch (FShareType) {
    case stChannel: return QStringLiteral("Channel");
    case stProvide: return QStringLiteral("Provide");
    case stCustomer: break;
    }
    // Customers leave the switch by break and end here, which also gives the function a return
    // value on every path.
    return QStringLiteral("Customer");
}

QString TShareCustomerDMForm::UserListQuery() const
{
    // For stChannel this gives ShareCustomerDMForm_GetChannelUserList.
    return QStringLiteral("ShareCustomerDMForm_Get%1UserList").arg(kindName());
}

QString TShareCustomerDMForm::AllUserListQuery() const
{
    return QStringLiteral("ShareCustomerDMForm_Get%1AllUserList").arg(kindName());
}

void TShareCustomerDMForm::setShareList(const QStringList &ids)
{
    // The set answers whether an id was seen and the list keeps the order, which a QSet does not:
    // b, an empty id, a, b becomes b, a.
    QStringList distinct;
    QSet<QString> seen;
    for (const QString &id : ids) {
        if (id.isEmpty() || seen.contains(id))
            continue;
        seen.insert(id);
        distinct << id;
    }
    FShareList = distinct;

    // The query runs even for no record or several, because its answer gives the set the columns
    // that appendShareRow and the several-record save rely on.
    TargetDataSet.setData(DM_DataAccessForm->GetData(UserListQuery(), {FShare_Field},
                                                     {FShareList.isEmpty() ? QString() : FShareList.first()}));
    // Several records start with nobody chosen: the save only adds.
    if (FShareList.size() != 1)
        TargetDataSet.EmptyDataSet();
    SourceDataSet.setData(DM_DataAccessForm->GetData(AllUserListQuery(), {}, {}));
}

QStringList TShareCustomerDMForm::TargetUserIDs() const
{
    QStringList ids;
    const KzDataPacket rows = TargetDataSet.data();
    const int user = rows.fieldIndex(kShareCustomerDMUser_ID);
    for (const KzRow &row : rows.rows)
        ids << row.at(user).toString();
    return ids;
}

void TShareCustomerDMForm::appendShareRow(KzDataSet &rows, const QString &recordId, const QString &User_ID,
                                          const QString &User_Name)
{
    rows.Append();
    // Every row gets its own new key, so one user shared on three records makes three distinct
    // rows.
    rows.FieldByName(FShare_KeyField).setValue(NewGUIDText());
    rows.FieldByName(FShare_Field).setValue(recordId);
    rows.FieldByName(kShareCustomerDMUser_ID).setValue(User_ID);
    // The name column is optional, whereas the key, record and user columns must exist.
    if (KzField *name = rows.FindField(kShareCustomerDMUser_Name))
        name->setValue(User_Name);
    rows.Post();
}

bool TShareCustomerDMForm::AddTargetUser(const QString &User_ID, const QString &User_Name)
{
    if (FShareList.isEmpty() || TargetUserIDs().contains(User_ID))
        return false;
    // With several records the first id only fills the column; UpdateShareList reads just the
    // users from these rows and pairs them with every record.
    appendShareRow(TargetDataSet, FShareList.first(), User_ID, User_Name);
    return true;
}

bool TShareCustomerDMForm::RemoveTargetUser(const QString &User_ID)
{
    if (!TargetDataSet.Active() || !TargetDataSet.Locate(kShareCustomerDMUser_ID, User_ID))
        return false;
    TargetDataSet.Delete();
    return true;
}

void TShareCustomerDMForm::UpdateShareList()
{
    if (FShareList.isEmpty())
        return;
    if (FShareList.size() == 1) {
        DM_DataAccessForm->UpdateData(FShare_Table, FShare_KeyField, {&TargetDataSet}, QString());
        return;
    }

    // Several records: the pairs they already have are left out, so a share
    // done twice writes no second row.
    KzDataSet existing;
    // The suffix joins the column name, as in Cust_IDin, and one string carries the whole list, so
    // a single query fetches the shares of all the records.
    existing.setData(DM_DataAccessForm->GetData(UserListQuery(), {FShare_Field + kIn}, {quotedList(FShareList)}));
    // The line break between the two ids keeps pairs apart: without it, record 1 with user 23 and
    // record 12 with user 3 would both read 123.
    QSet<QString> have;
    for (existing.First(); !existing.Eof(); existing.Next())
        have.insert(existing.FieldByName(FShare_Field).AsString() + u'\n'
                    + existing.FieldByName(kShareCustomerDMUser_ID).AsString());

    const QStringList users = TargetUserIDs();
    // Two records and three users make six pairs; if one is already in have, five rows are added.
    // The set holds additions only, so existing shares are not touched.
    KzDataSet rows;
    rows.CreateDataSet(TargetDataSet.FieldDefs());
    for (const QString &recordId : std::as_const(FShareList))
        for (const QString &user : users)
            if (!have.contains(recordId + u'\n' + user))
                appendShareRow(rows, recordId, user, QString());
    DM_DataAccessForm->UpdateData(FShare_Table, FShare_KeyField, {&rows}, QString());
}
