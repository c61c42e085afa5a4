/*
 * Builds the working pieces of a data grid: the header with sort marks and filter buttons, the
 * summary footer, the record navigator, a filter dialog, and the delegate that edits and paints
 * cells. Header, footer and delegate read their columns from a KzGridModel; the header emits
 * signals and leaves the sorting and filtering to its listeners, while the navigator acts on the
 * data set directly and reports errors through the grid. For an edit, createEditor, setEditorData
 * and setModelData run in that order, and each picks the widget type from the column's editor
 * value, so the three must agree. setModelData compares the result with the stored value first and
 * skips the write when nothing changed.
 */
#include "client/widgets/KzGridParts.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QRegularExpressionValidator>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "client/core/DM_Root.h"
#include "client/core/KzDataSource.h"
#include "client/widgets/KzCopyGuard.h"
#include "client/widgets/KzGrid.h"
#include "client/widgets/KzMoneyFormat.h"
#include "common/dataset/KzFieldValue.h"
#include "common/types/KzError.h"
#include "common/types/KzMoney.h"
#include "common/types/KzVariant.h"

// ------------------------------------------------------------------ header

KzGridHeader::KzGridHeader(KzGridModel *model, QWidget *parent) : QHeaderView(Qt::Horizontal, parent), m_model(model)
{
    setSectionsMovable(true);
    setSectionsClickable(true);
    setHighlightSections(false);
    // Qt's own indicator stays off because paintSection draws the marks from the model's columns,
    // which can mark several sections at once.
    setSortIndicatorShown(false);
}

void KzGridHeader::setButtonsShown(bool shown)
{
    m_buttonsShown = shown;
    // A header view paints its sections on the viewport, so the viewport has to be updated rather
    // than the header itself.
    viewport()->update();
}

// The range test comes before column() because callers pass what logicalIndexAt returns, which is
// -1 where there is no section.
bool KzGridHeader::hasButton(int logicalIndex) const
{
    return m_buttonsShown && logicalIndex >= 0 && logicalIndex < m_model->columnCount()
        && m_model->column(logicalIndex).filterDropDown;
}

// Measures a section through a cache keyed by what the size depends on, not by section number.
// Columns with the same caption and font share an entry, and a renamed column gets a new key
// without any clearing.
QSize KzGridHeader::sectionSizeFromContents(int logicalIndex) const
{
    if (!model())
        return QHeaderView::sectionSizeFromContents(logicalIndex);
    const QVariant text = model()->headerData(logicalIndex, orientation(), Qt::DisplayRole);
    const QVariant font = model()->headerData(logicalIndex, orientation(), Qt::FontRole);
    const QVariant icon = model()->headerData(logicalIndex, orientation(), Qt::DecorationRole);
    // What the measure depends on besides the widget's own font and style,
    // which clear the cache when they change.
    const QString key = text.toString() + QChar(0) + (font.isValid() ? font.value<QFont>().key() : QString()) + QChar(0)
        + QString::number(icon.isValid()) + QString::number(isSortIndicatorShown())
        + QString::number(sortIndicatorSection() == logicalIndex);
    // The zero characters in the key keep caption and font apart, so that the end of one cannot be
    // read as the start of the other. Of the icon, just its presence counts.
    const auto known = m_sectionSizes.constFind(key);
    if (known != m_sectionSizes.constEnd())
        return *known;
    const QSize size = QHeaderView::sectionSizeFromContents(logicalIndex);
    m_sectionSizes.insert(key, size);
    return size;
}

void KzGridHeader::changeEvent(QEvent *event)
{
    // The cache is emptied before the base class handles the event, so that sizes it asks for in
    // response are measured with the new font or style.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        m_sectionSizes.clear();
    QHeaderView::changeEvent(event);
}

// Tells whether pos lies on a section's filter button. When the section has a button, logical is
// filled in even if the result is false, so a caller should use it after a true result.
bool KzGridHeader::onButton(const QPoint &pos, int *logical) const
{
    const int l = logicalIndexAt(pos);
    if (!hasButton(l))
        return false;
    const int right = sectionViewportPosition(l) + sectionSize(l);
    if (logical)
        *logical = l;
    // The area starts at the left edge of the button drawn in paintSection and runs on to the
    // section's edge. For a section 100 wide at x = 0, the button is painted from 98 -
    // kButtonWidth to 97, and hits count from 98 - kButtonWidth to 99. Change both places
    // together.
    return pos.x() >= right - kButtonWidth - 2 && pos.x() < right;
}

// The base class draws background and caption first, then the sort mark and filter arrow go on
// top. The save and restore around the base call keep its pen and font changes out of the later
// drawing.
void KzGridHeader::paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const
{
    painter->save();
    QHeaderView::paintSection(painter, rect.adjusted(0, 0, 0, 0), logicalIndex);
    painter->restore();
    if (logicalIndex < 0 || logicalIndex >= m_model->columnCount())
        return;
    const KzGridColumn &c = m_model->column(logicalIndex);
    painter->save();
    // Sort mark (number when several columns sort) and the filter button.
    if (c.sortIndex >= 0 || c.groupIndex >= 0) {
        const QString mark = c.descending ? QStringLiteral("▼") : QStringLiteral("▲");
        QFont f = painter->font();
        f.setPointSizeF(f.pointSizeF() * 0.7);
        painter->setFont(f);
        painter->setPen(palette().color(QPalette::ButtonText));
        // The mark takes the slot to the left of the filter button, so the two do not overlap. The
        // slot stays the same on a section without a button.
        painter->drawText(QRect(rect.right() - kButtonWidth * 2 - 2, rect.top(), kButtonWidth, rect.height()),
                          Qt::AlignCenter, mark);
    }
    if (!hasButton(logicalIndex)) {
        painter->restore();
        return;
    }
    const QRect button(rect.right() - kButtonWidth - 1, rect.top() + 2, kButtonWidth, rect.height() - 4);
    // A column with an active filter gets a blue arrow, which tells it from columns that merely
    // offer a filter.
    const bool active = m_model->columnFilter(logicalIndex).active();
    painter->setPen(active ? QColor(0, 90, 200) : palette().color(QPalette::Mid));
    painter->setBrush(active ? QColor(0, 90, 200) : palette().color(QPalette::ButtonText));
    const QPoint c0 = button.center();
    const QPolygon arrow({QPoint(c0.x() - 4, c0.y() - 2), QPoint(c0.x() + 4, c0.y() - 2), QPoint(c0.x(), c0.y() + 3)});
    painter->drawPolygon(arrow);
    painter->restore();
}

void KzGridHeader::mousePressEvent(QMouseEvent *event)
{
    int logical = -1;
    // A press on the filter button is not passed to the base class, so it starts no section move
    // or resize. It also leaves m_pressed alone, so it does not prepare a sort click.
    if (event->button() == Qt::LeftButton && onButton(event->position().toPoint(), &logical)) {
        Q_EMIT filterButtonClicked(logical);
        return;
    }
    m_pressPos = event->position().toPoint();
    // Remembered for mouseReleaseEvent, which accepts a click when the release lands on the same
    // section near the same point.
    m_pressed = logicalIndexAt(m_pressPos);
    QHeaderView::mousePressEvent(event);
}

void KzGridHeader::mouseReleaseEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    const int logical = logicalIndexAt(pos);
    // A sort click has to be told from the other uses of the mouse: a move of startDragDistance or
    // more is a section drag, and a split cursor means the mouse is on a resize handle. This is
    // worked out before the base class handles the release, since that can end a move or resize
    // and change what lies under the mouse.
    const bool click = event->button() == Qt::LeftButton && logical >= 0 && logical == m_pressed
        && (pos - m_pressPos).manhattanLength() < QApplication::startDragDistance()
        && cursor().shape() != Qt::SplitHCursor;
    QHeaderView::mouseReleaseEvent(event);
    m_pressed = -1;
    // The second argument tells the listener whether Shift was held. The signal comes last, after
    // the base class and m_pressed are done with this click, so a listener may rearrange the
    // header.
    if (click)
        Q_EMIT sortClicked(logical, event->modifiers().testFlag(Qt::ShiftModifier));
}

// ------------------------------------------------------------------ footer

KzGridFooter::KzGridFooter(KzGridModel *model, QHeaderView *header, QWidget *parent)
    : QWidget(parent), m_model(model), m_header(header)
{
    // The footer has no columns of its own: it takes widths and positions from the header while
    // painting, so a resized or moved section needs just a repaint.
    connect(model, &KzGridModel::summariesChanged, this, qOverload<>(&QWidget::update));
    connect(header, &QHeaderView::sectionResized, this, qOverload<>(&QWidget::update));
    connect(header, &QHeaderView::sectionMoved, this, qOverload<>(&QWidget::update));
    connect(header, &QHeaderView::geometriesChanged, this, qOverload<>(&QWidget::update));
    setAutoFillBackground(true);
}

QSize KzGridFooter::sizeHint() const
{
    return {100, fontMetrics().height() + 8};
}

void KzGridFooter::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), palette().color(QPalette::Button));
    p.setPen(palette().color(QPalette::Mid));
    p.drawLine(rect().topLeft(), rect().topRight());
    p.setPen(palette().color(QPalette::ButtonText));
    // Shifts header positions into footer coordinates. With the header at x = 25 and the footer at
    // x = 5 in the parent, the offset is 20, so a section at 100 that is 80 wide starts at 120
    // here and its text gets 123 to 196. mapTo requires the footer's parent to be an ancestor of
    // the header.
    const int offset = m_header->mapTo(parentWidget(), QPoint(0, 0)).x() - x();
    // Runs over logical indexes; sectionViewportPosition accounts for moved sections and
    // scrolling, so the painting order does not matter.
    for (int c = 0; c < m_model->columnCount(); ++c) {
        if (m_header->isSectionHidden(c) || m_model->column(c).footerSummary == KzSummaryKind::None)
            continue;
        const int x = offset + m_header->sectionViewportPosition(c);
        const QRect cell(x + 3, 1, m_header->sectionSize(c) - 6, height() - 2);
        // Columns scrolled out on either side are skipped before their text is fetched and elided.
        if (cell.right() < 0 || cell.left() > width())
            continue;
        p.drawText(cell, Qt::AlignRight | Qt::AlignVCenter,
                   fontMetrics().elidedText(m_model->footerText(c), Qt::ElideRight, cell.width()));
    }
}

// ------------------------------------------------------------------ navigator

KzGridNavigator::KzGridNavigator(TKzGrid *grid) : QWidget(grid), m_grid(grid)
{
    // Glyphs, m_hints and the list in updateStates are all indexed by the numeric value of
    // KzNavButton. A new or reordered button has to change in all of them, and in the switch in
    // run.
    static const char *const glyphs[] = {"|◀", "◀", "▶", "▶|", "＋", "⊕", "－", "✎", "✔", "✖", "⟳"};
    m_hints = {kzUiText(QStringLiteral("KzGrid_NavFirst")),  kzUiText(QStringLiteral("KzGrid_NavPrior")),
               kzUiText(QStringLiteral("KzGrid_NavNext")),   kzUiText(QStringLiteral("KzGrid_NavLast")),
               kzUiText(QStringLiteral("KzGrid_NavInsert")), kzUiText(QStringLiteral("KzGrid_NavAppend")),
               kzUiText(QStringLiteral("KzGrid_NavDelete")), kzUiText(QStringLiteral("KzGrid_NavEdit")),
               kzUiText(QStringLiteral("KzGrid_NavPost")),   kzUiText(QStringLiteral("KzGrid_NavCancel")),
               kzUiText(QStringLiteral("KzGrid_NavRefresh"))};
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(1);
    for (size_t i = 0; i < m_buttons.size(); ++i) {
        auto *b = new QToolButton(this);
        b->setText(QString::fromUtf8(glyphs[i]));
        b->setAutoRaise(true);
        b->setToolTip(m_hints[i]);
        connect(b, &QToolButton::clicked, this, [this, i] { run(KzNavButton(i)); });
        layout->addWidget(b);
        m_buttons[i] = b;
        // Each button starts out allowed by the owner; whether it can be pressed is settled by
        // updateStates.
        m_enabled[i] = true;
    }
    layout->addStretch();
}

void KzGridNavigator::setButtonVisible(KzNavButton button, bool visible)
{
    m_buttons[size_t(button)]->setVisible(visible);
}

bool KzGridNavigator::buttonVisible(KzNavButton button) const
{
    // isHidden is asked instead of isVisible because the latter is also false while the navigator
    // or its window has not been shown yet.
    return !m_buttons[size_t(button)]->isHidden();
}

void KzGridNavigator::setButtonEnabled(KzNavButton button, bool enabled)
{
    // m_enabled keeps the owner's wish apart from the widget's state. updateStates combines it
    // with what the data set permits, so allowing a button does not light it up when its action is
    // impossible.
    m_enabled[size_t(button)] = enabled;
    updateStates();
}

bool KzGridNavigator::buttonEnabled(KzNavButton button) const
{
    return m_enabled[size_t(button)];
}

void KzGridNavigator::setHintsVisible(bool on)
{
    for (size_t i = 0; i < m_buttons.size(); ++i)
        m_buttons[i]->setToolTip(on ? m_hints[i] : QString());
}

// Enables each button if the owner allows it and the data set can do it now. In Browse state on
// the first of several rows, First and Prior are off, as are Post and Cancel. The navigator does
// not watch the data set itself, so a move or edit made elsewhere needs a call to this too.
void KzGridNavigator::updateStates()
{
    const KzDataSet *ds = m_grid->dataSet();
    // Without a data set this is false, and the conditions below stop at it before they touch ds.
    // Every button then goes off.
    const bool active = ds && ds->Active();
    // Any state of an open data set other than Browse counts as editing, so Post and Cancel are
    // offered during an insert as well as an edit.
    const bool editing = active && ds->State() != KzDataSetState::Browse;
    const bool rows = active && !ds->IsEmpty();
    const bool modifiable = active && ds->CanModify();
    const std::array<bool, size_t(KzNavButton::Count)> possible = {rows && !ds->Bof(),
                                                                   rows && !ds->Bof(),
                                                                   rows && !ds->Eof(),
                                                                   rows && !ds->Eof(),
                                                                   modifiable,
                                                                   modifiable,
                                                                   rows && modifiable,
                                                                   rows && modifiable && !editing,
                                                                   editing,
                                                                   editing,
                                                                   active};
    for (size_t i = 0; i < m_buttons.size(); ++i)
        m_buttons[i]->setEnabled(m_enabled[i] && possible[i]);
}

// Carries out a button's action. The owner's setting is tested again here, so it also holds for
// calls that do not come from a click.
void KzGridNavigator::run(KzNavButton button)
{
    if (!m_enabled[size_t(button)])
        return;
    KzDataSet *ds = m_grid->dataSet();
    // Refresh is just a signal for the grid's listeners, so it is handled before the tests that
    // need an open data set.
    if (button == KzNavButton::Refresh) {
        Q_EMIT m_grid->refreshRequested();
        return;
    }
    if (!ds || !ds->Active())
        return;
    try {
        switch (button) {
        case KzNavButton::First: ds->First(); break;
        case KzNavButton::Prior: ds->Prior(); break;
        case KzNavButton::Next: ds->Next(); break;
        case KzNavButton::Last: ds->Last(); break;
        case KzNavButton::Insert: ds->Insert(); break;
        case KzNavButton::Append: ds->Append(); break;
        case KzNavButton::Delete: ds->Delete(); break;
        case KzNavButton::Edit: ds->Edit(); break;
        case KzNavButton::Post: ds->Post(); break;
        case KzNavButton::Cancel: ds->Cancel(); break;
        default: break;
        }
    } catch (const KzError &e) {
        // run is called from a clicked slot, and Qt does not support exceptions leaving a slot, so
        // a KzError becomes a signal here.
        Q_EMIT m_grid->errorOccurred(e.message());
    }
    // Also reached after an error, since a failed action may have left the data set in another
    // state or row.
    updateStates();
}

// ------------------------------------------------------------------ filter dialog

namespace {
// The order must match the texts added to m_op in the constructor, because the combo box index is
// used directly as the index into this table.
const KzGridColumnFilter::Op kDialogOps[] = {KzGridColumnFilter::Equal,   KzGridColumnFilter::NotEqual,
                                             KzGridColumnFilter::Less,    KzGridColumnFilter::LessEqual,
                                             KzGridColumnFilter::Greater, KzGridColumnFilter::GreaterEqual,
                                             KzGridColumnFilter::Contains};
}

KzGridFilterDialog::KzGridFilterDialog(const QString &caption, const KzGridColumnFilter &current,
                                       const QStringList &values, QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(kzUiText(QStringLiteral("KzGrid_FilterCaption")));
    auto *form = new QFormLayout;
    m_op = new QComboBox(this);
    m_op->addItems({kzUiText(QStringLiteral("KzGrid_FilterEqual")), kzUiText(QStringLiteral("KzGrid_FilterNotEqual")),
                    kzUiText(QStringLiteral("KzGrid_FilterLess")), kzUiText(QStringLiteral("KzGrid_FilterLessEqual")),
                    kzUiText(QStringLiteral("KzGrid_FilterGreater")),
                    kzUiText(QStringLiteral("KzGrid_FilterGreaterEqual")),
                    kzUiText(QStringLiteral("KzGrid_FilterContains"))});
    m_value = new QComboBox(this);
    m_value->setEditable(true);
    m_value->addItems(values);
    // An operation missing from the table, such as Values, finds no match and leaves the first
    // entry, Equal, selected.
    for (int i = 0; i < int(std::size(kDialogOps)); ++i)
        if (kDialogOps[i] == current.op)
            m_op->setCurrentIndex(i);
    // A filter on a single picked value reads naturally as a comparison: the values {A} show up as
    // Equal with A. With two or more values the operand is shown instead.
    m_value->setCurrentText(current.op == KzGridColumnFilter::Values && current.values.size() == 1
                                ? *current.values.begin()
                                : current.operand);
    form->addRow(caption, m_op);
    form->addRow(QString(), m_value);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
}

// Reads the widgets whatever way the dialog was closed, so the caller has to check the result of
// exec() first.
KzGridColumnFilter KzGridFilterDialog::filter() const
{
    KzGridColumnFilter f;
    // A combo box without a selection reports -1; the bound turns that into the first operation
    // instead of reading before the table.
    f.op = kDialogOps[qBound(0, m_op->currentIndex(), int(std::size(kDialogOps)) - 1)];
    f.operand = m_value->currentText();
    return f;
}

// ------------------------------------------------------------------ editors

namespace {

// A combo box that lets its column rebuild the list as it opens.
class PopupCombo : public QComboBox
{
public:
    using QComboBox::QComboBox;
    std::function<void()> beforePopup;
    void showPopup() override
    {
        // Runs before the base class opens the list, so items changed by the hook already appear
        // in this opening.
        if (beforePopup)
            beforePopup();
        QComboBox::showPopup();
    }
};

// A line with a button on its right: the lookup button and the memo pop-up.
class ButtonEdit : public QWidget
{
public:
    explicit ButtonEdit(QWidget *parent) : QWidget(parent)
    {
        auto *layout = new QHBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        line = new QLineEdit(this);
        line->setFrame(false);
        button = new QToolButton(this);
        button->setText(QStringLiteral("…"));
        // The button takes no focus, so clicking it leaves the focus in the line.
        button->setFocusPolicy(Qt::NoFocus);
        layout->addWidget(line);
        layout->addWidget(button);
        // The view gives focus to the editor widget as a whole; the proxy hands it to the line,
        // where typing is expected.
        setFocusProxy(line);
        setAutoFillBackground(true);
    }
    QLineEdit *line;
    QToolButton *button;
};

// Stands for "no date" in the date editor, which has no empty state. setEditorData puts it in for
// null and setModelData turns it back into null, so this day itself cannot be entered as a real
// date.
const QDate kNullDate(1899, 12, 30);

// The memo pop-up: 500 x 400, with the column's maximum length.
bool editMemo(QWidget *parent, const QString &caption, int maxLength, QString *text)
{
    QDialog dialog(parent);
    dialog.setWindowTitle(caption);
    dialog.resize(500, 400);
    auto *edit = new QPlainTextEdit(&dialog);
    // Set before the length check is connected, so a stored text over the limit is shown whole and
    // is cut at the first change.
    edit->setPlainText(*text);
    // QPlainTextEdit has no length limit of its own, so the text is cut after each change. With a
    // limit of 10, a paste that makes 12 characters keeps the first 10 and puts the cursor at the
    // end. setPlainText triggers the signal again, but the text is then within the limit and the
    // nested call does nothing.
    if (maxLength > 0)
        QObject::connect(edit, &QPlainTextEdit::textChanged, edit, [edit, maxLength] {
            const QString t = edit->toPlainText();
            if (t.size() > maxLength) {
                QTextCursor cursor = edit->textCursor();
                edit->setPlainText(t.left(maxLength));
                cursor.setPosition(maxLength);
                edit->setTextCursor(cursor);
            }
        });
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    auto *layout = new QVBoxLayout(&dialog);
    layout->addWidget(edit);
    layout->addWidget(buttons);
    // On Cancel the caller's text stays as it was.
    if (dialog.exec() != QDialog::Accepted)
        return false;
    *text = edit->toPlainText();
    return true;
}

// The longest text a cell takes: the column's own limit, else a text
// field's size.
int editLength(const KzGridColumn &c, const KzDataSet *ds, int field)
{
    // The order of the tests matters: a negative field, meaning no data set field, must be caught
    // before FieldDefs is indexed. A column limit of 0 on a String field of size 40 gives 40; on a
    // field of another type it gives 0, which the editors take as no limit.
    if (c.maxLength > 0 || !ds || field < 0 || ds->FieldDefs()[field].type != KzFieldType::String)
        return c.maxLength;
    return ds->FieldDefs()[field].size;
}

QWidget *makeDateEditor(QWidget *parent)
{
    auto *e = new QDateEdit(parent);
    e->setCalendarPopup(true);
    e->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    e->setMinimumDate(kNullDate);
    // Qt shows this text in place of the minimum date, so a null date looks blank. It has to be a
    // space because an empty text turns the feature off.
    e->setSpecialValueText(QStringLiteral(" "));
    return e;
}

// A line edit taking what `pattern` matches (any text when empty), up to
// `maxLength` characters when that is positive.
QLineEdit *makeLineEditor(QWidget *parent, const QString &pattern, int maxLength)
{
    auto *e = new QLineEdit(parent);
    if (!pattern.isEmpty())
        e->setValidator(new QRegularExpressionValidator(QRegularExpression(pattern), e));
    if (maxLength > 0)
        e->setMaxLength(maxLength);
    return e;
}

} // namespace

KzGridDelegate::KzGridDelegate(TKzGrid *grid) : QStyledItemDelegate(grid), m_grid(grid)
{
}

// Returns null for a Check column, so no editor opens there. An editor value that no case handles
// gets Qt's standard editor, matched by the default branches of setEditorData and setModelData.
QWidget *KzGridDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                                      const QModelIndex &index) const
{
    KzGridModel *model = m_grid->model();
    KzGridColumn &c = model->column(index.column());
    const int maxLength = editLength(c, model->dataSet(), model->fieldOf(index.column()));
    QWidget *editor = nullptr;
    switch (c.editor) {
    case KzGridEditor::Check: return nullptr;
    case KzGridEditor::Date: editor = makeDateEditor(parent); break;
    case KzGridEditor::ImageCombo:
    case KzGridEditor::PickList: editor = makeChoiceEditor(parent, c, maxLength); break;
    case KzGridEditor::LookupButton:
    case KzGridEditor::Memo: editor = makeButtonEditor(parent, c, maxLength); break;
    case KzGridEditor::Digits: editor = makeLineEditor(parent, QStringLiteral("\\d*"), maxLength); break;
    case KzGridEditor::Money: {
        // The pattern admits thousands commas and one decimal point, as in -1,234.50. The column's
        // length limit is not applied, since the format may add characters that are not part of
        // the number.
        auto *e = makeLineEditor(parent, QStringLiteral("-?[0-9,]*(\\.[0-9]*)?"), 0);
        e->setAlignment(Qt::AlignRight);
        editor = e;
        break;
    }
    case KzGridEditor::Text: editor = makeLineEditor(parent, QString(), maxLength); break;
    }
    if (!editor)
        return QStyledItemDelegate::createEditor(parent, option, index);
    if (!m_grid->canCopy())
        KzCopyGuard::install(editor);
    // Called once the editor is complete, so the hook can override any of the settings made above.
    if (m_grid->OnInitEdit)
        m_grid->OnInitEdit(c, editor);
    return editor;
}

// A pick list (typed text, the column's list offered) or an image combo (one
// of the column's items); the column's popup hook refills it each time.
QWidget *KzGridDelegate::makeChoiceEditor(QWidget *parent, const KzGridColumn &c, int maxLength) const
{
    auto *e = new PopupCombo(parent);
    const bool pick = c.editor == KzGridEditor::PickList;
    e->setEditable(pick);
    if (pick && e->lineEdit() && maxLength > 0)
        e->lineEdit()->setMaxLength(maxLength);
    // The popup opens later than this call, so the column is kept by name and looked up afresh
    // each time instead of holding the reference. If it is gone by then, the list stays as it is.
    const QString columnName = c.name;
    auto fill = [this, e, columnName, pick] {
        KzGridColumn *col = m_grid->column(columnName);
        if (!col)
            return;
        // Runs before the lists are read, so that the hook can fill pickList or imageItems for
        // this opening.
        if (col->onPopup)
            col->onPopup(*col);
        // clear() drops the selection, so text and value are saved first. A pick list gets its
        // typed text back even if the list lacks it; an image combo selects nothing when its value
        // is no longer among the items.
        const QString text = e->currentText();
        const QVariant data = e->currentData();
        e->clear();
        if (pick) {
            e->addItems(col->pickList);
            e->setCurrentText(text);
        } else {
            for (const KzGridImageItem &item : col->imageItems)
                e->addItem(item.icon, item.text, item.value);
            e->setCurrentIndex(e->findData(data));
        }
    };
    e->beforePopup = fill;
    // The first filling does not call onPopup. The items must be there before setEditorData, which
    // looks for the cell's value among them.
    if (pick) {
        e->addItems(c.pickList);
    } else {
        for (const KzGridImageItem &item : c.imageItems)
            e->addItem(item.icon, item.text, item.value);
    }
    return e;
}

// A text with a button: the column's button hook, or the memo dialog for a
// memo column (the cell shows the first line).
QWidget *KzGridDelegate::makeButtonEditor(QWidget *parent, const KzGridColumn &c, int maxLength) const
{
    auto *e = new ButtonEdit(parent);
    // A memo's line shows just the first line of the text, so its limit is enforced in the dialog
    // instead.
    if (maxLength > 0 && c.editor == KzGridEditor::LookupButton)
        e->line->setMaxLength(maxLength);
    const QString columnName = c.name;
    const bool memo = c.editor == KzGridEditor::Memo;
    const QString caption = c.caption;
    QObject::connect(e->button, &QToolButton::clicked, e, [this, e, columnName, memo, caption, maxLength] {
        if (memo) {
            // The whole memo lives in the memoText property, because the line edit shows a part of
            // it: "ab", a line break and "cd" appear as "ab". setModelData reads the property, so
            // both must be set together.
            QString text = e->line->property("memoText").toString();
            if (editMemo(e, caption, maxLength, &text)) {
                e->line->setProperty("memoText", text);
                e->line->setText(text.section(u'\n', 0, 0));
                // Has the view call setModelData right after the dialog is accepted, without
                // waiting for the editor to close. The cast is needed because this method is const
                // and the signal is not.
                Q_EMIT const_cast<KzGridDelegate *>(this)->commitData(e);
            }
            return;
        }
        if (KzGridColumn *col = m_grid->column(columnName))
            if (col->onButtonClick)
                col->onButtonClick(*col);
    });
    if (memo)
        e->line->setReadOnly(true);
    return e;
}

void KzGridDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    const KzGridColumn &c = m_grid->model()->column(index.column());
    const QVariant v = index.data(KzGridModel::RawValueRole);
    const bool null = kzIsNull(v);
    switch (c.editor) {
    case KzGridEditor::Date:
        static_cast<QDateEdit *>(editor)->setDate(null ? kNullDate : v.toDateTime().date());
        return;
    case KzGridEditor::PickList:
        static_cast<QComboBox *>(editor)->setCurrentText(null ? QString() : v.toString());
        return;
    case KzGridEditor::ImageCombo: {
        auto *combo = static_cast<QComboBox *>(editor);
        int at = -1;
        // Compares as variants and then as text, so an item value of 1 also matches a stored "1".
        // With duplicates the last match wins; a null cell skips the loop and shows no selection.
        for (int i = 0; i < combo->count() && !null; ++i)
            if (combo->itemData(i) == v || combo->itemData(i).toString() == v.toString())
                at = i;
        combo->setCurrentIndex(at);
        return;
    }
    case KzGridEditor::LookupButton:
    case KzGridEditor::Memo: {
        auto *e = static_cast<ButtonEdit *>(editor);
        const QString text = null ? QString() : v.toString();
        e->line->setProperty("memoText", text);
        e->line->setText(c.editor == KzGridEditor::Memo ? text.section(u'\n', 0, 0) : text);
        return;
    }
    case KzGridEditor::Money: {
        // The column's own edit format takes precedence over the general one.
        const QString format = c.editFormat.isEmpty() ? KzMoneyFormat::CurrentEditFormat() : c.editFormat;
        static_cast<QLineEdit *>(editor)->setText(null ? QString() : KzMoneyFormat::formatValue(format, v));
        return;
    }
    case KzGridEditor::Text:
    case KzGridEditor::Digits:
        static_cast<QLineEdit *>(editor)->setText(null ? QString()
                                                       : index.model()->data(index, Qt::EditRole).toString());
        return;
    default: QStyledItemDelegate::setEditorData(editor, index);
    }
}

// Turns the editor's content into a value and writes it if it differs from the stored one. An
// empty value variant stands for null: the blank date, an image combo without selection and an
// emptied number all give that.
void KzGridDelegate::setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const
{
    const KzGridColumn &c = m_grid->model()->column(index.column());
    QVariant value;
    switch (c.editor) {
    case KzGridEditor::Date: {
        const QDate d = static_cast<QDateEdit *>(editor)->date();
        value = d == kNullDate ? QVariant() : QVariant(QDateTime(d, QTime(0, 0)));
        break;
    }
    case KzGridEditor::PickList: value = static_cast<QComboBox *>(editor)->currentText(); break;
    case KzGridEditor::ImageCombo: {
        auto *combo = static_cast<QComboBox *>(editor);
        value = combo->currentIndex() < 0 ? QVariant() : combo->currentData();
        break;
    }
    case KzGridEditor::LookupButton: value = static_cast<ButtonEdit *>(editor)->line->text(); break;
    case KzGridEditor::Memo: value = static_cast<ButtonEdit *>(editor)->line->property("memoText").toString(); break;
    case KzGridEditor::Money:
    case KzGridEditor::Digits: {
        // Commas are display only, so "1,234.50" becomes "1234.50" before parsing. Money text that
        // does not parse, and Digits text in general, goes on as a string.
        QString text = static_cast<QLineEdit *>(editor)->text().remove(u',').trimmed();
        if (!text.isEmpty()) {
            KzMoney m;
            value = c.editor == KzGridEditor::Money && KzMoney::fromString(text, &m) ? QVariant::fromValue(m)
                                                                                     : QVariant(text);
        }
        break;
    }
    case KzGridEditor::Text: value = static_cast<QLineEdit *>(editor)->text(); break;
    default: QStyledItemDelegate::setModelData(editor, model, index); return;
    }
    // Nothing changed: no edit is started.
    const QVariant old = index.data(KzGridModel::RawValueRole);
    const auto kind = KzGridRowKind(index.data(KzGridModel::RowKindRole).toInt());
    // When both are null or neither is, the new value is converted to the field's type before
    // comparing, since editors often return text: "12" equals a stored 12 in a whole-number field.
    // A value that cannot be converted is not dropped here but passed on to setData.
    if (kind == KzGridRowKind::Data && kzIsNull(old) == kzIsNull(value)) {
        if (kzIsNull(old))
            return;
        const KzDataSet *ds = m_grid->model()->dataSet();
        const int field = m_grid->model()->fieldOf(index.column());
        if (ds && field >= 0) {
            const KzFieldType type = ds->FieldDefs()[field].type;
            bool ok = false;
            const QVariant coerced = kzTryCoerceFieldValue(type, value, &ok);
            if (ok && kzSameFieldValue(type, old, coerced))
                return;
        }
    }
    // Passing through an empty cell of the new-item row must not write anything, or it could start
    // a record nobody typed.
    if (kind == KzGridRowKind::NewItem && (kzIsNull(value) || value.toString().isEmpty()))
        return;
    model->setData(index, value, Qt::EditRole);
}

bool KzGridDelegate::editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                                 const QModelIndex &index)
{
    // Returning false reports the event as unhandled. Without cell selection the base class does
    // not see it, so a click toggles no check box.
    if (!m_grid->cellSelect())
        return false;
    return QStyledItemDelegate::editorEvent(event, model, option, index);
}

// Group and new-item rows are drawn as one strip by the cell of their leftmost visible column,
// while data rows go to the base class cell by cell.
void KzGridDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const auto kind = KzGridRowKind(index.data(KzGridModel::RowKindRole).toInt());
    if (kind == KzGridRowKind::Group || kind == KzGridRowKind::NewItem) {
        // The group's text and the new-item row's text run across the row
        // from its first shown column.
        const QHeaderView *header = m_grid->view()->horizontalHeader();
        int first = -1;
        // Walks the sections in visual order but keeps the logical index, since columns may have
        // been moved. It stays -1 when all are hidden.
        for (int v = 0; v < header->count() && first < 0; ++v)
            if (!header->isSectionHidden(header->logicalIndex(v)))
                first = header->logicalIndex(v);
        if (kind == KzGridRowKind::NewItem) {
            if (m_grid->view()->currentIndex().row() == index.row()) {
                // Focused: empty cells ready for typing.
                QStyleOptionViewItem opt(option);
                initStyleOption(&opt, index);
                // initStyleOption has just filled in the row's prompt text, so it is removed after
                // that call and before drawing.
                opt.text.clear();
                const QWidget *view = m_grid->view();
                view->style()->drawControl(QStyle::CE_ItemViewItem, &opt, painter, view);
                return;
            }
            // The other cells draw nothing, otherwise they would cover the text that runs across
            // them.
            if (index.column() != first)
                return;
            QRect row = option.rect;
            row.setRight(m_grid->view()->viewport()->width());
            painter->save();
            painter->setPen(Qt::red);
            painter->drawText(row.adjusted(4, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
                              index.data(Qt::DisplayRole).toString());
            painter->restore();
            return;
        }
        if (index.column() != first)
            return;
        const int level = index.data(KzGridModel::GroupLevelRole).toInt();
        QRect row = option.rect;
        row.setRight(m_grid->view()->viewport()->width());
        painter->save();
        const bool selected = option.state.testFlag(QStyle::State_Selected);
        painter->fillRect(row, selected ? option.palette.highlight() : option.palette.alternateBase());
        painter->setPen(selected ? option.palette.highlightedText().color() : option.palette.text().color());
        const QString sign =
            index.data(KzGridModel::ExpandedRole).toBool() ? QStringLiteral("▼ ") : QStringLiteral("▶ ");
        // Each level indents by 16 pixels: level 0 starts 4 pixels in, level 2 starts 4 + 2 * 16 =
        // 36 pixels in.
        painter->drawText(row.adjusted(4 + level * 16, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
                          sign + index.data(Qt::DisplayRole).toString());
        painter->restore();
        return;
    }
    if (kind == KzGridRowKind::GroupFooter) {
        // Filled before the base class paints, so the summary text lands on top of the button
        // colour.
        painter->fillRect(option.rect, option.palette.button());
    }
    QStyledItemDelegate::paint(painter, option, index);
}
