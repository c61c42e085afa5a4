/*
 * Builds and runs a party's edit dialog from a table of names and a list of fields, working
 * directly on the current row of the caller's dataset. The constructor creates the pages and
 * editors once; each showing then decides whether the row is new, applies the rights and proposes
 * a number if the field is empty. OK checks the row, claims the number and saves inside one unit
 * of work, while cancelling discards the pending changes. FormShow must run before DoAction,
 * because it sets m_inserting and m_shownNumber, by which the save tells a proposed number from a
 * typed one.
 */
#include "client/partners/PartyEditForm.h"

#include <QDesktopServices>
#include <QLabel>

#include <memory>
#include <vector>

#include "client/core/DM_Client.h"
#include "client/core/DM_DataAccess.h"
#include "client/core/KzDataSource.h"
#include "client/core/KzDatabaseFailure.h"
#include "client/core/KzSerialClaim.h"
#include "client/core/KzTextLengths.h"
#include "client/core/KzUiText.h"
#include "client/core/KzUnitOfWork.h"
#include "client/core/KzWhereParams.h"
#include "client/widgets/KzCommand.h"
#include "client/widgets/KzLayouting.h"
#include "client/widgets/KzWebAddress.h"
#include "client/widgets/LookupForm.h"
#include "common/dataset/KzDataSet.h"
#include "common/dataset/KzDataSetRoutines.h"
#include "common/types/KzError.h"

namespace {

// The home page opens in the browser on a double click.
class HomePageEdit : public TKzDBEdit
{
public:
    using TKzDBEdit::TKzDBEdit;

protected:
    void mouseDoubleClickEvent(QMouseEvent *event) override
    {
        TKzDBEdit::mouseDoubleClickEvent(event);
        // Text that does not yield a valid, non-empty address opens nothing, and the double click
        // keeps its normal effect in the editor.
        const QUrl url = kzWebAddress(text());
        if (url.isValid() && !url.isEmpty())
            QDesktopServices::openUrl(url);
    }
};

} // namespace

TPartyEditForm::TPartyEditForm(const KzPartyEditNames &names, const QList<KzPartyEditField> &fields, QWidget *AOwner)
    : KzFieldForm(AOwner), m_names(names), m_fields(fields)
{
    setObjectName(names.ObjectName);
    setButtonKeys(names.OkKey, names.CancelKey);
    for (const KzPartyEditNames::Page &page : names.Pages)
        m_pages << addPage(page.name);
    // Each page has its own grid and column counter, so fields of different pages may be mixed in
    // the list. A field's page must be a valid index into names.Pages.
    std::vector<KzLayouting::Grid> pages(m_pages.size(), KzLayouting::Grid{});
    std::vector<int> columns(m_pages.size(), 0);
    for (const KzPartyEditField &f : m_fields) {
        QWidget *editor = nullptr;
        switch (f.kind) {
        case KzPartyEditField::Text:
        case KzPartyEditField::Number: editor = new TKzDBEdit; break;
        case KzPartyEditField::HomePage: {
            auto *home = new HomePageEdit;
            QFont font = home->font();
            font.setUnderline(true);
            home->setFont(font);
            editor = home;
            break;
        }
        case KzPartyEditField::Date: editor = new TKzDBDateEdit; break;
        case KzPartyEditField::Memo: editor = new TKzDBMemo; break;
        case KzPartyEditField::Lookup: {
            auto *button = new TKzDBButtonEdit;
            // The field description is captured by copy, as the loop variable is gone by the time
            // the button is clicked.
            kzConnectCommand(button, &TKzButtonEdit::ButtonClick, this, [this, f] { openLookup(f); });
            editor = button;
            break;
        }
        }
        // A lookup is named after the part behind the first underscore: "Cust_Type" becomes
        // "BE_Type", and a name without an underscore is kept whole. Other editors keep the full
        // field name, as in "Edit_Cust_Type".
        editor->setObjectName(f.kind == KzPartyEditField::Lookup
                                  ? QStringLiteral("BE_") + f.field.mid(f.field.indexOf(QLatin1Char('_')) + 1)
                                  : QStringLiteral("Edit_") + f.field);
        // Two columns of editors per page; a memo starts a row of its own,
        // one row further down, across both.
        KzLayouting::Grid &page = pages[f.page];
        int &column = columns[f.page];
        if (f.kind == KzPartyEditField::Memo) {
            if (column > 0)
                page.addItem(KzLayouting::br);
            page.addItem(KzLayouting::br);
            page.addItem(labelled(f.field, editor, m_names.FieldCaptionPrefix + f.field, f.page, 3));
            page.addItem(KzLayouting::br);
            column = 0;
        } else {
            page.addItem(labelled(f.field, editor, m_names.FieldCaptionPrefix + f.field, f.page));
            // The second editor ends the row: of three text fields, two share the first row and
            // the third starts the next, leaving column at 1.
            if (++column == 2) {
                page.addItem(KzLayouting::br);
                column = 0;
            }
        }
    }
    for (int i = 0; i < m_pages.size(); ++i)
        layOutPage(m_pages.at(i), pages.at(i));
    bindFields();
    KzButton1->setDefault(true);
    resize(640, 420);
}

void TPartyEditForm::InitUI()
{
    KzFieldForm::InitUI();
    setWindowTitle(kzUiText(m_names.CaptionKey));
    for (int i = 0; i < m_pages.size(); ++i)
        PageControl1->setTabText(PageControl1->indexOf(m_pages.at(i)), kzUiText(m_names.Pages.at(i).captionKey));
}

void TPartyEditForm::FormShow(QObject *Sender)
{
    KzFieldForm::FormShow(Sender);
    InitUI();
    PageControl1->setCurrentIndex(0);
    KzDataSet *ds = DataSet();
    // Has to be settled before ApplyRight, which asks for the insert right on a new row and the
    // edit right on an existing one.
    m_inserting = ds && ds->State() == KzDataSetState::Insert;
    // Shown again on the same new row, the number shown stays the one the
    // save may replace.
    if (!m_inserting || !ds || kzFieldText(*ds, m_names.SerialField) != m_shownNumber)
        m_shownNumber.clear();
    ApplyRight();
    QWidget *number = editorOf(m_names.SerialField);
    // Locked after ApplyRight, because that sets the read-only state of whole pages. An editor the
    // rights have already locked needs nothing more.
    if (number && !editorReadOnly(number) && AutoNumber())
        if (auto *edit = qobject_cast<QLineEdit *>(number))
            edit->setReadOnly(true);
    // A new row shows the next number; the save claims the number it stores.
    if (ds && m_inserting && kzFieldText(*ds, m_names.SerialField).isEmpty()) {
        m_shownNumber = DM_ClientForm->GetNextSerialNO(m_names.SerialKind);
        ds->FieldByName(m_names.SerialField).setValue(m_shownNumber);
    }
}

void TPartyEditForm::ApplyRight()
{
    // Reading and writing are judged separately for each page: without the read right its tab is
    // hidden, with only the read right it is shown but locked.
    for (int i = 0; i < m_pages.size(); ++i) {
        const QString &rightClass = m_names.Pages.at(i).rightClass;
        const bool read = DM_ClientForm->HasRight(rightClass, rtEdit, roReadOnly);
        PageControl1->setTabVisible(PageControl1->indexOf(m_pages.at(i)), read);
        const bool write = DM_ClientForm->HasRight(rightClass, rtEdit, m_inserting ? roInsert : roEdit);
        setGroupReadOnly(i, !write);
    }
}

void TPartyEditForm::openLookup(const KzPartyEditField &f)
{
    KzDataSet *ds = DataSet();
    QWidget *editor = editorOf(f.field);
    // The lookup works on the dataset field itself, not through the editor, so the editor's
    // read-only state has to be respected here.
    if (!ds || !editor || editorReadOnly(editor))
        return;
    std::unique_ptr<TLookupForm> form(CreateForm<TLookupForm>());
    form->setLookupFieldName(f.lookupList.isEmpty() ? f.field : f.lookupList);
    form->setLookupField(&ds->FieldByName(f.field));
    form->exec();
}

bool TPartyEditForm::existed(const QString &field, const QString &value, const QString &id) const
{
    // The field goes in bare because it is a column name, while value and ID are quoted literals.
    // The ID is the row's own, so that a party does not clash with itself.
    const KzDataPacket rows =
        DM_DataAccessForm->GetData(m_names.ExistedQuery, {}, {}, QStringLiteral("&Field,&Value,&ID"),
                                   {field, kzQuotedLiteral(value), kzQuotedLiteral(id)});
    return !rows.rows.isEmpty();
}

void TPartyEditForm::giveBackNumberOnRollback(KzDataSet &ds, const QString &id, const QVariant &numberBefore)
{
    // The number claimed in a unit that rolls back is free again: the row
    // must not keep it, or the next OK would claim it a second time.
    DM_DataAccessForm->whenRolledBack([&ds, id, numberBefore, field = m_names.SerialField, key = m_names.KeyField] {
        // The row may still be in editing or already posted when the rollback comes, so it is
        // either set in place or rewritten by key. The dataset is captured by reference and must
        // outlive the unit of work.
        if (kzEditing(ds) && kzFieldText(ds, key) == id)
            ds.FieldByName(field).setValue(numberBefore);
        else if (ds.Active())
            ds.RewriteByKey(key, id, {{field, numberBefore}});
    });
}

void TPartyEditForm::DoAction()
{
    KzDataSet *dsp = DataSet();
    if (!dsp || !dsp->Active())
        return;
    KzDataSet &ds = *dsp;
    if (!kzEditing(ds))
        ds.Edit();
    KzField &nameField = ds.FieldByName(m_names.NameField);
    const QString name = nameField.AsString().trimmed();
    if (nameField.AsString() != name)
        nameField.setValue(name);
    if (name.isEmpty())
        throw KzError(kzUiText(m_names.EmptyNameKey));
    // Overlong texts are refused here, naming the box, before anything goes
    // to the database.
    checkTextLengths();
    kzCheckTextLengths(ds);

    const QString id = kzFieldText(ds, m_names.KeyField);
    KzField &serial = ds.FieldByName(m_names.SerialField);
    const QVariant numberBefore = m_inserting && serial.AsString() == m_shownNumber ? QVariant() : serial.Value();
    const QString typed = serial.AsString().trimmed();
    KzUnitOfWork work(*DM_DataAccessForm);
    // The name is checked under its lock row, held until the unit ends:
    // another client saving the same name meanwhile waits, then finds it.
    kzLockValue(KzSerialCalls::of(*DM_DataAccessForm), m_names.NameField, name);
    if (existed(m_names.NameField, name, id))
        throw KzError(kzUiText(m_names.NameExistsKey));
    // If a new row shows 12 and the user leaves it, the next free number is claimed, which may be
    // 13 if another client took 12. If the user types 50 with automatic numbering off, exactly 50
    // is claimed or refused. An existing row gets a new number only when its field was emptied;
    // otherwise it is just checked against other parties.
    const bool automatic = typed.isEmpty() || (m_inserting && (AutoNumber() || typed == m_shownNumber));
    QString number = typed;
    if (automatic)
        number = DM_ClientForm->ClaimSerialNO(m_names.SerialKind);
    else if (m_inserting)
        number = DM_ClientForm->ClaimSerialNO(m_names.SerialKind, typed, kzUiText(m_names.SerialExistsKey));
    else if (existed(m_names.SerialField, typed, id))
        throw KzError(kzUiText(m_names.SerialExistsKey));
    if (number != serial.AsString()) {
        serial.setValue(number);
        // After a rollback a new row shows its proposed number again, which the next OK recognises
        // as m_shownNumber and replaces with a fresh claim.
        giveBackNumberOnRollback(ds, id, m_inserting ? QVariant(m_shownNumber) : numberBefore);
    }
    kzSaveWithExistsText([&] { DM_DataAccessForm->UpdateData(m_names.Table, m_names.KeyField, {&ds}, QString()); },
                         m_names.SerialExistsKey);
    // Anything thrown before this line ends the unit without a commit, which takes back the row
    // and the claimed number together.
    work.commit();
}

void TPartyEditForm::CancelAction()
{
    if (KzDataSet *ds = DataSet())
        kzDiscardChanges(*ds);
}
