#pragma once

#include <QDateTime>
#include <QString>

#include "client/frame/KzCommandTable.h"

// What the main window reads of the logged-in session: the client services
// module's rights, user and options. main.cpp gives it the real module;
// tests a table of their own.
class IKzFrameSession
{
public:
    virtual ~IKzFrameSession() = default;
    // CheckRight of the client services module (System: bit 16 of the class;
    // ReadOnly: bit 8 of its edit rights).
    virtual bool hasRight(const QString &rightClass, KzRightTest::Kind kind) const = 0;
    virtual QString userId() const = 0;
    virtual QString userName() const = 0;
    virtual QString userSex() const = 0;
    // TKzVersion of the run: 0 and 3 are local modes.
    virtual int kzVersion() const = 0;
    // The system option SystemLog.
    virtual bool systemLogOption() const = 0;
    // The system option Field_Order (shared layouts).
    virtual bool sharedLayouts() const = 0;
    // The screen width the services module holds (CXSCREEN).
    virtual int screenWidth() const = 0;
    // The server's time as last known, never asked of the server (a clock
    // that waited on a lost server would freeze the window); invalid while the
    // connection is lost.
    virtual QDateTime serverTime() const = 0;
    // The automatic backup check at the close of the program.
    virtual void checkBackup() = 0;
    // Removes the stored window layouts: the shared rows of everybody when
    // layouts are shared, else the user's own.
    virtual void clearLayouts() = 0;
    // The navigation bar's arrangement of the user.
    virtual void saveNavBarLayout(const QByteArray &arrangement) = 0;

    bool localMode() const { return kzVersion() == 0 || kzVersion() == 3; }
};
