/*
 * Answers the frame's session questions from memory. Its public fields are both the answers the
 * overrides give and the record of calls made, so a test changes a field and the next call sees
 * it.
 */
#pragma once

#include <QByteArray>
#include <QSet>
#include <QStringList>

#include "client/frame/KzFrameSession.h"

// A session with a table of rights ("S rcMail", "R rcCustomers") and
// settable user and options.
class FakeFrameSession : public IKzFrameSession
{
public:
    QSet<QString> rights;
    QString id = QStringLiteral("U1");
    QString name = QStringLiteral("张三");
    QString sex = QStringLiteral("男");
    int version = 3;
    bool systemLog = false;
    bool shared = false;
    int width = 1280;
    // Raised by one on each checkBackup(), as layoutClears is by clearLayouts(), so a test can
    // tell one call from two.
    int backupChecks = 0;
    int layoutClears = 0;

    bool hasRight(const QString &c, KzRightTest::Kind k) const override
    {
        // System asks with "S ", other kinds with "R ". A key missing from the set is a refusal,
        // so an empty set refuses everything.
        return rights.contains((k == KzRightTest::System ? QStringLiteral("S ") : QStringLiteral("R ")) + c);
    }
    QString userId() const override { return id; }
    QString userName() const override { return name; }
    QString userSex() const override { return sex; }
    int kzVersion() const override { return version; }
    bool systemLogOption() const override { return systemLog; }
    bool sharedLayouts() const override { return shared; }
    int screenWidth() const override { return width; }
    // A fixed moment that does not advance by itself, which keeps results that depend on the time
    // repeatable.
    QDateTime time = QDateTime(QDate(2026, 1, 2), QTime(10, 20, 30));
    QDateTime serverTime() const override { return time; }
    void checkBackup() override { ++backupChecks; }
    void clearLayouts() override { ++layoutClears; }
    void saveNavBarLayout(const QByteArray &) override {}
};
