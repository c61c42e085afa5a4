/*
 * Runs the dialog that edits one receipt or payment line of an account. The caller attaches its
 * line dataset and calls SetType, which picks the receipt or payment columns and binds the boxes
 * to them. FormShow notes whether the row is being inserted; DoAction checks the row, posts it and
 * uses that note to choose between the data module's add and edit calls. CancelAction drops what
 * is pending. Company_ID, CurrencyFormat and Module must be set before the dialog opens.
 */
#include "client/orders/SetPriorGathering_In.h"
#include "client/widgets/KzFormUtils.h"

#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include "client/core/KzDataSource.h"
#include "client/core/KzUiText.h"
#include "client/orders/PriorGatheringManagerDM.h"
#include "common/dataset/KzDataSet.h"
#include "common/dataset/KzDataSetRoutines.h"
#include "common/dataset/KzField.h"
#include "common/types/KzError.h"

namespace {

// The line editor shares the text keys of the payment window: "Date" becomes
// "PriorGatheringManagerForm_Date".
QString setPriorGatheringInKey(const QString &item)
{
    return QStringLiteral("PriorGatheringManagerForm_") + item;
}

} // namespace

TSetPriorGathering_InForm::TSetPriorGathering_InForm(QWidget *AOwner) : KzFieldForm(AOwner)
{
    setObjectName(QStringLiteral("SetPriorGathering_InForm"));
    setButtonKeys(setPriorGatheringInKey(QStringLiteral("bn_OK")), setPriorGatheringInKey(QStringLiteral("bn_Cancel")));
    bn_OK = KzButton1;
    bn_OK->setObjectName(QStringLiteral("bn_OK"));
    bn_OK->setDefault(true);
    bn_Cancel = KzButton2;
    bn_Cancel->setObjectName(QStringLiteral("bn_Cancel"));
    QWidget *page = addPage(QStringLiteral("TabBase"));
    PageControl1->tabBar()->hide();

    ed_Money = kzNamed(new TKzDBCurrencyEdit, QStringLiteral("ed_Money"));
    ed_OrderID = kzNamed(new TKzDBEdit, QStringLiteral("ed_OrderID"));
    ed_Date = kzNamed(new TKzDBDateEdit, QStringLiteral("ed_Date"));
    ed_Invoice = kzNamed(new TKzDBEdit, QStringLiteral("ed_Invoice"));
    for (int i = 1; i <= 6; ++i)
        ed_Custom << kzNamed(new TKzDBEdit, QStringLiteral("ed_Custom%1").arg(i));
    ed_Memo = kzNamed(new TKzDBEdit, QStringLiteral("ed_Memo"));

    // The boxes are bound by SetType, to the receipt or the payment columns.
    const auto box = [this](QWidget *editor, const QString &key, int columnSpan = 1) {
        return labelled(QString(), editor, setPriorGatheringInKey(key), 0, columnSpan);
    };
    using namespace KzLayouting;
    Grid grid = Grid{box(ed_Money, QStringLiteral("LineMoney")), box(ed_Date, QStringLiteral("Date")),
                     box(ed_OrderID, QStringLiteral("OrderID")), box(ed_Invoice, QStringLiteral("Invoice"))};
    for (int i = 0; i < 6; ++i)
        grid.addItem(box(ed_Custom[i], QStringLiteral("Custom%1").arg(i + 1)));
    grid.addItem(box(ed_Memo, QStringLiteral("Memo"), 3));
    // A box takes a label column and an editor column, so a wrap at 4 puts two boxes on a row, and
    // the memo with its span of 3 fills a row alone. That makes rows 0 to 5 (two fixed pairs,
    // three pairs of custom boxes, the memo); row 6 is empty and takes the spare height.
    layOutPage(page, grid.wrap(4).columnStretch(1, 1).columnStretch(3, 1).rowStretch(6, 1));
    for (QWidget *box : {static_cast<QWidget *>(ed_Money), static_cast<QWidget *>(ed_Date)})
        box->setMinimumWidth(180);
    // Gives the boxes and m_table a valid binding from the start; kzShowPriorGatheringLineEditor
    // calls SetType again with the real type.
    SetType(QStringLiteral("In"));
}

void TSetPriorGathering_InForm::SetType(const QString &AType)
{
    FType = AType;
    m_table = FType == QStringLiteral("In") ? QStringLiteral("Sale_Prior_Gathering_In")
                                            : QStringLiteral("Sale_Prior_Gathering_Out");
    const QString &table = m_table;
    // Column names are the table name, an underscore and the item: for "In", "Money" is bound to
    // Sale_Prior_Gathering_In_Money. DoAction builds its names from m_table the same way, so the
    // two must change together.
    const auto bind = [&](KzDataAware *box, const QString &item) {
        box->setDataBinding(DataSource1, table + u'_' + item);
    };
    bind(ed_Money, QStringLiteral("Money"));
    bind(ed_OrderID, QStringLiteral("OrderID"));
    bind(ed_Date, QStringLiteral("Date"));
    bind(ed_Memo, QStringLiteral("Memo"));
    bind(ed_Invoice, QStringLiteral("Invoice"));
    for (int i = 0; i < ed_Custom.size(); ++i)
        bind(ed_Custom[i], QStringLiteral("Custom%1").arg(i + 1));
    setWindowTitle(captionText());
}

QString TSetPriorGathering_InForm::captionText() const
{
    const QString tab = FType == QStringLiteral("In") ? QStringLiteral("Tab_In") : QStringLiteral("Tab_Out");
    return kzUiText(setPriorGatheringInKey(tab));
}

void TSetPriorGathering_InForm::InitUI()
{
    KzFieldForm::InitUI();
    setWindowTitle(captionText());
}

void TSetPriorGathering_InForm::FormShow(QObject *Sender)
{
    KzFieldForm::FormShow(Sender);
    InitUI();
    KzDataSet *ds = DataSet();
    // Remembered now because DoAction posts the row before it chooses the module call, and after
    // the post the state no longer tells a new line from an edited one.
    m_inserting = ds && ds->State() == KzDataSetState::Insert;
}

void TSetPriorGathering_InForm::DoAction()
{
    KzDataSet *ds = DataSet();
    if (!ds || !ds->Active() || !Module)
        return;
    if (ds->FieldByName(m_table + QStringLiteral("_Money")).IsNull()
        || ds->FieldByName(m_table + QStringLiteral("_Date")).IsNull()) {
        ed_Money->setFocus();
        throw KzError(kzUiText(setPriorGatheringInKey(QStringLiteral("DetailMoneyEmpty"))));
    }
    // A line without a company would be money on no account.
    if (Company_ID.isEmpty())
        throw KzError(QString());
    const QString currency = CurrencyFormat.isEmpty() ? QStringLiteral("RMB") : CurrencyFormat;
    // The row is posted in the dataset first, so that the module call below works on finished
    // values and not on a pending edit.
    if (kzEditing(*ds))
        ds->Post();
    const bool in = FType == QStringLiteral("In");
    try {
        if (m_inserting) {
            if (in)
                Module->MoneyIn(Company_ID, currency);
            else
                Module->MoneyOut(Company_ID, currency);
        } else if (in) {
            Module->MoneyInEdit(Company_ID, currency);
        } else {
            Module->MoneyOutEdit(Company_ID, currency);
        }
    } catch (const KzError &) {
        // A refused posting has loaded the lines again as stored: the line
        // this editor showed is no longer the current one, and a second OK
        // would post another. The editor closes once the error is shown.
        QTimer::singleShot(0, this, [this] { reject(); });
        // The zero timer needs an event loop to fire, so the reject cannot run before this
        // exception has left DoAction.
        throw;
    }
}

void TSetPriorGathering_InForm::CancelAction()
{
    if (KzDataSet *ds = DataSet())
        kzDiscardChanges(*ds);
}

void kzShowPriorGatheringLineEditor(TPriorGatheringManagerDMForm &Module, KzDataSet &Lines, const QString &AType,
                                    const QString &Company_ID, const QString &CurrencyFormat)
{
    TSetPriorGathering_InForm *form = CreateForm<TSetPriorGathering_InForm>();
    form->Module = &Module;
    form->Company_ID = Company_ID;
    form->CurrencyFormat = CurrencyFormat;
    form->DataSource1->setDataSet(&Lines);
    form->SetType(AType);
    form->exec();
    // Lines belongs to the caller, while deleteLater keeps the form alive until the event loop
    // runs again. Detaching here keeps the form from touching the dataset in between.
    form->DataSource1->setDataSet(nullptr);
    form->deleteLater();
}
