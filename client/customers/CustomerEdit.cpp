/*
 * Builds and runs the dialog that edits one customer row over six tabs. The constructor creates,
 * binds and locks the editors; FormCreate then sets the captions, and setting the edit mode calls
 * ApplyRight, which opens what the user's rights allow. OK posts the row of the bound dataset, and
 * closing discards whatever is still pending there. The first tab can also search for customers
 * with a similar name; the hits live in a dataset of their own, and a hit without a user name can
 * be handed to the system user.
 */
#include "client/customers/CustomerEdit.h"

#include <QAction>
#include <QDesktopServices>
#include <QEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QShowEvent>
#include <QToolButton>

#include <exception>
#include <iterator>

#include "client/core/DM_Client.h"
#include "client/core/DM_DataAccess.h"
#include "client/core/KzClientMessages.h"
#include "client/core/KzDataSource.h"
#include "client/core/KzUiText.h"
#include "client/core/KzWhereParams.h"
#include "client/customers/CustomerCommandNames.h"
#include "client/customers/CustomerManagerDM.h"
#include "client/kit/KzCustomerListColumns.h"
#include "client/widgets/KzCommand.h"
#include "client/widgets/KzFormUtils.h"
#include "client/widgets/KzGrid.h"
#include "client/widgets/KzGridColumn.h"
#include "client/widgets/KzProgressPopup.h"
#include "client/widgets/KzWebAddress.h"
#include "common/dataset/KzDataSetRoutines.h"
#include "common/dataset/KzField.h"
#include "common/schema/KzSchema.h"

namespace {

// The height of the dialog without the similar-name search.
constexpr int kHeightWithoutSearch = 310;

// Holds the function that opens web addresses in one static shared by all instances of the dialog,
// so a replacement stays in force until setUrlOpener is called again.
TCustomerEditForm::UrlOpener &customerEditUrlOpener()
{
    static TCustomerEditForm::UrlOpener opener = [](const QUrl &url) { return QDesktopServices::openUrl(url); };
    return opener;
}

// Counts from 1 without padding: Cust_Demand with a count of 24 gives Cust_Demand1 to
// Cust_Demand24.
QStringList numbered(const QString &prefix, int count)
{
    QStringList names;
    for (int i = 1; i <= count; ++i)
        names << prefix + QString::number(i);
    return names;
}

// The right classes of the tabs, in tab order (both custom tabs share one).
const char *const kTabRights[] = {"rcCustomersBase",   "rcCustomersDetail", "rcCustomersFinance",
                                  "rcCustomersDemand", "rcCustomersCustom", "rcCustomersCustom"};

// A right class the group holds no row of counts as not granted.
bool granted(const QString &rightName, TUserRightOper oper)
{
    return DM_ClientForm->HasRight(rightName, rtEdit, oper);
}

} // namespace

// An empty opener brings back the desktop's default. The stored function is therefore never empty,
// and openHomePage calls it without a check.
void TCustomerEditForm::setUrlOpener(UrlOpener opener)
{
    customerEditUrlOpener() =
        opener ? std::move(opener) : [](const QUrl &url) { return QDesktopServices::openUrl(url); };
}

TCustomerEditForm::TCustomerEditForm(QWidget *AOwner) : KzFieldForm(AOwner)
{
    setObjectName(QStringLiteral("CustomerEditForm"));
    setButtonKeys(QStringLiteral("CustomerEdit_Button1"), QStringLiteral("CustomerEdit_Button2"));
    LikeCustomerDataSource = new KzDataSource(&LikeCustomerDataSet, this);
    LikeCustomerDataSource->setObjectName(QStringLiteral("LikeCustomerDataSource"));

    // The page order is a contract: InitUI sets the captions and ApplyRight reads kTabRights by
    // the page numbers 0 to 5. A page moved here has to move in both of those arrays as well.
    TabBase = addPage(QStringLiteral("TabBase"));
    TabDetail = addPage(QStringLiteral("TabDetail"));
    TabFinance = addPage(QStringLiteral("TabFinance"));
    TabDemand = addPage(QStringLiteral("TabDemand"));
    TabCustom = addPage(QStringLiteral("TabCustom"));
    TabMemoCustom = addPage(QStringLiteral("TabMemoCustom"));

    buildBaseTab();
    buildDetailTab();
    buildFinanceTab();
    buildDemandTab();
    buildCustomTab();
    buildMemoCustomTab();

    bindFields();
    // The editors are registered while the tabs are built, so this loop has to follow the build
    // calls; a button box added later would get no click handler.
    for (const FieldControl &c : fieldControls()) {
        if (auto *box = qobject_cast<TKzDBButtonEdit *>(c.editor))
            kzConnectCommand(box, &TKzButtonEdit::ButtonClick, this, [this, box] { LookupButtonClick(box); });
    }
    // Every box starts read-only; the rights open what the user may change.
    setAllReadOnly(true);

    // In a QDialog an auto-default button answers Return pressed in another box. With that
    // switched off, Return is left to the event filter and to the page keys arranged below.
    KzButton1->setAutoDefault(false);
    KzButton2->setAutoDefault(false);
    kzConnectCommand(Button_FindLikeCustomer, &QToolButton::clicked, this, [this] { FindLikeCustomer(); });
    DBEdit_Cust_Name->installEventFilter(this);
    DBEdit_Cust_HomePage->installEventFilter(this);
    kzArrangePageKeys(PageControl1, KzButton1);
    resize(640, 480);
    PageControl1->setCurrentIndex(0);
}

// Derives the caption key from the field name and files the editor under its tab. That tab number
// is the group ApplyRight later locks or opens, so a wrong one would put the editor under another
// tab's right.
KzLayouting::Item TCustomerEditForm::control(const QString &field, QWidget *editor, Tab tab, int columnSpan)
{
    return labelled(field, editor, kzCustomerFieldCaptionKey(field), tab, columnSpan);
}

namespace {

// The box is named after its field with a prefix, so Cust_SerialNO gives DBEdit_Cust_SerialNO; the
// date and memo helpers do the same with their own prefixes.
TKzDBEdit *textBox(const QString &field)
{
    return kzNewNamed<TKzDBEdit>(QStringLiteral("DBEdit_") + field);
}

// Here the object name is the lookup key itself, such as BE_City. LookupButtonClick reads it back
// to find the field to edit, so renaming a box changes what its button opens.
TKzDBButtonEdit *lookupBox(const QString &key)
{
    return kzNewNamed<TKzDBButtonEdit>(key);
}

TKzDBDateEdit *dateBox(const QString &field)
{
    return kzNewNamed<TKzDBDateEdit>(QStringLiteral("DBDate_") + field);
}

TKzDBMemo *memoBox(const QString &field)
{
    return kzNewNamed<TKzDBMemo>(QStringLiteral("DBMemo_") + field);
}

} // namespace

void TCustomerEditForm::buildBaseTab()
{
    DBEdit_Cust_SerialNO = textBox(QStringLiteral("Cust_SerialNO"));
    DBEdit_Cust_Name = textBox(QStringLiteral("Cust_Name"));
    DBEdit_Cust_HomePage = textBox(QStringLiteral("Cust_HomePage"));
    QFont underlined = DBEdit_Cust_HomePage->font();
    underlined.setUnderline(true);
    DBEdit_Cust_HomePage->setFont(underlined);
    DBEdit_Cust_Integral = textBox(QStringLiteral("Cust_Integral"));
    DBDate_Cust_RegTime = dateBox(QStringLiteral("Cust_RegTime"));
    DBDate_Cust_NextTime = dateBox(QStringLiteral("Cust_NextTime"));
    DBDate_Cust_LastTime = dateBox(QStringLiteral("Cust_LastTime"));
    Button_FindLikeCustomer = kzNewNamed<QToolButton>(QStringLiteral("Button_FindLikeCustomer"));
    Button_FindLikeCustomer->setText(QStringLiteral("..."));

    using namespace KzLayouting;
    const Item serial = control(QStringLiteral("Cust_SerialNO"), DBEdit_Cust_SerialNO, TabBaseIndex);
    // The name's label and box stay out of m_baseRows, because layOutBaseTab gives them a
    // different width with and without the search button.
    m_nameLabel = addFieldOutsideGrid(QStringLiteral("Cust_Name"), DBEdit_Cust_Name,
                                      kzCustomerFieldCaptionKey(QStringLiteral("Cust_Name")), TabBaseIndex);
    // Kept as a member because the page can be laid out a second time. A row has five cells: a
    // plain item takes two, label and editor, and one with a span of 2 takes three, so a pair
    // fills the row. A span of 4 fills it alone.
    m_baseRows = {
        serial,
        control(QStringLiteral("Cust_PostCode"), textBox(QStringLiteral("Cust_PostCode")), TabBaseIndex),
        control(QStringLiteral("Cust_Country"), lookupBox(QStringLiteral("BE_Country")), TabBaseIndex, 2),
        control(QStringLiteral("Cust_Province"), lookupBox(QStringLiteral("BE_Province")), TabBaseIndex),
        control(QStringLiteral("Cust_City"), lookupBox(QStringLiteral("BE_City")), TabBaseIndex, 2),
        control(QStringLiteral("Cust_RegTime"), DBDate_Cust_RegTime, TabBaseIndex),
        control(QStringLiteral("Cust_NextTime"), DBDate_Cust_NextTime, TabBaseIndex, 2),
        control(QStringLiteral("Cust_LastTime"), DBDate_Cust_LastTime, TabBaseIndex),
        control(QStringLiteral("Cust_Integral"), DBEdit_Cust_Integral, TabBaseIndex, 2),
        control(QStringLiteral("Cust_Address"), textBox(QStringLiteral("Cust_Address")), TabBaseIndex, 4),
        control(QStringLiteral("Cust_HomePage"), DBEdit_Cust_HomePage, TabBaseIndex, 4),
    };

    Label_LikeCustomer = kzNewNamed<TKzLabel>(QStringLiteral("Label_LikeCustomer"));
    Label_LikeCustomer->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    LikeCustomerGrid = kzNewNamed<TKzGrid>(QStringLiteral("LikeCustomerGrid"));
    LikeCustomerGrid->setDataSource(LikeCustomerDataSource);
    for (const char *field : {"Cust_Name", "User_Name", "Cust_Address"})
        LikeCustomerGrid->addColumn(QString::fromLatin1(field)).width = 180;
    LikeCustomerGrid->setAllReadOnly(true);
    LikeCustomerGrid->setCellSelect(false);
    LikeCustomerGrid->setNavigatorVisible(false);
    LikeCustomerGrid->setNewItemRowVisible(false);
    // The page starts out with the search; InitUI hides it and lays the page out again when the
    // system options turn it off.
    layOutBaseTab(true);

    LikeCustomerMenu = new QMenu(this);
    LikeCustomerMenu->setObjectName(QStringLiteral("LikeCustomerMenu"));
    using F = TCustomerEditForm;
    // The command has to exist before it is looked up by name for the menu. It calls ToAdminClick,
    // which checks the current row again on its own.
    m_commands.create<F>(
        this,
        {{.name = KzCustomerCommand::ToAdmin, .operation = &F::ToAdminClick, .captionKey = "CustomerEdit_ToAdmin"}});
    ToAdmin = m_commands.find(QLatin1String(KzCustomerCommand::ToAdmin));
    LikeCustomerMenu->addAction(ToAdmin);
    LikeCustomerGrid->view()->setContextMenuPolicy(Qt::CustomContextMenu);
    // A scroll area reports the position in viewport coordinates, so the viewport maps it to the
    // screen; mapping from the view itself would shift the menu by the size of the headers. No
    // menu opens for a row that cannot be handed over.
    connect(LikeCustomerGrid->view(), &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        if (canHandToAdmin())
            LikeCustomerMenu->popup(LikeCustomerGrid->view()->viewport()->mapToGlobal(pos));
    });
}

// Arranges the same widgets in one of two shapes, so it may run again after the first layout. It
// needs m_baseRows and the name's label and box to exist, and takes the first entry of m_baseRows
// to share the top row with the name.
void TCustomerEditForm::layOutBaseTab(bool withSearch)
{
    using namespace KzLayouting;
    // The top row fills five cells either way: number label and box, name label, then either name
    // box and button or a name box two cells wide.
    Grid grid{m_baseRows.first(),
              Field(Item(m_nameLabel), withSearch ? Item(DBEdit_Cust_Name) : span(DBEdit_Cust_Name, 2)),
              withSearch ? Item(Button_FindLikeCustomer) : Item(Nothing{})};
    for (qsizetype i = 1; i < m_baseRows.size(); ++i)
        grid.addItem(m_baseRows.at(i));
    grid.addItem(span(Label_LikeCustomer, 5)).addItem(span(LikeCustomerGrid, 5));
    // Rows count from 0: number and name, four rows of pairs, address, home page, the caption of
    // the hits in row 7 and their grid in row 8, which takes the spare height. Another row of
    // fields above means raising this number.
    const int likeCustomerRow = 8;
    layOutPage(TabBase, grid.wrap(5).rowStretch(likeCustomerRow, 1).columnStretch(1, 1).columnStretch(3, 1));
}

void TCustomerEditForm::buildDetailTab()
{
    // Each pair is the field followed by the key of its lookup box; the key becomes the box's
    // object name.
    const char *const fields[][2] = {{"Cust_Rate", "BE_Rate"},    {"Cust_Habit", "BE_Habit"},
                                     {"Cust_Type", "BE_Type"},    {"Cust_Source", "BE_Source"},
                                     {"Cust_Trade", "BE_Trade"},  {"Cust_Region", "BE_Region"},
                                     {"Cust_Credit", "BE_Credit"}};
    using namespace KzLayouting;
    Grid grid = Grid{};
    for (const auto &f : fields)
        grid.addItem(control(QString::fromLatin1(f[0]), lookupBox(QString::fromLatin1(f[1])), TabDetailIndex));
    grid.addItem(br).addItem(
        control(QStringLiteral("Cust_Memo"), memoBox(QStringLiteral("Cust_Memo")), TabDetailIndex, 3));
    // Four cells hold two fields, so the seven fields take (7 + 1) / 2 = 4 rows, 0 to 3, and the
    // memo stands in row 4, which takes the spare height. The rounding up counts the half-filled
    // last row.
    const int memoRow = (int(std::size(fields)) + 1) / 2;
    layOutPage(TabDetail, grid.wrap(4).rowStretch(memoRow, 1));
}

void TCustomerEditForm::buildFinanceTab()
{
    const QStringList fields = {QStringLiteral("Cust_Back"),       QStringLiteral("Cust_Back_Open"),
                                QStringLiteral("Cust_TaxName"),    QStringLiteral("Cust_TaxNo"),
                                QStringLiteral("Cust_TaxBack"),    QStringLiteral("Cust_TaxOpen"),
                                QStringLiteral("Cust_TaxAddress"), QStringLiteral("Cust_TaxPhone")};
    KzLayouting::Grid grid = KzLayouting::Grid{};
    for (const QString &field : fields)
        grid.addItem(control(field, textBox(field), TabFinanceIndex));
    // Eight fields, two to a row, fill rows 0 to 3. Row 4 stays empty and takes the spare height,
    // which keeps the fields at the top. This relies on an even count: nine fields would stretch
    // their own last row.
    layOutPage(TabFinance, grid.wrap(4).rowStretch(int(fields.size()) / 2, 1));
}

void TCustomerEditForm::buildDemandTab()
{
    // Four tick boxes a row.
    KzLayouting::Grid grid = KzLayouting::Grid{};
    for (const QString &field : numbered(QStringLiteral("Cust_Demand"), 24)) {
        auto *box = kzNewNamed<TKzDBCheckBox>(QStringLiteral("DBCheck_") + field);
        grid.addItem(tickBox(field, box, kzCustomerFieldCaptionKey(field), TabDemandIndex));
    }
    // The 24 boxes fill rows 0 to 5, and the empty row 6 takes the spare height. A different
    // number of boxes needs a different row here.
    layOutPage(TabDemand, grid.wrap(4).rowStretch(6, 1));
}

void TCustomerEditForm::buildCustomTab()
{
    // Texts and lists side by side, then the three numbers above the three
    // dates.
    QList<KzLayouting::Item> texts;
    QList<KzLayouting::Item> selects;
    QList<KzLayouting::Item> numbersThenDates;
    for (int i = 1; i <= 6; ++i) {
        const QString text = QStringLiteral("Cust_TextCustom%1").arg(i);
        const QString select = QStringLiteral("Cust_Select%1").arg(i);
        texts << control(text, textBox(text), TabCustomIndex);
        selects << control(select, lookupBox(QStringLiteral("BE_") + select), TabCustomIndex);
    }
    QList<KzLayouting::Item> dates;
    for (int i = 1; i <= 3; ++i) {
        const QString number = QStringLiteral("Cust_NumberCustom%1").arg(i);
        const QString date = QStringLiteral("Cust_DateCustom%1").arg(i);
        numbersThenDates << control(number, textBox(number), TabCustomIndex);
        dates << control(date, dateBox(date), TabCustomIndex);
    }
    // The list now holds the numbers 1 to 3 followed by the dates 1 to 3. That makes six entries
    // like the other two lists, so the loop below can index all three with rows 0 to 5.
    numbersThenDates << dates;
    KzLayouting::Grid grid = KzLayouting::Grid{};
    for (int row = 0; row < 6; ++row)
        grid.addItem(texts.at(row)).addItem(selects.at(row)).addItem(numbersThenDates.at(row));
    layOutPage(TabCustom, grid.wrap(6).rowStretch(6, 1));
}

void TCustomerEditForm::buildMemoCustomTab()
{
    layOutPage(TabMemoCustom,
               KzLayouting::Form{control(QStringLiteral("Cust_MemoCustom1"),
                                         memoBox(QStringLiteral("Cust_MemoCustom1")), TabMemoCustomIndex),
                                 control(QStringLiteral("Cust_MemoCustom2"),
                                         memoBox(QStringLiteral("Cust_MemoCustom2")), TabMemoCustomIndex)});
}

// Names the 72 customer fields independently of the widgets. A field added to a tab has to be
// added here as well, or tabOf does not know it and reports the base tab.
QStringList TCustomerEditForm::customerFieldNames()
{
    QStringList names = {
        QStringLiteral("Cust_SerialNO"),  QStringLiteral("Cust_Name"),     QStringLiteral("Cust_PostCode"),
        QStringLiteral("Cust_Country"),   QStringLiteral("Cust_Province"), QStringLiteral("Cust_City"),
        QStringLiteral("Cust_RegTime"),   QStringLiteral("Cust_NextTime"), QStringLiteral("Cust_LastTime"),
        QStringLiteral("Cust_Integral"),  QStringLiteral("Cust_Address"),  QStringLiteral("Cust_HomePage"),
        QStringLiteral("Cust_Rate"),      QStringLiteral("Cust_Habit"),    QStringLiteral("Cust_Type"),
        QStringLiteral("Cust_Source"),    QStringLiteral("Cust_Trade"),    QStringLiteral("Cust_Region"),
        QStringLiteral("Cust_Credit"),    QStringLiteral("Cust_Memo"),     QStringLiteral("Cust_Back"),
        QStringLiteral("Cust_Back_Open"), QStringLiteral("Cust_TaxName"),  QStringLiteral("Cust_TaxNo"),
        QStringLiteral("Cust_TaxBack"),   QStringLiteral("Cust_TaxOpen"),  QStringLiteral("Cust_TaxAddress"),
        QStringLiteral("Cust_TaxPhone")};
    names << numbered(QStringLiteral("Cust_Demand"), 24);
    for (int i = 1; i <= 6; ++i)
        names << QStringLiteral("Cust_TextCustom%1").arg(i) << QStringLiteral("Cust_Select%1").arg(i);
    for (int i = 1; i <= 3; ++i)
        names << QStringLiteral("Cust_NumberCustom%1").arg(i) << QStringLiteral("Cust_DateCustom%1").arg(i);
    names << QStringLiteral("Cust_MemoCustom1") << QStringLiteral("Cust_MemoCustom2");
    return names;
}

TCustomerEditForm::Tab TCustomerEditForm::tabOf(const QString &fieldName)
{
    // Built once, on the first call, and shared from then on.
    static const QHash<QString, Tab> tabs = [] {
        QHash<QString, Tab> t;
        const QStringList names = customerFieldNames();
        for (const QString &name : names) {
            // The order of the tests matters. Cust_Memo is matched as a whole name, so
            // Cust_MemoCustom1 passes on to the later tests; there the Cust_MemoCustom prefix must
            // come before the search for Custom, which it would match too. A name that meets no
            // test stays on the base tab.
            Tab tab = TabBaseIndex;
            if (QStringList{QStringLiteral("Cust_Rate"), QStringLiteral("Cust_Habit"), QStringLiteral("Cust_Type"),
                            QStringLiteral("Cust_Source"), QStringLiteral("Cust_Trade"), QStringLiteral("Cust_Region"),
                            QStringLiteral("Cust_Credit"), QStringLiteral("Cust_Memo")}
                    .contains(name))
                tab = TabDetailIndex;
            else if (name.startsWith(QLatin1String("Cust_Back")) || name.startsWith(QLatin1String("Cust_Tax")))
                tab = TabFinanceIndex;
            else if (name.startsWith(QLatin1String("Cust_Demand")))
                tab = TabDemandIndex;
            else if (name.startsWith(QLatin1String("Cust_MemoCustom")))
                tab = TabMemoCustomIndex;
            else if (name.contains(QLatin1String("Custom")) || name.startsWith(QLatin1String("Cust_Select")))
                tab = TabCustomIndex;
            t.insert(name.toLower(), tab);
        }
        return t;
    }();
    // The keys are stored in lower case and the argument is lowered too, so the spelling's case
    // does not matter. An unknown name gives the base tab rather than an error.
    return tabs.value(fieldName.toLower(), TabBaseIndex);
}

// Prefers the module set on the dialog and otherwise asks the client module for the registered
// one. The result is null without either, or when the registered module is of another type, so
// callers have to check it.
TCustomerManagerDMForm *TCustomerEditForm::customerModule() const
{
    if (CustomerManagerDM)
        return CustomerManagerDM;
    return DM_ClientForm ? qobject_cast<TCustomerManagerDMForm *>(
               DM_ClientForm->GetDataModule(QString::fromLatin1(TCustomerManagerDMForm::RegistryName)))
                         : nullptr;
}

void TCustomerEditForm::FormCreate(QObject *Sender)
{
    KzFieldForm::FormCreate(Sender);
    kzRunCommand([this] {
        InitUI();
        InitData();
    });
}

void TCustomerEditForm::InitUI()
{
    KzFieldForm::InitUI();
    setWindowTitle(kzUiText(QStringLiteral("CustomerEdit_Caption")));
    const char *const tabKeys[] = {"CustomerManagerForm_TabMainBase",    "CustomerManagerForm_TabMainDetail",
                                   "CustomerManagerForm_TabMainFinance", "CustomerManagerForm_TabMainDemand",
                                   "CustomerManagerForm_TabMainCustom",  "CustomerManagerForm_TabMainMemoCustom"};
    // The keys stand in page order, as in kTabRights.
    for (int i = 0; i < 6; ++i)
        PageControl1->setTabText(i, kzUiText(QString::fromLatin1(tabKeys[i])));
    Label_LikeCustomer->setText(kzUiText(QStringLiteral("CustomerEdit_LikeCustomer")));
    Button_FindLikeCustomer->setToolTip(kzUiText(QStringLiteral("CustomerEdit_FindLikeCustomer")));
    m_commands.setCaptions();
    for (const char *field : {"Cust_Name", "User_Name", "Cust_Address"}) {
        if (KzGridColumn *column = LikeCustomerGrid->columnByField(QString::fromLatin1(field)))
            LikeCustomerGrid->setColumnCaption(column->name, kzUiText(QLatin1String("CustomerForm_") + field));
    }
    PageControl1->setCurrentIndex(0);

    const TSystemOptions *options = DM_ClientForm ? DM_ClientForm->SystemOptions() : nullptr;
    // Missing options count as the search being off. showEvent and FindLikeCustomer make the same
    // test, and the three have to agree; otherwise the dialog could get the low fixed height while
    // the hits are visible.
    if (!options || !options->FindLikeCustomer) {
        Label_LikeCustomer->hide();
        LikeCustomerGrid->hide();
        Button_FindLikeCustomer->hide();
        // Hiding alone would leave the button's cell unused; the new layout lets the name box span
        // it.
        layOutBaseTab(false);
    }
}

void TCustomerEditForm::showEvent(QShowEvent *event)
{
    KzFieldForm::showEvent(event);
    // A spontaneous show comes from the window system, for example when a minimised window is
    // restored. Moving the focus then would take the user out of the box they were in.
    if (!event->spontaneous())
        kzFocusFirstEditable(PageControl1);
    const TSystemOptions *options = DM_ClientForm ? DM_ClientForm->SystemOptions() : nullptr;
    if (!event->spontaneous() && (!options || !options->FindLikeCustomer)) {
        // Without the search the dialog keeps its fixed low height.
        layout()->setSizeConstraint(QLayout::SetDefaultConstraint);
        // Width and height are both fixed from here on; the width is whatever the dialog has at
        // this moment.
        setFixedSize(width(), kHeightWithoutSearch);
    }
}

// The mode has to be stored before ApplyRight runs, which picks the insert or the edit right by
// it.
void TCustomerEditForm::setEditOperate(TCustomerEditType Value)
{
    FEditOperate = Value;
    kzRunCommand([this] { ApplyRight(); });
}

// Works from coarse to fine: first whole tabs by their right class, then single boxes of the base
// tab that have stricter rules. Without the client module there are no rights to ask for, and the
// editors stay as they were.
void TCustomerEditForm::ApplyRight()
{
    KzFieldForm::ApplyRight();
    if (!DM_ClientForm)
        return;
    // Starts as all false, so a mode other than new or edit leaves each tab read-only.
    bool editable[6] = {};
    for (int i = 0; i < 6; ++i) {
        const QString right = QString::fromLatin1(kTabRights[i]);
        // Seeing and changing are separate rights. A user with the read right but no insert right
        // on rcCustomersFinance sees that tab for a new customer and cannot type in it.
        PageControl1->setTabVisible(i, granted(right, roReadOnly));
        if (FEditOperate == cetNewCustomer || FEditOperate == cetEditCustomer)
            editable[i] = granted(right, FEditOperate == cetNewCustomer ? roInsert : roEdit);
    }
    // This has to run before the single boxes below, since it sets the whole group and would
    // overwrite their stricter state.
    for (int tab = 0; tab < 6; ++tab)
        setGroupReadOnly(tab, !editable[tab]);

    const TSystemOptions *options = DM_ClientForm->SystemOptions();
    const bool autoNumber = options && options->AutoCreateCust_SerialNO;
    // Missing options fix the dates, whereas missing options leave the automatic number off in the
    // line above.
    const bool regDateFixed = !options || !options->CanModifyRegDate;
    const bool nameEditable = editable[TabBaseIndex];
    // Each of these boxes needs the base tab to be editable and its own rule to allow it. With
    // automatic numbers on, the number stays read-only even for a user who may edit the rest of
    // the tab.
    kzSetEditorReadOnly(DBEdit_Cust_SerialNO, autoNumber || !nameEditable);
    kzSetEditorReadOnly(DBDate_Cust_RegTime, regDateFixed || !nameEditable);
    kzSetEditorReadOnly(DBDate_Cust_LastTime, regDateFixed || !nameEditable);
    // Points follow the base tab like the grid's column: only the system
    // group changes them.
    kzSetEditorReadOnly(DBEdit_Cust_Integral, !nameEditable || !DM_ClientForm->IsSystemAccount());

    // A new customer's number and dates that are filled on save are greyed
    // out while the user can type elsewhere on the tab.
    DBEdit_Cust_SerialNO->setEnabled(true);
    DBDate_Cust_RegTime->setEnabled(true);
    DBDate_Cust_LastTime->setEnabled(true);
    // All three boxes were enabled just above, so a switch from new to edit on the same dialog
    // does not leave them grey. For a new customer with automatic numbers, an editable tab greys
    // the number box; on a tab that is read-only throughout it stays enabled and looks like its
    // neighbours.
    if (FEditOperate == cetNewCustomer) {
        if (autoNumber)
            DBEdit_Cust_SerialNO->setEnabled(!nameEditable);
        if (regDateFixed) {
            DBDate_Cust_RegTime->setEnabled(!nameEditable);
            DBDate_Cust_LastTime->setEnabled(!nameEditable);
        }
    }
}

bool TCustomerEditForm::eventFilter(QObject *watched, QEvent *event)
{
    // Return and the keypad's Enter start the search and stop here, so they do not reach the
    // dialog's own key handling. They are consumed even when FindLikeCustomer returns without
    // searching.
    if (watched == DBEdit_Cust_Name && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            kzRunCommand([this] { FindLikeCustomer(); });
            return true;
        }
    }
    // Returning true also keeps the double click from selecting a word in the box.
    if (watched == DBEdit_Cust_HomePage && event->type() == QEvent::MouseButtonDblClick) {
        kzRunCommand([this] { openHomePage(); });
        return true;
    }
    return KzFieldForm::eventFilter(watched, event);
}

void TCustomerEditForm::FindLikeCustomer()
{
    const TSystemOptions *options = DM_ClientForm ? DM_ClientForm->SystemOptions() : nullptr;
    if (!options || !options->FindLikeCustomer)
        return;
    // A name of blanks alone runs no query and leaves the earlier hits in the list.
    const QString name = DBEdit_Cust_Name->text().trimmed();
    if (name.isEmpty())
        return;
    // Declared outside the block so that the progress window is already gone when the rows are
    // replaced.
    KzDataPacket packet;
    {
        KzProgressPopup progress(kzUiText(QStringLiteral("CustomerEdit_FindLikeCustomerProgress")), this);
        progress.popup();
        // A failed query keeps the former rows and reaches the user as its
        // message; the progress window goes in every case.
        packet = DM_DataAccessForm->GetData(QStringLiteral("DM_Client_GetLikeCustomer"),
                                            {QStringLiteral("%Cust_Name%")}, {name});
    }
    LikeCustomerDataSet.setData(packet);
    LikeCustomerDataSet.First();
}

// Looks at the current row of the hits. The tests for an open and filled dataset come first,
// because FieldByName needs the field to exist; an empty user name is what marks a customer as
// free to hand over.
bool TCustomerEditForm::canHandToAdmin() const
{
    const KzDataSet &ds = LikeCustomerDataSet;
    return ds.Active() && !ds.IsEmpty() && ds.FieldByName(QStringLiteral("User_Name")).AsString().isEmpty();
}

void TCustomerEditForm::ToAdminClick()
{
    if (!canHandToAdmin())
        return;
    const QString custId = LikeCustomerDataSet.FieldByName(QStringLiteral("Cust_ID")).AsString();
    const QString adminId = QString(kzSystemUserId);
    // The statement goes first: a refused hand-over changes no row here.
    DM_DataAccessForm->ExecSQL(QStringLiteral("CustomerManagerDM_ToAdmin"), {}, {}, QStringLiteral("&Cust_ID"),
                               {TDM_ClientForm::QuotedLiteral(custId)}, QString());
    // The name is fetched before the row goes into edit, so a failure here does not leave the list
    // with a half-finished edit.
    const QString adminName = DM_ClientForm->GetUser_NameByID(adminId);
    LikeCustomerDataSet.Edit();
    LikeCustomerDataSet.FieldByName(QStringLiteral("User_ID")).setAsString(adminId);
    LikeCustomerDataSet.FieldByName(QStringLiteral("User_Name")).setAsString(adminName);
    LikeCustomerDataSet.Post();
    // The database already has the new user through the statement above. Merging the log makes the
    // edited row count as saved instead of as a pending change.
    LikeCustomerDataSet.MergeChangeLog();
}

// Goes from the box to its lookup key, from the key to the field, and opens that field's list on
// the dialog's own dataset. A box that is read-only or disabled does nothing, so the button
// follows the rights set by ApplyRight.
void TCustomerEditForm::LookupButtonClick(QWidget *Sender)
{
    KzDataSet *ds = DataSet();
    auto *box = qobject_cast<QLineEdit *>(Sender);
    if (!ds || !ds->Active() || !box || box->isReadOnly() || !box->isEnabled())
        return;
    // A box named with the BE_ prefix is its own key, as with BE_Rate; another box can carry its
    // key in the LookupItems property. Without either the key is empty.
    const QString key = Sender->objectName().startsWith(QLatin1String("BE_"))
        ? Sender->objectName()
        : Sender->property("LookupItems").toString().trimmed();
    const QString fieldName = TCustomerManagerDMForm::lookupKeyField(key);
    // Only the customer's own lists open from here.
    if (fieldName.isEmpty() || !fieldName.startsWith(QLatin1String("Cust_")) || !ds->FindField(fieldName))
        return;
    // Without a customer module the list still opens, through the static editor with this dialog
    // as its parent.
    if (TCustomerManagerDMForm *dm = customerModule())
        dm->editLookupField(*ds, fieldName);
    else
        TCustomerManagerDMForm::openLookupEditor(*ds, fieldName, this);
}

void TCustomerEditForm::openHomePage()
{
    const QString text = DBEdit_Cust_HomePage->text().trimmed();
    if (text.isEmpty())
        return;
    const QUrl url = kzWebAddress(text);
    // Text that does not form a valid address ends in a message and does not reach the opener.
    if (!url.isValid()) {
        KzClientMessages::showInformation(kzUiText(QStringLiteral("CustomerEdit_HomePageNotWeb")));
        return;
    }
    customerEditUrlOpener()(url);
}

void TCustomerEditForm::OKClick()
{
    KzDataSet *ds = DataSet();
    if (ds && ds->Active()) {
        // A row whose save failed keeps its changes pending: OK saves it
        // again rather than closing over them.
        if (ds->State() == KzDataSetState::Browse && !ds->IsEmpty() && ds->UpdateStatus() != KzUpdateStatus::Unmodified)
            ds->Edit();
        // A failed check or save throws: the dialog stays open with the row.
        if (kzEditing(*ds))
            ds->Post();
    }
    // Also reached when there is nothing to save: an unmodified row in browse state skips both
    // Edit and Post and simply closes the dialog.
    accept();
}

void TCustomerEditForm::CancelClick()
{
    discardChanges();
    reject();
}

// Undoes both stages a change can be in: typed but not posted, and posted but not saved. A second
// call finds neither and does nothing, so CancelClick and FormClose can both run it for the same
// closing.
void TCustomerEditForm::discardChanges()
{
    KzDataSet *ds = DataSet();
    if (!ds || !ds->Active())
        return;
    // The open edit has to end before the log is looked at. CancelUpdates then takes back the
    // pending changes of the whole dataset, not only those of the current row.
    if (kzEditing(*ds))
        ds->Cancel();
    if (ds->ChangeCount() > 0)
        ds->CancelUpdates();
}

void TCustomerEditForm::FormClose(QObject *Sender, TCloseAction &Action)
{
    KzFieldForm::FormClose(Sender, Action);
    // Whatever way the dialog closes, nothing unsaved stays behind; after a
    // successful OK nothing is left to discard.
    discardChanges();
}
