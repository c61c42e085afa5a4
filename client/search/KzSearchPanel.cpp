/*
 * Runs one search-condition row: the chosen field decides which comparisons are offered and which
 * value editor shows. FieldName rows carry a position in m_conditions, and a change of row leads
 * to PrepareCondition, which refills the comparisons, clears editors and shows the fitting one.
 * SearchFieldValue and setSearchFieldValue then read and write that editor by the condition's
 * kind. Date, relative period and comparison affect one another, and the Changing flag keeps their
 * handlers from setting each other off. To restore a stored row, set the field first, since
 * choosing it resets the comparison and clears the typed value.
 */
#include "client/search/KzSearchPanel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRegularExpressionValidator>

#include "client/core/KzScopedFlag.h"
#include "client/core/KzSearchPeriods.h"
#include "client/core/KzUiText.h"
#include "client/widgets/KzActivityColumns.h"
#include "client/widgets/KzDateEdit.h"

namespace {

// The editors share one place and reach the panel's right edge: 149 + 120 = 269. The narrower date
// width leaves room for the period list, which runs from 222 to 269.
constexpr int kEditorLeft = 149;
constexpr int kEditorTop = 3;
constexpr int kEditorWidth = 120;
constexpr int kDateWidth = 76;
constexpr int kEditorHeight = 21;

// Hands back the widget with its own type, so it can be created, placed and assigned in one
// expression.
template <class W>
W *place(W *w, int left, int top, int width)
{
    w->setGeometry(left, top, width, kEditorHeight);
    return w;
}

} // namespace

TKzSearchPanel::TKzSearchPanel(QWidget *owner) : QWidget(owner)
{
    setFixedSize(269, 26);
    FieldName = place(new QComboBox(this), 1, kEditorTop, 93);
    FieldName->setObjectName(QStringLiteral("FieldName"));
    FieldName->setMaxVisibleItems(20);
    Operate = place(new QComboBox(this), 93, kEditorTop, 57);
    Operate->setObjectName(QStringLiteral("Operate"));
    FieldValue_Edit = place(new QLineEdit(this), kEditorLeft, kEditorTop, kEditorWidth);
    FieldValue_Edit->setObjectName(QStringLiteral("FieldValue_Edit"));
    FieldValue_Select = place(new QComboBox(this), kEditorLeft, kEditorTop, kEditorWidth);
    FieldValue_Select->setObjectName(QStringLiteral("FieldValue_Select"));
    FieldValue_Select->setEditable(true);
    // The user may type a value that is not listed; NoInsert keeps Enter from adding it to the
    // list.
    FieldValue_Select->setInsertPolicy(QComboBox::NoInsert);
    FieldValue_Date = place(new TKzDateEdit(this), kEditorLeft, kEditorTop, kDateWidth);
    FieldValue_Date->setObjectName(QStringLiteral("FieldValue_Date"));
    FieldValue_DateReg = place(new QComboBox(this), 222, kEditorTop, 47);
    FieldValue_DateReg->setObjectName(QStringLiteral("FieldValue_DateReg"));
    FieldValue_Check = place(new QCheckBox(this), kEditorLeft, kEditorTop, kEditorWidth);
    FieldValue_Check->setObjectName(QStringLiteral("FieldValue_Check"));
    FieldValue_ImageState = place(new QComboBox(this), kEditorLeft, kEditorTop, kEditorWidth);
    FieldValue_ImageState->setObjectName(QStringLiteral("FieldValue_ImageState"));
    FieldValue_ImageColor = place(new QComboBox(this), kEditorLeft, kEditorTop, kEditorWidth);
    FieldValue_ImageColor->setObjectName(QStringLiteral("FieldValue_ImageColor"));
    FieldValue_Number = place(new QLineEdit(this), kEditorLeft, kEditorTop, kEditorWidth);
    FieldValue_Number->setObjectName(QStringLiteral("FieldValue_Number"));
    // Digits and points only; whether they make a number is checked when
    // the value is read.
    FieldValue_Number->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.]*")), FieldValue_Number));
    FieldValue_Number->hide();

    // The colour is stored as item data because it, not the row number, is the value a search
    // uses; image states below use the row number itself.
    for (const KzActivityLabel &label : kzActivityLabels())
        FieldValue_ImageColor->addItem(kzActivityLabelIcon(label.index),
                                       kzUiText(QString::fromLatin1(label.captionKey)), label.color);
    for (int state = 0; state < KzActivityStateCount; ++state)
        FieldValue_ImageState->addItem(kzActivityStateIcon(state), kzUiText(kzActivityStateKey(state)), state);
    // A combo box selects its first item when it is filled from empty, so both lists are put back
    // to no choice.
    FieldValue_ImageColor->setCurrentIndex(-1);
    FieldValue_ImageState->setCurrentIndex(-1);
    // The blank first row stands for no period and makes each later row's index equal to its
    // KzSearchPeriod number.
    FieldValue_DateReg->addItem(QString());
    for (int i = 1; i <= int(KzSearchPeriod::ThisYear); ++i)
        FieldValue_DateReg->addItem(kzUiText(QStringLiteral("KzSearchPanel_Period%1").arg(i)));
    FieldValue_DateReg->setCurrentIndex(0);

    for (QWidget *w : std::initializer_list<QWidget *>{FieldValue_Select, FieldValue_Date, FieldValue_DateReg,
                                                       FieldValue_Check, FieldValue_ImageState, FieldValue_ImageColor})
        w->hide();

    // Connected last, so filling the lists above runs none of the handlers.
    connect(FieldName, &QComboBox::currentIndexChanged, this, [this] { PrepareCondition(); });
    connect(FieldValue_Date, &TKzDateEdit::dateTimeChanged, this, [this] { dateChanged(); });
    connect(FieldValue_Date, &QLineEdit::textEdited, this, [this] { dateChanged(); });
    connect(FieldValue_DateReg, &QComboBox::currentIndexChanged, this, [this] { periodChanged(); });
    connect(Operate, &QComboBox::currentIndexChanged, this, [this] { operateChanged(); });
}

// Lists a condition without taking ownership. PrepareCondition runs after every addition, so a
// value typed before the call is cleared.
void TKzSearchPanel::AddSearchCondition(TSearchCondition *condition)
{
    m_conditions.append(condition);
    // The first item added to an empty list becomes current; without the block that change would
    // run PrepareCondition once more than the call below.
    const QSignalBlocker block(FieldName);
    FieldName->addItem(condition->SearchFieldCaption, QVariant::fromValue(m_conditions.size() - 1));
    PrepareCondition();
}

TSearchCondition *TKzSearchPanel::GetCurrentSearchCondition() const
{
    const int i = FieldName->currentIndex();
    if (i < 0)
        return nullptr;
    // The row leads to the condition through its item data. The result is null when no row is
    // chosen or the condition has since been destroyed, so callers test it.
    const int at = FieldName->itemData(i).toInt();
    return at >= 0 && at < m_conditions.size() ? m_conditions.at(at).data() : nullptr;
}

void TKzSearchPanel::ClearSearchCondition()
{
    // Blocked because removing rows moves the current index, and PrepareCondition would then run
    // while conditions are being deleted.
    const QSignalBlocker block(FieldName);
    for (int i = FieldName->count() - 1; i >= 0; --i) {
        const int at = FieldName->itemData(i).toInt();
        // A condition already destroyed elsewhere, or listed twice, reads as null through its
        // QPointer, and deleting null does nothing.
        if (at >= 0 && at < m_conditions.size())
            delete m_conditions.at(at).data();
        FieldName->removeItem(i);
    }
    m_conditions.clear();
    FieldName->setCurrentIndex(-1);
    FieldValue_Select->clear();
    FieldValue_Edit->clear();
}

void TKzSearchPanel::BeginUpdate()
{
    // Calls nest: painting stops at the first BeginUpdate and resumes at the EndUpdate that brings
    // the count back to 0. An extra EndUpdate is ignored.
    if (m_updating++ == 0)
        setUpdatesEnabled(false);
}

void TKzSearchPanel::EndUpdate()
{
    if (m_updating > 0 && --m_updating == 0)
        setUpdatesEnabled(true);
}

// The period list is among the widgets hidden here, so the date case has to show it again
// afterwards.
void TKzSearchPanel::showEditor(QWidget *editor)
{
    for (QWidget *w : std::initializer_list<QWidget *>{FieldValue_Edit, FieldValue_Select, FieldValue_Date,
                                                       FieldValue_DateReg, FieldValue_Check, FieldValue_ImageState,
                                                       FieldValue_ImageColor, FieldValue_Number})
        w->setVisible(w == editor);
}

void TKzSearchPanel::PrepareCondition()
{
    // Clearing the lists and the date below emits change signals; while the flag is set,
    // dateChanged, periodChanged and operateChanged return at once.
    const KzScopedFlag changing(Changing);
    Operate->clear();
    FieldValue_Select->clear();
    FieldValue_Select->setEditText(QString());
    FieldValue_Edit->clear();
    FieldValue_Date->clearDate();
    FieldValue_Check->setChecked(false);
    TSearchCondition *condition = GetCurrentSearchCondition();
    // A heading leaves the comparison list empty, and conditionBlock recognises it by that.
    if (!condition || condition->SearchConditionType == SctNull)
        return;
    for (TOperateType t : kzOperateTypes(condition->SearchConditionType))
        Operate->addItem(kzOperateText(t));
    Operate->setCurrentIndex(0);
    switch (condition->SearchConditionType) {
    case SctMemo:
    case SctString: showEditor(FieldValue_Edit); break;
    case SctDate:
        showEditor(FieldValue_Date);
        FieldValue_DateReg->setVisible(m_dateCustom);
        // The flag is read here only, so a call to setDateCustom shows its effect the next time a
        // date field is prepared.
        FieldValue_Date->resize(m_dateCustom ? kDateWidth : kEditorWidth, kEditorHeight);
        break;
    case SctSelect:
        // The window fills SearchFieldSelectList inside this signal, and the next line reads it,
        // so the slot must be connected directly, not queued.
        Q_EMIT OnChangeConditionSelect(this);
        FieldValue_Select->addItems(condition->SearchFieldSelectList);
        // Filling the empty list selected its first entry; undone so that the value starts blank.
        FieldValue_Select->setCurrentIndex(-1);
        FieldValue_Select->setEditText(QString());
        showEditor(FieldValue_Select);
        break;
    case SctBoolean:
        FieldValue_Check->setText(condition->SearchFieldCaption);
        showEditor(FieldValue_Check);
        break;
    case SctImageState: showEditor(FieldValue_ImageState); break;
    case SctImageColor: showEditor(FieldValue_ImageColor); break;
    case SctNumber: showEditor(FieldValue_Number); break;
    case SctNull: break;
    }
}

// Typing or picking a date drops the period: the date is the condition.
void TKzSearchPanel::dateChanged()
{
    if (Changing)
        return;
    const KzScopedFlag changing(Changing);
    FieldValue_DateReg->setCurrentIndex(0);
}

// A period is a range between its first and last day: the typed date goes
// and the comparison is "equal".
void TKzSearchPanel::periodChanged()
{
    if (Changing)
        return;
    // Without the flag, a date change signalled by clearDate would reach dateChanged, which sets
    // the period straight back to 0.
    const KzScopedFlag changing(Changing);
    FieldValue_Date->clearDate();
    setOperateType(OtAmount);
}

void TKzSearchPanel::operateChanged()
{
    if (Changing)
        return;
    const KzScopedFlag changing(Changing);
    // A period is matched as a whole range, which only the equal comparison expresses, so any
    // other comparison drops it.
    if (OperateType() != OtAmount)
        FieldValue_DateReg->setCurrentIndex(0);
}

QString TKzSearchPanel::SearchFieldName() const
{
    TSearchCondition *condition = GetCurrentSearchCondition();
    if (!condition)
        return QString();
    return kzSearchFieldExpression(condition->SearchFieldName, condition->SearchConditionType, IsAccess);
}

void TKzSearchPanel::setSearchFieldName(const QString &value)
{
    const QString column = kzSearchFieldColumn(value, IsAccess);
    for (int i = 0; i < FieldName->count(); ++i) {
        const int at = FieldName->itemData(i).toInt();
        const TSearchCondition *c = at >= 0 && at < m_conditions.size() ? m_conditions.at(at).data() : nullptr;
        // Headings are passed over and the first matching column wins; with no match the panel
        // stays as it was.
        if (c && c->SearchConditionType != SctNull && c->SearchFieldName == column) {
            // setCurrentIndex emits nothing when the row is already current, so the reset is
            // called directly. Either way the caller gets a freshly prepared row.
            if (FieldName->currentIndex() == i)
                PrepareCondition();
            else
                FieldName->setCurrentIndex(i);
            return;
        }
    }
}

TOperateType TKzSearchPanel::OperateType() const
{
    return kzOperateTypeOfText(Operate->currentText());
}

void TKzSearchPanel::setOperateType(TOperateType value)
{
    // findText gives -1 for a comparison the field does not offer, which leaves none selected.
    Operate->setCurrentIndex(Operate->findText(kzOperateText(value)));
}

QString TKzSearchPanel::SearchFieldValue() const
{
    TSearchCondition *condition = GetCurrentSearchCondition();
    if (!condition)
        return QString();
    switch (condition->SearchConditionType) {
    case SctMemo:
    case SctString: return FieldValue_Edit->text();
    case SctDate:
        return FieldValue_Date->text().isEmpty() || FieldValue_Date->isNull()
            ? QString()
            : kzSearchDateValue(FieldValue_Date->date(), IsAccess);
    case SctSelect: return FieldValue_Select->currentText();
    case SctBoolean: return FieldValue_Check->isChecked() ? QStringLiteral("True") : QStringLiteral("False");
    // The row number is the value, so no choice reads as "-1", whereas a colour without a choice
    // reads as an empty text.
    case SctImageState: return QString::number(FieldValue_ImageState->currentIndex());
    case SctImageColor:
        return FieldValue_ImageColor->currentIndex() < 0 ? QString() : FieldValue_ImageColor->currentData().toString();
    case SctNumber: return kzSearchNumberValue(FieldValue_Number->text());
    case SctNull: break;
    }
    return QString();
}

void TKzSearchPanel::setSearchFieldValue(const QString &value)
{
    TSearchCondition *condition = GetCurrentSearchCondition();
    if (!condition)
        return;
    switch (condition->SearchConditionType) {
    case SctDate: {
        if (value.isEmpty())
            return;
        const QDate day = kzSearchDateOfValue(value, IsAccess);
        if (day.isValid())
            FieldValue_Date->setDate(day); // an unreadable stored date is passed over
        return;
    }
    case SctSelect: FieldValue_Select->setEditText(value); return;
    case SctBoolean: FieldValue_Check->setChecked(value == QLatin1String("True")); return;
    case SctImageState: {
        bool ok = false;
        const int index = value.toInt(&ok);
        // "2" selects the third state; a text that is no number, or an index past the end, clears
        // the choice. "-1" from SearchFieldValue also comes back as no choice.
        FieldValue_ImageState->setCurrentIndex(ok && index < FieldValue_ImageState->count() ? index : -1);
        return;
    }
    case SctImageColor: {
        const int at = FieldValue_ImageColor->findData(value.toInt());
        // A colour that is not in the list leaves the current choice in place.
        if (at >= 0)
            FieldValue_ImageColor->setCurrentIndex(at);
        return;
    }
    case SctNumber: FieldValue_Number->setText(kzSearchNumberText(value)); return;
    case SctMemo:
    case SctString: FieldValue_Edit->setText(value); return;
    case SctNull: return;
    }
}

QString TKzSearchPanel::GetStartDate(const QDate &reference) const
{
    QString start, end;
    return kzSearchPeriodValues(periodIndex(), reference, IsAccess, &start, &end) ? start : QString();
}

QString TKzSearchPanel::GetEndDate(const QDate &reference) const
{
    QString start, end;
    return kzSearchPeriodValues(periodIndex(), reference, IsAccess, &start, &end) ? end : QString();
}

int TKzSearchPanel::periodIndex() const
{
    return FieldValue_DateReg->currentIndex();
}

void TKzSearchPanel::setPeriodIndex(int index)
{
    // Works like a pick by the user: a changed index runs periodChanged, which clears the date and
    // sets the comparison to equal.
    FieldValue_DateReg->setCurrentIndex(index);
}

KzSearchTemplateBlock TKzSearchPanel::conditionBlock() const
{
    TSearchCondition *condition = GetCurrentSearchCondition();
    const TSearchConditionType type = condition ? condition->SearchConditionType : SctNull;
    KzSearchTemplateBlock block;
    // a heading offers no comparison: it is stored as "like"
    block.operate = QString::number(Operate->count() == 0 ? int(OtLike) : int(OperateType()));
    block.field = SearchFieldName();
    // The kind is tested too because the period list keeps its index while another field is shown.
    // Period 3 is stored as the marker followed by "3", not as dates, so a stored template stays
    // relative to the day it is used.
    if (type == SctDate && m_dateCustom && periodIndex() > 0)
        block.value = QLatin1String(kzSearchTemplateRelativeDate) + QString::number(periodIndex());
    else
        block.value = SearchFieldValue();
    block.type = QString::number(int(type));
    return block;
}
