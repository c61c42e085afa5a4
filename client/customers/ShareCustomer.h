#pragma once

#include <QStringList>
#include <QVariantList>

#include <functional>

#include "client/customers/ShareCustomerDM.h"
#include "client/widgets/TSetForm.h"

class QPushButton;
class TKzGrid;

// The share dialog: every user on the left, the users the records are shared
// with on the right, four move buttons between them, OK saving the shares.
// Several rows can be chosen in each list; both lists keep their layouts.
class TShareCustomerForm : public TSetForm
{
    Q_OBJECT
public:
    explicit TShareCustomerForm(QWidget *AOwner = nullptr);

    // Each shows the dialog modally for the records (at least one id) and
    // frees it.
    static void CreateByCust_ID(const QStringList &Cust_List, QWidget *AOwner = nullptr,
                                const QString &ownerId = QString());
    static void CreateByChannel_ID(const QStringList &Channel_List, QWidget *AOwner = nullptr);
    static void CreateByProvide_ID(const QStringList &Provide_List, QWidget *AOwner = nullptr);
    static void showFor(TShareType kind, const QStringList &ids, QWidget *AOwner = nullptr,
                        const QString &ownerId = QString());

    // Sets up the data module for the kind (a TShareType) and the records;
    // what a form opened by class name is given before it shows.
    Q_INVOKABLE void Prepare(int AShareType, const QStringList &AList);

    void InitUI() override;
    void StoreUI() override;
    void RestoreUI() override;

    // The move buttons: chosen users, or all of them, to the right (a user
    // already there is skipped), and off the right again.
    void AddSelected();
    void AddAll();
    void RemoveSelected();
    void RemoveAll();
    // The owner of the records being shared (the customer command's one
    // customer): OK refuses while the owner is on the right-hand list.
    void setOwner(const QString &userId) { FOwner_ID = userId; }
    // OK: saves, then closes; a failed save keeps the dialog open.
    void OKClick();

    TShareCustomerDMForm *DM = nullptr;
    TKzGrid *SourceGrid = nullptr;
    TKzGrid *TargetGrid = nullptr;
    QPushButton *AddButton = nullptr;       // ">"
    QPushButton *AddAllButton = nullptr;    // ">>"
    QPushButton *RemoveButton = nullptr;    // "<"
    QPushButton *RemoveAllButton = nullptr; // "<<"
    QPushButton *Button1 = nullptr;         // OK
    QPushButton *Button2 = nullptr;         // Cancel

private:
    void addUsers(const QVariantList &ids, const QVariantList &names);
    void removeUsers(const QStringList &userIds);

private:
    QString FOwner_ID;
};

class TCustomerManagerDMForm;

// Connects the customer module's "ShareCustomer" and "SetCustomerGroup"
// actions, for as long as `context` lives (the customer window):
// - ShareCustomer shares the current customer; it needs the system right of
//   rcShareCustomers and a customer the user owns ("MainForm_NotRight"
//   otherwise), and runs `afterShare` (the reload of the current detail tab)
//   once the dialog closed;
// - SetCustomerGroup opens the groups editor for the customer tree, only for
//   the system group, and `rebuildTree` is the tree's rebuild.
// It also installs the customer manager as the groups editor's host of type
// GTCustomer, for forms opened by class name.
void kzConnectCustomerShareCommands(TCustomerManagerDMForm &dm, QObject *context, std::function<void()> rebuildTree,
                                    std::function<void()> afterShare = {});
