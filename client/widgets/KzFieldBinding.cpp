/*
 * Keeps one editor widget and one dataset field in step, in both directions. Editor signals lead
 * to write or writeText, which put the dataset into edit state and set the field; data source
 * signals lead to refresh, which fills the editor from the field. Two flags stop the echo:
 * m_updating drops editor signals while refresh fills the editor, and m_writing drops refreshes
 * while the editor's own value is being stored. Text the field refuses waits in m_pendingError
 * until the user leaves the editor or commitEditor asks for it.
 */
#include "client/widgets/KzFieldBinding.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDateTimeEdit>
#include <QLineEdit>
#include <QMetaMethod>
#include <QPlainTextEdit>
#include <QTextEdit>

#include "client/core/DM_Root.h"
#include "client/core/KzClientMessages.h"
#include "client/core/KzDataSource.h"
#include "client/widgets/KzControls.h"
#include "client/widgets/KzDateEdit.h"
#include "common/dataset/KzDataSet.h"
#include "common/types/KzError.h"
#include "common/types/KzWallClock.h"

namespace {
// The lowest date of a date editor stands for "no date".
const QDate kNoDate(1899, 12, 31);
} // namespace

// The order of the casts matters: a TKzDateEdit is also a QLineEdit and a QDateEdit is also a
// QDateTimeEdit, so the derived class is tested first. The kind chosen here decides the static
// casts in connectEditor and refresh. An editor of another class throws.
KzFieldBinding::KzFieldBinding(QWidget *editor, KzDataSource *source, const QString &fieldName, QObject *parent)
    : QObject(parent ? parent : editor), m_editor(editor), m_source(source), m_fieldName(fieldName)
{
    if (qobject_cast<QCheckBox *>(editor))
        m_kind = Kind::Check;
    else if (qobject_cast<QComboBox *>(editor))
        m_kind = Kind::Combo;
    else if (qobject_cast<TKzDateEdit *>(editor))
        m_kind = Kind::DateBox;
    else if (qobject_cast<QDateEdit *>(editor))
        m_kind = Kind::Date;
    else if (qobject_cast<QDateTimeEdit *>(editor))
        m_kind = Kind::DateTime;
    else if (qobject_cast<QPlainTextEdit *>(editor))
        m_kind = Kind::PlainText;
    else if (qobject_cast<QTextEdit *>(editor))
        m_kind = Kind::RichText;
    else if (qobject_cast<QLineEdit *>(editor))
        m_kind = Kind::Line;
    else
        throw KzError(kzUiText(QStringLiteral("KzFieldBinding_UnsupportedEditor"))
                          .arg(fieldName, QString::fromLatin1(editor->metaObject()->className())));

    if (auto *dt = qobject_cast<QDateTimeEdit *>(editor)) {
        // Fields hold wall-clock values (KzWallClock.h). In local time the
        // editor would skip every day that has no local midnight and every
        // hour the clock jumped; in UTC each one can be shown and typed.
        dt->setTimeSpec(Qt::UTC);
        dt->setMinimumDate(kNoDate);
        // Qt shows this text in place of the minimum date, which makes "no date" look blank. It
        // has to be a space, since an empty string turns the replacement off.
        dt->setSpecialValueText(QStringLiteral(" "));
    }
    connectEditor();

    // Each of these events may put another field or value behind the editor, so the whole editor
    // is refilled. A change to a record matters only when it is the current row.
    connect(source, &KzDataSource::dataSetReplaced, this, &KzFieldBinding::refresh);
    connect(source, &KzDataSource::dataSetChanged, this, &KzFieldBinding::refresh);
    connect(source, &KzDataSource::currentChanged, this, &KzFieldBinding::refresh);
    connect(source, &KzDataSource::stateChanged, this, &KzFieldBinding::refresh);
    connect(source, &KzDataSource::recordChanged, this, [this](int row) {
        const KzDataSet *ds = m_source ? m_source->DataSet() : nullptr;
        if (ds && row == ds->currentRow())
            refresh();
    });
    refresh();
}

// Looks the field up on every call instead of keeping the pointer, because the source can be given
// another dataset. Null when there is no source, no dataset or the dataset is not active; callers
// must expect that.
KzField *KzFieldBinding::field() const
{
    KzDataSet *ds = m_source ? m_source->DataSet() : nullptr;
    return ds && ds->Active() ? ds->FindField(m_fieldName) : nullptr;
}

void KzFieldBinding::connectEditor()
{
    QWidget *e = m_editor;
    switch (m_kind) {
    case Kind::Line: {
        auto *line = static_cast<QLineEdit *>(e);
        // textEdited comes only from the user's typing, not from setText. The other kinds of
        // editor also signal changes made by the program and depend on m_updating to ignore them.
        connect(line, &QLineEdit::textEdited, this, &KzFieldBinding::writeText);
        connect(line, &QLineEdit::editingFinished, this, &KzFieldBinding::finishText);
        break;
    }
    case Kind::PlainText: {
        auto *memo = static_cast<QPlainTextEdit *>(e);
        connect(memo, &QPlainTextEdit::textChanged, this, [this, memo] { writeText(memo->toPlainText()); });
        break;
    }
    case Kind::RichText: {
        auto *memo = static_cast<QTextEdit *>(e);
        // Only plain text reaches the field, so pasted formatting is refused rather than shown and
        // then lost.
        memo->setAcceptRichText(false);
        connect(memo, &QTextEdit::textChanged, this, [this, memo] { writeText(memo->toPlainText()); });
        break;
    }
    case Kind::Date:
    case Kind::DateTime: {
        auto *dt = static_cast<QDateTimeEdit *>(e);
        connect(dt, &QDateTimeEdit::dateTimeChanged, this, [this, dt](const QDateTime &value) {
            // The minimum date is the editor's form of null, so reaching it writes an empty value
            // instead of 1899-12-31.
            if (value.date() <= kNoDate)
                write(QVariant());
            else if (m_kind == Kind::Date)
                write(kzWallClock(value.date()));
            else
                write(kzWallClock(value));
            (void)dt;
        });
        break;
    }
    case Kind::DateBox: {
        auto *box = static_cast<TKzDateEdit *>(e);
        connect(box, &TKzDateEdit::dateTimeChanged, this, [this, box](const QDateTime &value) {
            // An emptied box writes null. A box without times writes the bare date, whatever time
            // its value carries.
            if (!value.isValid())
                write(QVariant());
            else
                write(box->showsTime() ? kzWallClock(value) : kzWallClock(value.date()));
        });
        break;
    }
    case Kind::Check:
        connect(static_cast<QCheckBox *>(e), &QCheckBox::toggled, this, [this](bool on) { write(on); });
        break;
    case Kind::Combo: {
        auto *combo = static_cast<QComboBox *>(e);
        connect(combo, &QComboBox::currentTextChanged, this, [this, combo](const QString &text) {
            // A fixed list without a selection, as after its items are cleared for a refill, must
            // not overwrite the field with an empty text.
            if (!combo->isEditable() && combo->currentIndex() < 0)
                return;
            writeText(text);
        });
        break;
    }
    }
}

// Puts a browsing dataset into edit state before the first change; in the other states there is
// nothing to do. False means the dataset refused: the error has been reported and the editor is
// back at the field's value, so the caller must drop the change.
bool KzFieldBinding::beginEdit(KzField *f)
{
    KzDataSet *ds = f->DataSet();
    if (ds->State() != KzDataSetState::Browse)
        return true;
    // Entering edit state refreshes the bound editors; this one already shows
    // what the user typed and must keep it.
    m_writing = true;
    try {
        ds->Edit();
    } catch (const KzError &e) {
        // The flag has to be down before refresh, which otherwise returns at once and leaves the
        // refused input in the editor.
        m_writing = false;
        Q_EMIT errorOccurred(e.message());
        refresh();
        return false;
    }
    m_writing = false;
    return true;
}

// The common gate of write and writeText. Null means the input must be dropped: the editor is
// being filled, there is no field, or the dataset cannot be edited. Without a field, refresh
// empties the editor so that it does not show input that is stored nowhere.
KzField *KzFieldBinding::fieldToWrite()
{
    if (m_updating)
        return nullptr; // the editor is being filled from the field
    KzField *f = field();
    if (!f) {
        refresh();
        return nullptr;
    }
    return beginEdit(f) ? f : nullptr;
}

// For editors whose value is complete at each change, such as dates and check boxes. A refusal is
// therefore reported at once and undone by refresh, unlike in writeText.
void KzFieldBinding::write(const QVariant &value)
{
    KzField *f = fieldToWrite();
    if (!f)
        return;
    m_writing = true;
    try {
        f->setValue(value);
    } catch (const KzError &e) {
        m_writing = false;
        Q_EMIT errorOccurred(e.message());
        refresh();
        return;
    }
    m_writing = false;
}

void KzFieldBinding::writeText(const QString &text)
{
    KzField *f = fieldToWrite();
    if (!f)
        return;
    // Half-typed numbers and amounts ("-", "1e") do not fit yet: they are kept
    // in the editor and reported only when the user leaves it. So is an
    // amount with more decimals than its box takes: it is not rounded away
    // unseen, the field keeps what it held before the extra digit.
    if (auto *money = qobject_cast<TKzDBCurrencyEdit *>(m_editor.data())) {
        const QString refusal = money->decimalsRefusal(text);
        if (!refusal.isEmpty()) {
            m_pendingError = refusal;
            return;
        }
    }
    // Each keystroke tries again: "-" may be refused and leave a pending error, then "-5" is taken
    // and clears it. The editor is not refilled in either case, so the caret and the typed text
    // stay as they are.
    m_writing = true;
    try {
        f->setAsString(text);
        m_pendingError.clear();
    } catch (const KzError &e) {
        m_pendingError = e.message();
    }
    m_writing = false;
}

// For commands that can run while the focus stays in the editor, so that editingFinished has not
// come yet. It looks among the editor's direct children, where the constructor puts a binding
// created without a parent. True means nothing is pending; false means the caller must not go on.
bool KzFieldBinding::commitEditor(QWidget *editor)
{
    auto *binding = editor ? editor->findChild<KzFieldBinding *>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
    if (!binding || binding->m_pendingError.isEmpty())
        return true;
    // The button the user pressed will not run: said in any case, by the
    // window where it shows the editors' errors, else here.
    if (!binding->isSignalConnected(QMetaMethod::fromSignal(&KzFieldBinding::errorOccurred)))
        KzClientMessages::showError(binding->m_pendingError);
    binding->finishText();
    return false;
}

void KzFieldBinding::finishText()
{
    if (m_pendingError.isEmpty())
        return;
    // The message is taken out before the signal, because a handler that opens a message box moves
    // the focus and can bring editingFinished back here; that second call then finds nothing to
    // report. Afterwards refresh replaces the refused text with the field's value.
    const QString message = m_pendingError;
    m_pendingError.clear();
    Q_EMIT errorOccurred(message);
    refresh();
}

void KzFieldBinding::refresh()
{
    // A refresh during the binding's own write would replace what the user is typing, for example
    // moving the caret or reformatting a number after each digit.
    if (m_writing || !m_editor)
        return;
    const KzField *f = field();
    m_updating = true;
    // The editor is about to show the field's value, so an error about the text it held before no
    // longer applies.
    m_pendingError.clear();
    switch (m_kind) {
    case Kind::Line: {
        auto *line = static_cast<QLineEdit *>(m_editor.data());
        const QString text = f ? f->AsString() : QString();
        // Setting an equal text would still move the caret and clear the undo history, so it is
        // skipped.
        if (line->text() != text)
            line->setText(text);
        // Limits typing to the length a string field can hold; a size of zero or less sets no
        // limit.
        if (f && f->DataType() == KzFieldType::String && f->Size() > 0)
            line->setMaxLength(f->Size());
        break;
    }
    case Kind::PlainText: {
        auto *memo = static_cast<QPlainTextEdit *>(m_editor.data());
        const QString text = f ? f->AsString() : QString();
        if (memo->toPlainText() != text)
            memo->setPlainText(text);
        break;
    }
    case Kind::RichText: {
        auto *memo = static_cast<QTextEdit *>(m_editor.data());
        const QString text = f ? f->AsString() : QString();
        if (memo->toPlainText() != text)
            memo->setPlainText(text);
        break;
    }
    case Kind::Date:
    case Kind::DateTime: {
        auto *dt = static_cast<QDateTimeEdit *>(m_editor.data());
        QDateTime value;
        // A failed conversion is caught here so that the method still reaches its end and clears
        // m_updating; left set, it would make the binding ignore all later input.
        try {
            value = f && !f->IsNull() ? f->AsDateTime() : QDateTime();
        } catch (const KzError &) {
            value = QDateTime(); // a text field holding no date shows empty
        }
        value = kzWallClock(value);
        // Null becomes 1899-12-31, the minimum, which the editor shows as blank. The change signal
        // this raises is dropped through m_updating, so showing a null does not write to the
        // field.
        dt->setDateTime(value.isValid() ? value : kzWallClock(kNoDate));
        break;
    }
    case Kind::DateBox: {
        QDateTime value;
        try {
            value = f && !f->IsNull() ? f->AsDateTime() : QDateTime();
        } catch (const KzError &) {
            value = QDateTime(); // a text field holding no date shows empty
        }
        static_cast<TKzDateEdit *>(m_editor.data())->setDateTime(value);
        break;
    }
    case Kind::Check: {
        bool on = false;
        try {
            // A check box has no third state here: null and values that are not booleans both show
            // as unchecked, and the field keeps them until the user toggles the box.
            on = f && !f->IsNull() && f->AsBoolean();
        } catch (const KzError &) {
            on = false;
        }
        static_cast<QCheckBox *>(m_editor.data())->setChecked(on);
        break;
    }
    case Kind::Combo: {
        auto *combo = static_cast<QComboBox *>(m_editor.data());
        const QString text = f ? f->AsString() : QString();
        // An editable combo can show any text. A fixed list can show only its own items: for a
        // text not among them findText gives -1, nothing is selected and the field keeps its text.
        if (combo->isEditable())
            combo->setCurrentText(text);
        else
            combo->setCurrentIndex(combo->findText(text));
        break;
    }
    }
    m_updating = false;
}
