// Mirroring one changed activity into the open modules that list it:
//   a) SyncActive of an activity edited in a project window, into three open
//      modules of 10,000 activities each (the customer window, another
//      project window and the contract window);
//   b) locating that activity in one dataset of 10,000 rows and changing it
//      there (edit, post, merge), what a module does for its own row.
// Prints the ratio a / b at the end. Nothing is asserted.
//
// Run: build/bench/bench_customer_sync

#include <QApplication>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>

#include "ClientTestSupport.h"
#include "bench/bench_ratio_reporter.h"
#include "client/core/DM_Client.h"
#include "client/core/DM_DataAccess.h"
#include "client/customers/CustomerManagerDM.h"
#include "common/dataset/KzField.h"
#include "common/schema/KzSchema.h"

namespace {

// kKey names row 5000, so this count must stay above 5000; with fewer rows Locate finds nothing
// and the run ends in fail().
constexpr int kRows = 10000;

[[noreturn]] void fail(const QString &what)
{
    std::fprintf(stderr, "bench_customer_sync: %s\n", what.toUtf8().constData());
    std::exit(1);
}

// An activity list as the modules load it.
KzDataPacket activities()
{
    KzDataPacket p;
    // The values of a row are appended by position, so a field added or moved here needs the same
    // change in the append below.
    p.fields = {{QStringLiteral("Cust_Active_ID"), KzFieldType::String, 38, true, false},
                {QStringLiteral("Cust_ID"), KzFieldType::String, 38, false, false},
                {QStringLiteral("Contact_ID"), KzFieldType::String, 38, false, false},
                {QStringLiteral("User_ID"), KzFieldType::String, 38, false, false},
                {QStringLiteral("Subject"), KzFieldType::String, 100, false, false},
                {QStringLiteral("Content"), KzFieldType::Memo, 0, false, false},
                {QStringLiteral("Active_Type"), KzFieldType::String, 50, false, false},
                {QStringLiteral("Active_Date"), KzFieldType::DateTime, 0, false, false},
                {QStringLiteral("Active_Done"), KzFieldType::Boolean, 0, false, false},
                {QStringLiteral("Cust_Name"), KzFieldType::String, 100, false, false}};
    const QDateTime when(QDate(2024, 3, 1), QTime(9, 0));
    // Row 5000, the one the benchmarks change, becomes ACT-005000 of customer C-0 (5000 % 500)
    // with contact P-500 (5000 % 900), not done since 5000 % 3 is 2.
    for (int i = 0; i < kRows; ++i)
        p.rows.append({QStringLiteral("ACT-%1").arg(i, 6, 10, QLatin1Char('0')), QStringLiteral("C-%1").arg(i % 500),
                       QStringLiteral("P-%1").arg(i % 900), QString(kzSystemUserId),
                       QStringLiteral("拜访客户%1").arg(i), QStringLiteral("洽谈内容%1").arg(i), QStringLiteral("电话"),
                       when.addSecs(qint64(i) * 600), i % 3 == 0, QStringLiteral("客户%1").arg(i % 500)});
    return p;
}

// A partner module with one activity list.
class ListModule : public TDM_RootForm, public ISyncActive
{
public:
    // Each module fills its own list of kRows rows, so a change to one module's list has to be
    // carried to the others.
    ListModule(const QString &listName)
    {
        list.setName(listName);
        list.setData(activities());
    }
    // Matches the name without regard to case and returns null for another name. The pointer is to
    // a member, so it is valid only while the module lives.
    KzDataSet *FindDataSet(const QString &Name) override
    {
        return Name.compare(list.Name(), Qt::CaseInsensitive) == 0 ? &list : nullptr;
    }
    // Both hooks are empty, so the measured mirroring includes no work of the module's own around
    // the change.
    void BeginSyncActive() override {}
    void EndSyncActive() override {}
    KzDataSet list;
};

// Members are destroyed in reverse order: services goes before the access object it was built on,
// and the folder outlives both.
struct Client
{
    MessageRecorder messages;
    ClientFolder folder;
    std::unique_ptr<TDM_DataAccessForm> access;
    std::unique_ptr<TDM_ClientForm> services;
    // These four are plain pointers that Client does not delete: dm comes from Instance(), the
    // modules from services.
    TCustomerManagerDMForm *dm = nullptr;
    ListModule *saving = nullptr;   // the project window where the edit was saved
    ListModule *project = nullptr;  // another project window
    ListModule *contract = nullptr; // the contract window

    Client()
    {
        folder.makeJet();
        access = std::make_unique<TDM_DataAccessForm>(folder.path());
        // The password is checked only once the road is open; if either step fails, the recorded
        // messages are printed and the program ends.
        if (!access->roadOpen()
            || !access->VerifyUserPassword(QString(kzSystemUserId), QString::fromLatin1(kTestSystemPassword)))
            fail(QStringLiteral("no road: ") + messages.errors.join(u'\n'));
        services = std::make_unique<TDM_ClientForm>(access.get());
        services->setUser_Name(QStringLiteral("admin"));
        services->setRight_Module_ID(QString(kzSystemGroupId));
        services->setUser_ID(QString(kzSystemUserId));
        dm = TCustomerManagerDMForm::Instance();
        dm->Cust_ActiveDataSet.setData(activities());
        // The cast is unchecked: it holds because the factory given for the name makes a
        // ListModule.
        const auto module = [this](const char *name, const char *list) {
            return static_cast<ListModule *>(services->GetDataModule(
                QString::fromLatin1(name), [list] { return new ListModule(QString::fromLatin1(list)); }));
        };
        // The two project modules use the same list name and differ only in module name, so the
        // list name alone does not tell them apart.
        saving = module("ProductManagerDMFormProject", "Project_ActiveDataSet");
        project = module("ProductManagerDMFormChance", "Project_ActiveDataSet");
        contract = module("ContractManagerDMForm", "Contract_ActiveDataSet");
    }
};

std::unique_ptr<Client> g_client;

// Built on the first call, from within a benchmark, so that QApplication already exists; later
// calls share the same modules.
Client &client()
{
    if (!g_client)
        g_client = std::make_unique<Client>();
    return *g_client;
}

// Row 5000 of 10,000: a search from the first row has to pass half the list.
const QString kKey = QStringLiteral("ACT-005000");

void BM_MirrorOneActivityIntoThreeModules(benchmark::State &state)
{
    Client &c = client();
    KzDataSet &source = c.saving->list;
    int n = 0;
    for (auto _ : state) {
        // The edit in the source list is kept out of the time, leaving SyncActive as the measured
        // step. The counter gives each iteration of a run a new subject to carry over.
        state.PauseTiming();
        source.ModifyUnloggedByKey(QStringLiteral("Cust_Active_ID"), kKey,
                                   {{QStringLiteral("Subject"), QStringLiteral("改过的主题%1").arg(++n)}});
        state.ResumeTiming();
        c.dm->SyncActive(kKey, source, usModified);
    }
    // Checks the last subject written, in the contract list: after 3 iterations it must end in 3.
    // It stands after the loop, so it costs no measured time.
    if (c.contract->list.ValuesByKey(QStringLiteral("Cust_Active_ID"), kKey).value(QStringLiteral("Subject"))
        != QStringLiteral("改过的主题%1").arg(n))
        fail(QStringLiteral("the activity was not mirrored"));
}

void BM_LocateAndChangeInOneDataSet(benchmark::State &state)
{
    KzDataSet ds;
    ds.setData(activities());
    int n = 0;
    for (auto _ : state) {
        // Puts the cursor back at the start; otherwise each search would begin with the cursor on
        // the row found the time before.
        ds.First();
        if (!ds.Locate(QStringLiteral("Cust_Active_ID"), kKey))
            fail(QStringLiteral("no such activity"));
        ds.Edit();
        ds.FieldByName(QStringLiteral("Subject")).setValue(QStringLiteral("改过的主题%1").arg(++n));
        ds.Post();
        // Merging in each iteration keeps logged changes from piling up, so later iterations do
        // the same work as the first.
        ds.MergeChangeLog();
    }
}

BENCHMARK(BM_MirrorOneActivityIntoThreeModules)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_LocateAndChangeInOneDataSet)->Unit(benchmark::kMicrosecond)->UseRealTime();

// Keeps each run's real time per iteration and prints the ratio at the end.

} // namespace

int main(int argc, char **argv)
{
    // Qt reads the platform when QApplication is constructed, so this has to come first; offscreen
    // lets the run do without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    KzRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // A ratio of zero counts as no result and prints nothing.
    if (const double r = reporter.ratio("BM_MirrorOneActivityIntoThreeModules", "BM_LocateAndChangeInOneDataSet"))
        std::printf("mirroring into three modules / locating and changing in one dataset = %.2f\n", r);
    benchmark::Shutdown();
    // Left to static destruction, the forms and modules would outlive QApplication, which ends
    // with main.
    g_client.reset();
    return 0;
}
