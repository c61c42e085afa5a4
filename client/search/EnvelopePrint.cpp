/*
 * Builds the envelope dialog and passes its input to the report service. The constructor creates
 * and binds the widgets, FormCreate then loads the own company's row and the user list, and OK
 * sends both datasets, the template id, the replacement text and the sender's name to
 * PrintEnvelopes. ClientDataSet2 has two uses: it feeds the three read-only boxes through
 * DataSource1 and is also the sender's side of the print. CustomerDataSet and Report_ID are not
 * filled here, so the caller must set them before OK is pressed.
 */
#include "client/search/EnvelopePrint.h"

#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "client/core/DM_Client.h"
#include "client/core/DM_DataAccess.h"
#include "client/core/KzDataSource.h"
#include "client/core/KzUiText.h"
#include "client/faces/KzReportServices.h"
#include "client/widgets/KzClientServicesUI.h"
#include "client/widgets/KzCommand.h"
#include "client/widgets/KzFormUtils.h"

TEnvelopePrintForm::TEnvelopePrintForm(QWidget *AOwner) : TSetForm(AOwner)
{
    setObjectName(QStringLiteral("EnvelopePrintForm"));
    resize(460, 320);
    // Bound while the dataset is still empty; the boxes get their text when FormCreate loads the
    // row.
    DataSource1 = new KzDataSource(&ClientDataSet2, this);
    const auto label = [this](const char *name) {
        auto *l = new TKzLabel(this);
        l->setObjectName(QString::fromLatin1(name));
        return l;
    };
    const auto dbEdit = [this](const char *name) {
        auto *e = new TKzDBEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        // The boxes only display the company's row, so nothing typed here can alter what is
        // printed.
        e->setReadOnly(true);
        e->setMinimumWidth(260);
        return e;
    };
    KzLabel7 = label("KzLabel7");
    KzLabel1 = label("KzLabel1");
    KzDBEdit1 = dbEdit("KzDBEdit1");
    KzLabel2 = label("KzLabel2");
    KzDBEdit2 = dbEdit("KzDBEdit2");
    KzLabel3 = label("KzLabel3");
    KzDBEdit3 = dbEdit("KzDBEdit3");
    KzLabel4 = label("KzLabel4");
    KzComboBox1 = new QComboBox(this);
    KzComboBox1->setObjectName(QStringLiteral("KzComboBox1"));
    // With a fixed list the sender can only be one of the users filled in later, or empty when
    // none is selected.
    KzComboBox1->setEditable(false);
    KzLabel6 = label("KzLabel6");
    KzLabel5 = label("KzLabel5");
    KzEdit1 = new TKzEdit(this);
    KzEdit1->setObjectName(QStringLiteral("KzEdit1"));
    // Fills in the two button members, which have no initial value, so it must run before they are
    // laid out and connected.
    kzMakeOkCancel(this, KzButton1, KzButton2);

    auto *grid = new QGridLayout;
    int row = 0;
    QFont heading = KzLabel7->font();
    heading.setBold(true);
    for (TKzLabel *l : {KzLabel7, KzLabel6}) {
        l->setFont(heading);
        l->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    }
    // row moves on only with the last widget of a line, so a label and its box share one number.
    // The heading takes row 0, the three boxes rows 1 to 3, the hint row 4 and the sender list row
    // 5.
    grid->addWidget(KzLabel7, row++, 0, 1, 2);
    for (const auto &[l, e] :
         {std::pair<QWidget *, QWidget *>{KzLabel1, KzDBEdit1}, {KzLabel2, KzDBEdit2}, {KzLabel3, KzDBEdit3}}) {
        grid->addWidget(l, row, 0);
        grid->addWidget(e, row++, 1);
    }
    Label_SelfInfoHint = label("Label_SelfInfoHint");
    Label_SelfInfoHint->setWordWrap(true);
    Label_SelfInfoHint->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Placed in column 1 alone, so the hint lines up under the boxes and not under their labels.
    grid->addWidget(Label_SelfInfoHint, row++, 1);
    grid->addWidget(KzLabel4, row, 0);
    grid->addWidget(KzComboBox1, row++, 1);
    auto *Bevel1 = new QFrame(this);
    Bevel1->setObjectName(QStringLiteral("Bevel1"));
    Bevel1->setFrameShape(QFrame::HLine);
    Bevel1->setFrameShadow(QFrame::Sunken);
    grid->addWidget(Bevel1, row++, 0, 1, 2);
    grid->addWidget(KzLabel6, row++, 0, 1, 2);
    grid->addWidget(KzLabel5, row, 0);
    grid->addWidget(KzEdit1, row++, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(KzButton1);
    buttons->addWidget(KzButton2);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addStretch(1);
    layout->addLayout(buttons);
    // OK prints and does not accept the dialog, so it can be pressed again with another sender or
    // text; Cancel is what closes it.
    kzConnectCommand(KzButton1, &QPushButton::clicked, this, [this] { KzButton1Click(); });
    connect(KzButton2, &QPushButton::clicked, this, &QDialog::reject);
    KzDBEdit1->setDataBinding(DataSource1, QStringLiteral("SelfInfo_Name"));
    KzDBEdit2->setDataBinding(DataSource1, QStringLiteral("SelfInfo_Address"));
    KzDBEdit3->setDataBinding(DataSource1, QStringLiteral("SelfInfo_PostCode"));
    // Must stay at the end: the label, box and button pointers have no initial value, and InitUI
    // writes through them. Being called from the constructor, it runs this class's version even
    // for a derived class.
    InitUI();
}

void TEnvelopePrintForm::InitUI()
{
    TSetForm::InitUI();
    setWindowTitle(kzUiText(QStringLiteral("EnvelopePrintForm_Caption")));
    KzLabel7->setText(kzUiText(QStringLiteral("EnvelopePrintForm_Form")));
    KzLabel1->setText(kzUiText(QStringLiteral("EnvelopePrintForm_CompanyNvame")));
    KzLabel2->setText(kzUiText(QStringLiteral("EnvelopePrintForm_Address")));
    KzLabel3->setText(kzUiText(QStringLiteral("EnvelopePrintForm_PostCode")));
    KzLabel4->setText(kzUiText(QStringLiteral("EnvelopePrintForm_Sender")));
    KzLabel6->setText(kzUiText(QStringLiteral("EnvelopePrintForm_To")));
    KzLabel5->setText(kzUiText(QStringLiteral("EnvelopePrintForm_FormerRemark")));
    const QString hint = kzUiText(QStringLiteral("EnvelopePrintForm_SelfInfoHint"));
    Label_SelfInfoHint->setText(hint);
    // The same hint is put on the boxes as a tooltip, so it also shows when the pointer rests on
    // one of them.
    for (TKzDBEdit *e : {KzDBEdit1, KzDBEdit2, KzDBEdit3})
        e->setToolTip(hint);
    // This is input and not a caption: calling InitUI again puts the default text back over what
    // the user typed.
    KzEdit1->setText(kzUiText(QStringLiteral("EnvelopePrintForm_Former")));
    KzButton1->setText(kzUiText(QStringLiteral("EnvelopePrintForm_OK")));
    KzButton2->setText(kzUiText(QStringLiteral("EnvelopePrintForm_Cancel")));
}

void TEnvelopePrintForm::FormCreate(QObject *Sender)
{
    TSetForm::FormCreate(Sender);
    // Read-only boxes on the face's colour, as the user cannot type there
    // (after the look and feel, which sets the colours).
    for (TKzDBEdit *e : {KzDBEdit1, KzDBEdit2, KzDBEdit3}) {
        // A copy of the box's own palette is changed, so its other colours stay as they were.
        QPalette p = e->palette();
        p.setColor(QPalette::Base, palette().color(QPalette::Window));
        e->setPalette(p);
    }
    // Replaces the whole content, and First then makes the first row the current one for the bound
    // boxes.
    ClientDataSet2.setData(DM_DataAccessForm->GetData(QStringLiteral("SelfInfoForm_GetSelfInfo"), {}, {}));
    ClientDataSet2.First();
    FillUserList(*DM_ClientForm, KzComboBox1);
    // The list must be filled before this lookup. If the user's name is not in it, findText gives
    // -1, no entry is selected and the sender is passed on as an empty text.
    KzComboBox1->setCurrentIndex(KzComboBox1->findText(DM_ClientForm->User_Name()));
}

void TEnvelopePrintForm::DoAction()
{
    TSetForm::DoAction();
    // Text and sender are read from the controls at this moment, so a second print takes what was
    // changed since the first.
    KzReportFace::get().PrintEnvelopes(CustomerDataSet, ClientDataSet2, Report_ID, KzEdit1->text(),
                                       KzComboBox1->currentText());
}

void TEnvelopePrintForm::KzButton1Click()
{
    DoAction();
}
