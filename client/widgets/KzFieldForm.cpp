/*
 * Builds the edit dialog's frame and keeps one list, m_controls, that ties a field name to its
 * editor, label, caption key, group and length limit. addFieldOutsideGrid fills the list, directly
 * or through labelled and tickBox; captions, binding, read-only switching and length checks then
 * walk it. limitLength and setCaptionKey change only records already in the list, and bindFields
 * attaches only editors registered by then, so the fields are added first. InitUI writes the plain
 * texts and showEvent adds the access keys afterwards, because setting a text again would drop its
 * key.
 */
#include "client/widgets/KzFieldForm.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QToolButton>
#include <QVBoxLayout>

#include "client/core/KzClientMessages.h"
#include "client/core/KzDataSource.h"
#include "client/core/KzUiText.h"
#include "client/widgets/KzCommand.h"
#include "client/widgets/KzControls.h"
#include "client/widgets/KzFieldBinding.h"
#include "client/widgets/KzFormUtils.h"
#include "common/dataset/KzDataSet.h"
#include "common/dataset/KzField.h"
#include "common/types/KzError.h"

KzFieldForm::KzFieldForm(QWidget *AOwner) : TSetForm(AOwner)
{
    DataSource1 = new KzDataSource(this);
    DataSource1->setObjectName(QStringLiteral("DataSource1"));
    PageControl1 = new TKzPageControl(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    KzButton1 = new QPushButton(this);
    KzButton1->setObjectName(QStringLiteral("KzButton1"));
    KzButton2 = new QPushButton(this);
    KzButton2->setObjectName(QStringLiteral("KzButton2"));

    m_buttonRow = new QHBoxLayout;
    // The stretch comes first so that it takes the spare width and the two buttons stay together
    // at the end of the row.
    m_buttonRow->addStretch();
    m_buttonRow->addWidget(KzButton1);
    m_buttonRow->addWidget(KzButton2);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(PageControl1, 1);
    layout->addLayout(m_buttonRow);

    // The lambdas call the virtual methods at click time, so a derived dialog's OKClick or
    // CancelClick runs although the connection is made in this constructor.
    kzConnectCommand(KzButton1, &QPushButton::clicked, this, [this] { OKClick(); });
    kzConnectCommand(KzButton2, &QPushButton::clicked, this, [this] { CancelClick(); });
}

// Either button may be null and is then skipped. The line commands are looked up by object name
// among all descendants of the form, so a dialog without a document grid simply finds none of
// them.
void kzGiveEditorAccelerators(QWidget *form, QAbstractButton *ok, QAbstractButton *cancel)
{
    const auto give = [](QAbstractButton *button, QChar letter) {
        if (button)
            button->setText(kzWithAccelerator(button->text(), letter));
    };
    give(ok, u'O');
    give(cancel, u'C');
    // The line commands above a document's grid: the action carries the
    // text, so its menu item gets the same key.
    static const struct
    {
        const char *name;
        char letter;
    } lineCommands[] = {{"Button_AddProduct", 'A'},
                        {"Button_NewProduct", 'A'},
                        {"Button_EditProduct", 'E'},
                        {"Button_DeleteProduct", 'D'}};
    for (const auto &command : lineCommands) {
        auto *button = form->findChild<QToolButton *>(QLatin1String(command.name));
        if (!button)
            continue;
        if (QAction *action = button->defaultAction()) {
            // The button shows the action's icon text, which keeps the key
            // only when set explicitly.
            const QString text = kzWithAccelerator(action->text(), QLatin1Char(command.letter));
            action->setText(text);
            action->setIconText(text);
        } else
            give(button, QLatin1Char(command.letter));
    }
}

// Spontaneous show events come from the window system, for instance when a minimised window is
// restored; only a show made by the program sets the keys.
void KzFieldForm::showEvent(QShowEvent *event)
{
    TSetForm::showEvent(event);
    // After the opening's FormShow, which gives the buttons their texts.
    if (!event->spontaneous())
        kzGiveEditorAccelerators(this, KzButton1, KzButton2);
}

void KzFieldForm::OKClick()
{
    // accept is reached only when DoAction returns; an exception thrown by it leaves this method
    // first, and the dialog stays open.
    DoAction();
    accept();
}

void KzFieldForm::CancelClick()
{
    reject();
}

KzDataSet *KzFieldForm::DataSet() const
{
    return DataSource1->DataSet();
}

void KzFieldForm::setButtonKeys(const QString &okKey, const QString &cancelKey)
{
    m_okKey = okKey;
    m_cancelKey = cancelKey;
}

void KzFieldForm::InitUI()
{
    // The base runs first, so a key given through setButtonKeys has the last word on its button.
    // An empty key leaves the button's text as it is.
    TSetForm::InitUI();
    if (!m_okKey.isEmpty())
        KzButton1->setText(kzUiText(m_okKey));
    if (!m_cancelKey.isEmpty())
        KzButton2->setText(kzUiText(m_cancelKey));
    for (const FieldControl &c : std::as_const(m_controls)) {
        if (c.captionKey.isEmpty())
            continue;
        const QString text = kzUiText(c.captionKey);
        if (auto *check = qobject_cast<QCheckBox *>(c.editor))
            check->setText(text);
        else
            c.label->setText(text);
    }
}

QWidget *KzFieldForm::addPage(const QString &objectName)
{
    auto *page = new QWidget;
    page->setObjectName(objectName);
    // The page is made without a parent; adding it to the tab control hands over ownership. Its
    // tab title starts empty.
    PageControl1->addTab(page, QString());
    return page;
}

void KzFieldForm::layOutPage(QWidget *page, const KzLayouting::Layout &layout)
{
    // Qt does not install a second layout on a widget that still has one, so the old one goes
    // first. Deleting a layout leaves its widgets alive, and a page without a layout passes a
    // harmless null.
    delete page->layout();
    layout.attachTo(page);
}

KzLayouting::Item KzFieldForm::labelled(const QString &field, QWidget *editor, const QString &captionKey, int group,
                                        int columnSpan, Qt::Alignment captionAlignment)
{
    using namespace KzLayouting;
    QLabel *caption = addFieldOutsideGrid(field, editor, captionKey, group);
    return Field(align(caption, captionAlignment), span(editor, columnSpan));
}

KzLayouting::Item KzFieldForm::tickBox(const QString &field, QWidget *box, const QString &captionKey, int group)
{
    // The label is hidden rather than left out, so labelOf and InitUI find a label in this record
    // as in the others.
    addFieldOutsideGrid(field, box, captionKey, group)->hide();
    return box;
}

// Adding the same field twice keeps both records: the walks over the list handle both, while
// lookups by name, limitLength included, reach only the first.
QLabel *KzFieldForm::addFieldOutsideGrid(const QString &field, QWidget *editor, const QString &captionKey, int group)
{
    auto *caption = new TKzLabel(this);
    if (!field.isEmpty())
        caption->setObjectName(QStringLiteral("Label_") + field);
    caption->setBuddy(editor);
    FieldControl control;
    control.field = field;
    control.editor = editor;
    control.label = caption;
    control.captionKey = captionKey;
    control.group = group;
    m_controls.append(control);
    return caption;
}

// An unknown field is ignored. The limit is only stored here; the box gets it when
// applyLengthLimits next runs, from bindFields or on a signal of the data source.
void KzFieldForm::limitLength(const QString &field, int maxLength)
{
    if (FieldControl *c = controlOf(field))
        c->maxLength = maxLength;
}

// Matching by editor rather than by name also reaches records with an empty field, which controlOf
// skips.
void KzFieldForm::setCaptionKey(const QWidget *editor, const QString &captionKey)
{
    for (FieldControl &c : m_controls) {
        if (c.editor == editor)
            c.captionKey = captionKey;
    }
}

// Call it once, after the fields are registered: a second run would give each plain editor another
// binding and connect the slots again.
void KzFieldForm::bindFields()
{
    for (const FieldControl &c : std::as_const(m_controls)) {
        if (c.field.isEmpty())
            continue;
        // A control that implements KzDataAware binds itself to the source. Any other editor gets
        // a KzFieldBinding, which the editor owns as its parent, so no pointer to it is kept here.
        if (auto *aware = dynamic_cast<KzDataAware *>(c.editor))
            aware->setDataBinding(DataSource1, c.field);
        else
            new KzFieldBinding(c.editor, DataSource1, c.field);
        showBindingErrors(c.editor);
    }
    // The bindings give a box its column's length on every change of the
    // source; a shorter limit is put back after them (their slots run first).
    connect(DataSource1, &KzDataSource::dataSetReplaced, this, &KzFieldForm::applyLengthLimits);
    connect(DataSource1, &KzDataSource::dataSetChanged, this, &KzFieldForm::applyLengthLimits);
    connect(DataSource1, &KzDataSource::currentChanged, this, &KzFieldForm::applyLengthLimits);
    connect(DataSource1, &KzDataSource::stateChanged, this, &KzFieldForm::applyLengthLimits);
    // The limits must also hold before the source sends its first signal.
    applyLengthLimits();
}

void KzFieldForm::showBindingErrors(QWidget *editor)
{
    // Only direct children are searched, so a binding that belongs to an editor nested inside a
    // composite control is not taken for this one's. An editor without a binding is passed over.
    if (auto *binding = editor->findChild<KzFieldBinding *>(QString(), Qt::FindDirectChildrenOnly))
        connect(binding, &KzFieldBinding::errorOccurred, this,
                [](const QString &message) { KzClientMessages::showError(message); });
}

// With a column of 50 characters and a limit of 20, the binding sets the box to 50 and this slot
// then sets it back to 20. Only line edits are limited while typing; for other editors the limit
// counts in checkTextLengths alone.
void KzFieldForm::applyLengthLimits()
{
    for (const FieldControl &c : std::as_const(m_controls)) {
        if (c.maxLength <= 0)
            continue;
        if (auto *line = qobject_cast<QLineEdit *>(c.editor))
            line->setMaxLength(c.maxLength);
    }
}

// Fields registered without a group are in group 0, so switching group 0 covers them too.
void KzFieldForm::setGroupReadOnly(int group, bool readOnly)
{
    for (const FieldControl &c : std::as_const(m_controls)) {
        if (c.group == group)
            kzSetEditorReadOnly(c.editor, readOnly);
    }
}

void KzFieldForm::setAllReadOnly(bool readOnly)
{
    for (const FieldControl &c : std::as_const(m_controls))
        kzSetEditorReadOnly(c.editor, readOnly);
}

// Checks the values in the fields, not the texts in the boxes, in the order of registration; the
// first one too long throws and ends the walk. Only String fields are checked, and without an open
// dataset nothing is.
void KzFieldForm::checkTextLengths() const
{
    const KzDataSet *ds = DataSet();
    if (!ds || !ds->Active())
        return;
    for (const FieldControl &c : m_controls) {
        const KzField *field = c.field.isEmpty() ? nullptr : ds->FindField(c.field);
        if (!field || field->DataType() != KzFieldType::String)
            continue;
        // The dialog's own limit goes before the column size: with a limit of 20 on a column of
        // 50, a text of 21 characters is refused.
        kzCheckTextLength(field, kzUiText(c.captionKey), c.maxLength > 0 ? c.maxLength : field->Size());
    }
}

QWidget *KzFieldForm::editorOf(const QString &fieldName) const
{
    const FieldControl *c = controlOf(fieldName);
    return c ? c->editor : nullptr;
}

QLabel *KzFieldForm::labelOf(const QString &fieldName) const
{
    const FieldControl *c = controlOf(fieldName);
    return c ? c->label : nullptr;
}

bool KzFieldForm::editorReadOnly(const QWidget *editor)
{
    return kzEditorReadOnly(editor);
}

// Records with an empty field are skipped, so an empty name finds nothing. The pointer leads into
// m_controls and must not be kept across a later registration, which may move the records.
KzFieldForm::FieldControl *KzFieldForm::controlOf(const QString &fieldName)
{
    for (FieldControl &c : m_controls) {
        if (!c.field.isEmpty() && c.field.compare(fieldName, Qt::CaseInsensitive) == 0)
            return &c;
    }
    return nullptr;
}

const KzFieldForm::FieldControl *KzFieldForm::controlOf(const QString &fieldName) const
{
    // The other overload only searches, so casting const away changes no record.
    return const_cast<KzFieldForm *>(this)->controlOf(fieldName);
}

void kzCheckTextLength(const KzField *field, const QString &caption, int maxLength)
{
    if (!field || maxLength <= 0 || field->IsNull())
        return;
    // A text of exactly maxLength passes. QString counts UTF-16 units, so a character outside the
    // basic plane counts as two.
    if (field->AsString().size() > maxLength)
        throw KzError(
            kzFormatS(kzUiText(QStringLiteral("ContactForm_TextTooLong")), {caption, QString::number(maxLength)}));
}
