#pragma once

// What the list benchmarks that race a plain client share: the SQL a list
// request becomes, the list as a grid shows it, and how a road's figures are
// printed. Its includers define what bench_roads_support.h needs.

#include <QElapsedTimer>
#include <QStringList>

#include <cstdio>
#include <memory>
#include <vector>

#include "bench/bench_list_model.h"
#include "bench/bench_machine.h"
#include "bench/bench_roads_support.h"
#include "bench/bench_verdict.h"
#include "client/core/KzDataSource.h"
#include "common/sql/KzCatalogue.h"
#include "common/sql/KzWhereBuilder.h"

namespace kzbench {

// The SQL the engine builds for a list request (its query name, where- and
// custom parameters).
template <class Request>
KzBuiltSql builtListSql(const char *program, KzDialect dialect, const Request &request)
{
    const KzCatalogueEntry *entry = KzCatalogue::builtIn().find(request.QueryName);
    if (!entry)
        fail(program, request.QueryName + QStringLiteral(" is not catalogued"));
    return BuildSQL(dialect, *entry, request.Params, request.ParamValues, request.CustomParams,
                    QVariant(request.CustomParamValues));
}

// The SQL the engine runs on SQLite for the request, with its bound values
// written in as literals for the shell.
template <class Request>
QString shellListSql(const char *program, const Request &request)
{
    const KzBuiltSql built = builtListSql(program, KzDialect::SQLite, request);
    QString text = built.text;
    for (qsizetype i = built.binds.size(); i >= 1; --i) {
        QString literal = built.binds.at(i - 1).toString();
        literal.replace(QLatin1Char('\''), QLatin1String("''"));
        text.replace(QStringLiteral("?%1").arg(i), QLatin1Char('\'') + literal + QLatin1Char('\''));
    }
    return text;
}

// The list as the client's grid shows it: a dataset behind a data source and
// its model, kept from one opening to the next as a window keeps them. A load
// that shows another number of rows than expected ends the run.
struct ListView
{
    const char *program;
    int expectedRows;
    KzDataSet dataSet;
    KzDataSource source;
    std::unique_ptr<KzGridModel> model;
    // What the window does to the rows before it shows them (none: nothing).
    void (*afterLoad)(KzDataSet &) = nullptr;

    ListView(const char *programName, int rows) : program(programName), expectedRows(rows)
    {
        source.setDataSet(&dataSet);
        model = std::make_unique<KzGridModel>();
        model->setDataSource(&source);
    }

    void load(const KzDataPacket &packet)
    {
        dataSet.setData(packet);
        if (afterLoad)
            afterLoad(dataSet);
        showEveryField(*model, dataSet);
        if (model->rowCount() != expectedRows)
            fail(program, QStringLiteral("the list shows %1 rows").arg(model->rowCount()));
    }
};

// One road's figures: the median of the pairs' ratios, the first pair's
// apart (our side's first opening is cold, as a fresh client's, while the
// plain side is a fresh process every time), each pair's ratio and both
// sides' medians; then, for a figure of the program's goal table, the goal
// and the verdict, else the load and the plain side's processor time per
// transaction (`plainCpu`, microseconds, one a pair; empty: not measured).
inline void printRoad(const char *title, const std::vector<double> &ours, const std::vector<double> &theirs,
                      const Goal *goal = nullptr, const std::vector<double> &plainCpu = {})
{
    std::vector<double> ratios;
    QStringList each;
    for (size_t i = 0; i < ours.size(); ++i) {
        ratios.push_back(ours[i] / theirs[i]);
        each << QString::number(ratios.back(), 'f', 2);
    }
    std::printf("%s%s%s%s\n    median ratio %.2f, first (cold) pair %.2f  (pairs: %s)\n"
                "    ours %.0f ms, plain %.0f ms (medians)\n",
                title, goal ? " (" : "", goal ? goalText(*goal).c_str() : "", goal ? ")" : "", median(ratios),
                ratios.empty() ? 0.0 : ratios.front(), each.join(QStringLiteral(" ")).toUtf8().constData(),
                median(ours), median(theirs));
    if (goal) {
        printVerdict(*goal, median(ratios), plainCpu);
    } else {
        const Conditions c = conditionsNow(Goal{"", GoalDirection::AtMost, 0}, plainCpu);
        std::printf("    no goal  (load %.2f on %d cores", c.load, c.cores);
        if (c.plainCpuUs > 0)
            std::printf("; plain side %.0f us CPU a transaction, lowest %.0f", c.plainCpuUs, c.quietCpuUs);
        std::printf(")\n");
    }
    kzPrintLoadAverage();
}

// The processor time of a plain program run to its end by `work` (the
// children reaped meanwhile), in microseconds.
template <class Work>
double plainProcessCpuUs(Work &&work)
{
    const double before = childrenCpuSeconds();
    work();
    return (childrenCpuSeconds() - before) * 1e6;
}

inline double msSince(const QElapsedTimer &t)
{
    return double(t.nsecsElapsed()) / 1e6;
}

} // namespace kzbench
