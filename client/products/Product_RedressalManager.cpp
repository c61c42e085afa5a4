#include "client/products/Product_RedressalManager.h"
#include "client/core/KzDataModule.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QSplitter>
#include <QVBoxLayout>

#include "client/core/DM_Client.h"
#include "client/core/KzUiText.h"
#include "client/kit/KzGridCommands.h"
#include "client/products/Product_RedressalManagerDM.h"
#include "client/widgets/KzClientServicesUI.h"
#include "client/widgets/KzCommand.h"
#include "client/widgets/KzControls.h"
#include "client/widgets/KzDateEdit.h"
#include "client/widgets/KzGrid.h"
#include "common/dataset/KzDataSet.h"
#include "common/dataset/KzDataSetRoutines.h"

namespace {

QString formKey(const QString &item)
{
    return QStringLiteral("Product_RedressalManagerForm_") + item;
}

QStringList lineFields()
{
    QStringList fields = {QStringLiteral("Product_SerialNO"),  QStringLiteral("Product_Name"),
                          QStringLiteral("Product_Type_Name"), QStringLiteral("Product_Spec"),
                          QStringLiteral("Product_Unit"),      QStringLiteral("Product_Num")};
    for (int i = 1; i <= 6; ++i)
        fields << QStringLiteral("Product_TextCustom%1").arg(i);
    for (int i = 1; i <= 3; ++i)
        fields << QStringLiteral("Product_Select%1").arg(i);
    fields << QStringLiteral("Product_Serial") << QStringLiteral("Product_Memo");
    return fields;
}

const char *const kTransferFields[] = {"Product_Redressal_NO",         "Product_Redressal_Date",
                                       "Product_Redressal_From",       "Product_Redressal_To",
                                       "Product_Redressal_Review",     "Product_Redressal_ReviewUser",
                                       "Product_Redressal_ReviewDate", "Product_Redressal_Maker",
                                       "Product_Redressal_User",       "Product_Redressal_Memo"};

} // namespace

TProduct_RedressalManagerForm::TProduct_RedressalManagerForm(QWidget *AOwner) : TMDIForm(AOwner)
{
    setObjectName(QStringLiteral("Product_RedressalManagerForm"));
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(buildFilterBar());
    buildGrids();
    buildMenus();
    auto *split = new QSplitter(Qt::Vertical, this);
    split->setObjectName(QStringLiteral("cxSplitter1"));
    split->addWidget(KzGrid1);
    split->addWidget(KzGrid2);
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 2);
    layout->addWidget(split, 1);
}

QHBoxLayout *TProduct_RedressalManagerForm::buildFilterBar()
{
    auto *bar = new QHBoxLayout;
    const auto label = [this, bar](const char *name) {
        auto *l = new QLabel(this);
        l->setObjectName(QString::fromLatin1(name));
        m_labels << l;
        bar->addWidget(l);
    };
    KzComboBox1 = new TKzComboBox(this);
    KzComboBox1->setObjectName(QStringLiteral("KzComboBox1"));
    KzDateEdit1 = new TKzDateEdit(this);
    KzDateEdit1->setObjectName(QStringLiteral("KzDateEdit1"));
    KzDateEdit2 = new TKzDateEdit(this);
    KzDateEdit2->setObjectName(QStringLiteral("KzDateEdit2"));
    KzComboBox3 = new TKzComboBox(this);
    KzComboBox3->setObjectName(QStringLiteral("KzComboBox3"));
    KzEdit1 = new TKzEdit(this);
    KzEdit1->setObjectName(QStringLiteral("KzEdit1"));
    KzButton1 = new TKzButton(this);
    KzButton1->setObjectName(QStringLiteral("KzButton1"));
    label("Label_State");
    bar->addWidget(KzComboBox1);
    label("Label_From");
    bar->addWidget(KzDateEdit1);
    label("Label_To");
    bar->addWidget(KzDateEdit2);
    bar->addWidget(KzComboBox3);
    label("Label_Keyword");
    bar->addWidget(KzEdit1, 1);
    bar->addWidget(KzButton1);

    kzConnectCommand(KzButton1, &QPushButton::clicked, this, [this] { KzButton1Click(); });
    kzConnectCommand(KzEdit1, &QLineEdit::returnPressed, this, [this] { KzButton1Click(); });
    kzConnectCommand(KzComboBox3, &QComboBox::activated, this, [this] { KzComboBox3PropertiesEditValueChanged(); });
    return bar;
}

void TProduct_RedressalManagerForm::buildGrids()
{
    KzGrid1 = new TKzGrid(this);
    KzGrid1->setObjectName(QStringLiteral("KzGrid1"));
    KzGrid1->setViewName(QStringLiteral("KzGrid1DBTableView1"));
    for (const char *name : kTransferFields) {
        const QString field = QString::fromLatin1(name);
        const KzGridEditor editor = field == QLatin1String("Product_Redressal_Review") ? KzGridEditor::Check
            : field.endsWith(QLatin1String("Date"))                                    ? KzGridEditor::Date
                                                                                       : KzGridEditor::Text;
        KzGrid1->addColumn(field, QString(), editor);
    }
    KzGrid1->setAllReadOnly(true);
    KzGrid1->setCellSelect(false);
    KzGrid1->setNewItemRowVisible(false);

    KzGrid2 = new TKzGrid(this);
    KzGrid2->setObjectName(QStringLiteral("KzGrid2"));
    KzGrid2->setViewName(QStringLiteral("cxGridDBTableView1"));
    for (const QString &field : lineFields())
        KzGrid2->addColumn(field);
    KzGrid2->setAllReadOnly(true);
    KzGrid2->setNewItemRowVisible(false);

    kzConnectCommand(KzGrid1, &TKzGrid::doubleClicked, this, [this] {
        if (m_dm)
            m_dm->EditExecute();
    });
    kzPopupMenuOnGrid(
        this, KzGrid1, [this] { dxBarPopupMenu1Popup(); }, [this] { return dxBarPopupMenu1; });
    kzPopupMenuOnGrid(this, KzGrid2, {}, [this] { return dxBarPopupMenu2; });
}

void TProduct_RedressalManagerForm::buildMenus()
{
    dxBarPopupMenu1 = new QMenu(this);
    dxBarPopupMenu1->setObjectName(QStringLiteral("dxBarPopupMenu1"));
    // The menu items run the module's commands (InitData gives them).
    m_commands.create<TProduct_RedressalManagerForm>(this,
                                                     {
                                                         {.name = "MenuNewRedressal", .forward = "New"},
                                                         {.name = "MenuEditRedressal", .forward = "Edit"},
                                                         {.name = "MenuDeleteRedressal", .forward = "Delete"},
                                                         {.name = "MenuReview", .forward = "Review"},
                                                         {.name = "MenuUnReview", .forward = "UnReview"},
                                                     });
    MenuNewRedressal = m_commands.find(QStringLiteral("MenuNewRedressal"));
    MenuEditRedressal = m_commands.find(QStringLiteral("MenuEditRedressal"));
    MenuDeleteRedressal = m_commands.find(QStringLiteral("MenuDeleteRedressal"));
    MenuReview = m_commands.find(QStringLiteral("MenuReview"));
    MenuUnReview = m_commands.find(QStringLiteral("MenuUnReview"));
    dxBarPopupMenu1->addActions({MenuNewRedressal, MenuEditRedressal, MenuDeleteRedressal});
    dxBarPopupMenu1->addSeparator();
    dxBarPopupMenu1->addActions({MenuReview, MenuUnReview});
    dxBarPopupMenu1->addSeparator();
    m_mainGridCommands = new KzGridCommands(this,
                                            {QStringLiteral("MenuPrint_Main"), QStringLiteral("MenuExport_Main"),
                                             QStringLiteral("MenuSetGrid_Main"), QStringLiteral("MenuFullExpand_Main"),
                                             QStringLiteral("MenuFullCollapse_Main")},
                                            [grid = KzGrid1] { return grid.data(); });
    const QList<QAction *> main = m_mainGridCommands->actions();
    dxBarPopupMenu1->addActions({main[0], main[1]});
    dxBarPopupMenu1->addSeparator();
    dxBarPopupMenu1->addAction(main[2]);
    dxBarPopupMenu1->addSeparator();
    dxBarPopupMenu1->addActions({main[3], main[4]});

    dxBarPopupMenu2 = new QMenu(this);
    dxBarPopupMenu2->setObjectName(QStringLiteral("dxBarPopupMenu2"));
    m_detailGridCommands = new KzGridCommands(
        this,
        {QStringLiteral("MenuPrint_Detail"), QStringLiteral("MenuExport_Detail"), QStringLiteral("MenuSetGrid_Detail"),
         QStringLiteral("MenuFullExpand_Detail"), QStringLiteral("MenuFullCollapse_Detail")},
        [grid = KzGrid2] { return grid.data(); });
    const QList<QAction *> detail = m_detailGridCommands->actions();
    dxBarPopupMenu2->addActions({detail[0], detail[1]});
    dxBarPopupMenu2->addSeparator();
    dxBarPopupMenu2->addAction(detail[2]);
    dxBarPopupMenu2->addSeparator();
    dxBarPopupMenu2->addActions({detail[3], detail[4]});
}

// ---------------------------------------------------------------- hooks

void TProduct_RedressalManagerForm::InitData()
{
    TMDIForm::InitData();
    if (!m_dm) {
        m_dm = kzDataModule<TProduct_RedressalManagerDMForm>();
        if (!m_dm)
            return;
        m_dm->Window = this;
        KzGrid1->setDataSource(m_dm->MainDataSource);
        KzGrid2->setDataSource(m_dm->DetailDataSource);
        m_commands.forwardTo(this, m_dm->Commands());
    }
    // This month's transfers in the chosen state.
    KzComboBox3PropertiesEditValueChanged();
    KzButton1Click();
}

void TProduct_RedressalManagerForm::InitUI()
{
    TMDIForm::InitUI();
    setWindowTitle(kzUiText(formKey(QStringLiteral("Caption"))));
    for (QLabel *l : std::as_const(m_labels))
        l->setText(kzUiText(formKey(l->objectName())));
    KzButton1->setText(kzUiText(formKey(QStringLiteral("KzButton1"))));
    KzComboBox1->clear();
    for (const char *item : {"State1", "State2", "State3"})
        KzComboBox1->addItem(kzUiText(formKey(QString::fromLatin1(item))));
    KzComboBox1->setCurrentIndex(0);
    for (QAction *action : {MenuNewRedressal, MenuEditRedressal, MenuDeleteRedressal, MenuReview})
        action->setText(kzUiText(formKey(action->objectName())));
    MenuUnReview->setText(kzUiText(formKey(QStringLiteral("NewUnReview"))));
    m_mainGridCommands->setCaptions(formKey(QStringLiteral("MenuPrint_Main")),
                                    formKey(QStringLiteral("MenuExport_Main")));
    m_detailGridCommands->setCaptions(formKey(QStringLiteral("MenuPrint_Detail")),
                                      formKey(QStringLiteral("MenuExport_Detail")));
    for (int i = 0; i < KzGrid1->columnCount(); ++i) {
        KzGridColumn &column = KzGrid1->columnAt(i);
        column.caption = kzUiText(formKey(column.fieldName));
        KzGrid1->columnChanged(column.name);
    }
    for (int i = 0; i < KzGrid2->columnCount(); ++i) {
        KzGridColumn &column = KzGrid2->columnAt(i);
        column.caption = kzUiText(column.fieldName == QLatin1String("Product_Serial")
                                      ? QStringLiteral("SetProduct_Redressal_Product_Serial")
                                      : QStringLiteral("ProductManagerForm_") + column.fieldName);
        KzGrid2->columnChanged(column.name);
    }
    if (DM_ClientForm)
        FillStatwheel(*DM_ClientForm, KzComboBox3);
}

void TProduct_RedressalManagerForm::ApplyRight()
{
    TMDIForm::ApplyRight();
    const auto held = [](const QString &rightClass) {
        return DM_ClientForm && DM_ClientForm->HasRight(rightClass, rtSystem, roReadOnly);
    };
    const bool review = held(QStringLiteral("rcRedressalReview"));
    MenuReview->setVisible(review);
    MenuUnReview->setVisible(review);
    m_mainGridCommands->applyRights(held);
    m_detailGridCommands->applyRights(held);
}

void TProduct_RedressalManagerForm::RefreshData()
{
    InitData();
}

void TProduct_RedressalManagerForm::StoreUI()
{
    TMDIForm::StoreUI();
    if (DM_ClientForm)
        DM_ClientForm->SaveGridUI({KzGrid1, KzGrid2});
}

void TProduct_RedressalManagerForm::RestoreUI()
{
    TMDIForm::RestoreUI();
    if (DM_ClientForm)
        DM_ClientForm->LoadGridUI({KzGrid1, KzGrid2});
}

void TProduct_RedressalManagerForm::FormCreate(QObject *Sender)
{
    TMDIForm::FormCreate(Sender);
    Beginupdate();
    InitUI();
    kzRunCommand([this] { InitData(); });
    ApplyRight();
    SetSystemLogByOpen(QString::fromLatin1(LogName));
}

void TProduct_RedressalManagerForm::FormShow(QObject *Sender)
{
    TMDIForm::FormShow(Sender);
    Endupdate();
}

void TProduct_RedressalManagerForm::FormDestroy(QObject *Sender)
{
    kzRunCommand([this] { SetSystemLogByClose(QString::fromLatin1(LogName)); });
    if (m_dm && m_dm->Window == this)
        m_dm->Window = nullptr;
    TMDIForm::FormDestroy(Sender);
}

// ---------------------------------------------------------------- filter bar

void TProduct_RedressalManagerForm::KzButton1Click()
{
    if (!m_dm)
        return;
    KzDocumentFilter filter;
    filter.State = std::max(0, KzComboBox1->currentIndex());
    if (!KzDateEdit1->isNull() && !KzDateEdit2->isNull()) {
        filter.From = KzDateEdit1->date();
        filter.To = KzDateEdit2->date();
    }
    filter.Keyword = KzEdit1->text();
    m_dm->Search(filter);
}

void TProduct_RedressalManagerForm::KzComboBox3PropertiesEditValueChanged()
{
    if (!DM_ClientForm)
        return;
    QDate from = KzDateEdit1->date();
    QDate to = KzDateEdit2->date();
    DM_ClientForm->StatwheelChange(from, to, KzComboBox3->currentIndex());
    KzDateEdit1->setDate(from);
    KzDateEdit2->setDate(to);
}

void TProduct_RedressalManagerForm::dxBarPopupMenu1Popup()
{
    const bool rows = m_dm && kzHasRows(m_dm->MainDataSet);
    const bool reviewed = rows && m_dm->MainDataSet.FieldByName(QStringLiteral("Product_Redressal_Review")).AsBoolean();
    MenuReview->setEnabled(rows && !reviewed);
    MenuUnReview->setEnabled(rows && reviewed);
    MenuDeleteRedressal->setEnabled(!rows || !reviewed);
}
