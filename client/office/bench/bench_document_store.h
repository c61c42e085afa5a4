#pragma once

// The document store as the office benchmarks drive it: a client logged in
// as the system user on a prepared data folder (embedded, or pointing at an
// application server), one folder "资料" in "我的文档", and a 10 MB file to
// import; each round imports the file, opens it (read back and written for
// viewing), then deletes it untimed.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "ClientTestSupport.h"
#include "client/core/DM_Client.h"
#include "client/core/DM_DataAccess.h"
#include "client/kit/KzDocumentFiles.h"
#include "client/office/DocumentManagerTemplateDM.h"
#include "common/schema/KzSchema.h"

inline constexpr qint64 kDocumentBenchBytes = 10 * 1000 * 1000;

[[noreturn]] inline void documentBenchFail(const QString &what)
{
    std::fprintf(stderr, "document benchmark: %s\n", what.toUtf8().constData());
    std::exit(1);
}

struct DocumentBenchStore
{
    MessageRecorder messages;
    QTemporaryDir scratch;
    std::unique_ptr<TDM_DataAccessForm> access;
    std::unique_ptr<TDM_ClientForm> services;
    std::unique_ptr<QTreeWidget> tree, list;
    std::unique_ptr<TDocumentManagerTemplateDMForm> dm;
    QString file;

    // `dataFolder` is ready for the road; `db` the database behind it;
    // `body` the file's bytes.
    DocumentBenchStore(const QString &dataFolder, TestMainDb &db, const QByteArray &body)
    {
        access = std::make_unique<TDM_DataAccessForm>(dataFolder);
        if (!access->roadOpen()
            || !access->VerifyUserPassword(QString(kzSystemUserId), QString::fromLatin1(kTestSystemPassword)))
            documentBenchFail(QStringLiteral("no road: ") + messages.errors.join(u'\n'));
        services = std::make_unique<TDM_ClientForm>(access.get());
        services->setUser_Name(QStringLiteral("admin"));
        services->setRight_Module_ID(QString(kzSystemGroupId));
        services->setUser_ID(QString(kzSystemUserId));
        db.exec(QStringLiteral("insert into Document_Folder (Folder_ID, Folder_Parent_ID, Folder_Name, "
                               "Folder_Type, Folder_Owner_User_ID) values ('F1', 'ftMy', '资料', 0, '%1')")
                    .arg(QString(kzSystemUserId)));
        tree = std::make_unique<QTreeWidget>();
        list = std::make_unique<QTreeWidget>();
        dm = std::make_unique<TDocumentManagerTemplateDMForm>();
        dm->TreeItems = tree.get();
        dm->ListItems = list.get();
        dm->InitTreeView();
        file = scratch.filePath(QStringLiteral("report.dat"));
        QFile f(file);
        if (!f.open(QIODevice::WriteOnly) || f.write(body) != body.size())
            documentBenchFail(QStringLiteral("scratch file"));
        KzDocumentFiles::setOpener([](const QUrl &) { return true; });
    }

    // The benchmark's rounds: import and open timed, the delete not.
    void importAndOpen(benchmark::State &state)
    {
        TFolderNode *folder = dm->findNode(QStringLiteral("资料"));
        for (auto _ : state) {
            const QString id = dm->ImportFile(folder, file, false);
            if (id.isEmpty())
                documentBenchFail(QStringLiteral("import: ") + messages.errors.join(u'\n'));
            dm->OpenFile(id);
            state.PauseTiming();
            dm->DeleteFile(id, false);
            QDir(DM_ClientForm->GetTempDir() + QStringLiteral("/Documents")).removeRecursively();
            state.ResumeTiming();
        }
    }
};
