/*
 * Edits a report template in a dialog, on a working copy that reaches the report only when it is
 * saved. The copy, m_work, is the one state behind the dictionary tree, the property panel and the
 * canvas. A selection, held as a band and an object index, fills the panel from m_work, and each
 * change in the panel is stored back into it. The canvas keeps no template of its own: it reads
 * the copy when it paints or measures, and turns mouse drags into new rectangles for the selected
 * object. Edits end in changed(), which sets the mark that closing the dialog asks about.
 */
#include "client/report/KzReportDesigner.h"

#include <QAction>
#include <QBuffer>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFileDialog>
#include <QFontDatabase>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImage>
#include <QInputDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QSpinBox>
#include <QSplitter>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <cmath>

#include "client/core/KzClientMessages.h"
#include "client/core/KzUiText.h"
#include "client/report/KzReport.h"
#include "client/report/KzReportExpression.h"
#include "client/report/KzReportPainter.h"
#include "client/widgets/KzCommand.h"
#include "common/dataset/KzDataSet.h"
#include "common/types/KzError.h"

namespace {

// Summary leaves the switch for the shared return at the end, so a value outside the listed kinds
// also gets a caption instead of running off the function.
QString bandCaption(KzBandKind kind)
{
    switch (kind) {
    case KzBandKind::Title: return kzUiText(QStringLiteral("KzReportDesigner_BandTitle"));
    case KzBandKind::PageHeader: return kzUiText(QStringLiteral("KzReportDesigner_BandPageHeader"));
    case KzBandKind::ColumnHeader: return kzUiText(QStringLiteral("KzReportDesigner_BandColumnHeader"));
    case KzBandKind::MasterData: return kzUiText(QStringLiteral("KzReportDesigner_BandMasterData"));
    case KzBandKind::PageFooter: return kzUiText(QStringLiteral("KzReportDesigner_BandPageFooter"));
    case KzBandKind::Summary: break;
    }
    return kzUiText(QStringLiteral("KzReportDesigner_BandSummary"));
}

// Rounds to the half-millimetre grid that mouse drags use: 3.26 doubles to 6.52, rounds to 7 and
// gives 3.5, while 3.2 gives 3.0.
double snap(double mm)
{
    return std::round(mm * 2) / 2;
}

// A box for a length in millimetres that cannot go below zero. It has no parent here, so the
// caller must put it into a layout, which hands it to the panel. Like any QDoubleSpinBox it clamps
// and rounds what setValue gives it.
QDoubleSpinBox *lengthBox(double max = KzReportLimits::MaxLength)
{
    auto *box = new QDoubleSpinBox;
    box->setRange(0, max);
    box->setDecimals(1);
    box->setSingleStep(0.5);
    return box;
}

// The order of the band menu and of the kind box. The kind box stores the kind itself as item
// data, so this order may differ from the enum's values, but a kind left out here could be neither
// added nor found by loadProperties.
const KzBandKind kBandKinds[] = {KzBandKind::Title,      KzBandKind::PageHeader, KzBandKind::ColumnHeader,
                                 KzBandKind::MasterData, KzBandKind::PageFooter, KzBandKind::Summary};

} // namespace

// ------------------------------------------------------------------ designer

KzReportDesigner::KzReportDesigner(KzReport *report, QWidget *parent)
    : QDialog(parent), m_report(report), m_work(report->reportTemplate())
{
    // The report must not be null: the initialiser list has already copied its template into
    // m_work. The canvas and the panels below read that copy, so it has to exist before them.
    kzInstallReportFontFallbacks();
    setWindowTitle(kzUiText("KzReportDesigner_Caption"));
    // Added to the flags the dialog already has. Qt hides a window whose flags change, so this
    // belongs before it is shown.
    setWindowFlags(windowFlags() | Qt::WindowMinMaxButtonsHint);
    // As large as the desktop holds with the title bar and frame (1280 × 800
    // leaves 1200 × 752); the property panel scrolls where it is taller.
    const QSize room = screen()->availableGeometry().size() - QSize(16, 48);
    resize(QSize(1200, 800).boundedTo(room));

    // The toolbar fetches its actions by name, so the commands have to be created first.
    makeCommands();
    makeToolBar();
    QWidget *left = makeDictionaryPanel();

    // canvas
    Canvas = new KzReportCanvas(this);
    // Left non-resizable, so the canvas keeps the size relayout() gives it and scrolls; the
    // property panel below is resizable instead and follows the width of its pane.
    auto *scroll = new QScrollArea;
    scroll->setWidget(Canvas);
    scroll->setBackgroundRole(QPalette::Dark);

    // properties
    auto *panel = new QWidget;
    // The panel gets its layout before the scroll area takes it, as QScrollArea::setWidget
    // expects; a layout added afterwards would need the panel to be shown and sized by hand.
    buildProperties(panel);
    auto *panelScroll = new QScrollArea;
    panelScroll->setWidget(panel);
    panelScroll->setWidgetResizable(true);

    auto *splitter = new QSplitter;
    splitter->addWidget(left);
    splitter->addWidget(scroll);
    splitter->addWidget(panelScroll);
    // Only the canvas in the middle takes up extra width when the dialog grows.
    splitter->setStretchFactor(1, 1);
    // These are proportions more than widths: they add up to 1240, and the splitter spreads the
    // difference from its real width over the three panes.
    splitter->setSizes({220, 680, 340});

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(ToolBar1);
    layout->addWidget(splitter, 1);

    // Both branches end in loadProperties(). Without that, the first edit would make
    // storeProperties() write the boxes' initial values over the page setup, since it stores the
    // whole panel and not just the box that changed.
    if (!m_work.bands.isEmpty())
        selectBand(0);
    else
        loadProperties();
}

KzReportDesigner::~KzReportDesigner() = default;

// The name must be one from the table in makeCommands(): callers there use the result without a
// check.
QAction *KzReportDesigner::command(const char *name) const
{
    return m_commands.find(QString::fromLatin1(name));
}

void KzReportDesigner::makeCommands()
{
    // Each entry ties a name, a caption key and the method to run. Close goes through close(), so
    // it meets the same question about unsaved work as the window's own close button.
    m_commands.create<KzReportDesigner>(
        this,
        {
            {.name = "SaveAction", .captionKey = "KzReportDesigner_Save", .run = [this] { save(); }},
            {.name = "AddTextAction",
             .captionKey = "KzReportDesigner_AddText",
             .run = [this] { addObject(KzReportObjectKind::Text); }},
            {.name = "AddLineAction",
             .captionKey = "KzReportDesigner_AddLine",
             .run = [this] { addObject(KzReportObjectKind::Line); }},
            {.name = "AddFrameAction",
             .captionKey = "KzReportDesigner_AddFrame",
             .run = [this] { addObject(KzReportObjectKind::Frame); }},
            {.name = "AddImageAction", .captionKey = "KzReportDesigner_AddImage", .run = [this] { addImage(); }},
            {.name = "DeleteAction", .captionKey = "KzReportDesigner_Delete", .run = [this] { deleteSelected(); }},
            {.name = "CloseAction", .captionKey = "KzReportDesigner_Close", .run = [this] { close(); }},
        });
    // Needs the commands to exist, so it follows create().
    m_commands.setCaptions();
    command("SaveAction")->setIcon(style()->standardIcon(QStyle::SP_DialogSaveButton));
    command("DeleteAction")->setIcon(style()->standardIcon(QStyle::SP_TrashIcon));
    command("DeleteAction")->setShortcut(QKeySequence::Delete);
    command("CloseAction")->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));
}

// Save, the band menu, the objects to add, delete and close.
void KzReportDesigner::makeToolBar()
{
    ToolBar1 = new QToolBar(this);
    ToolBar1->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    ToolBar1->addAction(command("SaveAction"));
    ToolBar1->addSeparator();
    // The band kinds are a list, not commands of their own: one menu item each.
    auto *bandMenu = new QMenu(this);
    // One menu item per kind; the lambda takes the kind by value because the loop variable is gone
    // by the time an item is triggered.
    for (KzBandKind kind : kBandKinds) {
        QAction *a = bandMenu->addAction(bandCaption(kind));
        kzConnectCommand(a, &QAction::triggered, this, [this, kind] { addBand(kind); });
    }
    auto *bandButton = new QToolButton(ToolBar1);
    bandButton->setText(kzUiText("KzReportDesigner_AddBand"));
    bandButton->setMenu(bandMenu);
    // The button has no action of its own, so a plain click opens the menu at once.
    bandButton->setPopupMode(QToolButton::InstantPopup);
    ToolBar1->addWidget(bandButton);
    ToolBar1->addActions({command("AddTextAction"), command("AddLineAction"), command("AddFrameAction"),
                          command("AddImageAction"), command("DeleteAction")});
    ToolBar1->addSeparator();
    ToolBar1->addAction(command("CloseAction"));
}

// The dictionary of data sets, variables and functions with its buttons.
QWidget *KzReportDesigner::makeDictionaryPanel()
{
    // The buttons and the tree share one path: referenceOf() reads the text stored with an item,
    // and insertReference() puts it into a text object. An item without such text does nothing.
    auto *left = new QWidget;
    auto *leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    Dictionary = new QTreeWidget;
    Dictionary->setObjectName(QStringLiteral("Dictionary"));
    Dictionary->setHeaderLabel(kzUiText("KzReportDesigner_Dictionary"));
    connect(Dictionary, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem *item) {
        // insertReference() can throw a KzError when it has to add an object, and Qt does not
        // support exceptions that leave a slot, so the body runs inside kzRunCommand instead of
        // directly in the connection.
        kzRunCommand([this, item] {
            const QString ref = referenceOf(item);
            if (!ref.isEmpty())
                insertReference(ref);
        });
    });
    auto *insertButton = new QPushButton(kzUiText("KzReportDesigner_Insert"));
    kzConnectCommand(insertButton, &QPushButton::clicked, this, [this] {
        // currentItem() is null when nothing is current; referenceOf() turns that into an empty
        // string.
        const QString ref = referenceOf(Dictionary->currentItem());
        if (!ref.isEmpty())
            insertReference(ref);
    });
    auto *variableButton = new QPushButton(kzUiText("KzReportDesigner_AddVariable"));
    kzConnectCommand(variableButton, &QPushButton::clicked, this, [this] {
        bool ok = false;
        const QString name =
            QInputDialog::getText(this, kzUiText("KzReportDesigner_AddVariable"),
                                  kzUiText("KzReportDesigner_VariableName"), QLineEdit::Normal, QString(), &ok);
        // Cancel leaves ok false. An empty name confirmed with OK still goes to addVariable(),
        // which applies the name check.
        if (ok)
            addVariable(name.trimmed());
    });
    leftLayout->addWidget(Dictionary, 1);
    leftLayout->addWidget(insertButton);
    leftLayout->addWidget(variableButton);
    // Needs the tree created above. addVariable() calls it again later to show a new name.
    buildDictionary();
    return left;
}

// Fills the tree from scratch, which deletes the old items, so no QTreeWidgetItem pointer may be
// kept across a call. Leaves carry the text to insert under Qt::UserRole; headings carry nothing
// there and so cannot be inserted.
void KzReportDesigner::buildDictionary()
{
    Dictionary->clear();
    auto *dataSets = new QTreeWidgetItem(Dictionary, {kzUiText("KzReportDesigner_DataSets")});
    for (int d = 0; d < m_report->dataSets().size(); ++d) {
        // A link without a dataset is skipped but still counts, because d is also the index that
        // dataSetAlias() and fieldAlias() expect.
        const KzDataSet *ds = m_report->dataSets()[d].dataSet;
        if (!ds)
            continue;
        const QString alias = m_report->dataSetAlias(d);
        auto *node = new QTreeWidgetItem(dataSets, {alias});
        for (int f = 0; f < ds->FieldCount(); ++f) {
            bool hidden = false;
            const QString field = m_report->fieldAlias(d, f, &hidden);
            // A field hidden by the dictionary is not offered at all.
            if (hidden)
                continue;
            auto *item = new QTreeWidgetItem(node, {field});
            // The form in which templates name a field: alias Orders and field Amount give
            // [Orders."Amount"]. Both texts go in through one arg() call, so a percent sign with a
            // digit inside an alias is not taken for a placeholder.
            item->setData(0, Qt::UserRole, QStringLiteral("[%1.\"%2\"]").arg(alias, field));
        }
    }
    auto *variables = new QTreeWidgetItem(Dictionary, {kzUiText("KzReportDesigner_Variables")});
    // Taken from the working copy and not from the report, so a variable added in this session is
    // listed before it is saved.
    for (const QString &v : m_work.variables) {
        auto *item = new QTreeWidgetItem(variables, {v});
        item->setData(0, Qt::UserRole, u'[' + v + u']');
    }
    auto *functions = new QTreeWidgetItem(Dictionary, {kzUiText("KzReportDesigner_Functions")});
    QHash<QString, QTreeWidgetItem *> categories;
    for (const KzReportFunction &f : TMyFunctionLibrary::List()) {
        // A reference into the hash: a category met for the first time gets a null entry, and
        // assigning the new node below stores it there. Later functions of that category then
        // share the node. The reference must not outlive this pass, as a later insertion can move
        // the entries.
        QTreeWidgetItem *&category = categories[f.category];
        if (!category)
            category = new QTreeWidgetItem(functions, {functionCategoryCaption(f.category)});
        auto *item = new QTreeWidgetItem(category, {f.name});
        // The function's own description comes first; the built-in hint only fills in when there
        // is none.
        item->setToolTip(0, f.description.isEmpty() ? functionHint(f.name) : f.description);
        item->setData(0, Qt::UserRole, QStringLiteral("[%1()]").arg(f.name));
    }
    Dictionary->expandAll();
}

// A category with no wording of its own is shown under its registered name.
QString KzReportDesigner::functionCategoryCaption(const QString &category)
{
    // Templates know the category by its registered name; the dictionary
    // shows it in words.
    if (category == QLatin1String("Money"))
        return kzUiText("KzReportDesigner_CategoryMoney");
    return category;
}

// An empty result leaves the item without a tooltip.
QString KzReportDesigner::functionHint(const QString &name)
{
    if (name == QLatin1String("SMALL2BIG"))
        return kzUiText("KzReportDesigner_HintSMALL2BIG");
    return QString();
}

// Gives an empty string both for a null item and for a heading, whose missing data converts to
// empty text, so callers need only the one test.
QString KzReportDesigner::referenceOf(const QTreeWidgetItem *item)
{
    return item ? item->data(0, Qt::UserRole).toString() : QString();
}

// The three boxes create the widgets that storeOnEveryChange() connects, so it has to come last.
// The stretch keeps the boxes together at the top when the panel is taller than they are.
void KzReportDesigner::buildProperties(QWidget *panel)
{
    auto *layout = new QVBoxLayout(panel);
    layout->addWidget(makePageBox());
    layout->addWidget(makeBandBox());
    layout->addWidget(makeObjectBox());
    layout->addStretch(1);
    storeOnEveryChange();
}

// Paper, orientation and margins of the page.
QGroupBox *KzReportDesigner::makePageBox()
{
    // The paper names are stored in the template as they stand here, by storeProperties(), which
    // is why they are not looked up as interface texts.
    m_pageBox = new QGroupBox(kzUiText("KzReportDesigner_Page"));
    auto *page = new QFormLayout(m_pageBox);
    m_paper = new QComboBox;
    m_paper->addItems({QStringLiteral("A3"), QStringLiteral("A4"), QStringLiteral("A5"), QStringLiteral("B5"),
                       QStringLiteral("Letter")});
    m_landscape = new QCheckBox(kzUiText("KzReportDesigner_Landscape"));
    page->addRow(kzUiText("KzReportDesigner_Paper"), m_paper);
    page->addRow(QString(), m_landscape);
    auto *margins = new QGridLayout;
    // The indexes mean left, top, right and bottom, and loadProperties() and storeProperties()
    // depend on that order. Laid out two to a row, index 2 (right) lands in row 1, column 0.
    for (int i = 0; i < 4; ++i) {
        m_margins[i] = lengthBox(200);
        margins->addWidget(m_margins[i], i / 2, i % 2);
    }
    page->addRow(kzUiText("KzReportDesigner_Margins"), margins);
    return m_pageBox;
}

// The selected band's kind, height, data set and rows a page.
QGroupBox *KzReportDesigner::makeBandBox()
{
    // Has no title yet; loadProperties() sets it to the caption of the selected band's kind.
    m_bandBox = new QGroupBox;
    auto *band = new QFormLayout(m_bandBox);
    m_bandKind = new QComboBox;
    for (KzBandKind kind : kBandKinds)
        m_bandKind->addItem(bandCaption(kind), int(kind));
    m_bandHeight = lengthBox(1000);
    m_bandDataSet = new QComboBox;
    // Editable, so a band may name a data set the report does not have at the moment. With a fixed
    // list, setCurrentText() would ignore such a name and the next store would replace it with
    // whatever was showing.
    m_bandDataSet->setEditable(true);
    for (int d = 0; d < m_report->dataSets().size(); ++d)
        m_bandDataSet->addItem(m_report->dataSetAlias(d));
    m_rowsPerPage = new QSpinBox;
    m_rowsPerPage->setRange(0, KzReportLimits::MaxRowsPerPage);
    band->addRow(kzUiText("KzReportDesigner_BandKind"), m_bandKind);
    band->addRow(kzUiText("KzReportDesigner_BandHeight"), m_bandHeight);
    band->addRow(kzUiText("KzReportDesigner_BandDataSet"), m_bandDataSet);
    band->addRow(kzUiText("KzReportDesigner_RowsPerPage"), m_rowsPerPage);
    return m_bandBox;
}

// The selected object's text, place, font, alignment, format and lines.
QGroupBox *KzReportDesigner::makeObjectBox()
{
    m_objectBox = new QGroupBox(kzUiText("KzReportDesigner_Properties"));
    auto *object = new QFormLayout(m_objectBox);
    m_text = new QPlainTextEdit;
    m_text->setObjectName(QStringLiteral("TextEdit"));
    m_text->setFixedHeight(70);
    object->addRow(kzUiText("KzReportDesigner_Text"), m_text);
    // Same order as m_rect: left, top, width, height. The last two are sizes and not the right and
    // bottom edges.
    const char *rectKeys[] = {"KzReportDesigner_Left", "KzReportDesigner_Top", "KzReportDesigner_Width",
                              "KzReportDesigner_Height"};
    for (int i = 0; i < 4; ++i) {
        m_rect[i] = lengthBox();
        object->addRow(kzUiText(rectKeys[i]), m_rect[i]);
    }
    m_fontFamily = new QComboBox;
    // Editable for fonts outside this short list, which a template may already use.
    m_fontFamily->setEditable(true);
    m_fontFamily->addItems({QStringLiteral("宋体"), QStringLiteral("黑体"), QStringLiteral("楷体"),
                            QStringLiteral("仿宋"), QStringLiteral("Arial"), QStringLiteral("Times New Roman")});
    m_fontSize = new QDoubleSpinBox;
    // In points; the canvas converts them to millimetres when it draws the text.
    m_fontSize->setRange(1, 144);
    m_fontSize->setDecimals(1);
    object->addRow(kzUiText("KzReportDesigner_Font"), m_fontFamily);
    object->addRow(kzUiText("KzReportDesigner_FontSize"), m_fontSize);
    m_bold = new QCheckBox(kzUiText("KzReportDesigner_Bold"));
    m_italic = new QCheckBox(kzUiText("KzReportDesigner_Italic"));
    m_underline = new QCheckBox(kzUiText("KzReportDesigner_Underline"));
    auto *styles = new QHBoxLayout;
    styles->addWidget(m_bold);
    styles->addWidget(m_italic);
    styles->addWidget(m_underline);
    object->addRow(QString(), styles);
    m_align = new QComboBox;
    // Each item holds one Qt alignment flag as data. The horizontal and vertical boxes are joined
    // with a bitwise OR when stored and taken apart with masks when loaded.
    m_align->addItem(kzUiText("KzReportDesigner_AlignLeft"), int(Qt::AlignLeft));
    m_align->addItem(kzUiText("KzReportDesigner_AlignCenter"), int(Qt::AlignHCenter));
    m_align->addItem(kzUiText("KzReportDesigner_AlignRight"), int(Qt::AlignRight));
    m_valign = new QComboBox;
    m_valign->addItem(kzUiText("KzReportDesigner_AlignTop"), int(Qt::AlignTop));
    m_valign->addItem(kzUiText("KzReportDesigner_AlignCenter"), int(Qt::AlignVCenter));
    m_valign->addItem(kzUiText("KzReportDesigner_AlignBottom"), int(Qt::AlignBottom));
    object->addRow(kzUiText("KzReportDesigner_Align"), m_align);
    object->addRow(kzUiText("KzReportDesigner_VAlign"), m_valign);
    m_wrap = new QCheckBox(kzUiText("KzReportDesigner_Wrap"));
    object->addRow(QString(), m_wrap);
    m_format = new QLineEdit;
    m_borders = new QLineEdit;
    m_borders->setInputMask(QString());
    // Four characters are enough for one letter a side: L, T, R and B. Other letters can still be
    // typed here; storeProperties() filters them out of the template.
    m_borders->setMaxLength(4);
    m_lineWidth = lengthBox(10);
    // Overrides the single decimal and the half-millimetre step from lengthBox(), which are too
    // coarse for the width of a line.
    m_lineWidth->setDecimals(2);
    m_lineWidth->setSingleStep(0.1);
    object->addRow(kzUiText("KzReportDesigner_Format"), m_format);
    object->addRow(kzUiText("KzReportDesigner_Borders"), m_borders);
    object->addRow(kzUiText("KzReportDesigner_LineWidth"), m_lineWidth);
    return m_objectBox;
}

// Every box of the panel writes back into the template as it changes
// (not while the panel is being filled).
void KzReportDesigner::storeOnEveryChange()
{
    // Takes no arguments, so the same lambda fits signals with different parameters. The guard
    // matters: while loadProperties() fills the boxes one after another, a store would write the
    // values still left from the previous selection into the newly selected object.
    auto store = [this] {
        if (!m_loading)
            storeProperties();
    };
    // Lists of fixed items are watched by index. The editable ones below (data set and font) are
    // watched by text, because typing changes the text without choosing an item.
    connect(m_paper, &QComboBox::currentIndexChanged, this, store);
    connect(m_landscape, &QCheckBox::toggled, this, store);
    for (QDoubleSpinBox *m : m_margins)
        connect(m, &QDoubleSpinBox::valueChanged, this, store);
    connect(m_bandKind, &QComboBox::currentIndexChanged, this, store);
    connect(m_bandHeight, &QDoubleSpinBox::valueChanged, this, store);
    connect(m_bandDataSet, &QComboBox::currentTextChanged, this, store);
    connect(m_rowsPerPage, &QSpinBox::valueChanged, this, store);
    connect(m_text, &QPlainTextEdit::textChanged, this, store);
    for (QDoubleSpinBox *r : m_rect)
        connect(r, &QDoubleSpinBox::valueChanged, this, store);
    connect(m_fontFamily, &QComboBox::currentTextChanged, this, store);
    connect(m_fontSize, &QDoubleSpinBox::valueChanged, this, store);
    for (QCheckBox *c : {m_bold, m_italic, m_underline, m_wrap})
        connect(c, &QCheckBox::toggled, this, store);
    connect(m_align, &QComboBox::currentIndexChanged, this, store);
    connect(m_valign, &QComboBox::currentIndexChanged, this, store);
    connect(m_format, &QLineEdit::textChanged, this, store);
    connect(m_borders, &QLineEdit::textChanged, this, store);
    connect(m_lineWidth, &QDoubleSpinBox::valueChanged, this, store);
}

// Returns null unless both indexes are in range; -1 stands for no selection. The pointer goes
// straight into m_work's list, so it must be fetched again after bands or objects are added or
// removed.
KzReportObject *KzReportDesigner::selected()
{
    if (m_band < 0 || m_band >= m_work.bands.size() || m_object < 0 || m_object >= m_work.bands[m_band].objects.size())
        return nullptr;
    return &m_work.bands[m_band].objects[m_object];
}

void KzReportDesigner::loadProperties()
{
    // Holds back the store on every change until all boxes show the same selection; it is cleared
    // on the last line.
    m_loading = true;
    const KzReportPageSetup &p = m_work.page;
    m_paper->setCurrentText(p.paper);
    m_landscape->setChecked(p.landscape);
    m_margins[0]->setValue(p.marginLeft);
    m_margins[1]->setValue(p.marginTop);
    m_margins[2]->setValue(p.marginRight);
    m_margins[3]->setValue(p.marginBottom);

    // With no band selected the box is disabled and keeps its old values, which storeProperties()
    // leaves alone by the same test.
    const bool hasBand = m_band >= 0 && m_band < m_work.bands.size();
    m_bandBox->setEnabled(hasBand);
    if (hasBand) {
        const KzReportBand &b = m_work.bands[m_band];
        m_bandBox->setTitle(bandCaption(b.kind));
        // Looked up by the stored kind and not by position, so the order of the items does not
        // matter.
        m_bandKind->setCurrentIndex(m_bandKind->findData(int(b.kind)));
        m_bandHeight->setValue(b.height);
        m_bandDataSet->setCurrentText(b.dataSet);
        m_rowsPerPage->setValue(b.rowsPerPage);
        // Only a MasterData band uses a data set and a row limit here.
        m_bandDataSet->setEnabled(b.kind == KzBandKind::MasterData);
        m_rowsPerPage->setEnabled(b.kind == KzBandKind::MasterData);
    }
    const KzReportObject *o = selected();
    m_objectBox->setEnabled(o != nullptr);
    if (o) {
        // Lines, frames and images keep just their place and line width editable; the text
        // settings are greyed out.
        const bool isText = o->kind == KzReportObjectKind::Text;
        for (QWidget *w : std::initializer_list<QWidget *>{m_text, m_fontFamily, m_fontSize, m_bold, m_italic,
                                                           m_underline, m_align, m_valign, m_wrap, m_format, m_borders})
            w->setEnabled(isText);
        m_text->setPlainText(o->text);
        m_rect[0]->setValue(o->rect.left());
        m_rect[1]->setValue(o->rect.top());
        m_rect[2]->setValue(o->rect.width());
        m_rect[3]->setValue(o->rect.height());
        m_fontFamily->setCurrentText(o->font.family);
        m_fontSize->setValue(o->font.size);
        m_bold->setChecked(o->font.bold);
        m_italic->setChecked(o->font.italic);
        m_underline->setChecked(o->font.underline);
        // The mask leaves only the horizontal part: for right plus vertical centre it leaves
        // AlignRight, which matches an item exactly. Searching for the combined value would find
        // nothing.
        m_align->setCurrentIndex(m_align->findData(int(o->align & Qt::AlignHorizontal_Mask)));
        m_valign->setCurrentIndex(m_valign->findData(int(o->align & Qt::AlignVertical_Mask)));
        m_wrap->setChecked(o->wrap);
        m_format->setText(o->format);
        m_borders->setText(o->borders);
        m_lineWidth->setValue(o->lineWidth);
    }
    m_loading = false;
}

// Writes the whole panel into the page setup, the selected band and the selected object, whichever
// box changed. It does not call loadProperties() afterwards, because refilling the text box would
// throw the cursor back to the start at each keystroke.
void KzReportDesigner::storeProperties()
{
    KzReportPageSetup &p = m_work.page;
    p.paper = m_paper->currentText();
    p.landscape = m_landscape->isChecked();
    // Has to follow the two lines above: it takes no arguments, so the new paper and orientation
    // must already be in the page setup.
    p.applyPaper();
    p.marginLeft = m_margins[0]->value();
    p.marginTop = m_margins[1]->value();
    p.marginRight = m_margins[2]->value();
    p.marginBottom = m_margins[3]->value();
    if (m_band >= 0 && m_band < m_work.bands.size()) {
        KzReportBand &b = m_work.bands[m_band];
        b.kind = KzBandKind(m_bandKind->currentData().toInt());
        b.height = m_bandHeight->value();
        b.dataSet = m_bandDataSet->currentText();
        b.rowsPerPage = m_rowsPerPage->value();
        // The title and the two MasterData boxes depend on the kind just stored. They are brought
        // up to date by hand because the panel is not reloaded here.
        m_bandBox->setTitle(bandCaption(b.kind));
        m_bandDataSet->setEnabled(b.kind == KzBandKind::MasterData);
        m_rowsPerPage->setEnabled(b.kind == KzBandKind::MasterData);
    }
    if (KzReportObject *o = selected()) {
        // The disabled text boxes of another kind of object are not written back into it.
        if (o->kind == KzReportObjectKind::Text) {
            o->text = m_text->toPlainText();
            o->font.family = m_fontFamily->currentText();
            o->font.size = m_fontSize->value();
            o->font.bold = m_bold->isChecked();
            o->font.italic = m_italic->isChecked();
            o->font.underline = m_underline->isChecked();
            // Joins the two flags that loadProperties() took apart with masks.
            o->align = Qt::Alignment(m_align->currentData().toInt() | m_valign->currentData().toInt());
            o->wrap = m_wrap->isChecked();
            o->format = m_format->text();
            QString borders;
            // Keeps each valid side once, in the order typed: "rxlr" becomes RXLR and then RL. The
            // field itself still shows what was typed until the panel is next loaded.
            for (const QChar c : m_borders->text().toUpper())
                if (QStringLiteral("LTRB").contains(c) && !borders.contains(c))
                    borders += c;
            o->borders = borders;
        }
        o->rect = QRectF(m_rect[0]->value(), m_rect[1]->value(), m_rect[2]->value(), m_rect[3]->value());
        o->lineWidth = m_lineWidth->value();
    }
    changed();
}

// The common end of an edit. The canvas is measured again before it is repainted, since a new
// band, height or paper size changes how large it must be. Selecting alone does not come here and
// so does not count as a modification.
void KzReportDesigner::changed()
{
    m_modified = true;
    Canvas->relayout();
    Canvas->update();
}

int KzReportDesigner::addBand(KzBandKind kind)
{
    // Checked before anything is touched, so a refusal leaves the template as it was.
    if (m_work.bands.size() >= KzReportLimits::MaxBands)
        throw KzError(kzUiText(QStringLiteral("KzReport_TooMany")).arg(bandCaption(kind)));
    KzReportBand band;
    band.kind = kind;
    band.height = kind == KzBandKind::MasterData ? 7 : 10;
    // Proposes the report's last data set: with three of them, the one at index 2.
    if (kind == KzBandKind::MasterData && !m_report->dataSets().isEmpty())
        band.dataSet = m_report->dataSetAlias(int(m_report->dataSets().size()) - 1);
    int at = 0;
    // Goes past the bands whose kind is not greater than the new one, so a band lands after
    // earlier ones of its own kind. With kinds 0, 3 and 4 present, a new 3 goes in at index 2.
    while (at < m_work.bands.size() && int(m_work.bands[at].kind) <= int(kind))
        ++at;
    m_work.bands.insert(at, band);
    // The insertion may have shifted the band that was selected, so the selection moves to the new
    // one before the panel and canvas are refreshed.
    selectBand(at);
    changed();
    return at;
}

// Adds an object to the selected band, selects it and returns its index. No selected band gives a
// message and -1; too many objects, or a picture that does not pass, gives a KzError. The bytes
// are used for images only.
int KzReportDesigner::addObject(KzReportObjectKind kind, const QByteArray &imageData)
{
    if (m_band < 0 || m_band >= m_work.bands.size()) {
        KzClientMessages::showInformation(kzUiText("KzReportDesigner_NoBand"));
        return -1;
    }
    if (m_work.objectCount() >= KzReportLimits::MaxObjects)
        throw KzError(kzUiText(QStringLiteral("KzReport_TooMany")).arg(QStringLiteral("Object")));
    KzReportObject o;
    o.kind = kind;
    // A new text or frame is 7 mm high but not higher than its band: in a band of 5 mm it gets 5.
    const double height = std::min(m_work.bands[m_band].height, 7.0);
    switch (kind) {
    case KzReportObjectKind::Text: o.rect = QRectF(0, 0, 30, height); break;
    // A height of zero makes the line horizontal, as the canvas draws it from corner to corner.
    case KzReportObjectKind::Line: o.rect = QRectF(0, 0, 50, 0); break;
    case KzReportObjectKind::Frame: o.rect = QRectF(0, 0, 30, height); break;
    case KzReportObjectKind::Image: {
        // The same checks as a stored template gets: a picture the reader
        // would refuse is refused here.
        KzReportTemplate probe;
        // A throwaway template holding just the picture. Writing it to XML and reading it back
        // also yields the decoded image, and the object that was read replaces o as a whole.
        KzReportBand band;
        band.kind = KzBandKind::Title;
        KzReportObject image;
        image.kind = KzReportObjectKind::Image;
        image.rect = QRectF(0, 0, 30, 30);
        image.imageData = imageData;
        band.objects.append(image);
        probe.bands.append(band);
        const KzReportTemplate read = KzReportTemplate::fromXml(probe.toXml());
        o = read.bands[0].objects[0];
        // Within the pictures' budget of the whole template, which the
        // reader would otherwise refuse the next time it is opened.
        if (o.image.isNull()
            || m_work.imagePixels() + qint64(o.image.width()) * o.image.height() > KzReportLimits::MaxTotalImagePixels)
            throw KzError(
                kzUiText(QStringLiteral("KzReport_BadTemplate")).arg(kzUiText(QStringLiteral("KzReport_BadImage"))));
        // 30 mm wide with the picture's own proportions: 600 by 300 pixels gives a height of 15
        // mm. The lower bound of 1 keeps the division away from zero.
        o.rect = QRectF(0, 0, 30, 30.0 * o.image.height() / std::max(1, o.image.width()));
        break;
    }
    }
    m_work.bands[m_band].objects.append(o);
    // Sets m_object to the appended entry, which is the index returned below.
    selectObject(m_band, int(m_work.bands[m_band].objects.size()) - 1);
    changed();
    return m_object;
}

void KzReportDesigner::addVariable(const QString &name)
{
    // Also turns away what the name dialog may pass on, since the caller only trims the text.
    if (!kzIsReportVariableName(name))
        throw KzError(kzUiText("KzReportDesigner_BadVariable"));
    // A name already there, in whatever case, is accepted silently. This comes before the limit,
    // so adding a known name again raises no error even when the list is full.
    for (const QString &v : m_work.variables)
        if (v.compare(name, Qt::CaseInsensitive) == 0)
            return;
    if (m_work.variables.size() >= KzReportLimits::MaxVariables)
        throw KzError(kzUiText(QStringLiteral("KzReport_TooMany")).arg(kzUiText("KzReportDesigner_Variables")));
    m_work.variables.append(name);
    // The tree is a copy of the list, so it must be rebuilt for the new name to show.
    buildDictionary();
    changed();
}

// Selects the band itself, with no object in it; -1 selects nothing. The canvas needs only a
// repaint, because a selection does not change its size.
void KzReportDesigner::selectBand(int band)
{
    m_band = band;
    m_object = -1;
    loadProperties();
    Canvas->update();
}

// The indexes are not checked here; selected() checks them whenever they are used.
void KzReportDesigner::selectObject(int band, int object)
{
    m_band = band;
    m_object = object;
    loadProperties();
    Canvas->update();
}

// The way in for moves and resizes from the canvas. Position and size are clamped separately, each
// to between 0 and MaxLength, so an object pushed to -2 stops at 0 with its width unchanged.
void KzReportDesigner::setSelectedRect(const QRectF &rect)
{
    KzReportObject *o = selected();
    if (!o)
        return;
    const double max = KzReportLimits::MaxLength;
    o->rect = QRectF(std::clamp(rect.left(), 0.0, max), std::clamp(rect.top(), 0.0, max),
                     std::clamp(rect.width(), 0.0, max), std::clamp(rect.height(), 0.0, max));
    // Shows the new numbers in the panel; the loading guard keeps them from being stored a second
    // time.
    loadProperties();
    changed();
}

// Goes through setSelectedRect(), so a move made this way obeys the same limits as a drag. Without
// a selected object it does nothing.
void KzReportDesigner::moveSelected(const QPointF &deltaMm)
{
    if (KzReportObject *o = selected())
        setSelectedRect(o->rect.translated(deltaMm));
}

void KzReportDesigner::addImage()
{
    const QString file =
        QFileDialog::getOpenFileName(this, QString(), QString(), kzUiText("KzReportDesigner_ImageFilter"));
    // Empty when the file dialog was cancelled.
    if (file.isEmpty())
        return;
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        throw KzError(kzUiText(QStringLiteral("KzReport_CannotRead")).arg(file, f.errorString()));
    // Reads one byte past the limit at most. That is enough for the length to show that a file is
    // too large, where stopping at the limit would pass on a cut-off picture, and a huge file is
    // not loaded whole.
    addObject(KzReportObjectKind::Image, f.read(KzReportLimits::MaxImageBytes + 1));
}

void KzReportDesigner::deleteSelected()
{
    // A selected object goes first; only with none selected is the band removed, along with its
    // objects.
    if (selected()) {
        m_work.bands[m_band].objects.removeAt(m_object);
        // Clears the object index, which would otherwise point at the next object or past the end.
        selectBand(m_band);
    } else if (m_band >= 0 && m_band < m_work.bands.size()) {
        m_work.bands.removeAt(m_band);
        // Keeps the same position or falls back to the last band: removing index 2 of three leaves
        // two, so index 1 is selected. An emptied list selects nothing.
        selectBand(m_work.bands.isEmpty() ? -1 : std::min<int>(m_band, int(m_work.bands.size()) - 1));
    } else {
        // Nothing was removed, so the template is not marked as modified.
        return;
    }
    changed();
}

void KzReportDesigner::insertReference(const QString &reference)
{
    KzReportObject *o = selected();
    // Only a text object can hold a reference. Anything else selected, or nothing, makes a new
    // text object in the selected band; a negative result means there was no band and the user has
    // already been told.
    if (!o || o->kind != KzReportObjectKind::Text) {
        if (addObject(KzReportObjectKind::Text) < 0)
            return;
        // addObject() selected the new object, and the list may have moved in memory, so the
        // pointer is fetched again.
        o = selected();
    }
    // Goes at the end of the text, not at the cursor of the text box; reloading the panel then
    // shows it.
    o->text += reference;
    loadProperties();
    changed();
}

bool KzReportDesigner::save()
{
    // What is saved must read back: the same checks a stored template gets.
    const KzReportTemplate checked = KzReportTemplate::fromXml(m_work.toXml());
    (void)checked;
    // The texts are checked as well, all before the report is touched, so an error here leaves the
    // report as it was and the edits still marked as unsaved.
    for (const KzReportBand &b : m_work.bands)
        for (const KzReportObject &o : b.objects)
            if (o.kind == KzReportObjectKind::Text)
                kzCheckReportText(o.text);
    m_report->setReportTemplate(m_work);
    m_report->Modified = true;
    // Without a handler, handing the template to the report counts as saved. If a handler returns
    // false, the report has the new template already but m_modified stays set, so closing asks
    // again.
    const bool done = OnSaveReport ? OnSaveReport() : true;
    if (done)
        m_modified = false;
    return done;
}

// Escape reaches a QDialog as reject(), which would hide it without a close event. Going through
// close() brings up the question about unsaved changes there too.
void KzReportDesigner::reject()
{
    close();
}

void KzReportDesigner::closeEvent(QCloseEvent *event)
{
    // Cancel keeps the dialog open, No closes it and drops the working copy, and Yes closes it
    // only after a successful save. The askSave hook, when set, answers in place of the message
    // box.
    if (m_modified) {
        const QString question = kzUiText("KzReportDesigner_SaveQuestion");
        const QString caption = kzUiText(QStringLiteral("Tprintview_question"));
        const QMessageBox::StandardButton answer = askSave
            ? askSave(question, caption)
            : QMessageBox::question(this, caption, question, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        if (answer == QMessageBox::Cancel) {
            event->ignore();
            return;
        }
        if (answer == QMessageBox::Yes) {
            // Starts as false so that a save that ends in an error, and so assigns nothing, keeps
            // the dialog open with the edits in it.
            bool saved = false;
            kzRunCommand([&] { saved = save(); });
            if (!saved) {
                event->ignore();
                return;
            }
        }
    }
    event->accept();
    // Names the base class on purpose: this class's own reject() calls close() and would lead back
    // here. The call ends the dialog with the Rejected result, whether or not something was saved.
    QDialog::reject();
}

// ------------------------------------------------------------------ canvas

KzReportCanvas::KzReportCanvas(KzReportDesigner *designer) : QWidget(designer), m_designer(designer)
{
    setObjectName(QStringLiteral("Canvas"));
    // Move events then arrive only while a button is held, which is all that dragging needs.
    setMouseTracking(false);
    setAutoFillBackground(true);
    relayout();
}

// The bands are stacked with a caption strip above each and a gap around them, at least 200 pixels
// high in all so that an empty template still shows an area. The sum must match bandOrigin(), or
// the last bands would be cut off.
QSize KzReportCanvas::sizeHint() const
{
    const KzReportTemplate &t = m_designer->workTemplate();
    double height = Gap;
    for (const KzReportBand &b : t.bands)
        height += CaptionHeight + b.height * PixelsPerMm + Gap;
    return QSize(int(t.page.width * PixelsPerMm) + 2 * Gap, int(std::max(height, 200.0)));
}

void KzReportCanvas::relayout()
{
    // The scroll area does not resize its widget, so the canvas has to set its own size.
    resize(sizeHint());
}

// The pixel where a band's object coordinates begin: below its caption and in from the left by the
// page margin. For band 0 the loop adds nothing and y is just the gap plus the caption.
QPointF KzReportCanvas::bandOrigin(int band) const
{
    const KzReportTemplate &t = m_designer->workTemplate();
    double y = Gap;
    for (int i = 0; i < band; ++i)
        y += CaptionHeight + t.bands[i].height * PixelsPerMm + Gap;
    return QPointF(Gap + t.page.marginLeft * PixelsPerMm, y + CaptionHeight);
}

// Millimetres within the band to pixels on the canvas. Painting and hit testing both use it, so
// what is clicked is what was drawn. The indexes must be valid; they are not checked.
QRectF KzReportCanvas::objectBox(int band, int object) const
{
    const QRectF &r = m_designer->workTemplate().bands[band].objects[object].rect;
    const QPointF o = bandOrigin(band);
    return QRectF(o.x() + r.left() * PixelsPerMm, o.y() + r.top() * PixelsPerMm, r.width() * PixelsPerMm,
                  r.height() * PixelsPerMm);
}

void KzReportCanvas::paintEvent(QPaintEvent *)
{
    const KzReportTemplate &t = m_designer->workTemplate();
    QPainter p(this);
    p.fillRect(rect(), palette().dark());
    const double pageWidth = t.page.width * PixelsPerMm;
    for (int b = 0; b < t.bands.size(); ++b) {
        const KzReportBand &band = t.bands[b];
        const QPointF origin = bandOrigin(b);
        // Starts at the paper's edge and not at origin.x(), which already includes the left
        // margin.
        const QRectF caption(Gap, origin.y() - CaptionHeight, pageWidth, CaptionHeight);
        const bool bandSelected = b == m_designer->selectedBand();
        p.fillRect(caption, bandSelected ? QColor(0xc8, 0xdc, 0xf0) : QColor(0xe0, 0xe0, 0xe0));
        p.setPen(Qt::black);
        p.setFont(font());
        QString title = bandCaption(band.kind);
        if (band.kind == KzBandKind::MasterData)
            title += QStringLiteral("：") + band.dataSet;
        p.drawText(caption.adjusted(4, 0, -4, 0), Qt::AlignVCenter | Qt::AlignLeft, title);
        const QRectF body(Gap, origin.y(), pageWidth, band.height * PixelsPerMm);
        p.fillRect(body, Qt::white);
        // Dotted guides at the left and right margins, drawn before the objects so that these lie
        // on top.
        p.setPen(QPen(QColor(0xb0, 0xb0, 0xb0), 1, Qt::DotLine));
        p.drawLine(QPointF(origin.x(), body.top()), QPointF(origin.x(), body.bottom()));
        const double right = Gap + (t.page.width - t.page.marginRight) * PixelsPerMm;
        p.drawLine(QPointF(right, body.top()), QPointF(right, body.bottom()));
        // Clipping keeps an object that is larger than its band from painting over the next one;
        // restore() lifts it again for the next caption.
        p.save();
        p.setClipRect(body);
        for (int i = 0; i < band.objects.size(); ++i) {
            const KzReportObject &o = band.objects[i];
            const QRectF r = objectBox(b, i);
            QPen pen(Qt::black);
            // At least one pixel, so a thin or zero-width line can still be seen and picked.
            pen.setWidthF(std::max(1.0, o.lineWidth * PixelsPerMm));
            switch (o.kind) {
            case KzReportObjectKind::Text: {
                QFont f(o.font.family);
                // Points to millimetres to pixels: 12 pt is 12 * 25.4 / 72 = 4.23 mm, times the
                // scale. A pixel size keeps text in proportion to the boxes whatever the screen's
                // resolution, and Qt requires it to be above zero.
                f.setPixelSize(std::max(1, int(std::lround(o.font.size * 25.4 / 72 * PixelsPerMm))));
                f.setBold(o.font.bold);
                f.setItalic(o.font.italic);
                f.setUnderline(o.font.underline);
                p.setFont(f);
                p.setPen(Qt::black);
                // Draws the template's text as written, with its references in brackets and not
                // evaluated.
                p.drawText(r, int(o.align) | (o.wrap ? Qt::TextWordWrap : 0), o.text);
                p.setPen(pen);
                if (o.borders.contains(u'L'))
                    p.drawLine(r.topLeft(), r.bottomLeft());
                if (o.borders.contains(u'T'))
                    p.drawLine(r.topLeft(), r.topRight());
                if (o.borders.contains(u'R'))
                    p.drawLine(r.topRight(), r.bottomRight());
                if (o.borders.contains(u'B'))
                    p.drawLine(r.bottomLeft(), r.bottomRight());
                // A text without borders gets a faint outline, since an empty one would otherwise
                // be invisible here.
                if (o.borders.isEmpty()) {
                    p.setPen(QPen(QColor(0xc0, 0xc0, 0xc0), 1, Qt::DotLine));
                    p.drawRect(r);
                }
                break;
            }
            case KzReportObjectKind::Line:
                p.setPen(pen);
                // Corner to corner: no height gives a horizontal line, no width a vertical one,
                // and both a diagonal.
                p.drawLine(r.topLeft(), r.bottomRight());
                break;
            case KzReportObjectKind::Frame:
                p.setPen(pen);
                p.setBrush(Qt::NoBrush);
                p.drawRect(r);
                break;
            case KzReportObjectKind::Image: p.drawImage(r, o.image); break;
            }
            // The dashed frame lies one pixel outside the object, with a square handle on its
            // lower right corner, where mousePressEvent() starts a resize.
            if (bandSelected && i == m_designer->selectedObject()) {
                p.setPen(QPen(QColor(0x20, 0x60, 0xd0), 1, Qt::DashLine));
                p.setBrush(Qt::NoBrush);
                p.drawRect(r.adjusted(-1, -1, 1, 1));
                p.fillRect(QRectF(r.right() - 3, r.bottom() - 3, 7, 7), QColor(0x20, 0x60, 0xd0));
            }
        }
        p.restore();
    }
}

void KzReportCanvas::mousePressEvent(QMouseEvent *event)
{
    const QPointF at = event->position();
    const KzReportTemplate &t = m_designer->workTemplate();
    // A press that hits no object must not carry on an earlier drag.
    m_drag = Drag::None;
    for (int b = 0; b < t.bands.size(); ++b) {
        const QPointF origin = bandOrigin(b);
        // Caption and body together, over the full page width, so a click on the caption also
        // selects the band. A click in a gap between bands changes nothing.
        const QRectF band(Gap, origin.y() - CaptionHeight, t.page.width * PixelsPerMm,
                          CaptionHeight + t.bands[b].height * PixelsPerMm);
        if (!band.contains(at))
            continue;
        // Backwards, because later objects are painted over earlier ones and the topmost should be
        // the one picked.
        for (int i = int(t.bands[b].objects.size()) - 1; i >= 0; --i) {
            const QRectF box = objectBox(b, i);
            // Larger than the square that is painted, so it is easier to hit.
            const QRectF handle(box.right() - 5, box.bottom() - 5, 11, 11);
            // The margin of 3 pixels makes a line with no height clickable: its box alone contains
            // no point, the widened one is 6 pixels high. The handle is tested first for the drag
            // mode, so on the corner resizing wins over moving.
            if (handle.contains(at) || box.adjusted(-3, -3, 3, 3).contains(at)) {
                m_designer->selectObject(b, i);
                m_drag = handle.contains(at) ? Drag::Resize : Drag::Move;
                m_pressAt = at;
                // Drags are measured from this rectangle and the press point, not from the last
                // step.
                m_startRect = t.bands[b].objects[i].rect;
                return;
            }
        }
        m_designer->selectBand(b);
        return;
    }
}

void KzReportCanvas::mouseMoveEvent(QMouseEvent *event)
{
    if (m_drag == Drag::None || !m_designer->selected())
        return;
    // The whole distance since the press, in millimetres. Adding up small steps instead would lose
    // any step shorter than half the grid to rounding.
    const QPointF delta = (event->position() - m_pressAt) / PixelsPerMm;
    QRectF r = m_startRect;
    // Snaps the resulting position and not the distance, so an object off the grid lands on it:
    // left 3.3 moved by 1.1 is 4.4 and becomes 4.5. A resize keeps the top left corner and stops
    // at zero size.
    if (m_drag == Drag::Move)
        r.moveTopLeft(QPointF(snap(r.left() + delta.x()), snap(r.top() + delta.y())));
    else
        r.setSize(QSizeF(std::max(0.0, snap(r.width() + delta.x())), std::max(0.0, snap(r.height() + delta.y()))));
    // Each move is stored in the template at once, so letting go of the button has nothing left to
    // save.
    m_designer->setSelectedRect(r);
}

void KzReportCanvas::mouseReleaseEvent(QMouseEvent *)
{
    m_drag = Drag::None;
}
