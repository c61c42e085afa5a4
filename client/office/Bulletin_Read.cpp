/*
 * Fetches one bulletin and the current user's recipient row, displays them read-only and, on OK,
 * writes the row back as read. ReadBulletin is the way in: it sets Bulletin_ID, then either runs
 * the dialog modally, where showEvent does the loading, or loads at once and hands the form to the
 * installed runner. showEvent and KzButton1Click share m_loaded, so the fetches run once per form.
 * Bulletin_ID has to be set before LoadBulletin, which sends it as a query parameter.
 */
#include "client/office/Bulletin_Read.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "client/core/DM_Client.h"
#include "client/core/DM_DataAccess.h"
#include "client/core/KzUiText.h"
#include "client/office/BulletinDM.h"
#include "client/widgets/KzCommand.h"
#include "common/dataset/KzField.h"

namespace {

// A function-local static is built on first use, so setRunner works even during static
// initialisation. The empty default makes ReadBulletin take the modal path.
TBulletin_ReadForm::Runner &runner()
{
    static TBulletin_ReadForm::Runner r;
    return r;
}

} // namespace

TBulletin_ReadForm::TBulletin_ReadForm(QWidget *AOwner) : TSetForm(AOwner)
{
    setObjectName(QStringLiteral("Bulletin_ReadForm"));
    auto *layout = new QVBoxLayout(this);
    auto *grid = new QGridLayout;
    auto *label1 = new QLabel(this);
    // The two caption labels have no member; InitUI finds them by these object names, so a name
    // changed here has to change there too.
    label1->setObjectName(QStringLiteral("KzLabel1"));
    KzDBEdit1 = new QLineEdit(this);
    KzDBEdit1->setObjectName(QStringLiteral("KzDBEdit1"));
    KzDBEdit1->setReadOnly(true);
    auto *label2 = new QLabel(this);
    label2->setObjectName(QStringLiteral("KzLabel2"));
    KzDBMemo1 = new QPlainTextEdit(this);
    KzDBMemo1->setObjectName(QStringLiteral("KzDBMemo1"));
    KzDBMemo1->setReadOnly(true);
    grid->addWidget(label1, 0, 0);
    grid->addWidget(KzDBEdit1, 0, 1);
    grid->addWidget(label2, 1, 0, Qt::AlignTop);
    grid->addWidget(KzDBMemo1, 1, 1);
    layout->addLayout(grid, 1);
    cxLabel1 = new QLabel(this);
    cxLabel1->setObjectName(QStringLiteral("cxLabel1"));
    layout->addWidget(cxLabel1);
    auto *row = new QHBoxLayout;
    KzButton1 = new QPushButton(this);
    KzButton1->setObjectName(QStringLiteral("KzButton1"));
    KzButton1->setDefault(true);
    row->addStretch();
    row->addWidget(KzButton1);
    layout->addLayout(row);
    connect(KzButton1, &QPushButton::clicked, this, [this] { KzButton1Click(); });
    resize(480, 340);
    InitUI();
}

void TBulletin_ReadForm::InitUI()
{
    TSetForm::InitUI();
    setWindowTitle(kzUiText("Bulletin_ReadForm_Caption"));
    findChild<QLabel *>(QStringLiteral("KzLabel1"))->setText(kzUiText("Bulletin_Title"));
    findChild<QLabel *>(QStringLiteral("KzLabel2"))->setText(kzUiText("Bulletin_Text"));
    KzButton1->setText(kzUiText("Bulletin_ReadForm_OK"));
}

void TBulletin_ReadForm::showEvent(QShowEvent *event)
{
    TSetForm::showEvent(event);
    if (!m_loaded)
        kzRunCommand([this] { LoadBulletin(); });
}

void TBulletin_ReadForm::LoadBulletin()
{
    // Set before the fetches, so a GetData that throws is not repeated by a later show or by OK.
    m_loaded = true;
    ClientDataSet1.setData(DM_DataAccessForm->GetData(QStringLiteral("Bulletin_ReadForm_GetList"),
                                                      {QStringLiteral("Bulletin_ID"), QStringLiteral("User_ID")},
                                                      {Bulletin_ID, DM_ClientForm->User_ID()}));
    BulletinDataSet.setData(DM_DataAccessForm->GetData(QStringLiteral("Bulletin_ReadForm_GetBulletin"),
                                                       {QStringLiteral("Bulletin_ID")}, {Bulletin_ID}));
    // A bulletin deleted meanwhile shows empty fields.
    QString author, time;
    // With no row the label below still gets both captions and their punctuation, just without
    // author and time; an invalid time likewise becomes empty text.
    if (!BulletinDataSet.IsEmpty()) {
        KzDBEdit1->setText(BulletinDataSet.FieldByName(QStringLiteral("Bulletin_Title")).AsString());
        KzDBMemo1->setPlainText(BulletinDataSet.FieldByName(QStringLiteral("Bulletin_Text")).AsString());
        author = BulletinDataSet.FieldByName(QStringLiteral("User_Name")).AsString();
        const QDateTime at = BulletinDataSet.FieldByName(QStringLiteral("Bulletin_Time")).AsDateTime();
        time = at.isValid() ? at.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) : QString();
    }
    cxLabel1->setText(kzUiText("Bulletin_UserName") + QLatin1Char(':') + author + QLatin1Char(',')
                      + kzUiText("Bulletin_Time") + QLatin1Char(':') + time);
}

// Marks in three steps: the local row is edited and posted, UpdateData sends it, then an open
// board's copy of the same row is changed by key. The board comes last, so an exception from
// UpdateData leaves its check unset.
void TBulletin_ReadForm::KzButton1Click()
{
    // Whatever happens, the pop-up closes; a failed mark brings the
    // bulletin again at the next poll.
    kzRunCommand([this] {
        // True when the click comes from code on a form that was not shown.
        if (!m_loaded)
            LoadBulletin();
        // The return leaves just the lambda, so accept below still runs when the user has no
        // recipient row.
        if (ClientDataSet1.IsEmpty())
            return;
        ClientDataSet1.First();
        const QString rowKey = ClientDataSet1.FieldByName(QStringLiteral("Bulletin_List_ID")).AsString();
        ClientDataSet1.Edit();
        ClientDataSet1.FieldByName(QStringLiteral("Bulletin_List_Readed")).setValue(true);
        ClientDataSet1.Post();
        DM_DataAccessForm->UpdateData(QStringLiteral("Bulletin_List"), QStringLiteral("Bulletin_List_ID"),
                                      {&ClientDataSet1}, QString());
        // An open bulletin board shows the check at once; none is made here.
        if (auto *board = qobject_cast<TBulletinDMForm *>(
                DM_ClientForm->GetDataModule(QString::fromLatin1(TBulletinDMForm::RegistryName))))
            board->Bulletin_ListDataSet.ModifyUnloggedByKey(QStringLiteral("Bulletin_List_ID"), rowKey,
                                                            {{QStringLiteral("Bulletin_List_Readed"), true}});
    });
    accept();
}

void TBulletin_ReadForm::setRunner(Runner r)
{
    runner() = std::move(r);
}

void TBulletin_ReadForm::ReadBulletin(const QString &ABulletin_ID)
{
    if (!DM_DataAccessForm || !DM_ClientForm)
        return;
    auto *form = new TBulletin_ReadForm;
    form->Bulletin_ID = ABulletin_ID;
    // A runner gets the form before it is shown, so the load is done here; m_loaded keeps a later
    // show from repeating it.
    if (runner()) {
        form->LoadBulletin();
        runner()(*form);
    } else {
        form->exec();
    }
    delete form;
}
