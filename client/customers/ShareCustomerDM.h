#pragma once

#include <QString>
#include <QStringList>

#include "client/core/DM_Root.h"
#include "client/core/KzDataModule.h"
#include "common/dataset/KzDataSet.h"

class KzDataSource;

// Whose records are shared: customers, channels (distributors) or suppliers.
enum TShareType { stCustomer, stChannel, stProvide };

// The data side of the share dialog: every user on the left, the share rows
// of the records on the right, and the save of those rows. One instance per
// login, kept in the client services' registry as "ShareCustomerDMForm".
class TShareCustomerDMForm : public TDM_RootForm
{
    Q_OBJECT
public:
    static constexpr const char *RegistryName = "ShareCustomerDMForm";

    explicit TShareCustomerDMForm(QObject *owner = nullptr);

    // The registry's one instance, made on first use.
    static TShareCustomerDMForm *Instance() { return kzDataModule<TShareCustomerDMForm>(); }

    // Sets the kind and the share table's three names.
    void setShareType(TShareType type);
    TShareType ShareType() const { return FShareType; }
    const QString &Share_Table() const { return FShare_Table; }
    const QString &Share_KeyField() const { return FShare_KeyField; }
    const QString &Share_Field() const { return FShare_Field; }

    // Loads the records to share (repeats counted once, first order kept):
    // the share rows of the first record on the right, or nobody when several
    // records are shared, and every user on the left. Empty ids are ignored.
    void setShareList(const QStringList &ids);
    const QStringList &ShareList() const { return FShareList; }

    // Puts a user on the right unless already there; false when skipped.
    bool AddTargetUser(const QString &User_ID, const QString &User_Name);
    // Takes a user off the right; false when not there.
    bool RemoveTargetUser(const QString &User_ID);
    // The users on the right, in their order.
    QStringList TargetUserIDs() const;

    // Saves: one record gets exactly the users on the right; several records
    // each get a row for every user on the right they do not have yet, and
    // keep the shares they had.
    void UpdateShareList();

    // The kind's catalogue queries.
    QString UserListQuery() const;
    QString AllUserListQuery() const;

    KzDataSet SourceDataSet;
    KzDataSet TargetDataSet;
    KzDataSource *SourceDataSource = nullptr;
    KzDataSource *TargetDataSource = nullptr;

private:
    QString kindName() const;
    void appendShareRow(KzDataSet &rows, const QString &recordId, const QString &User_ID, const QString &User_Name);

    TShareType FShareType = stCustomer;
    QString FShare_Table;
    QString FShare_KeyField;
    QString FShare_Field;
    QStringList FShareList;
};
