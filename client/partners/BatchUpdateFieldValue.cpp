/*
 * Sets or replaces the value of one grid column over all rows of the grid's dataset and saves the
 * result. kzShowBatchUpdate fills the form from a request, choosing a column builds two editors
 * that suit it, and OKClick turns their contents into a KzBatchChange, applies it and sends the
 * rows. The KzBatchKind derived from the column's editor decides the widget, the way its value is
 * read and the way rows are compared, so a new kind has to be added in all of these places. The
 * list of excluded fields must be set before SetGridView, which reads it while filling the combo
 * box.
 */
#include "client/partners/BatchUpdateFieldValue.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QToolButton>

#include <memory>

#include "client/core/DM_DataAccess.h"
#include "client/core/KzScopeGuard.h"
#include "client/core/KzTextLengths.h"
#include "client/core/KzUiText.h"
#include "client/widgets/KzCommand.h"
#include "client/widgets/KzControls.h"
#include "client/widgets/KzDateEdit.h"
#include "client/widgets/KzGrid.h"
#include "client/widgets/KzLayouting.h"
#include "common/dataset/KzDataSet.h"
#include "common/dataset/KzDataSetRoutines.h"
#include "common/types/KzError.h"

namespace {

// Maps a column's editor to the kind handled here. An editor without a case becomes None, and
// SetGridView then leaves the column out of the list.
KzBatchKind kindOf(const KzGridColumn &column)
{
    switch (column.editor) {
    case KzGridEditor::Text: return KzBatchKind::Text;
    case KzGridEditor::LookupButton: return KzBatchKind::Button;
    case KzGridEditor::Date: return KzBatchKind::Date;
    case KzGridEditor::Check: return KzBatchKind::Check;
    case KzGridEditor::Memo: return KzBatchKind::Memo;
    default: return KzBatchKind::None;
    }
}

// The kinds whose values are handled as text: the find text may match part of the value, while
// dates and ticks match only as a whole.
bool textKind(KzBatchKind kind)
{
    return kind == KzBatchKind::Text || kind == KzBatchKind::Button || kind == KzBatchKind::Memo;
}

// Compares dates by day, so a stored 5 March 14:30 matches a find value of 5 March, and a null
// date matches an empty find value. For ticks a null counts as false, so an unticked find box also
// matches rows that were never set.
bool sameValue(const QVariant &stored, const QVariant &find, KzBatchKind kind)
{
    if (kind == KzBatchKind::Date) {
        const QDate a = stored.isNull() ? QDate() : stored.toDateTime().date();
        const QDate b = find.isNull() ? QDate() : find.toDate();
        return a == b;
    }
    if (kind == KzBatchKind::Check)
        return stored.toBool() == find.toBool();
    return stored == find;
}

} // namespace

// An inactive dataset counts as no change. If a row throws, the guard puts back the filter and the
// controls, but the rows posted before it stay changed; the caller has to discard them, as OKClick
// does.
int kzApplyBatchChange(KzDataSet &rows, const KzBatchChange &change)
{
    if (!rows.Active())
        return 0;
    // Both are read before the filter goes off, because the row number belongs to the view as the
    // user sees it.
    const bool filtered = rows.Filtered();
    const int current = rows.RecNo();
    rows.DisableControls();
    int changed = 0;
    {
        const KzRestoreOnFailure onFailure([&] {
            if (filtered)
                rows.setFiltered(true);
            rows.EnableControls();
        });
        // The grid's filter hides rows from the user, not from the change.
        if (filtered)
            rows.setFiltered(false);
        // One field reference serves the whole loop, as it gives the value of whichever row is
        // current.
        KzField &field = rows.FieldByName(change.Field);
        for (rows.First(); !rows.Eof(); rows.Next()) {
            const QVariant old = field.Value();
            QVariant next = old;
            if (change.ReplaceAll) {
                next = change.Value;
            } else if (textKind(change.Kind)) {
                // With find "ab" and value "x", the text "abcab" becomes "xcx". An empty find text
                // never reaches replace: it fills only the rows whose text is empty and leaves the
                // others alone. The replacement works on a copy, since QString::replace changes
                // the string it is called on.
                const QString find = change.Find.toString();
                const QString text = field.AsString();
                if (!find.isEmpty())
                    next = QString(text).replace(find, change.Value.toString(), Qt::CaseSensitive);
                else if (text.isEmpty())
                    next = change.Value;
            } else if (sameValue(old, change.Find, change.Kind)) {
                next = change.Value;
            }
            // Text kinds are compared as text, so putting an empty text into an empty field is no
            // change. Rows that come out the same are skipped before Edit, which keeps them out of
            // both the count and the posted changes.
            const bool same = textKind(change.Kind) ? next.toString() == field.AsString() : next == old;
            if (same)
                continue;
            rows.Edit();
            field.setValue(next);
            rows.Post();
            ++changed;
        }
    }
    // The filter goes back on before the row number is used, since that number was taken with the
    // filter on. The range check skips an empty dataset and a view that now has fewer rows.
    if (filtered)
        rows.setFiltered(true);
    if (current > 0 && current <= rows.RecordCount())
        rows.setRecNo(current);
    rows.EnableControls();
    return changed;
}

// Builds the fixed part of the dialog. Column 1 of grid rows 1 and 2 stays empty here, because the
// editors that go there depend on the chosen field and are made by fieldChosen.
TBatchUpdateFieldValueForm::TBatchUpdateFieldValueForm(QWidget *AOwner) : TSetForm(AOwner)
{
    setObjectName(QStringLiteral("BatchUpdateFieldValueForm"));
    auto *layout = new QVBoxLayout(this);
    m_grid = new QGridLayout;
    const auto label = [this](const char *name, int row) {
        auto *l = new QLabel(this);
        l->setObjectName(QString::fromLatin1(name));
        m_grid->addWidget(l, row, 0, Qt::AlignRight);
    };
    label("Label_FieldName", 0);
    label("Label_FindValue", 1);
    label("Label_FieldValue", 2);
    cb_FieldName = new QComboBox(this);
    cb_FieldName->setObjectName(QStringLiteral("cb_FieldName"));
    cb_FieldName->setMinimumWidth(240);
    m_grid->addWidget(cb_FieldName, 0, 1);
    cb_ReplaceAll = new QCheckBox(this);
    cb_ReplaceAll->setObjectName(QStringLiteral("cb_ReplaceAll"));
    m_grid->addWidget(cb_ReplaceAll, 3, 1);
    layout->addLayout(m_grid);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    bn_OK = new QPushButton(this);
    bn_OK->setObjectName(QStringLiteral("bn_OK"));
    bn_Cancel = new QPushButton(this);
    bn_Cancel->setObjectName(QStringLiteral("bn_Cancel"));
    buttons->addWidget(bn_OK);
    buttons->addWidget(bn_Cancel);
    layout->addLayout(buttons);
    kzConnectCommand(cb_FieldName, &QComboBox::currentIndexChanged, this, [this] { fieldChosen(); });
    connect(cb_ReplaceAll, &QCheckBox::toggled, this, [this](bool on) {
        if (ed_FindValue)
            ed_FindValue->setEnabled(!on);
    });
    kzConnectCommand(bn_OK, &QPushButton::clicked, this, [this] { OKClick(); });
    connect(bn_Cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Called last, since InitUI sets texts on widgets that must exist by then.
    InitUI();
}

// Finds the three labels by object name, so the names here must match those given in the
// constructor; findChild returns null for an unknown name.
void TBatchUpdateFieldValueForm::InitUI()
{
    TSetForm::InitUI();
    setWindowTitle(kzUiText(QStringLiteral("BatchUpdateFieldValueForm_Caption")));
    findChild<QLabel *>(QStringLiteral("Label_FieldName"))
        ->setText(kzUiText(QStringLiteral("BatchUpdateFieldValueForm_FieldName")));
    findChild<QLabel *>(QStringLiteral("Label_FindValue"))
        ->setText(kzUiText(QStringLiteral("BatchUpdateFieldValueForm_FindValue")));
    findChild<QLabel *>(QStringLiteral("Label_FieldValue"))
        ->setText(kzUiText(QStringLiteral("BatchUpdateFieldValueForm_FieldValue")));
    cb_ReplaceAll->setText(kzUiText(QStringLiteral("BatchUpdateFieldValueForm_ReplaceAll")));
    bn_OK->setText(kzUiText(QStringLiteral("BatchUpdateFieldValueForm_ButtonOK")));
    bn_Cancel->setText(kzUiText(QStringLiteral("BatchUpdateFieldValueForm_ButtonCancel")));
}

// Signals are blocked during the refill so that clearing and adding entries doesn't run
// fieldChosen. The blank first entry means that no field is chosen at the start, and OKClick
// refuses it.
void TBatchUpdateFieldValueForm::SetGridView(TKzGrid *grid)
{
    GridView = grid;
    cb_FieldName->blockSignals(true);
    cb_FieldName->clear();
    cb_FieldName->addItem(QString(), QString());
    for (const QString &name : grid->columnOrder()) {
        KzGridColumn *column = grid->column(name);
        if (!column || !grid->columnVisible(name) || column->readOnly || DeleteList.contains(column->fieldName)
            || kindOf(*column) == KzBatchKind::None)
            continue;
        // The caption is what the user sees and the field name is the entry's data, so columns
        // with equal captions can still be told apart.
        cb_FieldName->addItem(column->caption, column->fieldName);
    }
    cb_FieldName->setCurrentIndex(0);
    cb_FieldName->blockSignals(false);
}

// Gives None for the blank entry, for a field the grid has no column for, and when the grid has
// been destroyed, as the QPointer is then null.
KzBatchKind TBatchUpdateFieldValueForm::chosenKind() const
{
    const QString field = cb_FieldName->currentData().toString();
    KzGridColumn *column = GridView && !field.isEmpty() ? GridView->columnByField(field) : nullptr;
    return column ? kindOf(*column) : KzBatchKind::None;
}

KzBatchLookupEdit::KzBatchLookupEdit(QWidget *parent) : QWidget(parent)
{
    line = new QLineEdit(this);
    button = new QToolButton(this);
    button->setObjectName(QStringLiteral("LookupButton"));
    button->setText(QStringLiteral("…"));
    // The button takes no focus and the line is the focus proxy, so the tab order treats the pair
    // as one editor and typing goes to the line.
    button->setFocusPolicy(Qt::NoFocus);
    using namespace KzLayouting;
    Row{stretch(line, 1), button}.margins(0).attachTo(this);
    setFocusProxy(line);
}

// Makes the widget for a kind, owned by the dialog. The name matters beyond the object name: only
// ed_FieldValue of a button column gets the lookup button, while the find editor stays a plain
// line.
QWidget *TBatchUpdateFieldValueForm::makeEditor(KzBatchKind kind, const QString &name)
{
    QWidget *editor = nullptr;
    switch (kind) {
    case KzBatchKind::Date: editor = new TKzDateEdit(this); break;
    case KzBatchKind::Check: editor = new QCheckBox(this); break;
    case KzBatchKind::Memo: {
        // A few lines: a memo's own height would push the buttons off a small screen.
        auto *memo = new QPlainTextEdit(this);
        // Four text lines, the frame at top and bottom, and 8 spare pixels: a line spacing of 16
        // and a frame of 1 give 64 + 2 + 8 = 74.
        memo->setFixedHeight(memo->fontMetrics().lineSpacing() * 4 + 2 * memo->frameWidth() + 8);
        editor = memo;
        break;
    }
    case KzBatchKind::Button:
        // The new value is picked from the column's list, as in the grid.
        if (Lookup && name == QLatin1String("ed_FieldValue")) {
            auto *lookup = new KzBatchLookupEdit(this);
            lookup->line->setObjectName(name + QStringLiteral("_Line"));
            // The field name is copied into the handler, so the editor keeps looking up the column
            // it was made for. With the editor as context object, the connection ends when the
            // editor is destroyed.
            const QString field = cb_FieldName->currentData().toString();
            kzConnectCommand(lookup->button, &QToolButton::clicked, lookup,
                             [this, lookup, field] { lookUpInto(lookup, field); });
            editor = lookup;
            break;
        }
        editor = new QLineEdit(this);
        break;
    default: editor = new QLineEdit(this); break;
    }
    editor->setObjectName(name);
    return editor;
}

// Runs only from a button that makeEditor creates when Lookup is set, so Lookup is not tested
// here. The field starts with the typed text, so a lookup that writes nothing leaves the line as
// it was.
void TBatchUpdateFieldValueForm::lookUpInto(KzBatchLookupEdit *editor, const QString &field)
{
    // The lookup writes into a field: a one-row scratch copy of the column's.
    KzDataSet scratch;
    scratch.CreateDataSet({KzFieldDef{field, KzFieldType::String, 0}});
    // The appended row is open for writing and is never posted; the scratch dataset goes away with
    // the function.
    scratch.Append();
    scratch.FieldByName(field).setAsString(editor->line->text());
    Lookup(field, scratch.FieldByName(field));
    editor->line->setText(scratch.FieldByName(field).AsString());
}

// A dialog that grew with its editors keeps its buttons on the screen.
void TBatchUpdateFieldValueForm::keepOnScreen()
{
    // Applies the pending layout now, so that the frame measured below already has its new size.
    if (layout())
        layout()->activate();
    const QScreen *room = screen();
    if (!room || !isVisible())
        return;
    const QRect area = room->availableGeometry();
    QRect placed = frameGeometry();
    // Bottom and right are limited first, top and left last, so a dialog larger than the screen
    // keeps its top left corner visible. With the area's bottom at 1039, a frame ending at 1100
    // moves up by 61.
    placed.moveBottom(qMin(placed.bottom(), area.bottom()));
    placed.moveRight(qMin(placed.right(), area.right()));
    placed.moveTop(qMax(placed.top(), area.top()));
    placed.moveLeft(qMax(placed.left(), area.left()));
    if (placed.topLeft() != frameGeometry().topLeft())
        move(placed.topLeft());
}

void TBatchUpdateFieldValueForm::fieldChosen()
{
    delete ed_FindValue;
    delete ed_FieldValue;
    const KzBatchKind kind = chosenKind();
    if (kind == KzBatchKind::None)
        return;
    ed_FindValue = makeEditor(kind, QStringLiteral("ed_FindValue"));
    ed_FieldValue = makeEditor(kind, QStringLiteral("ed_FieldValue"));
    m_grid->addWidget(ed_FindValue, 1, 1);
    m_grid->addWidget(ed_FieldValue, 2, 1);
    // The box may have been ticked before this field was chosen, so its state is applied to the
    // new editor as well.
    ed_FindValue->setEnabled(!cb_ReplaceAll->isChecked());
    // New widgets join the end of the tab chain, after the buttons, so the order is set again each
    // time the editors are made.
    setTabOrder(cb_FieldName, ed_FindValue);
    setTabOrder(ed_FindValue, ed_FieldValue);
    setTabOrder(ed_FieldValue, bn_OK);
    setTabOrder(bn_OK, bn_Cancel);
    // Shown now, not at the next event loop, so that the layout sizes the
    // dialog with them before it is kept on the screen.
    ed_FindValue->setVisible(isVisible());
    ed_FieldValue->setVisible(isVisible());
    keepOnScreen();
}

// The static casts rely on kind being the one the editor was made with. That holds in OKClick
// because each change of the combo box rebuilds the editors.
QVariant TBatchUpdateFieldValueForm::valueOf(QWidget *editor, KzBatchKind kind)
{
    if (!editor)
        return QVariant();
    switch (kind) {
    case KzBatchKind::Date: {
        const auto *date = static_cast<TKzDateEdit *>(editor);
        // A blank date gives a null value, which finds rows without a date or clears the date when
        // it is the new value.
        return date->text().trimmed().isEmpty() ? QVariant() : QVariant(date->date());
    }
    case KzBatchKind::Check: return static_cast<QCheckBox *>(editor)->isChecked();
    case KzBatchKind::Memo: return static_cast<QPlainTextEdit *>(editor)->toPlainText();
    case KzBatchKind::None: return QVariant();
    default:
        // A button column can have either widget, so the type is tested at run time; dynamic_cast
        // is used because KzBatchLookupEdit has no Q_OBJECT for qobject_cast.
        if (const auto *lookup = dynamic_cast<const KzBatchLookupEdit *>(editor))
            return lookup->line->text();
        return static_cast<QLineEdit *>(editor)->text();
    }
}

// Each error leaves by an exception before accept is reached, which is what keeps the dialog open.
void TBatchUpdateFieldValueForm::OKClick()
{
    const QString field = cb_FieldName->currentData().toString();
    if (field.isEmpty())
        throw KzError(kzUiText(QStringLiteral("BatchUpdateFieldValueForm_NotSelectedField")));
    if (QueryMessage(kzUiText(QStringLiteral("BatchUpdateFieldValueForm_Query"))) != KzClientMessages::Yes)
        return;
    KzDataSet *rows = GridView ? GridView->dataSet() : nullptr;
    if (!rows || !rows->Active()) {
        accept();
        return;
    }
    const KzBatchKind kind = chosenKind();
    const KzBatchChange change{field, kind, cb_ReplaceAll->isChecked(), valueOf(ed_FindValue, kind),
                               valueOf(ed_FieldValue, kind)};
    {
        const KzRestoreOnFailure onFailure([&] {
            // Nothing of a refused change stays in the list.
            kzDiscardChanges(*rows);
            ChangedRows = 0;
        });
        // The changes are applied first, because the length check looks at the rows as they would
        // be sent. The guard above covers the three steps, so a failure in any of them discards
        // the changes and resets the count. The save is called even when no row changed.
        ChangedRows = kzApplyBatchChange(*rows, change);
        // A text longer than its column is refused before anything is sent.
        kzCheckTextLengths(*rows);
        DM_DataAccessForm->UpdateData(UpdateTableName, PrimaryKey, {rows}, QString());
    }
    accept();
}

// Does nothing when the request's view is not a TKzGrid. The call is modal, and the form is
// destroyed on return, so its ChangedRows does not reach the caller.
void kzShowBatchUpdate(const KzPartnersServices::BatchUpdateRequest &request)
{
    auto *grid = qobject_cast<TKzGrid *>(request.GridView);
    if (!grid)
        return;
    std::unique_ptr<TBatchUpdateFieldValueForm> form(CreateForm<TBatchUpdateFieldValueForm>());
    form->Lookup = request.Lookup;
    // Has to come before SetGridView, which skips these fields while it fills the list.
    form->SetDeleteFieldList(request.DeleteFieldList);
    form->SetGridView(grid);
    form->UpdateTableName = request.UpdateTableName;
    form->PrimaryKey = request.PrimaryKey;
    form->exec();
}
