#pragma once

// The document kinds' table test, shared by the modules: each module lists
// its kinds as rows and runs every row through kzCheckDocumentKind over its
// own fixture, so one check covers every kind of the kit's one document
// editor without a module seeing another's headers. Header only: the module
// tests link the kit, the test support does not.

#include <QAction>
#include <QComboBox>
#include <QDate>
#include <QPushButton>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <QScopeGuard>

#include <functional>

#include "ClientTestSupport.h"
#include "ModalDialogs.h"
#include "QueuedProducts.h"
#include "StockTestSupport.h"
#include "client/core/DM_Client.h"
#include "client/faces/KzReportServices.h"
#include "client/kit/KzDocumentEditor.h"
#include "client/widgets/KzControls.h"
#include "client/widgets/KzStoragePicker.h"
#include "common/dataset/KzDataSet.h"
#include "common/dataset/KzDataSetRoutines.h"

// One document kind as the table test drives it: its tables and fields,
// the number its first document takes, its boxes, and how its callers load
// the list, append a new row and open the editor.
struct KzDocumentKindCase
{
    const char *title = "";
    const char *table = nullptr;
    const char *idField = nullptr;
    const char *numberField = nullptr;
    const char *reviewField = nullptr;
    const char *lineTable = nullptr;
    const char *firstNumber = nullptr;
    // The report kind its print menu offers.
    KzPrintDocument print = KzPrintDocument::Sale;
    // The kind has a party (and so a party box) and an amount.
    bool party = false;
    // The kind's own second warehouse box (a transfer's "to").
    const char *secondWarehouse = nullptr;
    // The caller's list of the kind's stored documents holding `id` (empty:
    // before any was saved).
    std::function<void(KzDataSet &list, const QString &id)> loadList = {};
    // The new row as the kind's list window appends it.
    std::function<void(KzDataSet &list, const QString &id)> append = {};
    // The kind's entry point on the list's current row.
    std::function<void(KzDataSet &list, bool isNew)> show = {};
    // The boxes the kind asks for beyond the warehouse and the lines.
    std::function<void(KzDocumentEditor *editor)> fillHead = {};
    // Reviews the stored document `id` as the kind's list window does (the
    // kind's own review, in a unit of its own); empty: the check marks the
    // document reviewed in the database.
    std::function<void(const QString &id)> review = {};
};

// What the check takes from the module's fixture.
struct KzDocumentKindBench
{
    TestMainDb &db;
    TDM_ClientForm &client;
    KzDataSet &list;
    KzQueuedProducts &products;
    QStringList &errors;
};

namespace kzDocumentKindCheck {

// The report face as the check watches it: the document and the number of
// lines each print took.
struct PrintRecorder : KzReportServicesStandIn
{
    QString document;
    int lines = -1;
    QString idField;
    void Print(KzPrintDocument kind, const KzDataSet &MainDataSet, const KzDataSet &DetailDataSet,
               const QString &Report_ID, const QList<KzSortField> &sorted) override
    {
        KzReportServicesStandIn::Print(kind, MainDataSet, DetailDataSet, Report_ID, sorted);
        document = kzFieldText(MainDataSet, idField);
        lines = DetailDataSet.RecordCount();
    }
};

// Shows the kind's editor on the list's current row; `act` works in it and
// a dialog still open afterwards is cancelled.
inline void openEditor(const KzDocumentKindCase &kind, KzDataSet &list, bool isNew,
                       const std::function<void(KzDocumentEditor *)> &act)
{
    bool shown = false;
    auto watch = whenModalShows<KzDocumentEditor>([&](KzDocumentEditor *dialog) {
        shown = true;
        act(dialog);
        if (dialog->isVisible())
            dialog->KzButton2->click();
    });
    kind.show(list, isNew);
    EXPECT_TRUE(shown);
}

} // namespace kzDocumentKindCheck

// The kind opens new through its entry point, takes two lines from the
// picker, saves under the number claimed at save with its lines and leaves
// the caller's list clean; once reviewed (through the kind's own review
// where the row gives one) it opens again read-only and prints on the
// kind's report with its lines.
inline void kzCheckDocumentKind(const KzDocumentKindCase &kind, const KzDocumentKindBench &bench)
{
    using kzDocumentKindCheck::openEditor;
    SCOPED_TRACE(kind.title);
    const auto name = [](const char *text) { return QString::fromLatin1(text); };
    const QString id = QStringLiteral("NEW-1");
    bench.list.Close();
    bench.errors.clear();
    bench.products.picks.clear();
    kind.loadList(bench.list, QString());
    kind.append(bench.list, id);
    openEditor(kind, bench.list, true, [&](KzDocumentEditor *dialog) {
        EXPECT_EQ(dialog->Edit_Party != nullptr, kind.party);
        EXPECT_EQ(dialog->Edit_Money != nullptr, kind.party);
        EXPECT_TRUE(dialog->Edit_SerialNO->isReadOnly());
        KzStoragePicker(bench.client.StockServices())
            .SetStorageNameByID(dialog->Edit_StorageName, QStringLiteral("W1"));
        Q_EMIT dialog->Edit_StorageName->activated(dialog->Edit_StorageName->currentIndex());
        if (kind.secondWarehouse) {
            auto *to = dialog->findChild<QComboBox *>(name(kind.secondWarehouse));
            ASSERT_NE(to, nullptr);
            to->setCurrentIndex(to->findText(QStringLiteral("仓库二")));
            Q_EMIT to->activated(to->currentIndex());
        }
        if (kind.fillHead)
            kind.fillHead(dialog);
        bench.products.nextPick = {{QStringLiteral("P1"), money("2"), money("10")},
                                   {QStringLiteral("P2"), money("1"), money("20")}};
        dialog->AddProduct->trigger();
        EXPECT_EQ(dialog->Detail_DataSet.RecordCount(), 2);
        // The lines hold the warehouse.
        EXPECT_FALSE(dialog->Edit_StorageName->isEnabled());
        dialog->KzButton1->click();
        EXPECT_FALSE(dialog->isVisible()) << bench.errors.join(u'|').toStdString();
    });
    EXPECT_TRUE(bench.errors.isEmpty()) << bench.errors.join(u'|').toStdString();
    EXPECT_EQ(bench.db
                  .value(QStringLiteral("select %1 from %2 where %3=%4")
                             .arg(name(kind.numberField), name(kind.table), name(kind.idField), bench.db.p(1)),
                         {id})
                  .toString(),
              name(kind.firstNumber));
    EXPECT_EQ(bench.db.count(QStringLiteral("select count(*) from %1 where %2=%3")
                                 .arg(name(kind.lineTable), name(kind.idField), bench.db.p(1)),
                             {id}),
              2);
    EXPECT_EQ(bench.list.ChangeCount(), 0);
    EXPECT_EQ(kzFieldText(bench.list, name(kind.idField)), id);

    if (kind.review) {
        bench.errors.clear();
        kind.review(id);
        EXPECT_TRUE(bench.errors.isEmpty()) << bench.errors.join(u'|').toStdString();
        const QString flag =
            bench.db
                .value(QStringLiteral("select %1 from %2 where %3=%4")
                           .arg(name(kind.reviewField), name(kind.table), name(kind.idField), bench.db.p(1)),
                       {id})
                .toString()
                .toLower();
        EXPECT_TRUE(flag == QLatin1String("1") || flag == QLatin1String("true")) << flag.toStdString();
    } else {
        bench.db.exec(QStringLiteral("update %1 set %2 = 1").arg(name(kind.table), name(kind.reviewField)));
    }
    kzDocumentKindCheck::PrintRecorder printer;
    printer.idField = name(kind.idField);
    KzReportFace::install(&printer);
    const auto uninstallPrinter = qScopeGuard([] { KzReportFace::install(nullptr); });
    kind.loadList(bench.list, id);
    ASSERT_TRUE(bench.list.Locate(name(kind.idField), id));
    openEditor(kind, bench.list, false, [&](KzDocumentEditor *dialog) {
        EXPECT_FALSE(dialog->AddProduct->isEnabled());
        EXPECT_FALSE(dialog->DeleteProduct->isEnabled());
        EXPECT_TRUE(dialog->Edit_SerialNO->isReadOnly());
        EXPECT_TRUE(dialog->Edit_Memo->isReadOnly());
        EXPECT_FALSE(dialog->Edit_StorageName->isEnabled());
        if (dialog->Edit_Party) {
            EXPECT_TRUE(dialog->Edit_Party->isReadOnly());
        }
        EXPECT_EQ(dialog->Detail_DataSet.RecordCount(), 2);
        // A reviewed document still prints, as stored, on the kind's report.
        ASSERT_NE(dialog->PrintMenu, nullptr);
        ASSERT_FALSE(dialog->PrintMenu->actions().isEmpty());
        dialog->PrintMenu->actions().first()->trigger();
    });
    EXPECT_EQ(bench.list.ChangeCount(), 0);
    ASSERT_EQ(printer.calls.size(), 1) << printer.calls.join(u'|').toStdString();
    EXPECT_TRUE(printer.calls[0].startsWith(QStringLiteral("Print %1 ").arg(int(kind.print))))
        << printer.calls[0].toStdString();
    EXPECT_EQ(printer.document, id);
    EXPECT_EQ(printer.lines, 2);
}
