// The base of field dialogs on a small two-page dialog over a contact-like
// row: captions from the UI texts, editors bound to their fields, read-only
// switching by group, the shorter limit of a box kept and checked on OK, and
// the OK/Cancel row.
#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include "client/core/KzClientMessages.h"
#include "client/core/KzDataSource.h"
#include "client/core/KzUiText.h"
#include "client/testsupport/ErrorRecorder.h"
#include "client/widgets/KzControls.h"
#include "client/widgets/KzFieldForm.h"
#include "common/dataset/KzDataSet.h"
#include "common/dataset/KzDataSetRoutines.h"
#include "common/packet/DataPacket.h"
#include "common/types/KzError.h"

namespace {

// The dialog under test. Its constructor makes the pages, then the editors, lays them out, sets
// the length limit and binds at the end. The editors are created without a parent and come under
// their page through the layout.
class ContactLikeForm : public KzFieldForm
{
public:
    // Passed with each field to the layout; setGroupReadOnly later picks the editors of one group
    // by it.
    enum Group { BaseGroup, DetailGroup };

    ContactLikeForm()
    {
        // The texts behind these keys are on the two buttons once InitUI has run.
        setButtonKeys(QStringLiteral("ContactForm_Button1"), QStringLiteral("ContactForm_Button2"));
        QWidget *base = addPage(QStringLiteral("TabBase"));
        QWidget *detail = addPage(QStringLiteral("TabDetail"));
        Name = new TKzDBEdit;
        IsMain = new TKzDBCheckBox;
        Mail = new TKzDBEdit;
        using namespace KzLayouting;
        // The br starts the next grid row: label and editor take columns 0 and 1 of row 0, the
        // tick box column 0 of row 1.
        layOutPage(
            base,
            Grid{labelled(QStringLiteral("Contact_Name"), Name, QStringLiteral("ContactForm_Contact_Name"), BaseGroup),
                 br,
                 tickBox(QStringLiteral("Contact_IsMain"), IsMain, QStringLiteral("ContactForm_Contact_IsMain"),
                         BaseGroup)});
        // The 2 is the editor's column span, while AlignTop goes to the label.
        layOutPage(detail,
                   Grid{labelled(QStringLiteral("Contact_Mail"), Mail, QStringLiteral("ContactForm_Contact_Mail"),
                                 DetailGroup, 2, Qt::AlignTop)});
        // Shorter than the column's 50, so it has to win over the limit the binding sets.
        limitLength(QStringLiteral("Contact_Mail"), 5);
        // Comes last, when the layout calls have tied the editors to their field names.
        bindFields();
    }

    void DoAction() override
    {
        // The check comes before the Post and runs whether or not an edit is open, so a long text
        // that is already stored is found as well.
        checkTextLengths();
        if (kzEditing(*DataSet()))
            DataSet()->Post();
    }
    // What is still being typed goes; a posted row is the owner's to save.
    void CancelAction() override
    {
        // The guard leaves the dataset alone when no edit is open, for example after OK has posted
        // the row.
        if (kzEditing(*DataSet()))
            DataSet()->Cancel();
    }

    using KzFieldForm::setAllReadOnly;
    using KzFieldForm::setGroupReadOnly;

    TKzDBEdit *Name = nullptr;
    TKzDBCheckBox *IsMain = nullptr;
    TKzDBEdit *Mail = nullptr;
};

// The mail is chosen around the dialog's limit of 5: a@b has 3 characters and fits, abcdef has 6
// and does not, though the column takes 50.
KzDataPacket contactRow(const QString &mail)
{
    KzDataPacket p;
    p.fields = {
        {QStringLiteral("Contact_Name"), KzFieldType::String, 10, false, false},
        {QStringLiteral("Contact_IsMain"), KzFieldType::Boolean, 0, false, false},
        {QStringLiteral("Contact_Mail"), KzFieldType::String, 50, false, false},
    };
    p.rows = {{QStringLiteral("张三"), true, mail}};
    return p;
}

} // namespace

TEST(KzFieldForm, CaptionsComeFromTheUiTextsAndAFieldFindsItsLabelAndEditor)
{
    ContactLikeForm *form = CreateForm<ContactLikeForm>();
    form->InitUI();
    EXPECT_EQ(form->KzButton1->text(), kzUiText(QStringLiteral("ContactForm_Button1")));
    EXPECT_EQ(form->KzButton2->text(), kzUiText(QStringLiteral("ContactForm_Button2")));
    // Field names are matched without regard to case: this spelling and the upper-case one below
    // must still find their fields.
    EXPECT_EQ(form->labelOf(QStringLiteral("contact_name"))->text(),
              kzUiText(QStringLiteral("ContactForm_Contact_Name")));
    EXPECT_EQ(form->labelOf(QStringLiteral("Contact_Name"))->objectName(), QStringLiteral("Label_Contact_Name"));
    EXPECT_EQ(form->editorOf(QStringLiteral("CONTACT_MAIL")), form->Mail);
    // A tick box carries its caption; its label stays empty and hidden.
    EXPECT_EQ(form->IsMain->text(), kzUiText(QStringLiteral("ContactForm_Contact_IsMain")));
    EXPECT_TRUE(form->labelOf(QStringLiteral("Contact_IsMain"))->text().isEmpty());
    EXPECT_TRUE(form->labelOf(QStringLiteral("Contact_IsMain"))->isHidden());
    // A field the dialog does not have and an empty name both give null rather than some other
    // widget, so callers must be ready for it.
    EXPECT_EQ(form->editorOf(QStringLiteral("Contact_Memo")), nullptr);
    EXPECT_EQ(form->labelOf(QString()), nullptr);
    delete form;
}

// A labelled field takes two cells of its page's grid, its label first and
// buddy to the editor, the editor over the span asked; a tick box one cell
// with its label hidden; the caption keeps the alignment it was given.
TEST(KzFieldForm, ABuilderFieldStandsInTwoCellsAndATickBoxInOne)
{
    ContactLikeForm *form = CreateForm<ContactLikeForm>();
    QLabel *name = form->labelOf(QStringLiteral("Contact_Name"));
    QLabel *mail = form->labelOf(QStringLiteral("Contact_Mail"));
    // Both labels are dereferenced below, so a missing one ends the test here.
    ASSERT_TRUE(name && mail);
    EXPECT_EQ(name->buddy(), form->Name);
    EXPECT_EQ(mail->buddy(), form->Mail);
    struct Case
    {
        QWidget *widget;
        // Position counted from 0 within the widget's own page, and the column span. The labels of
        // name and mail both stand at 0, 0 because they are on different pages.
        int row, column, columns;
    };
    const Case cases[] = {
        {name, 0, 0, 1}, {form->Name, 0, 1, 1}, {form->IsMain, 1, 0, 1}, {mail, 0, 0, 1}, {form->Mail, 0, 1, 2},
    };
    for (const Case &c : cases) {
        // The parent is the page, so this also shows that the layout gave a parent to editors made
        // without one.
        auto *grid = qobject_cast<QGridLayout *>(c.widget->parentWidget()->layout());
        ASSERT_NE(grid, nullptr) << c.widget->objectName().toStdString();
        int row = -1, column = -1, rows = 0, columns = 0;
        // For a widget that is not in the grid, indexOf gives -1 and row and column keep their -1,
        // so the comparisons fail.
        grid->getItemPosition(grid->indexOf(c.widget), &row, &column, &rows, &columns);
        EXPECT_EQ(row, c.row) << c.widget->objectName().toStdString();
        EXPECT_EQ(column, c.column) << c.widget->objectName().toStdString();
        EXPECT_EQ(columns, c.columns) << c.widget->objectName().toStdString();
    }
    EXPECT_TRUE(form->labelOf(QStringLiteral("Contact_IsMain"))->isHidden());
    auto *detail = qobject_cast<QGridLayout *>(mail->parentWidget()->layout());
    EXPECT_EQ(detail->itemAt(detail->indexOf(mail))->alignment(), Qt::AlignTop);
    // Label and editor alone: the span over two columns adds no filler item.
    EXPECT_EQ(detail->count(), 2);
    delete form;
}

TEST(KzFieldForm, EditorsWriteTheirFieldsAndGroupsSwitchReadOnlyAlone)
{
    KzDataSet ds;
    ds.setData(contactRow(QStringLiteral("a@b")));
    ContactLikeForm *form = CreateForm<ContactLikeForm>();
    // Setting the dataset after the form is built is enough to fill the editors, as the bindings
    // follow DataSource1.
    form->DataSource1->setDataSet(&ds);
    EXPECT_EQ(form->Name->text(), QStringLiteral("张三"));
    EXPECT_TRUE(form->IsMain->isChecked());

    form->Name->setFocus();
    // Typing replaces the selection; without it the keys would be added to the stored name.
    form->Name->selectAll();
    QTest::keyClicks(form->Name, QStringLiteral("Li Si"));
    EXPECT_TRUE(kzEditing(ds));
    EXPECT_EQ(kzFieldText(ds, QStringLiteral("Contact_Name")), QStringLiteral("Li Si"));

    // DetailGroup holds Mail alone, so the two base editors have to stay writable.
    form->setGroupReadOnly(ContactLikeForm::DetailGroup, true);
    EXPECT_TRUE(ContactLikeForm::editorReadOnly(form->Mail));
    EXPECT_FALSE(ContactLikeForm::editorReadOnly(form->Name));
    EXPECT_FALSE(ContactLikeForm::editorReadOnly(form->IsMain));
    form->setGroupReadOnly(ContactLikeForm::BaseGroup, true);
    EXPECT_TRUE(ContactLikeForm::editorReadOnly(form->Name));
    EXPECT_TRUE(ContactLikeForm::editorReadOnly(form->IsMain)); // no read-only notion: disabled
    // One call undoes both group switches.
    form->setAllReadOnly(false);
    for (QWidget *editor :
         {static_cast<QWidget *>(form->Name), static_cast<QWidget *>(form->IsMain), static_cast<QWidget *>(form->Mail)})
        EXPECT_FALSE(ContactLikeForm::editorReadOnly(editor)) << editor->objectName().toStdString();
    delete form;
}

TEST(KzFieldForm, AShorterLimitOutlivesANewRowAndOkRefusesALongerStoredText)
{
    KzDataSet ds;
    ds.setData(contactRow(QStringLiteral("abcdef")));
    ContactLikeForm *form = CreateForm<ContactLikeForm>();
    form->InitUI();
    form->DataSource1->setDataSet(&ds);
    // The binding sets the column's 50 on each change of the source; the
    // dialog's 5 is put back after it.
    EXPECT_EQ(form->Mail->maxLength(), 5);
    // Loading data again makes the binding set its 50 once more, so the limit has to be put back
    // on later loads too, not just on the first.
    ds.setData(contactRow(QStringLiteral("abcdef")));
    EXPECT_EQ(form->Mail->maxLength(), 5);

    ErrorRecorder messages;
    // Shown without exec, so the test goes on and can read isVisible after each click.
    form->show();
    // No edit is open here: the six stored characters alone make OK fail.
    form->KzButton1->click();
    const QString expected = kzFormatS(kzUiText(QStringLiteral("ContactForm_TextTooLong")),
                                       {kzUiText(QStringLiteral("ContactForm_Contact_Mail")), QStringLiteral("5")});
    EXPECT_EQ(messages.errors, QStringList{expected});
    EXPECT_TRUE(form->isVisible()) << "a refused OK keeps the dialog open";

    ds.Edit();
    ds.FieldByName(QStringLiteral("Contact_Mail")).setAsString(QStringLiteral("a@b"));
    form->KzButton1->click();
    // Still the one message from the first click.
    EXPECT_EQ(messages.errors.size(), 1);
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(form->result(), QDialog::Accepted);
    EXPECT_FALSE(kzEditing(ds));
    EXPECT_EQ(ds.ChangeCount(), 1) << "OK posts; the owner saves";

    // Cancel closes, and closing undoes what is still being typed.
    form->show();
    ds.Edit();
    // Changed but not posted, so Cancel must bring back the stored name.
    ds.FieldByName(QStringLiteral("Contact_Name")).setAsString(QStringLiteral("王五"));
    form->KzButton2->click();
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(form->result(), QDialog::Rejected);
    EXPECT_FALSE(kzEditing(ds));
    EXPECT_EQ(kzFieldText(ds, QStringLiteral("Contact_Name")), QStringLiteral("张三"));
    delete form;
}
