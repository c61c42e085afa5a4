#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>

#include <memory>
#include <optional>

#include "CommunicationFixture.h"
#include "SmtpServer.h"
#include "client/communication/MailSendThread.h"
#include "client/kit/KzModuleDialogs.h"

// The mail client with an account (ann@example.com, named by accountName())
// on a real aiosmtpd's plain port, and the send's failure list answered by
// the test: each list shown is kept with its reasons, and the lines given
// back are the next of `answers` (none when it is empty).
class SmtpSendFixture : public CommunicationFixture
{
protected:
    virtual QString accountName() const = 0;

    void prepareSuite() override
    {
        if (!KzSmtpServer::available())
            GTEST_SKIP() << "aiosmtpd is not installed";
        server = std::make_unique<KzSmtpServer>();
        ASSERT_TRUE(server->running()) << server->log().toStdString();
        TMailSendThread::setServerTimeoutMs(15000);
        account = insertAccount(accountName(), QStringLiteral("ann@example.com"), 110, QStringLiteral("ann"),
                                QStringLiteral("secret-ann"), true, false, QString(), server->plainPort);
        failedLinesDialog.emplace([this](KzMailFailedLinesAsking &asking) {
            dialogLines << asking.lines;
            dialogReasons << asking.reasons;
            asking.again = answers.isEmpty() ? QStringList() : answers.takeFirst();
        });
    }
    void TearDown() override
    {
        failedLinesDialog.reset();
        CommunicationFixture::TearDown();
        server.reset();
    }

    // How a send ended, as the store's sendFinished tells it.
    struct Ended
    {
        int sent = -1, failed = -1;
        bool moved = false;
    };
    // Runs the main loop until `store` has no send under way (a minute at
    // the most).
    static void waitForSends(TMailManagerDMForm &store)
    {
        QElapsedTimer clock;
        clock.start();
        while (store.SendingCount() > 0 && clock.elapsed() < 60000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QCoreApplication::processEvents();
    }
    // The folder a stored mail is filed in ("2" outbox, "3" sent).
    QString typeOf(const TMail_Info &m)
    {
        return db()
            .value(QStringLiteral("select Mail_Info_Type from Mail_Info where Mail_Info_ID = %1").arg(db().p(1)),
                   {m.Mail_Info_ID})
            .toString();
    }

    std::unique_ptr<KzSmtpServer> server;
    QString account;
    QList<QStringList> answers; // what the failure list gives back, pass by pass
    QList<QStringList> dialogLines, dialogReasons;
    std::optional<KzRequestPlay<KzMailFailedLinesAsking>> failedLinesDialog;
    MessageRecorder messages;
};
