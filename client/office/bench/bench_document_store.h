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

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "ClientTestSupport.h"
#include "bench/bench_machine.h"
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
        for (auto _ : state) {
            const QString id = importAndOpenOnce();
            state.PauseTiming();
            removeImported(id);
            state.ResumeTiming();
        }
    }

    // One import and open; returns the stored file's id.
    QString importAndOpenOnce()
    {
        const QString id = dm->ImportFile(dm->findNode(QStringLiteral("资料")), file, false);
        if (id.isEmpty())
            documentBenchFail(QStringLiteral("import: ") + messages.errors.join(u'\n'));
        dm->OpenFile(id);
        return id;
    }

    void removeImported(const QString &id)
    {
        dm->DeleteFile(id, false);
        QDir(DM_ClientForm->GetTempDir() + QStringLiteral("/Documents")).removeRecursively();
    }
};

// `--pairs=N` among the arguments (taken out of them): the number of
// interleaved pairs to run instead of the benchmark's own rounds; 0: none.
inline int documentBenchPairs(int &argc, char **argv)
{
    int pairs = 0;
    int kept = 0;
    for (int i = 0; i < argc; ++i) {
        if (i > 0 && std::strncmp(argv[i], "--pairs=", 8) == 0)
            pairs = std::atoi(argv[i] + 8);
        else
            argv[kept++] = argv[i];
    }
    argc = kept;
    return pairs;
}

// Interleaved pairs (ours, plain, ours, ...): each side's lowest and median
// time, the ratio of the medians, of the lowest times and the median of the
// pairs' ratios, with the load. `ours` and `plain` each run one round and
// return its milliseconds.
template <class Ours, class Plain>
void runDocumentBenchPairs(const char *title, double goal, int pairs, Ours &&ours, Plain &&plain)
{
    std::vector<double> a, b, ratios;
    for (int i = 0; i < pairs; ++i) {
        a.push_back(ours());
        b.push_back(plain());
        ratios.push_back(a.back() / b.back());
        std::printf("  pair %d: ours %.0f ms, plain %.0f ms, %.2f  (%s)\n", i + 1, a.back(), b.back(), ratios.back(),
                    kzLoadAverageText().c_str());
        std::fflush(stdout);
    }
    const auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v.empty() ? 0.0 : (v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2);
    };
    const auto lowest = [](const std::vector<double> &v) {
        return v.empty() ? 0.0 : *std::min_element(v.begin(), v.end());
    };
    std::printf("%s, %d interleaved pairs (goal <= %.1f):\n"
                "    ours min %.0f ms median %.0f ms; plain min %.0f ms median %.0f ms\n"
                "    ratio of medians %.2f, of minimums %.2f, median pair ratio %.2f\n",
                title, pairs, goal, lowest(a), median(a), lowest(b), median(b), median(a) / median(b),
                lowest(a) / lowest(b), median(ratios));
    kzPrintLoadAverage();
}
