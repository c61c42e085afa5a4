#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

#include "client/faces/KzGroupTreeHost.h"
#include "client/widgets/TSetForm.h"

class KzCheckListBox;
class KzDataSet;
class QPushButton;
class QTabWidget;
class TCustomerManagerDMForm;

// The groups editor ("设置分组/查询"): one tab per branch of a manager's tree
// (my groups, my queries, system queries), each a check list of the entries
// the branch can show. OK stores the ticked entries in the three rows and
// rebuilds the tree; Cancel writes nothing.
class TSetCustomerGroupForm : public TSetForm
{
    Q_OBJECT
public:
    explicit TSetCustomerGroupForm(QWidget *AOwner = nullptr);
    ~TSetCustomerGroupForm() override;

    // Takes the manager of the type from the installed hosts (KzError when
    // its module installed none), then fills the lists.
    Q_INVOKABLE void Init(int AType);
    // The same with the manager given (not owned; must outlive the dialog).
    void Init(TGroupType AType, IKzGroupTreeHost &AHost);

    void InitUI() override;
    // OK: the three rows, one save, the tree rebuilt, then close. A failed
    // save puts the rows back as stored and keeps the dialog open.
    void DoAction() override;
    void OKClick();

    // The "name=value" line's name (the whole line without "=").
    static QString LineName(const QString &line);

    TGroupType GroupType = GTCustomer;
    KzDataSet *GroupDataSet = nullptr;
    QStringList MyGroupList;
    QStringList MyQueryList;
    QStringList SystemQueryList;
    QString MyGroupName;
    QString MyQueryName;
    QString SystemQueryName;

    QTabWidget *PageControl = nullptr;
    KzCheckListBox *MyGroup = nullptr;
    KzCheckListBox *MyQuery = nullptr;
    KzCheckListBox *SystemQuery = nullptr;
    QPushButton *OKButton = nullptr;
    QPushButton *CancelButton = nullptr;

private:
    void fillList(KzCheckListBox *list, const QStringList &catalogue, const QString &rowName);
    void storeRow(KzCheckListBox *list, const QStringList &catalogue, const QString &rowName);
    bool locateRow(const QString &rowName);

    IKzGroupTreeHost *FHost = nullptr;
    std::unique_ptr<IKzGroupTreeHost> FOwnedHost;
};

// The customer manager as the editor's host: its group dataset and
// catalogues, and a tree rebuild the customer window provides.
class TCustomerGroupTreeHost : public IKzGroupTreeHost
{
public:
    TCustomerGroupTreeHost(TCustomerManagerDMForm &dm, std::function<void()> rebuildTree);

    KzDataSet &GroupDataSet() override;
    QString GroupFieldName() const override { return QStringLiteral("Customer_GroupInfo"); }
    QStringList MyGroupList() const override;
    QStringList MyQueryList() const override;
    QStringList SystemQueryList() const override;
    QString MyGroupName() const override { return QStringLiteral("MyGroup"); }
    QString MyQueryName() const override { return QStringLiteral("MyQuery"); }
    QString SystemQueryName() const override { return QStringLiteral("SystemQuery"); }
    void RebuildTree() override;

private:
    TCustomerManagerDMForm &m_dm;
    std::function<void()> m_rebuildTree;
};
