/*
 * Runs an import wizard: kind of data, kind of source, connection, field mapping, progress,
 * result. The pages sit in one QStackedWidget whose indexes are the Tab_ numbers, and
 * KzButton2Click does the work of the current page before it moves on. The import itself is
 * FEngine's: the form hands it an opened source and a table, binds grids to its mapping data, and
 * starts the import method for FImportType. FImportType and FDBType carry earlier choices to later
 * pages. FEngine must exist before buildPages, because the mapping grids are bound to its data
 * sources.
 */
#include "client/admin/DataIn.h"
#include "client/widgets/KzFormUtils.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QListWidget>
#include <QSaveFile>
#include <QSplitter>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "client/core/DM_Client.h"
#include "client/core/DM_ClientStock.h"
#include "client/core/DM_DataAccess.h"
#include "client/core/KzClientMessages.h"
#include "client/core/KzDataModule.h"
#include "client/core/KzRights.h"
#include "client/core/KzUiText.h"
#include "client/widgets/KzCommand.h"
#include "client/widgets/KzGrid.h"
#include "client/widgets/KzLayouting.h"
#include "common/types/KzError.h"

namespace {

const QLatin1String kDataInLogName("InsertLog_DataIn");

// The kinds of the first page in tag order, with their caption keys.
const char *const kKindKeys[] = {"DataInForm_ImportCustomerInfo", "DataInForm_ImportProductInfo",
                                 "DataInForm_ImportProvideInfo",  "DataInForm_ImportChannelInfo",
                                 "DataInForm_ImportActiveInfo",   "DataInForm_ImportAddressListInfo"};

// A tag is a position in kKindKeys and is what FKindTags stores, so this order and that of the
// keys must stay the same. Tag 5 is served by the default branch.
TImportType typeOfTag(int tag)
{
    switch (tag) {
    case 0: return TImportType::itCustomer;
    case 1: return TImportType::itProduct;
    case 2: return TImportType::itProvide;
    case 3: return TImportType::itChannel;
    case 4: return TImportType::itActive;
    default: return TImportType::itAddressList;
    }
}

// Lays out a wizard page as a grid of two columns. A row with both widgets puts label and field
// side by side; a row where one is null spreads the other over both columns.
QWidget *formPage(const QList<QPair<QWidget *, QWidget *>> &rows)
{
    using namespace KzLayouting;
    Grid form{};
    for (const auto &[label, field] : rows) {
        if (label && field) {
            form.addItem(label).addItem(field);
        } else {
            QWidget *whole = label ? label : field;
            // A text over the whole line starts at its left.
            if (auto *text = qobject_cast<QLabel *>(whole))
                text->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
            form.addItem(span(whole, 2));
        }
        form.addItem(br);
    }
    auto *page = new QWidget;
    // Rows count from 0, so rows.size() is the index of the empty row below the last one. With
    // five rows, row 5 takes the spare height and the fields stay together at the top.
    form.columnStretch(1, 1).rowStretch(int(rows.size()), 1).attachTo(page);
    return page;
}

// A file box and its browse button on one line.
QWidget *fileLine(QLineEdit *edit, QPushButton *button)
{
    using namespace KzLayouting;
    auto *line = new QWidget;
    Row{stretch(edit, 1), button}.margins(0).attachTo(line);
    return line;
}

TKzComboBox *combo(const char *name, bool editable = false)
{
    auto *c = kzNamed(new TKzComboBox, name);
    c->setEditable(editable);
    c->setMinimumWidth(220);
    return c;
}

TKzEdit *edit(const char *name, bool masked = false)
{
    auto *e = kzNamed(new TKzEdit, name);
    if (masked)
        e->setEchoMode(QLineEdit::Password);
    return e;
}

} // namespace

TDataInForm::TDataInForm(QWidget *AOwner) : TSetForm(AOwner)
{
    setObjectName(QStringLiteral("DataInForm"));
    FEngine = kzDataModule<TDataInDMForm>();
    // Tested before buildPages, which reads the engine's data sources.
    if (!FEngine)
        throw KzError(kzUiText("MainForm_NotRight"));
    // InitUI writes into the controls, so they have to be built first.
    buildPages();
    InitUI();
    // This handler captures the form while the engine stores it, which is why FormDestroy takes it
    // back.
    FEngine->OnProgress = [this](const QString &label, qint64 maximum, qint64 row) {
        cxLabel3->setText(label);
        KzProgressBar1->setMaximum(int(qMin<qint64>(maximum, INT_MAX)));
        KzProgressBar1->setValue(int(qMin<qint64>(row, maximum)));
    };
    // Lets the window repaint while the engine works in this thread. User input is held back, so a
    // click cannot start another command in the middle of an import.
    FEngine->OnIdle = [] { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); };
}

// The wizard's pages in the order of their numbers (Tab_...), then its buttons.
void TDataInForm::buildPages()
{
    // addWidget numbers the pages in the order of the calls, and ShowPage and CurrentPage use
    // those numbers as Tab_ values. Swapping two of the build calls below would make the wizard
    // show the wrong pages.
    KzPageControl1 = kzNamed(new QStackedWidget, "KzPageControl1");
    KzRadioGroup2 = kzNamed(new TKzRadioGroup, "KzRadioGroup2");
    KzRadioGroup1 = kzNamed(new TKzRadioGroup, "KzRadioGroup1");
    // 0, 1: the kinds
    KzPageControl1->addWidget(formPage({{KzRadioGroup2, nullptr}}));
    KzPageControl1->addWidget(formPage({{KzRadioGroup1, nullptr}}));
    buildSourcePages();
    buildCustomerPage();
    buildProgressAndResultPages();
    buildOtherMappingPages();
    layOutWindow();
    // Comes last because it connects the buttons made in layOutWindow and the boxes made with the
    // pages.
    connectCommands();
}

// Creates the label without a text and notes it with its key. InitUI walks FCaptions to set the
// texts, so a control registered here follows each later change of the texts without code of its
// own.
TKzLabel *TDataInForm::captionLabel(const char *key)
{
    auto *l = new TKzLabel;
    FCaptions.append({l, key});
    return l;
}

TKzButton *TDataInForm::captionButton(const char *name, const char *key)
{
    auto *b = kzNamed(new TKzButton, name);
    FCaptions.append({b, key});
    return b;
}

// 2 to 5: the settings of each kind of source.
void TDataInForm::buildSourcePages()
{
    // 2: SQL Server
    KzEdit1 = edit("KzEdit1");
    KzEdit2 = edit("KzEdit2", true);
    KzComboBox1 = combo("KzComboBox1", true);
    KzComboBox2 = combo("KzComboBox2", true);
    KzCheckBox1 = kzNamed(new TKzCheckBox, "KzCheckBox1");
    // Checked means a trusted login: odbcSettings then leaves out the user name and password typed
    // below.
    KzCheckBox1->setChecked(true);
    FCaptions.append({KzCheckBox1, "DataInForm_SQLServer_Validate"});
    KzPageControl1->addWidget(formPage({{captionLabel("DataInForm_SQLServer_Servers"), KzComboBox1},
                                        {KzCheckBox1, nullptr},
                                        {captionLabel("DataInForm_SQLServer_UserName"), KzEdit1},
                                        {captionLabel("DataInForm_SQLServer_Password"), KzEdit2},
                                        {captionLabel("DataInForm_SQLServer_DataBase"), KzComboBox2}}));
    // 3: Access
    KzEdit4 = edit("KzEdit4");
    KzButton4 = captionButton("KzButton4", "DataInForm_Access_Open");
    KzEdit5 = edit("KzEdit5", true);
    KzPageControl1->addWidget(formPage({{captionLabel("DataInForm_Access_FileName"), nullptr},
                                        {fileLine(KzEdit4, KzButton4), nullptr},
                                        {captionLabel("DataInForm_Access_Password"), nullptr},
                                        {KzEdit5, nullptr}}));
    // 4: Excel
    KzEdit6 = edit("KzEdit6");
    KzButton5 = captionButton("KzButton5", "DataInForm_Excel_Open");
    FormulaNote = kzNamed(new TKzLabel, "FormulaNote");
    FCaptions.append({FormulaNote, "DataInForm_FormulaAsEmpty"});
    ExcelFormatNote = kzNamed(new TKzLabel, "ExcelFormatNote");
    ExcelFormatNote->setWordWrap(true);
    FCaptions.append({ExcelFormatNote, "DataInForm_ExcelFormatNote"});
    KzPageControl1->addWidget(formPage({{captionLabel("DataInForm_Excel_FileName"), nullptr},
                                        {fileLine(KzEdit6, KzButton5), nullptr},
                                        {ExcelFormatNote, nullptr},
                                        {FormulaNote, nullptr}}));
    // 5: Other (a data source of the machine; its password in its own box)
    KzEdit7 = edit("KzEdit7");
    KzButton6 = captionButton("KzButton6", "DataInForm_Other_Open");
    KzEdit8 = edit("KzEdit8");
    KzEdit9 = edit("KzEdit9", true);
    OtherSetupNote = kzNamed(new TKzLabel, "OtherSetupNote");
    OtherSetupNote->setWordWrap(true);
    FCaptions.append({OtherSetupNote, "DataInForm_OtherSetupNote"});
    // The set of the source's texts: automatic (first item), one of the
    // listed, or a name typed.
    OtherCharset = combo("OtherCharset", true);
    KzPageControl1->addWidget(formPage({{OtherSetupNote, nullptr},
                                        {captionLabel("DataInForm_Other_FileName"), nullptr},
                                        {fileLine(KzEdit7, KzButton6), nullptr},
                                        {captionLabel("DataInForm_Other_UserName"), KzEdit8},
                                        {captionLabel("DataInForm_Other_Password"), KzEdit9},
                                        {captionLabel("DataInForm_Other_Charset"), OtherCharset}}));
}

// 6: customers
void TDataInForm::buildCustomerPage()
{
    KzComboBox3 = combo("KzComboBox3");
    KzComboBox4 = combo("KzComboBox4");
    // The first grid maps the customer fields and is captioned by the first pair of keys; the
    // second maps the contact fields and takes the last pair. The supplier and channel pages are
    // built the same way.
    KzPageControl1->addWidget(
        mappingPage(Tab_Customer, KzComboBox3, {{captionLabel("DataInForm_Select_User"), KzComboBox4}},
                    {{FEngine->CustDataSource, "DataInForm_Select_CustInfo"},
                     {FEngine->ContactDataSource, "DataInForm_Select_ContactInfo"}},
                    "DataInForm_Select_CustTargetField", "DataInForm_Select_CustSourceField",
                    "DataInForm_Select_ContactTargetField", "DataInForm_Select_ContactSourceField"));
}

// 7: progress, 8: result
void TDataInForm::buildProgressAndResultPages()
{
    KzProgressBar1 = kzNamed(new TKzProgressBar, "KzProgressBar1");
    cxLabel3 = kzNamed(new TKzLabel, "cxLabel3");
    KzPageControl1->addWidget(formPage({{cxLabel3, nullptr}, {KzProgressBar1, nullptr}}));
    KzMemo1 = kzNamed(new TKzMemo, "KzMemo1");
    KzMemo1->setReadOnly(true);
    KzMemo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    auto *result = new QWidget;
    KzLayouting::Column{KzMemo1}.attachTo(result);
    KzPageControl1->addWidget(result);
}

// 9 to 13: the mappings of the other kinds.
void TDataInForm::buildOtherMappingPages()
{
    // 9: products
    KzComboBox5 = combo("KzComboBox5");
    KzComboBox10 = combo("KzComboBox10");
    // Products have one grid and no contacts, so the second pair of caption keys is null.
    KzPageControl1->addWidget(
        mappingPage(Tab_Product, KzComboBox5, {{captionLabel("ProductManagerForm_Product_Storage_Name"), KzComboBox10}},
                    {{FEngine->ProductDataSource, "DataInForm_Select_ProductInfo"}},
                    "DataInForm_Select_ProductTargetField", "DataInForm_Select_ProductSourceField", nullptr, nullptr));
    // 10: suppliers
    KzComboBox6 = combo("KzComboBox6");
    KzComboBox7 = combo("KzComboBox7");
    KzPageControl1->addWidget(
        mappingPage(Tab_Provide, KzComboBox6, {{captionLabel("DataInForm_Select_User"), KzComboBox7}},
                    {{FEngine->ProvideDataSource, "DataInForm_Select_ProvideInfo"},
                     {FEngine->ProvideContactDataSource, "DataInForm_Select_ContactInfo"}},
                    "DataInForm_Select_CustTargetField", "DataInForm_Select_CustSourceField",
                    "DataInForm_Select_ContactTargetField", "DataInForm_Select_ContactSourceField"));
    // 11: channels
    KzComboBox8 = combo("KzComboBox8");
    KzComboBox9 = combo("KzComboBox9");
    KzPageControl1->addWidget(
        mappingPage(Tab_Channel, KzComboBox8, {{captionLabel("DataInForm_Select_User"), KzComboBox9}},
                    {{FEngine->ChannelDataSource, "DataInForm_Select_ChannelInfo"},
                     {FEngine->ChannelContactDataSource, "DataInForm_Select_ContactInfo"}},
                    "DataInForm_Select_CustTargetField", "DataInForm_Select_CustSourceField",
                    "DataInForm_Select_ContactTargetField", "DataInForm_Select_ContactSourceField"));
    // 12: activities
    KzComboBox11 = combo("KzComboBox11");
    KzComboBox12 = combo("KzComboBox12");
    KzPageControl1->addWidget(
        mappingPage(Tab_Active, KzComboBox11, {{captionLabel("DataInForm_Select_ActiveType"), KzComboBox12}},
                    {{FEngine->ActiveDataSource, "DataInForm_Select_ActiveInfo"}},
                    "DataInForm_Select_ProductTargetField", "DataInForm_Select_ProductSourceField", nullptr, nullptr));
    // 13: address book
    KzComboBox13 = combo("KzComboBox13");
    KzComboBox14 = combo("KzComboBox14");
    KzComboBox15 = combo("KzComboBox15");
    KzPageControl1->addWidget(mappingPage(Tab_AddressList, KzComboBox13,
                                          {{captionLabel("DataInForm_Select_User"), KzComboBox14},
                                           {captionLabel("DataInForm_Select_AddressListType"), KzComboBox15}},
                                          {{FEngine->AddressListDataSource, "DataInForm_Select_AddressListInfo"}},
                                          "DataInForm_Select_ProductTargetField",
                                          "DataInForm_Select_ProductSourceField", nullptr, nullptr));
}

void TDataInForm::layOutWindow()
{
    using namespace KzLayouting;
    KzButton7 = captionButton("KzButton7", "DataInForm_Save");
    KzButton1 = captionButton("KzButton1", "DataInForm_Prior");
    KzButton2 = captionButton("KzButton2", "DataInForm_Next");
    KzButton3 = captionButton("KzButton3", "DataInForm_Cancel");
    KzButton2->setDefault(true);
    Column{stretch(KzPageControl1, 1), Row{KzButton7, Stretch{1}, KzButton1, KzButton2, KzButton3}}.attachTo(this);
    resize(760, 520);
}

void TDataInForm::connectCommands()
{
    kzConnectCommand(KzButton1, &QPushButton::clicked, this, [this] { KzButton1Click(); });
    kzConnectCommand(KzButton2, &QPushButton::clicked, this, [this] { KzButton2Click(); });
    connect(KzButton3, &QPushButton::clicked, this, &QDialog::reject);
    kzConnectCommand(KzButton4, &QPushButton::clicked, this, [this] { KzButton4Click(); });
    kzConnectCommand(KzButton5, &QPushButton::clicked, this, [this] { KzButton5Click(); });
    kzConnectCommand(KzButton6, &QPushButton::clicked, this, [this] { KzButton6Click(); });
    kzConnectCommand(KzButton7, &QPushButton::clicked, this, [this] { KzButton7Click(); });
    const QList<QPair<int, TKzComboBox *>> tables = {{Tab_Customer, KzComboBox3}, {Tab_Product, KzComboBox5},
                                                     {Tab_Provide, KzComboBox6},  {Tab_Channel, KzComboBox8},
                                                     {Tab_Active, KzComboBox11},  {Tab_AddressList, KzComboBox13}};
    // activated is sent for a choice made by the user, not for changes made by code, so refilling
    // these boxes in KzButton2Click does not open a table.
    for (const auto &[page, box] : tables)
        kzConnectCommand(box, &QComboBox::activated, this,
                         [this, page = page, box = box] { tableChosen(page, box->currentText()); });
    // The address list types depend on the owner, so choosing an owner reloads the box of types.
    kzConnectCommand(KzComboBox14, &QComboBox::activated, this, [this] { ownerOfAddressListChosen(); });
    connect(KzPageControl1, &QStackedWidget::currentChanged, this,
            [this](int page) { KzButton7->setVisible(page == Tab_Result); });
}

// Builds a mapping page: the table box and the extra choices on one line, and below them one grid
// for each data source, side by side. The grids are bound to the engine's data, so what the user
// picks needs no copying before the checks or the import.
QWidget *TDataInForm::mappingPage(int, TKzComboBox *table, const QList<QPair<TKzLabel *, TKzComboBox *>> &choices,
                                  const QList<QPair<KzDataSource *, const char *>> &grids, const char *targetKey,
                                  const char *sourceKey, const char *contactTargetKey, const char *contactSourceKey)
{
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    auto *top = new QHBoxLayout;
    auto *tableLabel = new TKzLabel;
    FCaptions.append({tableLabel, "DataInForm_Select_SourceTable"});
    top->addWidget(tableLabel);
    top->addWidget(table);
    for (const auto &[label, box] : choices) {
        top->addSpacing(12);
        top->addWidget(label);
        top->addWidget(box);
    }
    top->addStretch(1);
    layout->addLayout(top);
    auto *split = new QHBoxLayout;
    for (int i = 0; i < grids.size(); ++i) {
        auto *box = new QVBoxLayout;
        auto *title = new TKzLabel;
        title->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        FCaptions.append({title, grids.at(i).second});
        box->addWidget(title);
        auto *grid = new TKzGrid;
        // Grids grows from page to page, so the numbers run on: the customer page gets
        // MappingGrid1 and MappingGrid2, the product page MappingGrid3.
        grid->setObjectName(QStringLiteral("MappingGrid%1").arg(Grids.size() + 1));
        grid->addColumn(QStringLiteral("TargetField"), QString(), KzGridEditor::Text, QStringLiteral("TargetField"))
            .readOnly = true;
        KzGridColumn &source = grid->addColumn(QStringLiteral("SourceField"), QString(), KzGridEditor::PickList,
                                               QStringLiteral("SourceField"));
        // The drop-down lists "no source" and the columns of the open table.
        source.onPopup = [this](KzGridColumn &column) {
            // Filled each time the list drops down and not once, because the columns change with
            // the table chosen above the grid.
            column.pickList = QStringList{QString()} + FEngine->SourceColumns();
        };
        source.pickList = QStringList{QString()};
        grid->setColumnWidth(QStringLiteral("TargetField"), 150);
        grid->setColumnWidth(QStringLiteral("SourceField"), 150);
        grid->setDataSource(grids.at(i).first);
        // A grid after the first is captioned as a contact grid, provided the page passed contact
        // keys. The first grid, i = 0, takes the main pair in either case.
        const bool contact = i > 0 && contactTargetKey;
        FGridCaptions.append({grid, {contact ? contactTargetKey : targetKey, contact ? contactSourceKey : sourceKey}});
        Grids.append(grid);
        box->addWidget(grid, 1);
        split->addLayout(box, 1);
    }
    layout->addLayout(split, 1);
    return page;
}

void TDataInForm::InitUI()
{
    TSetForm::InitUI();
    setWindowTitle(kzUiText("DataInForm_Caption"));
    for (const Caption &c : FCaptions) {
        // One list serves both sorts of control: labels are tried first, then buttons, which
        // include the check box through QAbstractButton.
        if (auto *l = qobject_cast<QLabel *>(c.widget))
            l->setText(kzUiText(c.key));
        else if (auto *b = qobject_cast<QAbstractButton *>(c.widget))
            b->setText(kzUiText(c.key));
    }
    for (const auto &[grid, keys] : FGridCaptions) {
        grid->setColumnCaption(QStringLiteral("TargetField"), kzUiText(keys.first));
        grid->setColumnCaption(QStringLiteral("SourceField"), kzUiText(keys.second));
    }
    KzRadioGroup2->setTitle(kzUiText("DataInForm_ImportType"));
    KzRadioGroup1->setTitle(kzUiText("DataInForm_DataSource"));
    KzRadioGroup1->setItems({kzUiText("DataInForm_SQLServer"), kzUiText("DataInForm_Access"),
                             kzUiText("DataInForm_Excel"), kzUiText("DataInForm_Other")});
    // Follows FKindTags, which FormCreate fills after the constructor has already run InitUI. That
    // is why FormCreate calls InitUI again.
    QStringList kinds;
    for (int tag : std::as_const(FKindTags))
        kinds << kzUiText(kKindKeys[tag]);
    KzRadioGroup2->setItems(kinds);
    // This button has two captions. Choosing by page keeps a reload of the texts from undoing the
    // one runImport set on the result page.
    KzButton2->setText(kzUiText(CurrentPage() == Tab_Result ? "DataInForm_Completed" : "DataInForm_Next"));
    {
        const int charset = qMax(0, OtherCharset->currentIndex());
        const QString typed = OtherCharset->currentText();
        OtherCharset->clear();
        OtherCharset->addItems({kzUiText("DataInForm_CharsetAuto"), QStringLiteral("UTF-8"), QStringLiteral("GBK"),
                                QStringLiteral("BIG5")});
        OtherCharset->setCurrentIndex(charset);
        if (charset == 0 && !typed.isEmpty() && OtherCharset->findText(typed) < 0)
            OtherCharset->setEditText(typed);
    }
    // The choice is carried over by index, since the texts themselves may have changed. Adding
    // items to an empty box selects the first one, so setting the index back also restores -1,
    // nothing chosen.
    const int kind = KzComboBox12->currentIndex();
    KzComboBox12->clear();
    KzComboBox12->addItems({kzUiText("DataInForm_Select_ActiveType1"), kzUiText("DataInForm_Select_ActiveType2"),
                            kzUiText("DataInForm_Select_ActiveType3")});
    KzComboBox12->setCurrentIndex(kind);
}

void TDataInForm::FormCreate(QObject *Sender)
{
    TSetForm::FormCreate(Sender);
    // Only the kinds the group may run; each keeps its tag.
    FKindTags.clear();
    // With rights for tags 0 and 2 alone, FKindTags becomes {0, 2} and the page offers customers
    // and suppliers. The second entry, item 1, then leads back to tag 2, suppliers, in
    // KzButton2Click.
    for (int tag = 0; tag < 6; ++tag)
        if (DM_ClientForm->HasRight(TDataInDMForm::RightOf(typeOfTag(tag)), rtSystem, roInsert))
            FKindTags << tag;
    InitUI();
    // The import goes by the warehouse's name: the box needs the names only,
    // and no change handler that would outlive whatever filled it.
    QStringList storages;
    DM_ClientForm->StockServices().FillMuti_Storage(storages);
    KzComboBox10->addItems(storages);
    // Filling the empty box selected its first warehouse; -1 takes that back, so a warehouse is
    // used when the user picked one.
    KzComboBox10->setCurrentIndex(-1);
    KzComboBox12->setCurrentIndex(-1);
    ShowPage(Tab_ImportType);
    SetSystemLogByOpen(kDataInLogName);
}

void TDataInForm::FormDestroy(QObject *Sender)
{
    if (FEngine) {
        // The handler writes to this form's label and progress bar, so the engine must not hold it
        // once the form is gone. The idle handler captures nothing and can stay set.
        FEngine->OnProgress = nullptr;
        FEngine->OnIdle = [] { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); };
    }
    kzRunCommand([this] { SetSystemLogByClose(kDataInLogName); });
    TSetForm::FormDestroy(Sender);
}

int TDataInForm::CurrentPage() const
{
    return KzPageControl1->currentIndex();
}

void TDataInForm::ShowPage(int page)
{
    KzPageControl1->setCurrentIndex(page);
    // Set here as well as on currentChanged, because that signal is not sent when the page is
    // already the current one, as with the first ShowPage(Tab_ImportType) in FormCreate.
    KzButton7->setVisible(page == Tab_Result);
    // There is nothing before the first page, and a running or finished import is not to be
    // stepped back from.
    KzButton1->setEnabled(page != Tab_ImportType && page != Tab_Progress && page != Tab_Result);
}

int TDataInForm::mappingPageOf(TImportType type) const
{
    switch (type) {
    case TImportType::itCustomer: return Tab_Customer;
    case TImportType::itProduct: return Tab_Product;
    case TImportType::itProvide: return Tab_Provide;
    case TImportType::itChannel: return Tab_Channel;
    case TImportType::itActive: return Tab_Active;
    // Leaves the switch for the return below it, so the function has a value on every path without
    // a default branch.
    case TImportType::itAddressList: break;
    }
    return Tab_AddressList;
}

// Goes back one step of the wizard, not one page number: from a source page to the choice of
// source, and from a mapping page to the source page that was used. With Excel that is 2 + 2 =
// page 4. Progress and result, pages 7 and 8, lie between the mapping pages and match no branch.
void TDataInForm::KzButton1Click()
{
    const int page = CurrentPage();
    if (page == Tab_SelectDB)
        ShowPage(Tab_ImportType);
    else if (page >= Tab_SQLServer && page <= Tab_Other)
        ShowPage(Tab_SelectDB);
    else if (page == Tab_Customer || page >= Tab_Product)
        ShowPage(Tab_SQLServer + int(FDBType));
}

// Does the work of the page on show and then moves on. A step that fails shows its message and
// leaves the page as it is, so the user can correct the entry and press the button again.
void TDataInForm::KzButton2Click()
{
    const int page = CurrentPage();
    if (page == Tab_ImportType) {
        const int item = KzRadioGroup2->ItemIndex();
        if (item < 0 || item >= FKindTags.size()) {
            KzClientMessages::showError(kzUiText("DataInForm_NotSelectedImportType"));
            return;
        }
        // The position in the list equals the tag only when no kind was left out for lack of
        // rights, so it is translated through FKindTags.
        FImportType = typeOfTag(FKindTags.at(item));
        ShowPage(Tab_SelectDB);
    } else if (page == Tab_SelectDB) {
        GoToSourcePage();
    } else if (page >= Tab_SQLServer && page <= Tab_Other) {
        if (!ConnectSource())
            return;
        // Stored after the connection succeeded. Excel on page 4 gives 4 - 2 = 2, and
        // KzButton1Click adds the same number back to find the page again.
        FDBType = TKzImportDBType(page - Tab_SQLServer);
        const QStringList tables = FEngine->Source()->tables();
        // The boxes of all six kinds are refilled, not just the one about to be shown, so no
        // mapping page still lists tables of an earlier source.
        for (TKzComboBox *box : {KzComboBox3, KzComboBox5, KzComboBox6, KzComboBox8, KzComboBox11, KzComboBox13}) {
            box->clear();
            box->addItems(tables);
            // No table is preselected. chosen() refuses an empty text, so the user has to pick
            // one, and that pick is what loads the mapping.
            box->setCurrentIndex(-1);
        }
        const QStringList users = DM_ClientForm->UserNames();
        for (TKzComboBox *box : {KzComboBox4, KzComboBox7, KzComboBox9, KzComboBox14}) {
            box->clear();
            box->addItems(users);
            box->setCurrentIndex(-1);
        }
        ShowPage(mappingPageOf(FImportType));
    } else if (page == Tab_Result) {
        // After a finished import the button starts the wizard over instead of closing it; closing
        // is left to KzButton3.
        ShowPage(Tab_ImportType);
        KzButton2->setText(kzUiText("DataInForm_Next"));
        ResetWizard();
    } else if (page != Tab_Progress) {
        // What is left here are the mapping pages. passed starts as false, so the import runs
        // after the check for its own kind has agreed.
        bool passed = false;
        switch (FImportType) {
        case TImportType::itCustomer: passed = CheckCustomerMapping(); break;
        case TImportType::itProduct: passed = CheckProductMapping(); break;
        case TImportType::itProvide: passed = CheckProvideMapping(); break;
        case TImportType::itChannel: passed = CheckChannelMapping(); break;
        case TImportType::itActive: passed = CheckActiveMapping(); break;
        case TImportType::itAddressList: passed = CheckAddressListMapping(); break;
        }
        if (passed)
            runImport();
    }
}

// Runs the import in this thread and returns when it is over. What the mapping page asked for
// besides the fields, such as owner, warehouse or type, is given to the engine before or with the
// call that imports.
void TDataInForm::runImport()
{
    ShowPage(Tab_Progress);
    // ShowPage has set KzButton1 by page already; the other two have to be disabled here, since
    // events are still processed while the import runs.
    KzButton1->setEnabled(false);
    KzButton2->setEnabled(false);
    KzButton3->setEnabled(false);
    repaint();
    // The import keeps the event loop from running, so pending paint events are handled now;
    // otherwise the progress page might not be drawn before the work begins.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    switch (FImportType) {
    case TImportType::itCustomer:
        FEngine->OwnerName = KzComboBox4->currentText();
        FEngine->ImportData();
        break;
    case TImportType::itProduct: FEngine->ImportProductData(KzComboBox10->currentText()); break;
    case TImportType::itProvide:
        FEngine->OwnerName = KzComboBox7->currentText();
        FEngine->ImportProvideData();
        break;
    case TImportType::itChannel:
        FEngine->OwnerName = KzComboBox9->currentText();
        FEngine->ImportChannelData();
        break;
    case TImportType::itActive:
        // The index itself is the kind, the same one CheckActiveMapping used to decide which name
        // column must be mapped.
        FEngine->ActiveKind = KzComboBox12->currentIndex();
        FEngine->ImportActiveData();
        break;
    case TImportType::itAddressList:
        FEngine->OwnerName = KzComboBox14->currentText();
        FEngine->AddressListType = KzComboBox15->currentText();
        FEngine->ImportAddressListData();
        break;
    }
    KzMemo1->setPlainText(FEngine->ResultLines.join(u'\n'));
    ShowPage(Tab_Result);
    KzButton2->setText(kzUiText("DataInForm_Completed"));
    KzButton2->setEnabled(true);
    KzButton3->setEnabled(true);
    KzButton1->setEnabled(false);
    repaint();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void TDataInForm::GoToSourcePage()
{
    // The entries set in InitUI stand in the order of the source pages 2 to 5, so the item is an
    // offset: item 2, Excel, leads to page 2 + 2 = 4. With nothing selected the index is negative
    // and the page stays.
    const int item = KzRadioGroup1->ItemIndex();
    if (item < 0) {
        KzClientMessages::showError(kzUiText("DataInForm_NotSelectedDataSource"));
        return;
    }
    // No instance discovery here: the server list stays empty and the
    // server's name is typed.
    ShowPage(Tab_SQLServer + item);
}

// Collects the connection settings from the boxes of one source page. Server, database, file and
// data source names are trimmed; user names and passwords are taken exactly as typed, since a
// space can belong to them.
KzOdbcSettings TDataInForm::odbcSettings(TKzImportDBType type) const
{
    KzOdbcSettings s;
    switch (type) {
    case TKzImportDBType::SQLServer:
        s.kind = KzOdbcSettings::Kind::SqlServer;
        s.server = KzComboBox1->currentText().trimmed();
        s.database = KzComboBox2->currentText().trimmed();
        s.trusted = KzCheckBox1->isChecked();
        // A trusted login leaves user and password empty, even if the boxes still hold text typed
        // before the box was checked.
        if (!s.trusted) {
            s.user = KzEdit1->text();
            s.password = KzEdit2->text();
        }
        break;
    case TKzImportDBType::Access:
        s.kind = KzOdbcSettings::Kind::Access;
        s.file = KzEdit4->text().trimmed();
        s.password = KzEdit5->text();
        break;
    // Workbooks are opened by kzOpenExcelSource from the file name alone, so this kind has no
    // settings to fill in.
    case TKzImportDBType::Excel: break;
    case TKzImportDBType::Other:
        s.kind = KzOdbcSettings::Kind::Other;
        s.dataSource = KzEdit7->text().trimmed();
        s.user = KzEdit8->text();
        s.password = KzEdit9->text();
        // The first item is "automatic".
        if (OtherCharset->currentText() != OtherCharset->itemText(0))
            s.charset = OtherCharset->currentText().trimmed();
        break;
    }
    return s;
}

// Opens the source described on the current page and makes the engine its owner. The previous
// source is closed first, so it is gone even when the new one cannot be opened. A KzError is shown
// as a message and turned into false, which keeps the wizard on the settings page.
bool TDataInForm::ConnectSource()
{
    // The page number gives the type, so this must be called while a source page, 2 to 5, is on
    // show.
    const auto type = TKzImportDBType(CurrentPage() - Tab_SQLServer);
    try {
        FEngine->CloseSource();
        // Override cursors form a stack, so this one needs its own restore on the success path and
        // on the KzError path; one left behind would keep the wait cursor over the whole program.
        QApplication::setOverrideCursor(Qt::WaitCursor);
        std::unique_ptr<KzImportSource> source = type == TKzImportDBType::Excel
            ? kzOpenExcelSource(KzEdit6->text().trimmed())
            : kzOpenOdbcSource(odbcSettings(type));
        QApplication::restoreOverrideCursor();
        FEngine->SetSource(std::move(source));
        return true;
    } catch (const KzError &e) {
        QApplication::restoreOverrideCursor();
        KzClientMessages::showError(e.message());
        return false;
    }
}

void TDataInForm::tableChosen(int page, const QString &table)
{
    if (table.isEmpty())
        return;
    // The engine is given the table first; the calls below then build the mapping lists for the
    // page's kind, with the contact list as well where the page has a second grid.
    FEngine->GetTableName(table);
    switch (page) {
    case Tab_Customer:
        FEngine->GetCustomerList();
        FEngine->GetContactList();
        break;
    case Tab_Product: FEngine->GetProductList(); break;
    case Tab_Provide:
        FEngine->GetProvideList();
        FEngine->GetProvideContactList();
        break;
    case Tab_Channel:
        FEngine->GetChannelList();
        FEngine->GetChannelContactList();
        break;
    case Tab_Active: FEngine->GetActiveList(); break;
    default: FEngine->GetAddressListList(); break;
    }
}

void TDataInForm::ownerOfAddressListChosen()
{
    // The types belong to one owner, so a type chosen for the previous owner is dropped and has to
    // be chosen again for the new one.
    KzComboBox15->clear();
    const QString ownerId = DM_ClientForm->GetUser_IDByName(KzComboBox14->currentText());
    KzDataSet types;
    types.setData(DM_DataAccessForm->GetData(QStringLiteral("Address_ListDM_GetType"),
                                             {QStringLiteral("FieldName"), QStringLiteral("FieldValue")},
                                             {QStringLiteral("Address_List_Type"), ownerId}));
    QStringList entries;
    for (types.First(); !types.Eof(); types.Next())
        entries << types.FieldByName(QStringLiteral("Entry")).AsString();
    // An owner without types still gets a default entry. The box cannot be typed into, so if it
    // were empty CheckAddressListMapping could not pass.
    if (entries.isEmpty())
        entries << kzUiText("DataInForm_AddressListDefaultType");
    KzComboBox15->addItems(entries);
    KzComboBox15->setCurrentIndex(-1);
}

// Refuses an empty box with a message. With a labelKey the label's text is put into the message,
// so one message can serve several boxes; with null the message is shown as it stands.
bool TDataInForm::chosen(TKzComboBox *box, const char *messageKey, const char *labelKey)
{
    if (!box->currentText().isEmpty())
        return true;
    const QString message = labelKey ? kzFormatS(kzUiText(messageKey), {kzUiText(labelKey)}) : kzUiText(messageKey);
    KzClientMessages::showError(message);
    return false;
}

// Refuses a target field that has no source column, which is how the blank entry of the drop-down
// reads back. Returns false after showing the message, so callers can chain checks.
bool TDataInForm::mapped(KzDataSet &mapping, const QString &field, const char *messageKey)
{
    if (!TDataInDMForm::MappedSource(mapping, field).isEmpty())
        return true;
    QString caption;
    const int f = mapping.fieldIndex(QStringLiteral("FieldName"));
    const int t = mapping.fieldIndex(QStringLiteral("TargetField"));
    // The message names the field by the caption the user sees in the grid, found through its
    // FieldName. Reading by row index avoids moving the data set's current record; if no row
    // matches, the caption stays empty.
    for (int r = 0; r < mapping.RecordCount(); ++r)
        if (mapping.valueAt(r, f).toString() == field)
            caption = mapping.valueAt(r, t).toString();
    KzClientMessages::showError(kzFormatS(kzUiText(messageKey), {caption}));
    return false;
}

bool TDataInForm::CheckCustomerMapping()
{
    // && stops at the first check that fails, so the user gets one message at a time. The table
    // comes first, because the mapping is built when a table is chosen.
    return chosen(KzComboBox3, "DataInForm_NotSelectedTable", "DataInForm_Select_SourceTable")
        && chosen(KzComboBox4, "DataInForm_NotSelectedUser", "DataInForm_Select_User")
        && mapped(FEngine->CustDataSet, QStringLiteral("Cust_Name"), "DataInForm_Cust_NameIsEmpty");
}

bool TDataInForm::CheckProductMapping()
{
    // Products need two mapped fields, the type's name and the product's own name. There is no
    // owner to check on this page.
    return chosen(KzComboBox5, "DataInForm_NotSelectedTable", "DataInForm_Select_SourceTable")
        && mapped(FEngine->ProductDataSet, QStringLiteral("Product_Type_Name"), "DataInForm_Product_Type_NameIsEmpty")
        && mapped(FEngine->ProductDataSet, QStringLiteral("Product_Name"), "DataInForm_Product_NameIsEmpty");
}

bool TDataInForm::CheckProvideMapping()
{
    return chosen(KzComboBox6, "DataInForm_NotSelectedTable", "DataInForm_Select_SourceTable")
        && chosen(KzComboBox7, "DataInForm_NotSelectedUser", "DataInForm_Select_User")
        && mapped(FEngine->ProvideDataSet, QStringLiteral("Provide_Name"), "DataInForm_Cust_NameIsEmpty");
}

bool TDataInForm::CheckChannelMapping()
{
    return chosen(KzComboBox8, "DataInForm_NotSelectedTable", "DataInForm_Select_SourceTable")
        && chosen(KzComboBox9, "DataInForm_NotSelectedUser", "DataInForm_Select_User")
        && mapped(FEngine->ChannelDataSet, QStringLiteral("Channel_Name"), "DataInForm_Cust_NameIsEmpty");
}

bool TDataInForm::CheckActiveMapping()
{
    // In the order of the entries of KzComboBox12. Index 1, for example, requires Channel_Name to
    // be mapped in addition to Cust_Active_Name, which each of the three types needs.
    static const char *const names[] = {"Cust_Name", "Channel_Name", "Provide_Name"};
    if (!chosen(KzComboBox11, "DataInForm_NotSelectedTable", "DataInForm_Select_SourceTable")
        || !chosen(KzComboBox12, "DataInForm_NotSelectedActiveType", nullptr)
        || !mapped(FEngine->ActiveDataSet, QStringLiteral("Cust_Active_Name"), "DataInForm_Cust_NameIsEmpty"))
        return false;
    // An empty box was refused above, so an index of 0 to 2 is expected; the bound keeps the array
    // access inside its three names in any case.
    const int kind = qBound(0, KzComboBox12->currentIndex(), 2);
    return mapped(FEngine->ActiveDataSet, QString::fromLatin1(names[kind]), "DataInForm_Cust_NameIsEmpty");
}

bool TDataInForm::CheckAddressListMapping()
{
    // The owner is checked before the type because the box of types is filled by choosing an
    // owner.
    return chosen(KzComboBox13, "DataInForm_NotSelectedTable", "DataInForm_Select_SourceTable")
        && chosen(KzComboBox14, "DataInForm_NotSelectedUser", "DataInForm_Select_User")
        && chosen(KzComboBox15, "DataInForm_NotSelectedAddressListType", nullptr)
        && mapped(FEngine->AddressListDataSet, QStringLiteral("Address_List_Name"), "DataInForm_Cust_NameIsEmpty");
}

void TDataInForm::ResetWizard()
{
    KzEdit4->clear();
    KzEdit5->clear();
    KzEdit6->clear();
    KzEdit7->clear();
    KzEdit9->clear();
    KzComboBox3->clear();
    KzComboBox4->clear();
    KzMemo1->clear();
}

void TDataInForm::KzButton4Click()
{
    // Cancelling returns an empty string, and the path already in the box is then kept.
    const QString file = QFileDialog::getOpenFileName(this, QString(), KzEdit4->text());
    if (!file.isEmpty())
        KzEdit4->setText(file);
}

void TDataInForm::KzButton5Click()
{
    // Only workbooks this import reads are offered, anything else on request.
    const QString file =
        QFileDialog::getOpenFileName(this, QString(), KzEdit6->text(), kzUiText("DataInForm_ExcelFilter"));
    if (!file.isEmpty())
        KzEdit6->setText(file);
}

void TDataInForm::KzButton6Click()
{
    // The machine's data sources; the password stays in its own masked box.
    QDialog dialog(this);
    dialog.setObjectName(QStringLiteral("ChooseDataSource"));
    dialog.setWindowTitle(kzUiText("DataInForm_ChooseDataSource"));
    // The list and the buttons are children of a dialog on the stack. They are destroyed with it
    // when the method returns, so the selected entry has to be read before that.
    auto *list = new QListWidget(&dialog);
    list->addItems(kzOdbcDataSources());
    auto *box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    connect(box, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    connect(box, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    connect(list, &QListWidget::itemDoubleClicked, &dialog, &QDialog::accept);
    auto *layout = new QVBoxLayout(&dialog);
    layout->addWidget(list);
    layout->addWidget(box);
    // An entry called Sales is written as DSN=Sales, the form in which odbcSettings passes it on
    // as the data source. Accepting without a selected entry changes nothing.
    if (dialog.exec() == QDialog::Accepted && list->currentItem())
        KzEdit7->setText(QLatin1String("DSN=") + list->currentItem()->text());
}

void TDataInForm::KzButton7Click()
{
    const QString file = QFileDialog::getSaveFileName(this, QString(), QString(), QStringLiteral("txt(*.txt)"));
    if (!file.isEmpty())
        SaveResult(file);
}

void TDataInForm::SaveResult(const QString &fileName)
{
    // ".txt" always appended, as the wizard always did.
    QSaveFile out(fileName + QLatin1String(".txt"));
    if (!out.open(QIODevice::WriteOnly | QIODevice::Text))
        throw KzError(kzFormatS(kzUiText("DataInForm_FileNotFound"), {out.fileName()}));
    // The text is stored as UTF-8, and the Text flag turns each line break into the platform's
    // own.
    out.write(KzMemo1->toPlainText().toUtf8());
    out.write("\n");
    // QSaveFile writes to a temporary file and puts it in place at commit. A failed write is
    // therefore reported here, and a file that already had this name keeps its old content.
    if (!out.commit())
        throw KzError(kzFormatS(kzUiText("DataInForm_FileNotFound"), {out.fileName()}));
}
