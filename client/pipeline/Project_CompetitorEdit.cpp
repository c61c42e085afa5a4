/*
 * Edits the current row of a caller's competitor list in a modal dialog.
 * kzShowProject_CompetitorEdit creates the form, links it to the data set and the lookup handler,
 * runs it and unlinks it again. The constructor makes the boxes, lays them out together with their
 * field names, binds them and connects the two picker buttons. Boxes, pickers and DoAction then
 * share one data set, reached through DataSet(), and DoAction tests the competitor's name before
 * it posts the row.
 */
#include "client/pipeline/Project_CompetitorEdit.h"

#include <memory>

#include "client/core/KzDataSource.h"
#include "client/core/KzUiText.h"
#include "client/faces/KzCustomersServices.h"
#include "client/pipeline/ProjectDialogs.h"
#include "client/widgets/KzCommand.h"
#include "common/dataset/KzDataSet.h"
#include "common/dataset/KzDataSetRoutines.h"
#include "common/types/KzError.h"

namespace {

// Only opportunities have competitors: the labels keep that kind's texts.
QString labelKey(const char *part)
{
    // labelKey("Name") gives ProjectManagerForm_Project_Competitor_Name_Chance; the suffix is
    // fixed here, so these captions do not follow a manager type.
    return QStringLiteral("ProjectManagerForm_Project_Competitor_") + QLatin1String(part) + QStringLiteral("_Chance");
}

} // namespace

TProject_CompetitorEditForm::TProject_CompetitorEditForm(QWidget *AOwner) : KzProjectDialog(AOwner)
{
    setObjectName(QStringLiteral("Project_CompetitorEditForm"));
    setButtonKeys(QStringLiteral("Project_CompetitorEdit_Button1"), QStringLiteral("Project_CompetitorEdit_Button2"));
    QWidget *page = addPage(QStringLiteral("TabBase"));
    // With a single page the tab bar hides itself; a second page would bring the tabs back.
    PageControl1->setTabBarAutoHide(true);

    Edit_Project_Competitor_Name = new TKzDBButtonEdit;
    Edit_Project_Competitor_Name->setObjectName(QStringLiteral("Edit_Project_Competitor_Name"));
    Edit_Project_Competitor_Man = new TKzDBButtonEdit;
    Edit_Project_Competitor_Man->setObjectName(QStringLiteral("Edit_Project_Competitor_Man"));
    // One part gives both names: "Rate" makes the box Edit_Project_Competitor_Rate with the lookup
    // BE_Project_Competitor_Rate.
    const auto lookup = [this](const char *part) {
        const QString field = QStringLiteral("Project_Competitor_") + QLatin1String(part);
        return newLookupBox(QStringLiteral("Edit_") + field, QStringLiteral("BE_") + field);
    };
    Edit_Project_Competitor_Rate = lookup("Rate");
    Edit_Project_Competitor_State = lookup("State");
    Edit_Project_Competitor_Product = lookup("Product");
    Edit_Project_Competitor_Inferior = lookup("Inferior");
    Edit_Project_Competitor_Pred = lookup("Pred");
    Edit_Project_Competitor_Memo = new TKzDBMemo;
    Edit_Project_Competitor_Memo->setObjectName(QStringLiteral("Edit_Project_Competitor_Memo"));
    KzButton1->setDefault(true);

    const auto f = [](const char *name) { return QString::fromLatin1(name); };
    using namespace KzLayouting;
    // A row holds four cells, caption and box twice. The name takes 1 + 3 cells and fills row 0,
    // the next six boxes fill rows 1 to 3 in pairs, and the memo lands in row 4, the row that
    // stretches. A box added before the memo can move it, and rowStretch must then follow.
    layOutPage(page,
               Grid{labelled(f("Project_Competitor_Name"), Edit_Project_Competitor_Name, labelKey("Name"), 0, 3),
                    labelled(f("Project_Competitor_Man"), Edit_Project_Competitor_Man, labelKey("Man")),
                    labelled(f("Project_Competitor_Rate"), Edit_Project_Competitor_Rate, labelKey("Rate")),
                    labelled(f("Project_Competitor_State"), Edit_Project_Competitor_State, labelKey("State")),
                    labelled(f("Project_Competitor_Product"), Edit_Project_Competitor_Product, labelKey("Product")),
                    labelled(f("Project_Competitor_Inferior"), Edit_Project_Competitor_Inferior, labelKey("Inferior")),
                    labelled(f("Project_Competitor_Pred"), Edit_Project_Competitor_Pred, labelKey("Pred")),
                    labelled(f("Project_Competitor_Memo"), Edit_Project_Competitor_Memo, labelKey("Memo"), 0, 3,
                             Qt::AlignTop | Qt::AlignRight)}
                   .wrap(4)
                   .rowStretch(4, 1)
                   .columnStretch(1, 1)
                   .columnStretch(3, 1));
    // Runs after the layout, where each box was paired with its field name.
    bindFields();
    for (QWidget *box :
         {static_cast<QWidget *>(Edit_Project_Competitor_Man), static_cast<QWidget *>(Edit_Project_Competitor_Rate)})
        box->setMinimumWidth(170);
    Edit_Project_Competitor_Memo->setMinimumHeight(80);

    kzConnectCommand(Edit_Project_Competitor_Name, &TKzButtonEdit::ButtonClick, this,
                     [this] { CompetitorButtonClick(); });
    kzConnectCommand(Edit_Project_Competitor_Man, &TKzButtonEdit::ButtonClick, this, [this] { ManButtonClick(); });
    // A virtual call inside a constructor reaches this class's InitUI, not an override in a class
    // derived from it.
    InitUI();
}

void TProject_CompetitorEditForm::InitUI()
{
    KzProjectDialog::InitUI();
    setWindowTitle(kzUiText(QStringLiteral("Project_CompetitorEdit_Caption")));
}

void TProject_CompetitorEditForm::FormShow(QObject *Sender)
{
    // The base goes first, so that the focus set here is the last one set.
    KzProjectDialog::FormShow(Sender);
    Edit_Project_Competitor_Name->setFocus();
}

void TProject_CompetitorEditForm::CompetitorButtonClick()
{
    KzDataSet *ds = DataSet();
    // The picker is handed the field and not the box, so a read-only box would not stop it from
    // writing; the test has to be made here.
    if (!ds || !ds->Active() || Edit_Project_Competitor_Name->isReadOnly())
        return;
    KzCustomersFace::get().SelectCustomer(nullptr, ds->FindField(QStringLiteral("Project_Competitor_Name")));
}

void TProject_CompetitorEditForm::ManButtonClick()
{
    KzDataSet *ds = DataSet();
    if (!ds || !ds->Active() || Edit_Project_Competitor_Man->isReadOnly())
        return;
    // The contact goes to Project_Competitor_Man. Only the two name fields are passed, with null
    // in the other two places.
    KzCustomersFace::get().SelectContact(nullptr, ds->FindField(QStringLiteral("Project_Competitor_Name")), nullptr,
                                         ds->FindField(QStringLiteral("Project_Competitor_Man")));
}

void TProject_CompetitorEditForm::DoAction()
{
    KzDataSet *ds = DataSet();
    if (!ds || !ds->Active())
        return;
    if (kzFieldText(*ds, QStringLiteral("Project_Competitor_Name")).isEmpty()) {
        // The focus moves before the throw, which leaves the method: with an empty name the user
        // is back in the name box and postRow is not reached.
        Edit_Project_Competitor_Name->setFocus();
        throw KzError(kzUiText(QStringLiteral("Project_CompetitorEdit_EmptyCompetitor_Name")));
    }
    postRow();
}

void kzShowProject_CompetitorEdit(KzDataSet &DataSet, KzEditLookupHandler EditLookup)
{
    std::unique_ptr<TProject_CompetitorEditForm> form(CreateForm<TProject_CompetitorEditForm>());
    // The data set stays the caller's; the form only borrows it while exec runs and is freed on
    // return.
    form->DataSource1->setDataSet(&DataSet);
    form->EditLookup = std::move(EditLookup);
    form->exec();
    form->DataSource1->setDataSet(nullptr);
}
