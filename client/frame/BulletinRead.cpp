/*
 * Shows one bulletin in a modal dialog and marks it as read for the user. The constructor loads
 * two datasets: the user's own list rows for the bulletin, which carry the read mark, and the
 * bulletin itself, which is only displayed. OK runs DoAction, which sets the mark, saves the list
 * rows and closes the dialog. ReadBulletin is the entry point that creates, announces, runs and
 * frees it.
 */
#include "client/frame/BulletinRead.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTextBrowser>
#include <QVBoxLayout>

#include "client/core/DM_Client.h"
#include "client/core/DM_DataAccess.h"
#include "client/frame/KzFormOpener.h"
#include "client/frame/KzFrameSupport.h"
#include "client/kit/KzPreparedDialog.h"

TBulletin_ReadForm::TBulletin_ReadForm(const QString &bulletinId, const QString &userId, QWidget *AOwner)
    : TSetForm(AOwner)
{
    setObjectName(QStringLiteral("Bulletin_ReadForm"));
    setWindowTitle(kzFrameText("Bulletin_ReadForm_Caption"));
    // Filtered by bulletin and user, so DoAction can mark every row it finds here without touching
    // other users' marks.
    BulletinList.setData(DM_DataAccessForm->GetData(QStringLiteral("Bulletin_ReadForm_GetList"),
                                                    {QStringLiteral("Bulletin_ID"), QStringLiteral("User_ID")},
                                                    {bulletinId, userId}));
    Bulletin.setData(DM_DataAccessForm->GetData(QStringLiteral("Bulletin_ReadForm_GetBulletin"),
                                                {QStringLiteral("Bulletin_ID")}, {bulletinId}));
    auto *layout = new QVBoxLayout(this);
    Header = new QLabel(this);
    Text = new QTextBrowser(this);
    // Plain text: a bulletin's text never runs or loads anything.
    Text->setOpenLinks(false);
    // When no bulletin comes back, the dialog still opens, with an empty header and text.
    if (!Bulletin.IsEmpty()) {
        // The three-string form of arg fills the places in one pass, so a title that itself
        // contains %2 is shown as written.
        Header->setText(QStringLiteral("%1    %2    %3")
                            .arg(Bulletin.FieldByName(QStringLiteral("Bulletin_Title")).AsString(),
                                 Bulletin.FieldByName(QStringLiteral("User_Name")).AsString(),
                                 Bulletin.FieldByName(QStringLiteral("Bulletin_Time")).AsString()));
        Text->setPlainText(Bulletin.FieldByName(QStringLiteral("Bulletin_Text")).AsString());
    }
    layout->addWidget(Header);
    layout->addWidget(Text, 1);
    auto *row = new QHBoxLayout;
    auto *ok = new QPushButton(kzFrameText("AboutForm_OK"), this);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, [this] { DoAction(); });
    row->addStretch();
    row->addWidget(ok);
    layout->addLayout(row);
    resize(480, 320);
}

void TBulletin_ReadForm::DoAction()
{
    for (BulletinList.First(); !BulletinList.Eof(); BulletinList.Next()) {
        // Each row needs its own Edit and Post: the value is set in edit mode, and Post puts it
        // among the changes that are saved below.
        BulletinList.Edit();
        BulletinList.FieldByName(QStringLiteral("Bulletin_List_Readed")).setValue(true);
        BulletinList.Post();
    }
    // With no list rows for this user nothing has changed, so the save is skipped and the dialog
    // just closes.
    if (BulletinList.ChangeCount() > 0)
        DM_DataAccessForm->UpdateData(QStringLiteral("Bulletin_List"), QStringLiteral("Bulletin_List_ID"),
                                      {&BulletinList}, QString());
    accept();
}

void TBulletin_ReadForm::ReadBulletin(const QString &ABulletin_ID)
{
    // Both modules are needed: the constructor loads its data through DM_DataAccessForm, and the
    // user's ID comes from DM_ClientForm. Without either one, nothing opens.
    if (!DM_DataAccessForm || !DM_ClientForm)
        return;
    auto *form = CreateForm<TBulletin_ReadForm>(ABulletin_ID, DM_ClientForm->User_ID());
    KzFormOpener::Opened opened;
    opened.form = form;
    // Has to precede exec, which does not return until the dialog is closed.
    KzFormOpener::notify(QStringLiteral("TBulletin_ReadForm"), opened, true);
    form->exec();
    // The form is created on the heap without an owner here, so it is released once exec has
    // returned and must not be used after this.
    kzFreeForm(form);
}
