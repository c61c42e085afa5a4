/*
 * Builds the HTML of an empty table from the settings of a small modal dialog. The constructor
 * creates the widgets and lets InitUI put in the translated texts. On OK the widgets are read into
 * a KzTableParams, the six numbers in it are checked, and the checked values are turned into HTML
 * that is kept in insertTableParam, with IsPost set as the sign of success. The check has to come
 * before the build, because the builder puts the numbers into the text as they are.
 */
#include "client/widgets/MailTable.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include "client/core/KzClientMessages.h"
#include "client/core/KzUiText.h"

namespace {

// The colours the colour box offers before "..." adds another.
const Qt::GlobalColor kColors[] = {
    Qt::white, Qt::black,     Qt::red,     Qt::green,     Qt::blue,     Qt::yellow,   Qt::cyan,        Qt::magenta,
    Qt::gray,  Qt::lightGray, Qt::darkRed, Qt::darkGreen, Qt::darkBlue, Qt::darkCyan, Qt::darkMagenta, Qt::darkYellow};

// A plain block of 16 by 12 pixels, shown as the icon beside the colour's name in the box.
QIcon swatch(const QColor &color)
{
    QPixmap picture(16, 12);
    picture.fill(color);
    return QIcon(picture);
}

} // namespace

// The text grows from left to right: attributes, optional caption, then one TR per row with the
// same cell repeated. Two rows and three columns give two TR elements of three empty cells each,
// six in all.
QString kzTableHtml(const KzTableParams &p)
{
    // The number strings are joined in without quoting or escaping, so the caller must have passed
    // them through kzCheckTableParams. The width is a percentage: "100" becomes 100%.
    QString html = QStringLiteral("<TABLE cellSpacing=") + p.spacing + QStringLiteral(" cellPadding=") + p.padding
        + QStringLiteral(" width=\"") + p.width + QStringLiteral("%\" border=") + p.border + QLatin1Char(' ');
    // A default-constructed QColor is invalid and writes no attribute, even with transparent off.
    // name() returns "#ff0000" for red; mid(1) drops the hash and the attribute reads
    // bgColor=FF0000.
    if (!p.transparent && p.color.isValid())
        html += QStringLiteral("bgColor=") + p.color.name().mid(1).toUpper() + QLatin1Char(' ');
    html += QLatin1Char('>');
    // The name is free text from the user, so it is escaped: "A<B" goes in as "A&lt;B" and cannot
    // open a tag of its own.
    if (!p.name.isEmpty())
        html += QStringLiteral("<CAPTION>") + p.name.toHtmlEscaped() + QStringLiteral("</CAPTION>");
    // toInt gives 0 for text that is not a number, in which case the loops below add no rows or no
    // cells.
    const int rows = p.rows.toInt();
    const int columns = p.columns.toInt();
    const QString cell = p.noWrap ? QStringLiteral("<TD noWrap></TD>") : QStringLiteral("<TD></TD>");
    for (int r = 0; r < rows; ++r) {
        html += QStringLiteral("<TR>");
        for (int c = 0; c < columns; ++c)
            html += cell;
        html += QStringLiteral("</TR>");
    }
    return html + QStringLiteral("</TABLE>");
}

// Works on the strings, not on converted numbers, so an empty box and a wrong entry can be told
// apart and get different messages.
QString kzCheckTableParams(const KzTableParams &p)
{
    // One to four digits, 0 to 9999, with no sign or decimal point: "12" passes, "-1", "1.5" and
    // "12345" do not. Being static, the pattern is built once.
    static const QRegularExpression whole(QStringLiteral("^\\d{1,4}$"));
    // The order of this table decides which message comes first when several values are bad: with
    // rows and border both empty, the one for rows is returned. The entries point into p, so
    // nothing is copied.
    const std::pair<const QString *, const char *> numbers[] = {
        {&p.rows, "MailTableForm_NoRows"},       {&p.columns, "MailTableForm_NoColumns"},
        {&p.width, "MailTableForm_NoWidth"},     {&p.border, "MailTableForm_NoBorder"},
        {&p.padding, "MailTableForm_NoPadding"}, {&p.spacing, "MailTableForm_NoSpacing"},
    };
    for (const auto &[value, key] : numbers) {
        // Tested before the pattern, which an empty text would fail as well; the user then reads
        // which value is missing instead of the general whole-number message.
        if (value->trimmed().isEmpty())
            return kzUiText(key);
        // Pasted text can get past the box's filter: a size must be a whole number.
        if (!whole.match(value->trimmed()).hasMatch())
            return kzUiText("MailTableForm_NotWhole").arg(*value);
    }
    return QString();
}

// Creates the widgets with the same starting values as KzTableParams, wires them up and lays them
// out. The object names matter: InitUI finds the three group boxes by them.
TMailTableForm::TMailTableForm(QWidget *AOwner) : TRootForm(AOwner)
{
    setObjectName(QStringLiteral("MailTableForm"));
    // Makes one number box. The dialog is its first parent; addRow later moves it into the group
    // box whose layout takes it.
    const auto number = [this](const char *name, const char *initial) {
        auto *edit = new QLineEdit(QString::fromLatin1(initial), this);
        edit->setObjectName(QString::fromLatin1(name));
        // Zero digits are allowed here so that the user can clear the box while typing; an empty
        // box is turned down at OK.
        edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,4}")), edit));
        return edit;
    };
    Table_TD = number("Table_TD", "4");
    Table_TR = number("Table_TR", "5");
    Table_Width = number("Table_Width", "100");
    Table_border = number("Table_border", "1");
    Table_CellPadding = number("Table_CellPadding", "1");
    Table_CellSpacing = number("Table_CellSpacing", "1");
    TableTransparent = new QCheckBox(this);
    TableTransparent->setObjectName(QStringLiteral("TableTransparent"));
    // Ticked before the toggled signal is connected below, so the handler does not run for it.
    // That is why the colour box and its button are disabled by hand further down.
    TableTransparent->setChecked(true);
    Table_Color = new QComboBox(this);
    Table_Color->setObjectName(QStringLiteral("Table_Color"));
    // setColor adds the colour and also selects it, so after this loop the last one is current;
    // the next line goes back to the first, white.
    for (Qt::GlobalColor c : kColors)
        setColor(QColor(c));
    Table_Color->setCurrentIndex(0);
    Table_Color->setEnabled(false);
    SelectColor = new QPushButton(QStringLiteral("..."), this);
    SelectColor->setObjectName(QStringLiteral("SelectColor"));
    SelectColor->setEnabled(false);
    SelectColor->setFixedWidth(SelectColor->fontMetrics().horizontalAdvance(QStringLiteral("...")) + 16);
    Table_Name = new QLineEdit(this);
    Table_Name->setObjectName(QStringLiteral("Table_Name"));
    TablenoWrap = new QCheckBox(this);
    TablenoWrap->setObjectName(QStringLiteral("TablenoWrap"));
    TablenoWrap->setChecked(true);
    // A transparent table has no colour to choose, so both colour controls are enabled just while
    // the box is unticked.
    connect(TableTransparent, &QCheckBox::toggled, this, [this](bool on) {
        Table_Color->setEnabled(!on);
        SelectColor->setEnabled(!on);
    });
    // The chooser opens on the current colour. Cancelling it returns an invalid colour, and the
    // selection then stays as it was.
    connect(SelectColor, &QPushButton::clicked, this, [this] {
        const QColor c = QColorDialog::getColor(params().color, this);
        if (c.isValid())
            setColor(c);
    });

    auto *table = new QGroupBox(this);
    table->setObjectName(QStringLiteral("GroupTable"));
    auto *tableForm = new QFormLayout(table);
    // The row texts are placeholders. Passing a text makes addRow create the QLabel that InitUI
    // later looks up and fills with the translated text.
    tableForm->addRow(QStringLiteral("rows"), Table_TD);
    tableForm->addRow(QStringLiteral("columns"), Table_TR);
    tableForm->addRow(QStringLiteral("width"), Table_Width);
    tableForm->addRow(QStringLiteral("border"), Table_border);
    tableForm->addRow(QStringLiteral("name"), Table_Name);
    auto *cells = new QGroupBox(this);
    cells->setObjectName(QStringLiteral("GroupCells"));
    auto *cellsLayout = new QHBoxLayout(cells);
    cellsLayout->addWidget(TableTransparent);
    cellsLayout->addWidget(Table_Color, 1);
    cellsLayout->addWidget(SelectColor);
    cellsLayout->addWidget(TablenoWrap);
    auto *spacing = new QGroupBox(this);
    spacing->setObjectName(QStringLiteral("GroupSpacing"));
    auto *spacingForm = new QFormLayout(spacing);
    spacingForm->addRow(QStringLiteral("padding"), Table_CellPadding);
    spacingForm->addRow(QStringLiteral("spacing"), Table_CellSpacing);
    bn_OK = new QPushButton(this);
    bn_OK->setObjectName(QStringLiteral("bn_OK"));
    bn_Cancel = new QPushButton(this);
    bn_Cancel->setObjectName(QStringLiteral("bn_Cancel"));
    connect(bn_OK, &QPushButton::clicked, this, [this] { OKClick(); });
    connect(bn_Cancel, &QPushButton::clicked, this, [this] { reject(); });
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(bn_OK);
    buttons->addWidget(bn_Cancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(table);
    layout->addWidget(cells);
    layout->addWidget(spacing);
    layout->addLayout(buttons);
    // As large as what it holds, not the size of a window.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    // Must come after the layouts are built, since InitUI searches for the group boxes and row
    // labels and uses the group boxes without a null check.
    InitUI();
}

// The upper-case "#RRGGBB" name is both the item's text and its data, and the search goes by the
// data. Choosing red twice therefore finds the first item again instead of adding a second.
void TMailTableForm::setColor(const QColor &color)
{
    const QString name = color.name().toUpper();
    int index = Table_Color->findData(name);
    if (index < 0) {
        Table_Color->addItem(swatch(color), name, name);
        index = Table_Color->count() - 1;
    }
    Table_Color->setCurrentIndex(index);
}

// Sets texts and nothing else, so it can run again without losing what the user has entered.
void TMailTableForm::InitUI()
{
    TRootForm::InitUI();
    setWindowTitle(kzUiText("MailTableForm_Caption"));
    findChild<QGroupBox *>(QStringLiteral("GroupTable"))->setTitle(kzUiText("MailTableForm_Table"));
    findChild<QGroupBox *>(QStringLiteral("GroupCells"))->setTitle(kzUiText("MailTableForm_Cells"));
    findChild<QGroupBox *>(QStringLiteral("GroupSpacing"))->setTitle(kzUiText("MailTableForm_Spacing"));
    const std::pair<QWidget *, const char *> labels[] = {
        {Table_TD, "MailTableForm_Rows"},
        {Table_TR, "MailTableForm_Columns"},
        {Table_Width, "MailTableForm_Width"},
        {Table_border, "MailTableForm_Border"},
        {Table_Name, "MailTableForm_Name"},
        {Table_CellPadding, "MailTableForm_Padding"},
        {Table_CellSpacing, "MailTableForm_CellSpacing"},
    };
    // The form layout belongs to the group box that became the field's parent, so each label is
    // reached through the field itself. A field without such a label is passed over.
    for (const auto &[field, key] : labels)
        if (auto *form = qobject_cast<QFormLayout *>(field->parentWidget()->layout()))
            if (QWidget *label = form->labelForField(field))
                if (auto *l = qobject_cast<QLabel *>(label))
                    l->setText(kzUiText(key));
    const std::pair<QWidget *, const char *> hints[] = {
        {Table_TD, "MailTableForm_RowsHint"},
        {Table_TR, "MailTableForm_ColumnsHint"},
        {Table_Width, "MailTableForm_WidthHint"},
        {Table_border, "MailTableForm_BorderHint"},
        {TableTransparent, "MailTableForm_TransparentHint"},
        {Table_Color, "MailTableForm_ColorHint"},
        {SelectColor, "MailTableForm_SelectColorHint"},
        {Table_Name, "MailTableForm_NameHint"},
        {Table_CellPadding, "MailTableForm_PaddingHint"},
        {Table_CellSpacing, "MailTableForm_SpacingHint"},
    };
    for (const auto &[widget, key] : hints)
        widget->setToolTip(kzUiText(key));
    TableTransparent->setText(kzUiText("MailTableForm_Transparent"));
    TablenoWrap->setText(kzUiText("MailTableForm_NoWrap"));
    bn_OK->setText(kzUiText("MailTableForm_OK"));
    bn_Cancel->setText(kzUiText("MailTableForm_Cancel"));
}

// A snapshot of the widgets with the numbers still as typed text; kzCheckTableParams judges them
// later.
KzTableParams TMailTableForm::params() const
{
    KzTableParams p;
    p.rows = Table_TD->text();
    p.columns = Table_TR->text();
    p.width = Table_Width->text();
    p.border = Table_border->text();
    p.transparent = TableTransparent->isChecked();
    // The item data holds the "#RRGGBB" name, which QColor parses back. The colour is read even
    // when transparent is ticked; kzTableHtml then leaves it out.
    p.color = QColor(Table_Color->currentData().toString());
    p.name = Table_Name->text();
    p.noWrap = TablenoWrap->isChecked();
    p.padding = Table_CellPadding->text();
    p.spacing = Table_CellSpacing->text();
    return p;
}

// A bad value shows its message and returns before anything is stored, so the dialog stays open
// with the entries intact.
void TMailTableForm::OKClick()
{
    const KzTableParams p = params();
    const QString why = kzCheckTableParams(p);
    if (!why.isEmpty()) {
        KzClientMessages::showError(why);
        return;
    }
    // The results are stored before accept() ends the dialog, so they are ready when the caller
    // carries on.
    IsPost = true;
    insertTableParam = kzTableHtml(p);
    accept();
}
