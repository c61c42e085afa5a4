/*
 * Answers what the main window and the login dialog ask about the session by forwarding to two
 * globals, DM_ClientForm and DM_DataAccessForm. The session object keeps no state of its own, so
 * each call reads the globals afresh and gives a neutral answer (empty text, false, -1, the local
 * clock) while the one it needs is null. The login target fills the other side: logIn makes
 * DM_ClientForm when there is none and otherwise reuses it for the next user.
 */
#include "client/frame/KzClientBridge.h"

#include <QGuiApplication>
#include <QScreen>

#include "client/core/DM_Client.h"
#include "client/core/DM_DataAccess.h"
#include "client/frame/Main.h"
#include "common/engine/TKzRemoteObject.h"
#include "common/types/KzError.h"

namespace {

const QString kNavBarName = QStringLiteral("MainForm_NavBar");

} // namespace

bool KzClientFrameSession::hasRight(const QString &rightClass, KzRightTest::Kind kind) const
{
    // Without a client module the only test that passes is None, which asks for no right; with
    // one, None passes as well. Past this point the kind always names a right to look up.
    if (!DM_ClientForm || kind == KzRightTest::None)
        return kind == KzRightTest::None;
    try {
        if (kind == KzRightTest::System)
            return DM_ClientForm->CheckRight(rightClass, rtSystem, roReadOnly);
        return DM_ClientForm->CheckRight(rightClass, rtEdit, roReadOnly);
    } catch (const KzError &e) {
        // A class the group has no row for: the item stays hidden, and the
        // log says why.
        qWarning("KzClient: %s", qUtf8Printable(e.message()));
        return false;
    }
}

QString KzClientFrameSession::userId() const
{
    return DM_ClientForm ? DM_ClientForm->User_ID() : QString();
}

QString KzClientFrameSession::userName() const
{
    return DM_ClientForm ? DM_ClientForm->User_Name() : QString();
}

QString KzClientFrameSession::userSex() const
{
    return DM_ClientForm ? DM_ClientForm->User_Sex() : QString();
}

int KzClientFrameSession::kzVersion() const
{
    // -1 tells the caller that there is no client module to take a version from.
    return DM_ClientForm ? int(DM_ClientForm->KzVersion) : -1;
}

bool KzClientFrameSession::systemLogOption() const
{
    // The order matters: the module and its options are each tested for null before the flag is
    // read.
    return DM_ClientForm && DM_ClientForm->SystemOptions() && DM_ClientForm->SystemOptions()->SystemLog;
}

bool KzClientFrameSession::sharedLayouts() const
{
    return DM_ClientForm && DM_ClientForm->SystemOptions() && DM_ClientForm->SystemOptions()->Field_Order;
}

int KzClientFrameSession::screenWidth() const
{
    // A positive width kept by the client module wins over the real screen. Otherwise the primary
    // screen's width is used, or 0 when Qt reports no screen.
    if (DM_ClientForm && DM_ClientForm->CXSCREEN > 0)
        return DM_ClientForm->CXSCREEN;
    const QScreen *screen = QGuiApplication::primaryScreen();
    return screen ? screen->geometry().width() : 0;
}

QDateTime KzClientFrameSession::serverTime() const
{
    return DM_DataAccessForm ? DM_DataAccessForm->knownServerTime() : QDateTime::currentDateTime();
}

void KzClientFrameSession::checkBackup()
{
    if (DM_ClientForm)
        DM_ClientForm->CheckBackup();
}

void KzClientFrameSession::clearLayouts()
{
    if (!DM_DataAccessForm)
        return;
    if (sharedLayouts()) {
        // The shared layouts of everybody.
        KzDataSet rows;
        rows.setData(DM_DataAccessForm->GetData(QStringLiteral("LookupForm_GetData"), {QStringLiteral("FieldName")},
                                                {QStringLiteral("UISetting")}));
        // First puts the cursor on a row again before each Delete, and the loop ends when the last
        // row is gone. Nothing reaches the store until UpdateData below is handed the dataset with
        // its deletions.
        while (!rows.IsEmpty()) {
            rows.First();
            rows.Delete();
        }
        DM_DataAccessForm->UpdateData(QStringLiteral("Lookup"), QStringLiteral("Lookup_ID"), {&rows}, QString());
        return;
    }
    // The user's own, in UserConfig.kz (the user's key bound, never spliced).
    TKzRemoteObject &local = *DM_DataAccessForm->FUserConfigConnection;
    KzDataSet rows;
    rows.setData(local.GetData(QStringLiteral("select * from UISetting where User_ID=?1"), {userId()}));
    while (!rows.IsEmpty()) {
        rows.First();
        rows.Delete();
    }
    // A user without stored layouts has deleted nothing, so no empty delta is sent.
    if (rows.ChangeCount() > 0)
        local.UpdateData(QStringLiteral("UISetting"), QStringLiteral("UISetting_ID"),
                         QList<KzDeltaPacket>{rows.Delta()}, QString());
}

void KzClientFrameSession::saveNavBarLayout(const QByteArray &arrangement)
{
    if (DM_ClientForm)
        DM_ClientForm->SaveMainBarUI(kNavBarName, arrangement);
}

bool KzClientLoginTarget::hasSession() const
{
    // The session counts as present as soon as the module exists, which in logIn is before the
    // user's fields are set.
    return DM_ClientForm != nullptr;
}

QString KzClientLoginTarget::sessionUserId() const
{
    return DM_ClientForm ? DM_ClientForm->User_ID() : QString();
}

void KzClientLoginTarget::reLogin()
{
    // The services start again in logIn, with the new user's group: the
    // previous user's group is no longer this session's to read.
    if (MainForm)
        MainForm->ReLogin();
}

void KzClientLoginTarget::logIn(const KzLoginUser &user)
{
    // The pointer is not kept here: the lines below go through DM_ClientForm, so they rely on the
    // constructor setting that global.
    if (!DM_ClientForm)
        new TDM_ClientForm(DM_DataAccessForm, DM_DataAccessForm);
    DM_ClientForm->setUser_Name(user.userName);
    // Another user of the same group: the group's rows and the options are
    // read again all the same, as for any new login.
    if (DM_ClientForm->Right_Module_ID() == user.groupId)
        DM_ClientForm->InitData();
    else
        DM_ClientForm->setRight_Module_ID(user.groupId);
    DM_ClientForm->setUser_Sex(user.userSex);
    DM_ClientForm->setUser_ID(user.userId);
    DM_ClientForm->setDepartment(user.department);
}
