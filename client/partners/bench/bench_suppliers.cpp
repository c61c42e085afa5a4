// The supplier window's keyword search (list kind 3) finding all of 100,000
// visible suppliers, from the list request to the reset of the grid's model, on both roads, each against
// the plain tool doing the same work, in interleaved pairs (the median of the
// pairs' ratios ours / plain is printed):
//   embedded) the in-process engine's GetData on the embedded default and the
//      dataset load, against the `sqlite3` shell running the same SQL (the
//      catalogue's SQLite text with the same values) to /dev/null (goal <= 1.5);
//   TCP) a KzAppServer on PostgreSQL on loopback and the client's TCP road,
//      against libpq reading the same rows in one transaction, and against
//      that plus zlib compressing (level 9, as the wire does) and inflating
//      the very packet bytes the server sends (goal <= 1.3).
// Not a test: nothing is asserted.
//
// Run: build/bench/bench_suppliers (starts a throwaway PostgreSQL cluster
// through scripts/with-postgres.sh and a KzAppServer on loopback by itself).
// Settings (environment): KZ_SUPPLIERS_PAIRS (5), KZ_SUPPLIERS_ONLY (letters
// of the roads to run: e embedded, t TCP), KZ_LIST_RACE_SERVER (another
// KzAppServer program for the TCP road, to compare two builds).
#include <QCoreApplication>

#include <sqlite3.h>

#include "bench/bench_list_race.h"

namespace {

#define KZ_BENCH_SUPPLIERS "100000"
constexpr int kSuppliers = 100000;
const char kProgram[] = "bench_suppliers";

// A list request as the data module makes it for kind 3.
struct SearchRequest
{
    QString QueryName = QStringLiteral("ProvideManager_Search");
    QVariantList Params;
    QVariantList ParamValues;
    QString CustomParams = QStringLiteral("&User_ID,&Right_Module_ID,&keyword");
    QVariantList CustomParamValues{QStringLiteral("'U-BENCH'"), QStringLiteral("'G-BENCH'"), QStringLiteral("供应")};
};

// 100,000 suppliers of one user with the columns a list shows filled:
// Chinese names holding the keyword, addresses and lookup values, dates, half
// the memos; a contact of every tenth.
void fillSqlite(const QString &file)
{
    kzbench::fillSqliteWith(
        kProgram, file,
        QStringLiteral(
            "insert into Lookup (Lookup_ID, FieldName, FieldValue) values ('D-BENCH', 'Department', '采购部');"
            "insert into Users (User_ID, User_Name, Department) values ('U-BENCH', '张三', 'D-BENCH');"
            "insert into Provide (Provide_ID, User_ID, Provide_SerialNO, Provide_Name, Provide_PostCode, "
            "Provide_Address,"
            " Provide_Country, Provide_Province, Provide_City, Provide_RegTime, Provide_NextTime, Provide_LastTime,"
            " Provide_Rate, Provide_Habit, Provide_Type, Provide_Source, Provide_Trade, Provide_Region, Provide_Credit,"
            " Provide_TaxPhone, Provide_Memo)"
            " with recursive n(i) as (select 1 union all select i + 1 from n where i < " KZ_BENCH_SUPPLIERS ")"
            " select printf('%08X-0000-4000-8000-%012d', i, i), 'U-BENCH', printf('GYS%08d', i),"
            " '苏州' || substr('赵钱孙李周吴郑王', 1 + i % 8, 1) || '氏电子供应有限公司' || i, '215000',"
            " '工业园区星湖街' || (i % 2000) || '号', '中国', '江苏省', '苏州市',"
            " printf('20%02d-%02d-%02d 00:00:00', 10 + i % 15, 1 + i % 12, 1 + i % 28),"
            " printf('2026-%02d-%02d 00:00:00', 1 + i % 12, 1 + i % 28),"
            " printf('2025-%02d-%02d 00:00:00', 1 + i % 12, 1 + i % 28),"
            " substr('ABCD', 1 + i % 4, 1) || '级', '合作中', '原料', '展会', '电子', '华东', '良好',"
            " '0512-6888' || (i % 10000),"
            " case when i % 2 = 0 then '按月结算的供应商，备注第' || i || '条' end from n;"
            "insert into Contact (Contact_ID, Cust_ID, Contact_Name, Contact_Mobile)"
            " select 'K' || Provide_SerialNO, Provide_ID, '联系人' || Provide_SerialNO, '139' || "
            "substr(Provide_SerialNO, "
            "4)"
            " from Provide where cast(substr(Provide_SerialNO, 4) as integer) % 10 = 0;"));
}

// The same suppliers in PostgreSQL.
void fillPostgres(PGconn *c)
{
    kzbench::fillPostgresWith(
        kProgram, c,
        QStringLiteral(
            "insert into Lookup (Lookup_ID, FieldName, FieldValue) values ('D-BENCH', 'Department', '采购部');"
            "insert into Users (User_ID, User_Name, Department) values ('U-BENCH', '张三', 'D-BENCH');"
            "insert into Provide (Provide_ID, User_ID, Provide_SerialNO, Provide_Name, Provide_PostCode, "
            "Provide_Address,"
            " Provide_Country, Provide_Province, Provide_City, Provide_RegTime, Provide_NextTime, Provide_LastTime,"
            " Provide_Rate, Provide_Habit, Provide_Type, Provide_Source, Provide_Trade, Provide_Region, Provide_Credit,"
            " Provide_TaxPhone, Provide_Memo)"
            " select upper(lpad(to_hex(i), 8, '0')) || '-0000-4000-8000-' || lpad(i::text, 12, '0'), 'U-BENCH',"
            " 'GYS' || lpad(i::text, 8, '0'),"
            " '苏州' || substr('赵钱孙李周吴郑王', 1 + i % 8, 1) || '氏电子供应有限公司' || i, '215000',"
            " '工业园区星湖街' || (i % 2000) || '号', '中国', '江苏省', '苏州市',"
            " make_timestamp(2010 + i % 15, 1 + i % 12, 1 + i % 28, 0, 0, 0),"
            " make_timestamp(2026, 1 + i % 12, 1 + i % 28, 0, 0, 0), make_timestamp(2025, 1 + i % 12, 1 + i % 28, 0, "
            "0, 0),"
            " substr('ABCD', 1 + i % 4, 1) || '级', '合作中', '原料', '展会', '电子', '华东', '良好',"
            " '0512-6888' || (i % 10000),"
            " case when i % 2 = 0 then '按月结算的供应商，备注第' || i || '条' end"
            " from generate_series(1, " KZ_BENCH_SUPPLIERS ") as n(i);"
            "insert into Contact (Contact_ID, Cust_ID, Contact_Name, Contact_Mobile)"
            " select 'K' || Provide_SerialNO, Provide_ID, '联系人' || Provide_SerialNO, '139' || "
            "substr(Provide_SerialNO, "
            "4)"
            " from Provide where substr(Provide_SerialNO, 4)::int % 10 = 0;"));
}

const kzbench::ListRace kRace{
    kProgram,
    kSuppliers,
    "suppliers-Pass1",
    "kz_suppliers_bench",
    "SUPPLIERS-BENCH",
    "embedded: keyword search finding 100,000 suppliers / sqlite3 shell, same SQL (goal <= 1.5)",
    "TCP: keyword search finding 100,000 suppliers / libpq reading the same rows in one transaction "
    "(goal <= 1.3 against libpq + zlib 9 + inflate, below)",
    fillSqlite,
    fillPostgres,
};

} // namespace

int main(int argc, char **argv)
{
    return kzbench::listRaceMain<SearchRequest>(argc, argv, kRace, "KZ_SUPPLIERS_ONLY", "KZ_SUPPLIERS_PAIRS");
}
