/*
 * Asks for a name and stores the text its caller put in TemplateValue under that name, among the
 * search templates the customers module holds. The caller sets the name and the value before it
 * runs the dialog. Confirming either rewrites the text of a row that already has the name, after a
 * question, or appends a new row, then has the module save the templates and closes the dialog.
 */
#include "client/search/SaveSearchTemplate.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "client/core/DM_Client.h"
#include "client/core/KzClientMessages.h"
#include "client/core/KzUiText.h"
#include "client/faces/KzCustomersServices.h"
#include "client/search/SearchTemplate.h"
#include "client/widgets/KzCommand.h"
#include "client/widgets/KzLayouting.h"
#include "common/dataset/KzDataSet.h"
#include "common/dataset/KzDataSetRoutines.h"
#include "common/util/KzUtils.h"

TSaveSearchTemplateForm::TSaveSearchTemplateForm(QWidget *AOwner) : TSetForm(AOwner)
{
    setObjectName(QStringLiteral("SaveSearchTemplateForm"));
    KzLabel1 = new QLabel(this);
    KzEdit1 = new QLineEdit(this);
    KzEdit1->setObjectName(QStringLiteral("KzEdit1"));
    KzEdit1->setMinimumWidth(220);
    KzButton1 = new QPushButton(this);
    KzButton1->setObjectName(QStringLiteral("KzButton1"));
    KzButton2 = new QPushButton(this);
    KzButton2->setObjectName(QStringLiteral("KzButton2"));
    // a small dialog: the name box and the two buttons, no more
    using namespace KzLayouting;
    Grid{Field(KzLabel1, KzEdit1), br, span(Row{Stretch{}, KzButton1, KzButton2}, 2)}.fixedSize().attachTo(this);
    connect(KzEdit1, &QLineEdit::textChanged, this, [this](const QString &text) { m_templateName = text; });
    kzConnectCommand(KzButton1, &QPushButton::clicked, this, [this] { KzButton1Click(); });
    connect(KzButton2, &QPushButton::clicked, this, &QDialog::reject);
    // Comes last, because InitUI writes to the label and the buttons made above. Called from a
    // constructor, it runs this class's version even if a derived class overrides it.
    InitUI();
}

void TSaveSearchTemplateForm::InitUI()
{
    TSetForm::InitUI();
    setWindowTitle(kzUiText(QStringLiteral("SaveSearchTemplateForm_Caption")));
    KzLabel1->setText(kzUiText(QStringLiteral("SaveSearchTemplateForm_Label")));
    KzButton1->setText(kzUiText(QStringLiteral("SaveSearchTemplateForm_Button1")));
    KzButton2->setText(kzUiText(QStringLiteral("SaveSearchTemplateForm_Button2")));
}

void TSaveSearchTemplateForm::setTemplateName(const QString &name)
{
    m_templateName = name;
    KzEdit1->setText(name);
}

void TSaveSearchTemplateForm::KzButton1Click()
{
    // Blanks around the name are dropped: "  Late payers " is saved as "Late payers", and a name
    // of blanks alone counts as empty and keeps the dialog open.
    const QString name = KzEdit1->text().trimmed();
    if (name.isEmpty()) {
        KzClientMessages::showError(kzUiText(QStringLiteral("SaveSearchTemplateForm_IsEmpty")));
        return;
    }
    m_templateName = name;
    IKzCustomersServices &customers = KzCustomersFace::get();
    KzDataSet &templates = customers.SearchTemplateDataSet();
    bool found = false;
    if (templates.Active())
        for (templates.First(); !templates.Eof(); templates.Next())
            if (templates.FieldByName(QStringLiteral("Entry")).AsString() == name) { // exact, case counts
                // The cursor stays on this row, and it is the row that Edit works on below.
                found = true;
                break;
            }
    if (found) {
        // Any answer but Yes goes back to the open dialog with no row changed, so another name can
        // be tried.
        if (QueryMessage(kzUiText(QStringLiteral("SaveSearchTemplateForm_Query"))) != KzClientMessages::Yes)
            return;
        templates.Edit();
        templates.FieldByName(QStringLiteral("U_Entry")).setAsString(TemplateValue);
        templates.Post();
    } else {
        templates.Append();
        // A new row gets a fresh GUID as its Lookup_ID, the field name shared by the search
        // templates, and the user's ID in FieldValue, which ties it to its owner.
        templates.FieldByName(QStringLiteral("Lookup_ID")).setAsString(NewGUIDText());
        templates.FieldByName(QStringLiteral("FieldName")).setAsString(QString::fromLatin1(kzSearchTemplateFieldName));
        templates.FieldByName(QStringLiteral("FieldValue")).setAsString(DM_ClientForm->User_ID());
        templates.FieldByName(QStringLiteral("Entry")).setAsString(name);
        templates.FieldByName(QStringLiteral("U_Entry")).setAsString(TemplateValue);
        templates.Post();
    }
    customers.SaveSearchTemplates();
    accept();
}
