#pragma once

#include <QString>
#include <QStringList>

#include "client/customers/CustomerAssignDM.h"
#include "client/widgets/TSetForm.h"

class QComboBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;

// The hand-over dialog: a department, a user of that department and a
// reason; OK gives the records to the user and logs each move.
class TCustomerAssignForm : public TSetForm
{
    Q_OBJECT
public:
    explicit TCustomerAssignForm(QWidget *AOwner = nullptr);

    // Each takes the ids as one text separated by ","; shows the dialog
    // modally and frees it.
    static void AssignCustomer(const QString &ACustList, QWidget *AOwner = nullptr);
    static void AssignChannel(const QString &AChannelList, QWidget *AOwner = nullptr);
    static void AssignProvide(const QString &AProvideList, QWidget *AOwner = nullptr);
    static void showFor(TAssignType kind, const QString &ids, QWidget *AOwner = nullptr);

    // Sets the kind (a TAssignType) and the ids; what a form opened by class
    // name is given before it shows.
    Q_INVOKABLE void Prepare(int AAssignType, const QString &AList);

    // The id text as given, and its distinct ids in first-seen order (blank
    // pieces and blanks around an id left out).
    const QString &List() const { return FList; }
    void setList(const QString &AList);
    const QStringList &DataList() const { return FDataList; }
    static QStringList distinctIds(const QString &AList);

    void InitUI() override;
    void InitData() override;
    // KzError "CustomerAssign_NotSelectUser" without a chosen user; otherwise
    // the hand-over.
    void DoAction() override;

    // Fills the user list with the department's users, none chosen.
    void DepartmentChanged();
    // OK: DoAction, then close; an error keeps the dialog open.
    void OKClick();

    TCustomerAssignDMForm *DM = nullptr;
    QLabel *SelectUserLabel = nullptr;
    QLabel *DepartmentLabel = nullptr;
    QLabel *UserLabel = nullptr;
    QLabel *ReasonLabel = nullptr;
    QComboBox *Department = nullptr;
    QComboBox *User = nullptr;
    QPlainTextEdit *Reason = nullptr;
    QPushButton *OKButton = nullptr;
    QPushButton *CancelButton = nullptr;

private:
    QString FList;
    QStringList FDataList;
};
