/*
 * Moves records of one of three kinds to a new owner and logs each move. setAssignType turns the
 * kind into table, key and query names, and AssignData builds its loads and its save from them, so
 * the kind must be set first. AssignData loads the listed records, changes their owner in memory,
 * appends a move row for each and sends both sets off together. The user list loaded at
 * construction serves the dialog's choices as well as the lookup from name to id.
 */
#include "client/customers/CustomerAssignDM.h"

#include "client/core/DM_Client.h"
#include "client/core/DM_DataAccess.h"
#include "client/core/KzUiText.h"
#include "client/core/KzWhereParams.h"
#include "common/dataset/KzField.h"
#include "common/types/KzError.h"

TCustomerAssignDMForm::TCustomerAssignDMForm(QObject *owner) : TDM_RootForm(owner)
{
    setObjectName(QString::fromLatin1(RegistryName));
    // Fills the table, key and query names, so they are never empty even before a dialog sets its
    // own kind.
    setAssignType(atCustomer);
    InitData();
}

void TCustomerAssignDMForm::InitData()
{
    DepartmentList.setData(DM_DataAccessForm->GetData(QStringLiteral("RightDM_DepartmentList"), {}, {}));
    UserList.setData(DM_DataAccessForm->GetData(QStringLiteral("RightDM_UserList"), {}, {}));
}

void TCustomerAssignDMForm::setAssignType(TAssignType type)
{
    FAssignType = type;
    QString kind;
    switch (type) {
    case atCustomer:
        FSourceTableName = QStringLiteral("Customers");
        FKeyName = QStringLiteral("Cust_ID");
        FTableName = QStringLiteral("Cust_Move");
        kind = QStringLiteral("Customer");
        break;
    case atChannel:
        FSourceTableName = QStringLiteral("Channel");
        FKeyName = QStringLiteral("Channel_ID");
        FTableName = QStringLiteral("Channel_Move");
        kind = QStringLiteral("Channel");
        break;
    case atProvide:
        FSourceTableName = QStringLiteral("Provide");
        FKeyName = QStringLiteral("Provide_ID");
        FTableName = QStringLiteral("Provide_Move");
        kind = QStringLiteral("Provide");
        break;
    }
    // For atChannel the two names become CustomerAssign_GetChannelList and
    // CustomerAssign_GetChannel_MoveList.
    FSourceQueryName = QStringLiteral("CustomerAssign_Get%1List").arg(kind);
    FMoveQueryName = QStringLiteral("CustomerAssign_Get%1List").arg(FTableName);
}

void TCustomerAssignDMForm::AssignData(const QString &Reason, const QString &AUser_Name, const QStringList &AList)
{
    // Locate also puts the cursor on the found row, from which the id is read next.
    if (!UserList.Active() || !UserList.Locate(QStringLiteral("User_Name"), AUser_Name))
        return;
    const QString newUser_ID = UserList.FieldByName(QStringLiteral("User_ID")).AsString();
    // The list was loaded once: the user may have gone since.
    if (DM_ClientForm->GetUser_NameByID(newUser_ID).isEmpty())
        throw KzError(kzUiText(QStringLiteral("CustomerAssign_SelectUserDeleted")));
    // Tested after the user, so a deleted user is reported even when there are no ids. Without
    // this return the key condition below would get an empty text.
    if (AList.isEmpty())
        return;

    QStringList quoted;
    quoted.reserve(AList.size());
    for (const QString &id : AList)
        quoted << kzQuotedLiteral(id);
    // Each id is quoted on its own before joining, because the whole list travels as one value.
    // For customers it goes under the name &Cust_ID.
    DataList.setData(DM_DataAccessForm->GetData(FSourceQueryName, {}, {}, u'&' + FKeyName, {quoted.join(u',')}));

    // The move table's fields and no row: its key is numbered by the
    // database, so no key can lie both below and above zero.
    const QString moveKey = FTableName + QStringLiteral("_ID");
    MoveList.setData(
        DM_DataAccessForm->GetData(FMoveQueryName, {moveKey + u'<', moveKey + u'>'}, {qint64(0), qint64(0)}));

    // Read once, before the loop, so that all move rows of one hand-over carry the same time and
    // operator.
    const QDateTime now = DM_ClientForm->GetDateTime();
    const QString operatorName = DM_ClientForm->User_Name();
    for (DataList.First(); !DataList.Eof(); DataList.Next()) {
        // The record's loaded User_Name still names the former owner; the edit below sets only
        // User_ID.
        const QString oldUser_Name = DataList.FieldByName(QStringLiteral("User_Name")).AsString();
        DataList.Edit();
        DataList.FieldByName(QStringLiteral("User_ID")).setValue(newUser_ID);
        DataList.Post();

        MoveList.Append();
        // Ties the move row to its record. The move row's own key is left unset, as the database
        // numbers it.
        MoveList.FieldByName(FKeyName).setValue(DataList.FieldByName(FKeyName).Value());
        MoveList.FieldByName(QStringLiteral("User_Name")).setValue(operatorName);
        MoveList.FieldByName(QStringLiteral("Old_User_Name")).setValue(oldUser_Name);
        MoveList.FieldByName(FTableName + QStringLiteral("_Date")).setValue(now);
        MoveList.FieldByName(QStringLiteral("New_User_Name")).setValue(AUser_Name);
        MoveList.FieldByName(FTableName + QStringLiteral("_Reason")).setValue(Reason);
        MoveList.Post();
    }

    // Tables, keys and data sets are given in the same order, records first and moves second: for
    // customers Customers,Cust_Move with Cust_ID,Cust_Move_ID. Change one list only together with
    // the others.
    DM_DataAccessForm->UpdateData(FSourceTableName + u',' + FTableName, FKeyName + u',' + moveKey,
                                  {&DataList, &MoveList}, QString());
}
