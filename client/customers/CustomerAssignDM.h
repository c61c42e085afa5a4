#pragma once

#include <QString>
#include <QStringList>

#include "client/core/DM_Root.h"
#include "client/core/KzDataModule.h"
#include "common/dataset/KzDataSet.h"

// Whose records are handed over: customers, channels or suppliers.
enum TAssignType { atCustomer, atChannel, atProvide };

// The data side of the assignment dialog: the departments and users to pick
// from (loaded once, when the module is made), and the hand-over itself,
// which gives the records their new owner and writes a move row for each.
// One instance per login, kept in the client services' registry as
// "CustomerAssignDMForm".
class TCustomerAssignDMForm : public TDM_RootForm
{
    Q_OBJECT
public:
    static constexpr const char *RegistryName = "CustomerAssignDMForm";

    explicit TCustomerAssignDMForm(QObject *owner = nullptr);

    // The registry's one instance, made on first use.
    static TCustomerAssignDMForm *Instance() { return kzDataModule<TCustomerAssignDMForm>(); }

    void InitData() override;

    // Sets the kind and the five names of its tables and queries.
    void setAssignType(TAssignType type);
    TAssignType AssignType() const { return FAssignType; }

    // Hands the records over to the user of that name, the reason as typed.
    // Nothing happens when no listed user has the name; KzError
    // "CustomerAssign_SelectUserDeleted" when the user no longer exists. The
    // owners and the move rows are saved in one call.
    void AssignData(const QString &Reason, const QString &AUser_Name, const QStringList &AList);

    // The department names of the users' departments, and every user with
    // User_ID, User_Name, DepartmentName and User_IsSystem.
    KzDataSet DepartmentList;
    KzDataSet UserList;
    // The records being moved and their new move rows.
    KzDataSet DataList;
    KzDataSet MoveList;

    QString FSourceTableName; // Customers, Channel, Provide
    QString FKeyName;         // Cust_ID, Channel_ID, Provide_ID
    QString FSourceQueryName; // the record list query
    QString FTableName;       // Cust_Move, Channel_Move, Provide_Move
    QString FMoveQueryName;   // the move query

private:
    TAssignType FAssignType = atCustomer;
};
