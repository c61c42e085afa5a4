#include "client/pipeline/ProjectEdit.h"
#include "client/widgets/KzFormUtils.h"

#include <QGridLayout>

#include <memory>

#include "client/core/KzDataSource.h"
#include "client/core/KzUiText.h"
#include "client/faces/KzCustomersServices.h"
#include "client/pipeline/ProjectDialogs.h"
#include "client/widgets/KzCommand.h"
#include "client/widgets/KzDropDownComboBox.h"
#include "common/dataset/KzDataSet.h"
#include "common/dataset/KzField.h"

namespace {

QString gridKey(const char *part)
{
    return QStringLiteral("CustomerForm_Grid_Project_") + QLatin1String(part);
}

} // namespace

TProjectEditForm::TProjectEditForm(QWidget *AOwner) : KzProjectDialog(AOwner)
{
    setObjectName(QStringLiteral("ProjectEditForm"));
    setButtonKeys(QStringLiteral("ProjectEdit_Button1"), QStringLiteral("ProjectEdit_Button2"));
    TabBase = addPage(QStringLiteral("TabBase"));
    TabCustom = addPage(QStringLiteral("TabCustom"));

    KzDBButtonEdit3 = kzNamed(new TKzDBButtonEdit, QStringLiteral("KzDBButtonEdit3"));
    // The customer is chosen, never typed: the name alone would not say which.
    KzDBButtonEdit3->setReadOnly(true);
    Edit_Project_Name = kzNamed(new TKzDBEdit, QStringLiteral("Edit_Project_Name"));
    cxDBComboBox2 = kzNamed(new TKzDropDownComboBox, QStringLiteral("cxDBComboBox2"));
    cxDBComboBox2->setEditable(true);
    cxDBButtonEdit1 = newLookupBox(QStringLiteral("cxDBButtonEdit1"), QStringLiteral("BE_Project_State"));
    KzDBButtonEdit1 = newLookupBox(QStringLiteral("KzDBButtonEdit1"), QStringLiteral("BE_Project_Phase"));
    KzDBButtonEdit2 = newLookupBox(QStringLiteral("KzDBButtonEdit2"), QStringLiteral("BE_Project_Source"));
    Edit_Project_Money = kzNamed(new TKzDBCurrencyEdit, QStringLiteral("Edit_Project_Money"));
    cxDBComboBox1 = kzNamed(new TKzComboBox, QStringLiteral("cxDBComboBox1"));
    kzMakePercentBox(cxDBComboBox1);
    Edit_Project_BeginDate = kzNamed(new TKzDBDateEdit, QStringLiteral("Edit_Project_BeginDate"));
    Edit_Project_EndDate = kzNamed(new TKzDBDateEdit, QStringLiteral("Edit_Project_EndDate"));
    Edit_Project_FactEndDate = kzNamed(new TKzDBDateEdit, QStringLiteral("Edit_Project_FactEndDate"));
    cxDBComboBox3 = kzNamed(new TKzComboBox, QStringLiteral("cxDBComboBox3"));
    Edit_Project_Memo = kzNamed(new TKzDBMemo, QStringLiteral("Edit_Project_Memo"));
    for (int i = 1; i <= 6; ++i)
        Edit_Project_TextCustom << kzNamed(new TKzDBEdit, QStringLiteral("Edit_Project_TextCustom%1").arg(i));
    for (int i = 1; i <= 6; ++i)
        Edit_Project_Select << newLookupBox(QStringLiteral("Edit_Project_Select%1").arg(i),
                                            QStringLiteral("BE_Project_Select%1").arg(i));
    for (int i = 1; i <= 3; ++i)
        Edit_Project_DateCustom << kzNamed(new TKzDBDateEdit, QStringLiteral("Edit_Project_DateCustom%1").arg(i));
    for (int i = 1; i <= 3; ++i)
        Edit_Project_NumberCustom << kzNamed(new TKzDBEdit, QStringLiteral("Edit_Project_NumberCustom%1").arg(i));
    KzButton1->setDefault(true);

    const auto f = [](const char *name) { return QString::fromLatin1(name); };
    QGridLayout *base = gridOf(TabBase);
    addKindField(base, 0, 0, f("Cust_Name"), KzDBButtonEdit3, gridKey("CustName"), 3);
    addKindField(base, 1, 0, f("Project_Name"), Edit_Project_Name, gridKey("Name"), 3);
    addKindField(base, 2, 0, f("User_Name"), cxDBComboBox2, gridKey("User_Name"));
    addKindField(base, 2, 2, f("Project_State"), cxDBButtonEdit1, gridKey("State"));
    addKindField(base, 3, 0, f("Project_Phase"), KzDBButtonEdit1, gridKey("Phase"));
    addKindField(base, 3, 2, f("Project_Source"), KzDBButtonEdit2, gridKey("Source"));
    addKindField(base, 4, 0, f("Project_Money"), Edit_Project_Money, gridKey("Money"));
    addKindField(base, 4, 2, f("Project_odds"), cxDBComboBox1, gridKey("odds"));
    addKindField(base, 5, 0, f("Project_BeginDate"), Edit_Project_BeginDate, gridKey("BeginDate"));
    addKindField(base, 5, 2, f("Project_EndDate"), Edit_Project_EndDate, gridKey("EndDate"));
    addKindField(base, 6, 0, f("Project_FactEndDate"), Edit_Project_FactEndDate, gridKey("FactEndDate"));
    Label_CurrencyFormat =
        addField(base, 7, 0, f("CurrencyFormat"), cxDBComboBox3, QStringLiteral("MainForm_CurrencyFormat"));
    Label_CurrencyFormat->setObjectName(QStringLiteral("Label_CurrencyFormat"));
    // Without money types the row of the money type is hidden and the memo
    // takes its place.
    QLabel *memo = addKindField(base, 8, 0, f("Project_Memo"), Edit_Project_Memo, gridKey("Memo"), 3);
    base->setAlignment(memo, Qt::AlignTop | Qt::AlignRight);
    base->setRowStretch(8, 1);
    base->setColumnStretch(1, 1);
    base->setColumnStretch(3, 1);

    QGridLayout *custom = gridOf(TabCustom);
    const QString customKey = QStringLiteral("ProjectManagerForm_Project_");
    for (int i = 0; i < 6; ++i) {
        const QString text = QStringLiteral("TextCustom%1").arg(i + 1);
        const QString select = QStringLiteral("Select%1").arg(i + 1);
        addKindField(custom, i, 0, QStringLiteral("Project_") + text, Edit_Project_TextCustom[i], customKey + text);
        addKindField(custom, i, 2, QStringLiteral("Project_") + select, Edit_Project_Select[i], customKey + select);
    }
    for (int i = 0; i < 3; ++i) {
        const QString date = QStringLiteral("DateCustom%1").arg(i + 1);
        const QString number = QStringLiteral("NumberCustom%1").arg(i + 1);
        addKindField(custom, 6 + i, 0, QStringLiteral("Project_") + date, Edit_Project_DateCustom[i], customKey + date);
        addKindField(custom, 6 + i, 2, QStringLiteral("Project_") + number, Edit_Project_NumberCustom[i],
                     customKey + number);
    }
    custom->setRowStretch(9, 1);
    custom->setColumnStretch(1, 1);
    custom->setColumnStretch(3, 1);

    bindFields();
    for (QWidget *box : {static_cast<QWidget *>(cxDBComboBox2), static_cast<QWidget *>(cxDBButtonEdit1),
                         static_cast<QWidget *>(KzDBButtonEdit1), static_cast<QWidget *>(KzDBButtonEdit2),
                         static_cast<QWidget *>(Edit_Project_Money), static_cast<QWidget *>(cxDBComboBox1)})
        box->setMinimumWidth(180);
    Edit_Project_Memo->setMinimumHeight(90);

    cxDBComboBox2->BeforePopup = [this] { kzRefillItems(cxDBComboBox2, kzUserNameList()); };
    kzConnectCommand(KzDBButtonEdit3, &TKzButtonEdit::ButtonClick, this, [this] { CustomerButtonClick(); });
    InitUI();
}

void TProjectEditForm::InitUI()
{
    KzProjectDialog::InitUI();
    const QString suffix = KindSuffix(FManagerType);
    setWindowTitle(kzUiText(QStringLiteral("ProjectEdit") + suffix + QStringLiteral("Caption")));
    PageControl1->setTabText(0, kzUiText(QStringLiteral("ProjectEdit_Base") + suffix));
    PageControl1->setTabText(1, kzUiText(QStringLiteral("ProjectEdit_Custom") + suffix));
    PageControl1->setCurrentIndex(0);
    const bool moneyTypes = kzMoneyTypesInUse();
    if (moneyTypes)
        kzRefillItems(cxDBComboBox3, kzMoneyTypeLines());
    cxDBComboBox3->setVisible(moneyTypes);
    Label_CurrencyFormat->setVisible(moneyTypes);
}

void TProjectEditForm::FormShow(QObject *Sender)
{
    KzProjectDialog::FormShow(Sender);
    KzDataSet *ds = DataSet();
    if (ds && ds->Active() && ds->State() == KzDataSetState::Insert) {
        // Only a new record takes the first money type; an edited one keeps its own.
        if (KzField *currency = ds->FindField(QStringLiteral("CurrencyFormat")))
            currency->setAsString(cxDBComboBox3->count() > 0 ? cxDBComboBox3->itemText(0) : QString());
    }
    Edit_Project_Name->setFocus();
}

void TProjectEditForm::CustomerButtonClick()
{
    KzDataSet *ds = DataSet();
    if (!ds || !ds->Active())
        return;
    KzCustomersFace::get().SelectCustomer(ds->FindField(QStringLiteral("Cust_ID")),
                                          ds->FindField(QStringLiteral("Cust_Name")));
}

void TProjectEditForm::DoAction()
{
    KzDataSet *ds = DataSet();
    if (!ds || !ds->Active())
        return;
    KzCustomersFace::get().CheckProject(*ds);
    postRow();
}

void kzShowProjectEdit(KzDataSet &DataSet, TManagerType ManagerType, KzEditLookupHandler EditLookup)
{
    std::unique_ptr<TProjectEditForm> form(CreateForm<TProjectEditForm>());
    form->DataSource1->setDataSet(&DataSet);
    form->setManagerType(ManagerType);
    form->EditLookup = std::move(EditLookup);
    form->exec();
    form->DataSource1->setDataSet(nullptr);
}
