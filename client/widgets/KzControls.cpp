/*
 * Implements the control family on top of the Qt widgets. The data-aware members share one mixin
 * that owns the link between widget and field, while the detail combo works on two datasets
 * directly. Several classes have to tell their own changes from the user's: the combo disconnects
 * its handler while filling, and the currency editor raises a flag while it swaps plain and
 * formatted text. The list view and the radio group turn clicks into a sort or an index and then
 * raise one signal.
 */
#include "client/widgets/KzControls.h"

#include <QAction>
#include <QButtonGroup>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPainter>
#include <QRadioButton>
#include <QStyleOptionButton>
#include <QStylePainter>
#include <QVBoxLayout>

#include <algorithm>

#include "client/core/KzUiText.h"
#include "client/widgets/KzFieldBinding.h"
#include "common/dataset/KzDataSet.h"
#include "common/dataset/KzField.h"

// ---- KzDataAware

void KzDataAware::setDataBinding(KzDataSource *source, const QString &fieldName)
{
    // The old binding goes first, so two never serve the control at once. The pointer turns null
    // by itself, which is the unbound state when no source is given; the field name is recorded
    // even then.
    delete m_binding.data();
    m_dataField = fieldName;
    if (source)
        m_binding = new KzFieldBinding(m_self, source, fieldName);
}

// ---- TKzComboBox

TKzComboBox::TKzComboBox(QWidget *parent) : QComboBox(parent)
{
}

// Qt gives the line edit a fresh completer each time the box becomes editable, so it is removed
// after the base call, when the line edit exists. The base method is not virtual: a call through a
// QComboBox pointer bypasses this and keeps the completer.
void TKzComboBox::setEditable(bool editable)
{
    QComboBox::setEditable(editable);
    if (editable)
        setCompleter(nullptr);
}

void TKzComboBox::keyPressEvent(QKeyEvent *event)
{
    // A closed, non-editable combo would jump to the item starting with the
    // typed letters.
    if (!isEditable() && !event->text().isEmpty() && event->text().at(0).isPrint()) {
        // An ignored key goes on to the parent widget. The space counts as printable and is
        // refused too; arrow keys carry no text and Enter's is a control character, so those still
        // reach the combo.
        event->ignore();
        return;
    }
    QComboBox::keyPressEvent(event);
}

// ---- TKzCheckBox

TKzCheckBox::TKzCheckBox(QWidget *parent) : QCheckBox(parent)
{
    setAutoFillBackground(false);
    setAttribute(Qt::WA_NoSystemBackground);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Without this flag in the policy a layout would not ask heightForWidth, and a wrapped caption
    // would be cut off.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

TKzCheckBox::TKzCheckBox(const QString &text, QWidget *parent) : TKzCheckBox(parent)
{
    setText(text);
}

QRect TKzCheckBox::indicatorRect() const
{
    const int w = style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, this);
    const int h = style()->pixelMetric(QStyle::PM_IndicatorHeight, nullptr, this);
    // Level with the first line of the caption.
    const int lineHeight = fontMetrics().height();
    // With a 16 pixel line and a 13 pixel box the top is (16 - 13) / 2 + 1 = 2; a box taller than
    // the line starts at 1.
    return QRect(1, qMax(0, (lineHeight - h) / 2) + 1, w, h);
}

// Measures the wrapped caption for a given widget width. With a 13 pixel box and a spacing of 6
// the text starts at 20, so a width of 200 leaves 179 for it. The height of 10000 is only room to
// wrap into; the result carries the height really used. Painting and heightForWidth both rely on
// this, so the reserved and the drawn height agree.
QRect TKzCheckBox::textRect(int width) const
{
    const int left = indicatorRect().right() + 1 + style()->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, nullptr, this);
    const QRect bounds(left, 1, qMax(1, width - left - 1), 10000);
    const QRect used = fontMetrics().boundingRect(bounds, Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, text());
    return QRect(left, 1, bounds.width(), used.height());
}

QSize TKzCheckBox::sizeHint() const
{
    // One line when there is room; the layout narrows it through heightForWidth.
    const QRect indicator = indicatorRect();
    const int left = indicator.right() + 1 + style()->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, nullptr, this);
    const int textWidth = fontMetrics().horizontalAdvance(text());
    return QSize(left + textWidth + 2, qMax(indicator.bottom() + 2, fontMetrics().height() + 2));
}

// Room for the box and about two characters, so a layout may squeeze the caption far below its
// one-line width.
QSize TKzCheckBox::minimumSizeHint() const
{
    const QRect indicator = indicatorRect();
    return QSize(indicator.right() + 2 + fontMetrics().averageCharWidth() * 2,
                 qMax(indicator.bottom() + 2, fontMetrics().height() + 2));
}

int TKzCheckBox::heightForWidth(int width) const
{
    return qMax(indicatorRect().bottom() + 2, textRect(width).height() + 2);
}

void TKzCheckBox::paintEvent(QPaintEvent *)
{
    QStylePainter p(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    // Only the box is drawn through the style; the caption is drawn below with word wrap.
    option.text.clear();
    option.rect = indicatorRect();
    p.drawPrimitive(QStyle::PE_IndicatorCheckBox, option);
    const QRect text = textRect(width());
    p.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
    p.drawText(text, Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop | Qt::TextShowMnemonic, this->text());
    if (hasFocus()) {
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        focus.rect = text.adjusted(-1, 0, 1, 0);
        p.drawPrimitive(QStyle::PE_FrameFocusRect, focus);
    }
}

// A click anywhere in the widget toggles it, including on the lower lines of a wrapped caption.
bool TKzCheckBox::hitButton(const QPoint &pos) const
{
    return rect().contains(pos);
}

// ---- TKzDBCheckBox

TKzDBCheckBox::TKzDBCheckBox(QWidget *parent) : TKzCheckBox(parent), KzDataAware(this)
{
    setTristate(false);
}

// ---- TKzLabel

TKzLabel::TKzLabel(QWidget *parent) : QLabel(parent)
{
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setAutoFillBackground(false);
}

TKzLabel::TKzLabel(const QString &text, QWidget *parent) : TKzLabel(parent)
{
    setText(text);
}

// ---- TKzTreeView

TKzTreeView::TKzTreeView(QWidget *parent) : QTreeWidget(parent)
{
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setHeaderHidden(true);
}

// The current item can be unselected, and such a node is not one the user acts on.
QTreeWidgetItem *TKzTreeView::selectedNode() const
{
    QTreeWidgetItem *node = currentItem();
    return node && node->isSelected() ? node : nullptr;
}

void TKzTreeView::mousePressEvent(QMouseEvent *event)
{
    QTreeWidget::mousePressEvent(event);
    if (event->button() != Qt::RightButton)
        return;
    if (QTreeWidgetItem *node = itemAt(event->position().toPoint())) {
        // A right press on empty space leaves the current node alone and sends no SelectItem.
        setCurrentItem(node);
        Q_EMIT SelectItem(node);
    }
}

void TKzTreeView::mouseReleaseEvent(QMouseEvent *event)
{
    QTreeWidget::mouseReleaseEvent(event);
    if (event->button() != Qt::LeftButton)
        return;
    if (QTreeWidgetItem *node = selectedNode())
        Q_EMIT SelectItem(node);
    // Sent for every left release, even when no node is selected and SelectItem was left out.
    Q_EMIT Click();
}

void TKzTreeView::keyReleaseEvent(QKeyEvent *event)
{
    QTreeWidget::keyReleaseEvent(event);
    switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Up:
    case Qt::Key_Right:
    case Qt::Key_Down:
        if (QTreeWidgetItem *node = selectedNode())
            Q_EMIT SelectItem(node);
        break;
    default: break;
    }
    Q_EMIT KeyUp(event->key(), event->modifiers());
}

// ---- TKzDBComboBox

TKzDBComboBox::TKzDBComboBox(QWidget *parent) : QComboBox(parent)
{
}

// Scans from the first row with the controls disabled, so attached views do not follow the scan.
// The field reference reads whichever row is current. On a hit the dataset stays on the found row,
// and both callers then read its other fields from there.
bool TKzDBComboBox::locateDetail(const QString &fieldName, const QString &text)
{
    KzDataSet *detail = FDetailDataSet;
    const int kept = detail->RecNo();
    const KzField &field = detail->FieldByName(fieldName);
    detail->DisableControls();
    bool found = false;
    for (detail->First(); !detail->Eof(); detail->Next()) {
        if (field.AsString() == text) {
            found = true;
            break;
        }
    }
    if (!found && kept > 0)
        detail->setRecNo(kept);
    detail->EnableControls();
    return found;
}

void TKzDBComboBox::Init(KzDataSet *MasterDataSet, KzDataSet *DetailDataSet, const QString &MasterField,
                         const QString &DetailField, const QString &DisplayField)
{
    // Clearing, filling and selecting below all change the text; with the handler connected they
    // would raise OnChange and could write into the master. Disconnecting also keeps a repeated
    // Init from connecting twice.
    disconnect(this, &QComboBox::currentTextChanged, this, &TKzDBComboBox::textChangedHandler);
    FActive = false;
    FMasterDataSet = MasterDataSet;
    FDetailDataSet = DetailDataSet;
    FMasterField = MasterField;
    FDetailField = DetailField;
    FDisplayField = DisplayField;

    clear();
    QStringList texts;
    {
        const int kept = DetailDataSet->RecNo();
        const KzField &display = DetailDataSet->FieldByName(DisplayField);
        DetailDataSet->DisableControls();
        for (DetailDataSet->First(); !DetailDataSet->Eof(); DetailDataSet->Next())
            texts.append(display.AsString());
        if (kept > 0)
            DetailDataSet->setRecNo(kept);
        DetailDataSet->EnableControls();
    }
    addItems(texts);

    // Filling an empty combo makes its first item current, so the index is set explicitly in both
    // cases, to -1 when the master's value has no detail row.
    const QString masterValue = MasterDataSet->FieldByName(MasterField).AsString();
    if (locateDetail(DetailField, masterValue)) {
        const QString shown = DetailDataSet->FieldByName(DisplayField).AsString();
        setCurrentIndex(findText(shown, Qt::MatchExactly | Qt::MatchCaseSensitive));
    } else {
        setCurrentIndex(-1);
    }
    FActive = true;
    connect(this, &QComboBox::currentTextChanged, this, &TKzDBComboBox::textChangedHandler);
}

// Goes from the shown text to the detail row and from there to the key: if the row shows "North"
// and has key "7", choosing "North" writes "7" to the master field. When several rows share a
// text, the first one supplies the key.
void TKzDBComboBox::textChangedHandler(const QString &text)
{
    Q_EMIT OnChange();
    if (!FActive || !FMasterDataSet || !FDetailDataSet)
        return;
    if (!locateDetail(FDisplayField, text))
        return;
    const QString key = FDetailDataSet->FieldByName(FDetailField).AsString();
    const QString shown = FDetailDataSet->FieldByName(FDisplayField).AsString();
    // A record already being inserted or edited is written to as it is. Nothing is posted here, so
    // the change stays pending in the master.
    if (FMasterDataSet->State() == KzDataSetState::Browse)
        FMasterDataSet->Edit();
    FMasterDataSet->FieldByName(FMasterField).setAsString(key);
    if (KzField *display = FMasterDataSet->FindField(FDisplayField))
        display->setAsString(shown);
}

// ---- TKzButtonEdit

namespace {

QIcon ellipsisIcon()
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x40, 0x40, 0x40));
    // Dot centres fall at 3.5, 8 and 12.5, which spreads them evenly over the 16 pixel icon.
    for (int i = 0; i < 3; ++i)
        p.drawEllipse(QPointF(3.5 + i * 4.5, 11.5), 1.4, 1.4);
    return QIcon(pixmap);
}

} // namespace

TKzButtonEdit::TKzButtonEdit(QWidget *parent) : QLineEdit(parent)
{
    setCompleter(nullptr);
    QAction *button = addAction(ellipsisIcon(), QLineEdit::TrailingPosition);
    button->setObjectName(QStringLiteral("ButtonEditButton"));
    connect(button, &QAction::triggered, this, &TKzButtonEdit::ButtonClick);
}

TKzDBButtonEdit::TKzDBButtonEdit(QWidget *parent) : TKzButtonEdit(parent), KzDataAware(this)
{
}

// ---- TKzListView

TKzListView::TKzListView(QWidget *parent) : QTreeWidget(parent)
{
    setRootIsDecorated(false);
    setUniformRowHeights(true);
    setSortingEnabled(false);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Qt's own sorting is off, so the header has to be made clickable for sectionClicked to
    // arrive.
    header()->setSectionsClickable(true);
    header()->setSortIndicatorShown(false);
}

void TKzListView::setAutoSort(bool on)
{
    FAutoSort = on;
    // Dropping the earlier connection first matters when this is switched on twice: two
    // connections would run ColumnClick twice per click and flip the order straight back.
    disconnect(m_clickConnection);
    if (on)
        m_clickConnection = connect(header(), &QHeaderView::sectionClicked, this, &TKzListView::ColumnClick);
}

void TKzListView::ColumnClick(int column)
{
    // The starting state is column 0 with descending order, so a first click on column 0 takes
    // this branch and still ends up ascending.
    if (column == FColumnToSort) {
        FAscSort = !FAscSort;
    } else {
        FColumnToSort = column;
        FAscSort = true;
    }
    sortItemsNow();
    Q_EMIT OnSorted(FAscSort);
}

// Takes all rows out, sorts them and puts them back. Equal rows keep their order in both
// directions, because descending swaps the operands instead of negating the result, which would
// break the ordering the sort requires. The comparison is textual, so "10" comes before "9".
void TKzListView::sortItemsNow()
{
    const int column = FColumnToSort;
    const bool ascending = FAscSort;
    QList<QTreeWidgetItem *> items;
    while (topLevelItemCount() > 0)
        items.append(takeTopLevelItem(0));
    std::stable_sort(items.begin(), items.end(), [column, ascending](QTreeWidgetItem *a, QTreeWidgetItem *b) {
        if (!ascending)
            std::swap(a, b);
        return QString::compare(a->text(column), b->text(column), Qt::CaseInsensitive) < 0;
    });
    addTopLevelItems(items);
    header()->setSortIndicator(column, ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
    header()->setSortIndicatorShown(true);
}

void TKzListView::Clear()
{
    clear();
    if (FAutoSort)
        header()->setSortIndicatorShown(false);
}

bool TKzListView::Sorted() const
{
    return header()->isSortIndicatorShown();
}

// ---- TKzDBCurrencyEdit

TKzDBCurrencyEdit::TKzDBCurrencyEdit(QWidget *parent) : QLineEdit(parent), KzDataAware(this)
{
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Every text that is not the editor's own formatting is the value: the
    // binding's, or the user's.
    connect(this, &QLineEdit::textChanged, this, [this](const QString &text) {
        if (m_showing)
            return;
        // A text set from code clears the modified flag, so a value arriving while the box is not
        // focused is formatted at once.
        m_valueText = text;
        // Keys that reach the box while another window holds the focus (a
        // scripted run) keep their plain text until the box is left, so the
        // next key and the binding see the typed value, not its formatting.
        if (!hasFocus() && !isModified())
            showFormatted();
    });
    // Queued: whoever reacts to the box being left reads it as typed first.
    connect(
        this, &QLineEdit::editingFinished, this,
        [this] {
            // Enter also raises editingFinished while the box keeps the focus, and the plain text
            // has to stay then.
            if (!hasFocus())
                showFormatted();
        },
        Qt::QueuedConnection);
}

QString TKzDBCurrencyEdit::decimalsRefusal(const QString &typed) const
{
    // The currency sign and thousands separators a user may type along do
    // not count.
    QString text = typed.trimmed();
    // "$1,234.567" becomes "1234.567".
    text.removeIf([](QChar c) { return !c.isDigit() && c != u'.' && c != u'-'; });
    const qsizetype point = text.indexOf(u'.');
    if (!RefusesExtraDecimals || point < 0 || DecimalPlaces < 0)
        return QString();
    // Counts digits up to the next non-digit, trailing zeros included: with two places "1234.567"
    // has three and is refused, "1.500" as well, while "1.50" passes.
    int decimals = 0;
    for (qsizetype i = point + 1; i < text.size() && text[i].isDigit(); ++i)
        ++decimals;
    if (decimals <= DecimalPlaces)
        return QString();
    return kzUiText(QStringLiteral("KzCurrencyEdit_TooManyDecimals")).arg(typed.trimmed()).arg(DecimalPlaces);
}

void TKzDBCurrencyEdit::showPlain(const QString &text)
{
    // setText raises textChanged before it returns; without the flag a formatted "1,234.50" would
    // replace the stored value.
    m_showing = true;
    setText(text);
    m_showing = false;
}

void TKzDBCurrencyEdit::showFormatted()
{
    const KzFormHost &host = kzFormHost();
    bool ok = false;
    // Only a plain number converts, with a point for decimals and no thousands separators.
    // Anything else, such as a half-typed "-", is shown as it stands, as is every value when there
    // is no formatter or no display format.
    const double value = m_valueText.trimmed().toDouble(&ok);
    if (!ok || !host.formatMoney || DisplayFormat.isEmpty()) {
        showPlain(m_valueText);
        return;
    }
    showPlain(host.formatMoney(value, DisplayFormat));
}

void TKzDBCurrencyEdit::focusInEvent(QFocusEvent *event)
{
    // Done before the base call, which may select the whole text on a Tab; setting the text
    // afterwards would lose that selection.
    showPlain(m_valueText);
    QLineEdit::focusInEvent(event);
}

void TKzDBCurrencyEdit::focusOutEvent(QFocusEvent *event)
{
    // The base call raises editingFinished, and its listeners must still find the typed text, so
    // formatting follows it.
    QLineEdit::focusOutEvent(event);
    showFormatted();
}

void TKzDBCurrencyEdit::ApplyMoneyFormat(int decimals, const QString &editFormat, const QString &displayFormat)
{
    // The decision reads the bound field's name, so the binding has to be set before this call for
    // the name to count.
    if (kzKeepsDesignMoneyFormat(DisplayFormat, DataField()))
        return;
    DecimalPlaces = decimals;
    EditFormat = editFormat;
    DisplayFormat = displayFormat;
    // A focused box keeps its plain text; the new format shows once it is left.
    if (!hasFocus())
        showFormatted();
}

// ---- TKzRadioGroup

TKzRadioGroup::TKzRadioGroup(QWidget *parent) : QGroupBox(parent), m_group(new QButtonGroup(this))
{
    new QVBoxLayout(this);
    connect(m_group, &QButtonGroup::idToggled, this, [this](int, bool on) {
        // Moving the choice toggles two buttons, the old one off and the new one on; reacting only
        // to the latter gives one OnChange per move. Clearing the choice gives none.
        if (on)
            Q_EMIT OnChange();
    });
}

void TKzRadioGroup::setItems(const QStringList &items)
{
    // The loop runs over a copy of the button list, so removing from the group is fine here. The
    // old choice goes with its button, and ItemIndex is -1 afterwards.
    for (QAbstractButton *b : m_group->buttons()) {
        m_group->removeButton(b);
        delete b;
    }
    for (int i = 0; i < items.size(); ++i) {
        auto *button = new QRadioButton(items.at(i), this);
        // The id is the position in the list, which is what makes checkedId usable as the item
        // index.
        m_group->addButton(button, i);
        layout()->addWidget(button);
    }
}

QStringList TKzRadioGroup::Items() const
{
    QStringList items;
    for (QAbstractButton *b : m_group->buttons())
        items.append(b->text());
    return items;
}

int TKzRadioGroup::ItemIndex() const
{
    return m_group->checkedId();
}

void TKzRadioGroup::setItemIndex(int index)
{
    if (QAbstractButton *b = m_group->button(index)) {
        b->setChecked(true);
    } else if (QAbstractButton *checked = m_group->checkedButton()) {
        // An exclusive group does not let its checked button be unchecked, so exclusivity is
        // lifted for that one step. Any index without a button, such as -1 or one past the end,
        // clears the choice this way.
        m_group->setExclusive(false);
        checked->setChecked(false);
        m_group->setExclusive(true);
    }
}
