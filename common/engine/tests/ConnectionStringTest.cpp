/*
 * Builds connection strings with kzPgConnectionString and reads them back through libpq's own
 * parser, so the quoting is judged by the library that consumes it. The parse helper flattens
 * libpq's option array into a hash, and the test compares host, port, dbname, user and password
 * with what went in.
 */
#include <QHash>
#include <gtest/gtest.h>
#include <libpq-fe.h>

#include "common/engine/TKzDataBase.h"

namespace {

QHash<QString, QString> parse(const QString &conninfo)
{
    QHash<QString, QString> out;
    char *err = nullptr;
    PQconninfoOption *opts = PQconninfoParse(conninfo.toUtf8().constData(), &err);
    EXPECT_NE(opts, nullptr) << (err ? err : "");
    if (err)
        PQfreemem(err);
    // libpq lists the keywords it knows and leaves val null for those the string does not give.
    // Skipping these makes contains() mean "was given", which the local-socket checks rely on.
    for (PQconninfoOption *o = opts; o && o->keyword; ++o)
        if (o->val)
            out.insert(QString::fromUtf8(o->keyword), QString::fromUtf8(o->val));
    PQconninfoFree(opts);
    return out;
}

} // namespace

TEST(ConnectionStringTest, EveryValueSurvivesLibpqParsing)
{
    struct Case
    {
        QString server, db, user, password, host, port;
    };
    const QList<Case> cases = {
        {"db.example.com", "KzCRM", "sa", "pw", "db.example.com", ""},
        {"10.0.0.5:5433", "kz", "crm", "a b'c\\d =x", "10.0.0.5", "5433"},
        {"localhost", "库 名", "用户", "密码'", "localhost", ""},
        {"srv", "kz' host=evil", "u", "p' dbname=other", "srv", ""},
    };
    for (const Case &c : cases) {
        const QHash<QString, QString> v = parse(kzPgConnectionString(c.server, c.db, c.user, c.password));
        EXPECT_EQ(v.value("host"), c.host);
        EXPECT_EQ(v.value("port"), c.port);
        EXPECT_EQ(v.value("dbname"), c.db);
        EXPECT_EQ(v.value("user"), c.user);
        EXPECT_EQ(v.value("password"), c.password);
    }
    // No user: the operating-system account; no host: the local socket.
    const QHash<QString, QString> local =
        parse(kzPgConnectionString(QString(), QStringLiteral("kz"), QString(), QString()));
    EXPECT_FALSE(local.contains("user"));
    EXPECT_FALSE(local.contains("host"));
    EXPECT_FALSE(local.contains("password"));
}
