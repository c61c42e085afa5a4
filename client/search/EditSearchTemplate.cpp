/*
 * Shows the search templates in a grid and hands the chosen one back through SearchTemplateName
 * and SearchTemplateValue. The grid, the two button handlers and the closing code all work on the
 * one dataset held by the customers face, so its current row is the selection. Renames and
 * deletions stay pending in that dataset until FormClose saves them. A caller sets EditType before
 * showing the dialog and reads the two result strings once it was accepted.
 */
#include "client/search/EditSearchTemplate.h"

#include <QPushButton>

#include "client/core/KzClientMessages.h"
#include "client/core/KzDataSource.h"
#include "client/core/KzUiText.h"
#include "client/faces/KzCustomersServices.h"
#include "client/widgets/KzCommand.h"
#include "client/widgets/KzGrid.h"
#include "client/widgets/KzLayouting.h"
#include "common/dataset/KzDataSet.h"
#include "common/dataset/KzDataSetRoutines.h"
#include "common/types/KzError.h"

TEditSearchTemplateForm::TEditSearchTemplateForm(QWidget *AOwner) : TSetForm(AOwner)
{
    setObjectName(QStringLiteral("EditSearchTemplateForm"));
    KzDataSet &templates = KzCustomersFace::get().SearchTemplateDataSet();
    m_source = new KzDataSource(&templates, this);
    KzGrid1 = new TKzGrid(this);
    KzGrid1->setObjectName(QStringLiteral("KzGrid1"));
    KzGrid1->setFixedWidth(192);
    KzGrid1->addColumn(QStringLiteral("Entry"), QString(), KzGridEditor::Text, QStringLiteral("TemplateName"));
    KzGrid1->setDataSource(m_source);
    KzGrid1->setNewItemRowVisible(false);
    KzGrid1->setNavigatorVisible(false);
    KzGrid1->setFooterVisible(false);
    SelectTemplate = new QPushButton(this);
    SelectTemplate->setObjectName(QStringLiteral("SelectTemplate"));
    DeleteTemplate = new QPushButton(this);
    DeleteTemplate->setObjectName(QStringLiteral("DeleteTemplate"));
    CloseTemplate = new QPushButton(this);
    CloseTemplate->setObjectName(QStringLiteral("CloseTemplate"));
    using namespace KzLayouting;
    Row{KzGrid1, Column{SelectTemplate, DeleteTemplate, Stretch{}, CloseTemplate}}.attachTo(this);
    resize(320, 260);
    kzConnectCommand(SelectTemplate, &QPushButton::clicked, this, [this] { SelectTemplateClick(); });
    kzConnectCommand(DeleteTemplate, &QPushButton::clicked, this, [this] { DeleteTemplateClick(); });
    connect(CloseTemplate, &QPushButton::clicked, this, &QDialog::reject);
    // Goes through the button, so a double click does nothing while the button is disabled.
    kzConnectCommand(KzGrid1, &TKzGrid::doubleClicked, this, [this] { SelectTemplate->click(); });
    // Comes last because it writes captions into the widgets created above.
    InitUI();
}

void TEditSearchTemplateForm::InitUI()
{
    TSetForm::InitUI();
    setWindowTitle(kzUiText(QStringLiteral("EditSearchTemplateForm_Caption")));
    KzGrid1->setColumnCaption(QStringLiteral("TemplateName"),
                              kzUiText(QStringLiteral("EditSearchTemplateForm_TemplateName")));
    SelectTemplate->setText(kzUiText(QStringLiteral("EditSearchTemplateForm_SelectTemplate")));
    DeleteTemplate->setText(kzUiText(QStringLiteral("EditSearchTemplateForm_DeleteTemplate")));
    CloseTemplate->setText(kzUiText(QStringLiteral("EditSearchTemplateForm_Close")));
}

void TEditSearchTemplateForm::FormShow(QObject *Sender)
{
    // The base class runs first, so the focus chosen here is the one that stays: Delete when
    // editing (EditType 1), Select when picking (0).
    TSetForm::FormShow(Sender);
    (EditType != 0 ? DeleteTemplate : SelectTemplate)->setFocus();
}

void TEditSearchTemplateForm::SelectTemplateClick()
{
    KzDataSet &templates = KzCustomersFace::get().SearchTemplateDataSet();
    // With no rows there is nothing to hand back, and the dialog stays open.
    if (!kzHasRows(templates))
        return;
    // Ends an edit still open in the grid before the fields are read, so a name just typed is part
    // of the result.
    templates.CheckBrowseMode();
    SearchTemplateName = kzFieldText(templates, QStringLiteral("Entry"));
    SearchTemplateValue = kzFieldText(templates, QStringLiteral("U_Entry"));
    accept();
}

void TEditSearchTemplateForm::DeleteTemplateClick()
{
    KzDataSet &templates = KzCustomersFace::get().SearchTemplateDataSet();
    // Tested before the question, so the user is not asked about a row that does not exist.
    if (!kzHasRows(templates))
        return;
    if (QueryMessage(kzUiText(QStringLiteral("EditSearchTemplateForm_Query"))) == KzClientMessages::Yes)
        templates.Delete(); // stored when the dialog closes
}

void TEditSearchTemplateForm::FormClose(QObject *Sender, TCloseAction &Action)
{
    // Called before the saving, so that caNone set below is not overwritten by the base class.
    TSetForm::FormClose(Sender, Action);
    IKzCustomersServices &customers = KzCustomersFace::get();
    KzDataSet &templates = customers.SearchTemplateDataSet();
    if (!templates.Active())
        return;
    // Has to come before ChangeCount: a name still being edited might otherwise not be counted,
    // and the close would skip the save.
    templates.CheckBrowseMode(); // a name being typed in place
    if (templates.ChangeCount() == 0)
        return;
    try {
        customers.SaveSearchTemplates();
    } catch (const KzError &e) {
        // nothing is lost: the dialog stays with the changes pending
        KzClientMessages::showError(e.message());
        // Cancels the close, so the user can try again. Only KzError is handled here; other
        // exceptions pass on to the caller.
        Action = caNone;
    }
}
