/*
 * Logs in, creates the mail form and gives the mail tests helpers around one database. A test
 * typically inserts account rows, which also has the form run InitData, then starts receiving
 * through the waiting helper and counts the stored rows. The helpers rely on the user id and the
 * form made during setup, so a test has to see that setup succeeded before using them.
 */
#pragma once

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>
#include <QUuid>

#include <memory>
#include <unistd.h>

#include <gtest/gtest.h>

#include "Dovecot.h"
#include "ModuleClientTest.h"
#include "TestRows.h"
#include "client/communication/MailManagerDM.h"
#include "client/communication/MailReceiveThread.h"

class CommunicationFixture : public KzModuleClientTest
{
protected:
    void SetUp() override
    {
        // A failed login leaves ready false and dm null, and prepareSuite is not run.
        if (!logInAsSystemUser())
            return;
        me = DM_ClientForm->User_ID();
        dm = std::make_unique<TMailManagerDMForm>();
        ready = true;
        // Runs last, when the user id, the form and the ready flag are already in place.
        prepareSuite();
    }
    void TearDown() override { dm.reset(); }

    // Table and condition go into the statement as text, values through binds; the default
    // condition counts the whole table.
    qint64 rows(const QString &table, const QString &where = QStringLiteral("1=1"), const QVariantList &binds = {})
    {
        return db().count(QStringLiteral("select count(*) from %1 where %2").arg(table, where), binds);
    }
    // An account row straight into the database; the password sealed.
    QString insertAccount(const QString &name, const QString &address, quint16 port, const QString &account,
                          const QString &password, bool keepOnServer = true, bool ssl = false,
                          const QString &owner = QString(), quint16 smtpPort = 25)
    {
        const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
        kzInsertRow(db(), QStringLiteral("Mail_Config"),
                    {{QStringLiteral("Mail_Config_ID"), id},
                     {QStringLiteral("User_ID"), owner.isEmpty() ? me : owner},
                     {QStringLiteral("Mail_Config_Name"), name},
                     {QStringLiteral("Mail_Config_Address"), address},
                     {QStringLiteral("Mail_Config_SMTPServer"), QStringLiteral("127.0.0.1")},
                     {QStringLiteral("Mail_Config_SMTPPort"), int(smtpPort)},
                     {QStringLiteral("Mail_Config_POPServer"), QStringLiteral("127.0.0.1")},
                     {QStringLiteral("Mail_Config_POPPort"), int(port)},
                     {QStringLiteral("Mail_Config_POPAccount"), account},
                     {QStringLiteral("Mail_Config_POPPassword"), TMailManagerDMForm::SealPassword(password)},
                     {QStringLiteral("Mail_Config_SMTPValidate"), true},
                     {QStringLiteral("Mail_Config_POPDelete"), keepOnServer},
                     {QStringLiteral("Mail_Config_SSL"), ssl},
                     {QStringLiteral("Mail_Config_Cycle"), 0},
                     {QStringLiteral("Mail_Config_Selected"), false}});
        // Called after the insert, so that the new row is there for the form to read.
        dm->InitData();
        return id;
    }
    // A contact of the party `partyId` with its mail address, straight into
    // the database.
    void insertContact(const QString &id, const QString &partyId, const QString &name, const QString &mail)
    {
        kzInsertRow(db(), QStringLiteral("Contact"),
                    {{QStringLiteral("Contact_ID"), id},
                     {QStringLiteral("Cust_ID"), partyId},
                     {QStringLiteral("Contact_Name"), name},
                     {QStringLiteral("Contact_Mail"), mail}});
    }
    // Starts receiving and waits (the main loop running) until every
    // account's pass has ended; the counts each pass reported.
    QList<int> receiveAndWait(const std::function<void()> &start, int timeoutMs = 60000)
    {
        QList<int> counts;
        QStringList failures;
        // As the connection's context, guard ends it on return. It is declared after the two lists
        // the lambda writes to, so it is destroyed before them.
        QObject guard;
        // Connected before start() so that a pass ending at once is still counted.
        QObject::connect(dm.get(), &TMailManagerDMForm::receiveFinished, &guard,
                         [&](const QString &, int count, bool, const QStringList &f) {
                             counts << count;
                             failures << f;
                         });
        start();
        QElapsedTimer clock;
        clock.start();
        // On timeout the loop just ends and the counts gathered so far are returned; a caller
        // notices by comparing their number with its accounts.
        while (dm->ReceivingCount() > 0 && clock.elapsed() < timeoutMs)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        // Replaces the previous call's failures; those of all passes are joined in one list.
        lastFailures = failures;
        return counts;
    }

    // True only after a successful login; tests check it before touching dm.
    bool ready = false;
    QString me;
    QStringList lastFailures;
    std::unique_ptr<TMailManagerDMForm> dm;
};
