/*
 * Two-page modal editor for one opportunity, project or after-sale row, with the fixed fields on
 * the first page and the numbered custom fields on the second. The constructor makes the editors,
 * lays them out, binds them and sets the texts, in that order. kzShowProjectEdit then attaches the
 * caller's dataset, sets the kind and the lookup handler, and runs the form. OK leads to DoAction,
 * which has the customer module check the row before it is posted; cancelling is left to the base
 * class.
 */
#include "client/pipeline/ProjectEdit.h"
#include "client/widgets/KzFormUtils.h"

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
    // The kind's suffix is added later by kindField: "Money" becomes
    // "CustomerForm_Grid_Project_Money" here and ends in "_Money_Project" for a project.
    return QStringLiteral("CustomerForm_Grid_Project_") + QLatin1String(part);
}

} // namespace

// A caption and its editor take two of the four columns, so a row holds two fields and an editor
// spanning 3 fills the row. Counted from 0, the customer is in row 0, the actual end date in row
// 6, the currency in row 7 and the memo in row 8, the one that stretches. A row added or removed
// above the memo means changing that number.
void TProjectEditForm::layOutPages()
{
    const auto f = [](const char *name) { return QString::fromLatin1(name); };
    using namespace KzLayouting;
    // Without money types the row of the money type is hidden and the memo
    // takes its place.
    layOutPage(TabBase,
               Grid{kindField(f("Cust_Name"), KzDBButtonEdit3, gridKey("CustName"), 3),
                    kindField(f("Project_Name"), Edit_Project_Name, gridKey("Name"), 3),
                    kindField(f("User_Name"), cxDBComboBox2, gridKey("User_Name")),
                    kindField(f("Project_State"), cxDBButtonEdit1, gridKey("State")),
                    kindField(f("Project_Phase"), KzDBButtonEdit1, gridKey("Phase")),
                    kindField(f("Project_Source"), KzDBButtonEdit2, gridKey("Source")),
                    kindField(f("Project_Money"), Edit_Project_Money, gridKey("Money")),
                    kindField(f("Project_odds"), cxDBComboBox1, gridKey("odds")),
                    kindField(f("Project_BeginDate"), Edit_Project_BeginDate, gridKey("BeginDate")),
                    kindField(f("Project_EndDate"), Edit_Project_EndDate, gridKey("EndDate")),
                    kindField(f("Project_FactEndDate"), Edit_Project_FactEndDate, gridKey("FactEndDate")), br,
                    labelled(f("CurrencyFormat"), cxDBComboBox3, QStringLiteral("MainForm_CurrencyFormat")), br,
                    kindField(f("Project_Memo"), Edit_Project_Memo, gridKey("Memo"), 3, Qt::AlignTop | Qt::AlignRight)}
                   .wrap(4)
                   .rowStretch(8, 1)
                   .columnStretch(1, 1)
                   .columnStretch(3, 1));
    // Kept so that InitUI can hide the caption together with its box; it must be set before InitUI
    // first runs.
    Label_CurrencyFormat = labelOf(f("CurrencyFormat"));

    const QString customKey = QStringLiteral("ProjectManagerForm_Project_");
    // One name serves both field and caption: "TextCustom" with 1 gives the field
    // "Project_TextCustom1" and the base key "ProjectManagerForm_Project_TextCustom1". Field
    // numbers start at 1, the editor lists at 0.
    const auto custom = [&](const QString &column, int number, QWidget *box) {
        const QString name = column + QString::number(number);
        return kindField(QStringLiteral("Project_") + name, box, customKey + name);
    };
    Grid customPage = Grid{};
    for (int i = 0; i < 6; ++i)
        customPage.addItem(custom(QStringLiteral("TextCustom"), i + 1, Edit_Project_TextCustom[i]))
            .addItem(custom(QStringLiteral("Select"), i + 1, Edit_Project_Select[i]));
    for (int i = 0; i < 3; ++i)
        customPage.addItem(custom(QStringLiteral("DateCustom"), i + 1, Edit_Project_DateCustom[i]))
            .addItem(custom(QStringLiteral("NumberCustom"), i + 1, Edit_Project_NumberCustom[i]));
    // Six rows of text and select boxes and three of dates and numbers fill rows 0 to 8. Row 9 is
    // empty and takes the spare height, which keeps the fields together at the top.
    layOutPage(TabCustom, customPage.wrap(4).rowStretch(9, 1).columnStretch(1, 1).columnStretch(3, 1));
}

TProjectEditForm::TProjectEditForm(QWidget *AOwner) : KzProjectDialog(AOwner)
{
    setObjectName(QStringLiteral("ProjectEditForm"));
    setButtonKeys(QStringLiteral("ProjectEdit_Button1"), QStringLiteral("ProjectEdit_Button2"));
    TabBase = addPage(QStringLiteral("TabBase"));
    TabCustom = addPage(QStringLiteral("TabCustom"));

    // Not made with newLookupBox, because its button goes to the customer module and not to
    // EditLookup.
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

    // Needs every editor to exist already. It is also where each editor is paired with its field
    // name, so bindFields has to follow it.
    layOutPages();

    bindFields();
    for (QWidget *box : {static_cast<QWidget *>(cxDBComboBox2), static_cast<QWidget *>(cxDBButtonEdit1),
                         static_cast<QWidget *>(KzDBButtonEdit1), static_cast<QWidget *>(KzDBButtonEdit2),
                         static_cast<QWidget *>(Edit_Project_Money), static_cast<QWidget *>(cxDBComboBox1)})
        box->setMinimumWidth(180);
    Edit_Project_Memo->setMinimumHeight(90);

    // The user names are fetched again whenever the list is about to open, not just once when the
    // form is made.
    cxDBComboBox2->BeforePopup = [this] { kzRefillItems(cxDBComboBox2, kzUserNameList()); };
    kzConnectCommand(KzDBButtonEdit3, &TKzButtonEdit::ButtonClick, this, [this] { CustomerButtonClick(); });
    // The kind is still the default mtChance here; setManagerType runs InitUI again with the
    // caller's kind.
    InitUI();
}

void TProjectEditForm::InitUI()
{
    KzProjectDialog::InitUI();
    const QString suffix = KindSuffix(FManagerType);
    // The suffix sits inside this key: a project gives "ProjectEdit_ProjectCaption".
    setWindowTitle(kzUiText(QStringLiteral("ProjectEdit") + suffix + QStringLiteral("Caption")));
    PageControl1->setTabText(0, kzUiText(QStringLiteral("ProjectEdit_Base") + suffix));
    PageControl1->setTabText(1, kzUiText(QStringLiteral("ProjectEdit_Custom") + suffix));
    // A change of kind always returns to the first page.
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
    // The items come from InitUI, which must have run before the form is shown. If it filled none,
    // the new row's currency is set to an empty text.
    if (ds && ds->Active() && ds->State() == KzDataSetState::Insert) {
        // Only a new record takes the first money type; an edited one keeps its own.
        if (KzField *currency = ds->FindField(QStringLiteral("CurrencyFormat")))
            currency->setAsString(cxDBComboBox3->count() > 0 ? cxDBComboBox3->itemText(0) : QString());
    }
    // The customer box above is read-only, so the focus goes to the first box that can be typed
    // in.
    Edit_Project_Name->setFocus();
}

void TProjectEditForm::CustomerButtonClick()
{
    KzDataSet *ds = DataSet();
    if (!ds || !ds->Active())
        return;
    // The ID has no editor on the form, so its field is handed over together with the name that is
    // displayed.
    KzCustomersFace::get().SelectCustomer(ds->FindField(QStringLiteral("Cust_ID")),
                                          ds->FindField(QStringLiteral("Cust_Name")));
}

void TProjectEditForm::DoAction()
{
    KzDataSet *ds = DataSet();
    if (!ds || !ds->Active())
        return;
    // Nothing is read back from the check, so it can hold back the post only by throwing.
    KzCustomersFace::get().CheckProject(*ds);
    postRow();
}

void kzShowProjectEdit(KzDataSet &DataSet, TManagerType ManagerType, KzEditLookupHandler EditLookup)
{
    std::unique_ptr<TProjectEditForm> form(CreateForm<TProjectEditForm>());
    // Must be attached before exec(), since FormShow looks at the dataset's state to tell a new
    // row from an edited one.
    form->DataSource1->setDataSet(&DataSet);
    form->setManagerType(ManagerType);
    form->EditLookup = std::move(EditLookup);
    form->exec();
    // The dataset outlives the form, so the two are separated before the form is destroyed.
    form->DataSource1->setDataSet(nullptr);
}
