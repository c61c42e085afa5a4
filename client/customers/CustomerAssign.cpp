/*
 * Hands a set of records over to another user, chosen by department and name, with a reason. The
 * static entry points pass a kind and a comma-separated id text to Prepare; the form keeps the
 * distinct ids, while the kind goes to the data module, which outlives the form. Choosing a
 * department filters the user list already loaded there, so no query runs at that point. OK goes
 * through DoAction, which either throws or passes the reason, the user's name and the ids on to
 * AssignData.
 */
#include "client/customers/CustomerAssign.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSet>
#include <QVBoxLayout>

#include "client/core/KzUiText.h"
#include "client/kit/KzPreparedDialog.h"
#include "client/widgets/KzCommand.h"
#include "common/dataset/KzField.h"
#include "common/types/KzError.h"
#include "common/util/KzUtils.h"

TCustomerAssignForm::TCustomerAssignForm(QWidget *AOwner) : TSetForm(AOwner)
{
    setObjectName(QStringLiteral("CustomerAssignForm"));
    SelectUserLabel = new QLabel(this);
    DepartmentLabel = new QLabel(this);
    UserLabel = new QLabel(this);
    ReasonLabel = new QLabel(this);
    Department = new QComboBox(this);
    Department->setObjectName(QStringLiteral("Department"));
    User = new QComboBox(this);
    User->setObjectName(QStringLiteral("User"));
    for (QComboBox *box : {Department, User}) {
        box->setEditable(false);
        box->setMinimumWidth(220);
    }
    Reason = new QPlainTextEdit(this);
    Reason->setObjectName(QStringLiteral("Reason"));
    Reason->setFixedSize(320, 110);
    OKButton = new QPushButton(this);
    OKButton->setObjectName(QStringLiteral("OKButton"));
    OKButton->setDefault(true);
    CancelButton = new QPushButton(this);
    CancelButton->setObjectName(QStringLiteral("CancelButton"));

    auto *fields = new QFormLayout;
    fields->addRow(DepartmentLabel, Department);
    fields->addRow(UserLabel, User);
    fields->addRow(ReasonLabel, Reason);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OKButton);
    buttons->addWidget(CancelButton);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(SelectUserLabel);
    layout->addLayout(fields);
    layout->addLayout(buttons);

    // Connected before InitData fills the box, so InitData has to block the box's signals while it
    // does so.
    connect(Department, &QComboBox::currentIndexChanged, this, [this] { DepartmentChanged(); });
    kzConnectCommand(OKButton, &QPushButton::clicked, this, [this] { OKClick(); });
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);

    // These come last because both write to the widgets made above. Called from a constructor,
    // they run this class's versions, even if a subclass overrides them.
    InitUI();
    InitData();
}

void TCustomerAssignForm::InitUI()
{
    TSetForm::InitUI();
    setWindowTitle(kzUiText(QStringLiteral("CustomerAssign_Caption")));
    SelectUserLabel->setText(kzUiText(QStringLiteral("CustomerAssign_SelectUser")));
    DepartmentLabel->setText(kzUiText(QStringLiteral("CustomerAssign_Department")));
    UserLabel->setText(kzUiText(QStringLiteral("CustomerAssign_User")));
    ReasonLabel->setText(kzUiText(QStringLiteral("CustomerAssign_Reason")));
    OKButton->setText(kzUiText(QStringLiteral("CustomerAssign_OK")));
    CancelButton->setText(kzUiText(QStringLiteral("CustomerAssign_Cancel")));
}

void TCustomerAssignForm::InitData()
{
    TSetForm::InitData();
    // DepartmentChanged, Prepare and DoAction use DM without a null check, so InitData must run
    // before them; the constructor sees to that.
    DM = TCustomerAssignDMForm::Instance();
    // Adding the first item to an empty combo box makes it current, which would run
    // DepartmentChanged for a choice nobody made. The blocker lasts to the end of the function and
    // so covers the reset to -1 too, which is why User is cleared by hand.
    const QSignalBlocker quiet(Department);
    Department->clear();
    KzDataSet &departments = DM->DepartmentList;
    if (departments.Active())
        for (departments.First(); !departments.Eof(); departments.Next())
            Department->addItem(departments.Fields(0).AsString());
    Department->setCurrentIndex(-1);
    User->clear();
}

void TCustomerAssignForm::DepartmentChanged()
{
    // Cleared before the checks, so that no department, or one without users, leaves the box empty
    // instead of showing the former department's users.
    User->clear();
    KzDataSet &users = DM->UserList;
    if (Department->currentIndex() < 0 || !users.Active())
        return;
    const QString department = Department->currentText();
    // Users are matched by the department's name, case included, not by an id. The walk moves the
    // cursor of the module's UserList; AssignData does not rely on it, as it locates its own row.
    for (users.First(); !users.Eof(); users.Next())
        if (users.FieldByName(QStringLiteral("DepartmentName")).AsString() == department)
            User->addItem(users.FieldByName(QStringLiteral("User_Name")).AsString());
    // The first user added became current by itself; without this reset OK would accept a user
    // nobody picked.
    User->setCurrentIndex(-1);
}

QStringList TCustomerAssignForm::distinctIds(const QString &AList)
{
    QStringList ids;
    QSet<QString> seen;
    for (const QString &piece : SplitToArray(QStringLiteral(","), AList)) {
        // Trimmed before the duplicate test, so the pieces "12", " 7", "" and "12 " give 12 and 7.
        // Ids are compared as text: "7" and "07" stay two.
        const QString id = piece.trimmed();
        if (id.isEmpty() || seen.contains(id))
            continue;
        seen.insert(id);
        ids << id;
    }
    return ids;
}

// The one place that writes both fields, which keeps the raw text and the distinct ids in step.
void TCustomerAssignForm::setList(const QString &AList)
{
    FList = AList;
    FDataList = distinctIds(AList);
}

// AAssignType is the enum's number: 0 for customers, 1 for channels, 2 for atProvide. The data
// module keeps the kind after the dialog is gone, so each opening has to set it again.
void TCustomerAssignForm::Prepare(int AAssignType, const QString &AList)
{
    setList(AList);
    DM->setAssignType(static_cast<TAssignType>(AAssignType));
}

void TCustomerAssignForm::showFor(TAssignType kind, const QString &ids, QWidget *AOwner)
{
    // The lambda holds references to kind and ids, so it may run only while showFor has not
    // returned.
    kzRunPreparedDialog<TCustomerAssignForm>(AOwner, [&](TCustomerAssignForm &form) { form.Prepare(kind, ids); });
}

void TCustomerAssignForm::AssignCustomer(const QString &ACustList, QWidget *AOwner)
{
    showFor(atCustomer, ACustList, AOwner);
}

void TCustomerAssignForm::AssignChannel(const QString &AChannelList, QWidget *AOwner)
{
    showFor(atChannel, AChannelList, AOwner);
}

void TCustomerAssignForm::AssignProvide(const QString &AProvideList, QWidget *AOwner)
{
    showFor(atProvide, AProvideList, AOwner);
}

void TCustomerAssignForm::DoAction()
{
    TSetForm::DoAction();
    // Every change of department sets the index back to -1, so a user picked under the former
    // department cannot get through. The reason is not checked and may be empty.
    if (User->currentIndex() < 0 || User->currentText().isEmpty())
        throw KzError(kzUiText(QStringLiteral("CustomerAssign_NotSelectUser")));
    DM->AssignData(Reason->toPlainText(), User->currentText(), FDataList);
}

void TCustomerAssignForm::OKClick()
{
    DoAction();
    accept();
}
