#pragma once

// The address book's fixture: a logged-in client on a real database (a
// SQLite file, the throwaway PostgreSQL), the information boxes recorded, and
// the edit dialogs driven by a script of their own instead of shown modally.
// Messages and notices land in `messages.errors`.

#include <QKeyEvent>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>

#include "ClientTestSupport.h"
#include "client/core/DM_Client.h"
#include "client/core/DM_DataAccess.h"
#include "client/core/KzClientMessages.h"
#include "client/customers/Address_ListDM.h"
#include "client/customers/Address_ListEdit.h"
#include "client/customers/Address_List_TypeEdit.h"
#include "client/faces/KzMessagingServices.h"
#include "client/kit/KzModuleDialogs.h"
#include "client/widgets/TSetForm.h"
#include "client/widgets/tests/KzWidgetGrab.h"
#include "common/dataset/KzField.h"
#include "common/schema/KzSchema.h"
#include "common/util/KzUtils.h"

// For its scope, acts in both of the address book's edit dialogs instead of
// running them modally.
struct AddressListDialogs
{
    explicit AddressListDialogs(const std::function<void(TSetForm &dialog)> &act) : types(act), entries(act) {}
    KzDialogPlay<TAddress_List_TypeEditForm> types;
    KzDialogPlay<TAddress_ListEditFom> entries;
};

// Types text into a box as keys with their text (Chinese included), so the
// box reports it as the user's edit.
inline void typeInto(QWidget *box, const QString &text)
{
    for (const QChar ch : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
        QCoreApplication::sendEvent(box, &press);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(ch));
        QCoreApplication::sendEvent(box, &release);
    }
}

// Clicks a dialog's button as a user would; the click runs through the
// command catch point, so a silent abort leaves the dialog open.
inline void clickButton(QPushButton *button)
{
    QTest::mouseClick(button, Qt::LeftButton);
}

class AddressListTest : public ::testing::TestWithParam<TestRoad>
{
protected:
    static QString admin() { return QString(kzSystemUserId); }

    void SetUp() override
    {
        if (roadNeedsPostgres(GetParam()) && !TestPgServer::available())
            GTEST_SKIP() << "no PostgreSQL test cluster (run through scripts/with-postgres.sh)";
        if (GetParam() == TestRoad::LocalSqlite)
            folder.makeJet();
        else
            folder.makePostgres();
        access = std::make_unique<TDM_DataAccessForm>(folder.path());
        ASSERT_TRUE(access->roadOpen()) << messages.errors.join(QLatin1Char('\n')).toStdString();
        ASSERT_TRUE(access->VerifyUserPassword(admin(), QString::fromLatin1(kTestSystemPassword)));
        client = std::make_unique<TDM_ClientForm>(access.get());
        logIn(admin(), QString(kzSystemGroupId));
        KzMessagingFace::standIn().calls.clear();
    }
    void TearDown() override
    {
        drivenDialogs.reset();
        client.reset();
        access.reset();
    }

    void logIn(const QString &userId, const QString &groupId)
    {
        client->setUser_Name(userId == admin() ? QStringLiteral("admin") : userId);
        client->setRight_Module_ID(groupId);
        client->setUser_ID(userId);
    }

    TestMainDb &db() { return *folder.db; }
    QString p(int n) { return db().p(n); }
    void exec(const QString &sql, const QVariantList &binds = {}) { db().exec(sql, binds); }
    qint64 count(const QString &sql, const QVariantList &binds = {}) { return db().count(sql, binds); }

    // Stored rows.
    void category(const QString &id, const QString &owner, const QString &name)
    {
        exec(QStringLiteral("insert into Lookup (Lookup_ID, FieldName, FieldValue, Entry) values (%1, "
                            "'Address_List_Type', %2, %3)")
                 .arg(p(1), p(2), p(3)),
             {id, owner, name});
    }
    void entry(const QString &id, const QString &owner, const QString &typeId, const QString &name,
               const QVariant &mail = QVariant(), const QVariant &mobile = QVariant())
    {
        exec(
            QStringLiteral("insert into Address_List (Address_List_ID, User_ID, Address_List_Type_ID, "
                           "Address_List_Name, Address_List_Mail, Address_List_Mobile) values (%1, %2, %3, %4, %5, %6)")
                .arg(p(1), p(2), p(3), p(4), p(5), p(6)),
            {id, owner, typeId, name, mail, mobile});
    }
    qint64 categories(const QString &owner)
    {
        return count(QStringLiteral("select count(*) from Lookup where FieldName='Address_List_Type' and FieldValue=%1")
                         .arg(p(1)),
                     {owner});
    }
    QStringList storedEntryNames()
    {
        KzDataSet rows;
        rows.setData(access->GetData(QStringLiteral("Address_ListDM_GetList"),
                                     {QStringLiteral("FieldName"), QStringLiteral("FieldValue")},
                                     {QStringLiteral("Address_List_Type"), client->User_ID()}));
        QStringList names;
        for (rows.First(); !rows.Eof(); rows.Next())
            names << rows.FieldByName(QStringLiteral("Address_List_Name")).AsString();
        names.sort();
        return names;
    }
    static QStringList shownNames(KzDataSet &list)
    {
        QStringList names;
        for (list.First(); !list.Eof(); list.Next())
            names << list.FieldByName(QStringLiteral("Address_List_Name")).AsString();
        names.sort();
        return names;
    }

    // Each dialog the module shows runs `script` instead of waiting for a user.
    void driveDialogs(std::function<void(TSetForm &)> script)
    {
        drivenDialogs.emplace([script](TSetForm &dialog) {
            dialog.show();
            script(dialog);
            if (dialog.isVisible())
                dialog.reject();
        });
    }

    std::optional<AddressListDialogs> drivenDialogs;
    MessageRecorder messages;
    ClientFolder folder;
    std::unique_ptr<TDM_DataAccessForm> access;
    std::unique_ptr<TDM_ClientForm> client;
};

#define KZ_ADDRESS_LIST_ROADS(Suite)                                                                                   \
    INSTANTIATE_TEST_SUITE_P(Roads, Suite, ::testing::Values(TestRoad::LocalSqlite, TestRoad::LocalPostgres),          \
                             testRoadName)
