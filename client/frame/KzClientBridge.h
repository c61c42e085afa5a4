#pragma once

#include "client/frame/KzFrameSession.h"
#include "client/frame/Login.h"

// The frame's faces over the client services module (DM_ClientForm): the
// session the main window reads, and what the login dialog does with a
// proven user.
class KzClientFrameSession : public IKzFrameSession
{
public:
    bool hasRight(const QString &rightClass, KzRightTest::Kind kind) const override;
    QString userId() const override;
    QString userName() const override;
    QString userSex() const override;
    int kzVersion() const override;
    bool systemLogOption() const override;
    bool sharedLayouts() const override;
    int screenWidth() const override;
    QDateTime serverTime() const override;
    void checkBackup() override;
    void clearLayouts() override;
    void saveNavBarLayout(const QByteArray &arrangement) override;
};

class KzClientLoginTarget : public IKzLoginTarget
{
public:
    bool hasSession() const override;
    QString sessionUserId() const override;
    void reLogin() override;
    void logIn(const KzLoginUser &user) override;
};
