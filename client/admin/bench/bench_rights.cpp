// The rights window switching its group 200 times over 200 groups (165
// classes each, 33,000 rights rows): every switch selects the group's node,
// refills the 415 boxes of the matrix from the rows the data module holds
// and filters the data scope. Beside it the plain tool doing the reading:
// the `sqlite3` shell selecting the same group's rights rows, 200 times, in
// one process, to /dev/null. Interleaved pairs; the median of the pairs'
// ratios ours / plain is printed with the machine's load. Not a test:
// nothing is asserted.
//
// Run: build/bench/bench_rights (embedded default only).
// Settings (environment): KZ_RIGHTS_PAIRS (5).
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>

#include <cstdio>
#include <memory>
#include <vector>

#include "ClientTestSupport.h"
#include "TestRows.h"
#include "bench/bench_verdict.h"
#include "client/admin/Right.h"
#include "client/admin/tests/with-every-module/EveryModuleRights.h"
#include "client/core/DM_Client.h"
#include "client/core/DM_DataAccess.h"
#include "common/schema/KzSchema.h"
#include "common/types/KzError.h"

namespace {

constexpr int kGroups = 200;
constexpr int kSwitches = 200;

const kzbench::Goal kGoals[] = {
    {"switch", kzbench::GoalDirection::AtMost, 5.0},
};

QString groupName(int i)
{
    return QStringLiteral("组%1").arg(i, 3, 10, QLatin1Char('0'));
}

QString groupId(int i)
{
    return QStringLiteral("G-BENCH-%1").arg(i, 3, 10, QLatin1Char('0'));
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int pairs =
        qEnvironmentVariableIntValue("KZ_RIGHTS_PAIRS") > 0 ? qEnvironmentVariableIntValue("KZ_RIGHTS_PAIRS") : 5;
    try {
        ClientFolder folder;
        folder.makeJet();
        for (int i = 1; i < kGroups; ++i)
            kzInsertGroupLikeSystem(*folder.db, groupId(i), groupName(i));
        TDM_DataAccessForm access(folder.path());
        if (!access.VerifyUserPassword(QString(kzSystemUserId), QString::fromLatin1(kTestSystemPassword))) {
            std::fprintf(stderr, "bench_rights: the system user was not proved\n");
            return 1;
        }
        TDM_ClientForm client(&access);
        client.setUser_Name(QStringLiteral("admin"));
        client.setRight_Module_ID(QString(kzSystemGroupId));
        client.setUser_ID(QString(kzSystemUserId));
        // The whole matrix: every module's rows, as the program registers them.
        const KzEveryModuleRights rights;
        std::unique_ptr<TRightForm> window(CreateForm<TRightForm>());
        window->resize(1280, 800);
        window->PageControl1->setCurrentIndex(1);
        app.processEvents();

        // The plain side: the same rows of each group by the shell.
        QString script;
        for (int s = 0; s < kSwitches; ++s)
            script += QStringLiteral("select Right_Group_ID, Right_Module_ID, Right_Class_ID, Right_Group_RightType "
                                     "from Right_Group where Right_Module_ID='%1';\n")
                          .arg(groupId(1 + s % (kGroups - 1)));
        const QByteArray input = script.toUtf8();
        const QString file = folder.file(QStringLiteral("KzData.kz"));

        std::vector<double> ratios, oursMs, plainMs, plainCpuUs;
        for (int p = 0; p < pairs; ++p) {
            QElapsedTimer t;
            t.start();
            for (int s = 0; s < kSwitches; ++s)
                window->SelectTreeNodeByText(window->KzTreeView1, groupName(1 + s % (kGroups - 1)));
            app.processEvents();
            const double ours = double(t.nsecsElapsed()) / 1e6;

            const double cpuBefore = kzbench::childrenCpuSeconds();
            QProcess shell;
            shell.setStandardOutputFile(QProcess::nullDevice());
            t.restart();
            shell.start(QStringLiteral("sqlite3"), {file});
            shell.write(input);
            shell.closeWriteChannel();
            shell.waitForFinished(-1);
            const double plain = double(t.nsecsElapsed()) / 1e6;
            if (shell.exitCode() != 0) {
                std::fprintf(stderr, "bench_rights: sqlite3 failed\n");
                return 1;
            }
            plainCpuUs.push_back((kzbench::childrenCpuSeconds() - cpuBefore) * 1e6 / kSwitches);
            oursMs.push_back(ours);
            plainMs.push_back(plain);
            ratios.push_back(ours / plain);
            std::printf("pair %d: ours %.1f ms, sqlite3 %.1f ms, ratio %.2f\n", p + 1, ours, plain, ours / plain);
        }
        std::printf("%d switches over %d groups (%d rights rows), median of %d pairs: ours %.1f ms, sqlite3 %.1f ms\n",
                    kSwitches, kGroups, kGroups * 165, pairs, kzbench::medianOf(oursMs), kzbench::medianOf(plainMs));
        std::printf("switch: ratio ours / sqlite3 shell (median of pairs) %.2f\n", kzbench::medianOf(ratios));
        kzbench::printVerdict(kzbench::goalOf(kGoals, "switch"), kzbench::medianOf(ratios), plainCpuUs);
        window.reset();
    } catch (const KzError &error) {
        std::fprintf(stderr, "bench_rights: %s\n", error.message().toUtf8().constData());
        return 1;
    }
    return 0;
}
