// Database check, seeding and upgrade: what ConnectDB runs on a main database.
#include "common/engine/TKzRemoteObject.h"

#include <QHash>
#include <QRegularExpression>
#include <QUuid>

#include "common/engine/KzDefaultReport.h"
#include "common/engine/KzEngineLog.h"
#include "common/engine/KzSchemaUpgrade.h"
#include "common/engine/KzTransactionGuard.h"
#include "common/engine/TKzDataBase.h"
#include "common/schema/KzSchema.h"
#include "common/sql/KzCatalogue.h"
#include "common/types/KzError.h"

namespace {

// Brings an opened main database to the state the program expects: schema, right classes, report
// templates, default storage, UI texts and query texts. The upgrade steps mostly share one
// pattern: look without a lock, return when nothing is due, otherwise take the reseed lock, look
// again and write, so an ordinary connect writes little and engines connecting together do not
// repeat each other's work. UpdateSQLAndCustom runs CheckDatabase first, so a database of the
// wrong version is refused before its texts are touched. State shared between the steps is the
// connection m_db and m_tableList, which hasTable depends on and which must be reread after the
// schema changes.
const QLatin1String kDatabaseVersion("V4.5");

// A fresh random id of 36 characters, upper case and without braces, the same form
// ReSetCustomField gives its key-derived ids.
QString newGuid()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

// A delta of inserted rows, for the seeds written through UpdateData.
KzDeltaPacket insertPacket(const QStringList &fields, const QList<KzRow> &rows)
{
    // Values match `fields` by position, so each row must list its values in the order of the
    // names. All fields are declared Memo whatever the column holds, numbers and template bytes
    // included.
    KzDeltaPacket p;
    for (const QString &name : fields) {
        KzFieldDef f;
        f.name = name;
        f.type = KzFieldType::Memo;
        p.fields.append(f);
    }
    for (const KzRow &values : rows) {
        KzDeltaRow r;
        r.status = KzUpdateStatus::Inserted;
        r.values = values;
        p.rows.append(r);
    }
    return p;
}

} // namespace

// Keeps two cases apart that callers must not mix up: a null string means no row exists, while a
// row whose FieldValue is null or empty comes back as an empty, non-null string.
// storeProgramVersion relies on this to choose between insert and update.
QString TKzRemoteObject::lookupValue(const QString &fieldName)
{
    // FieldName is bound rather than written into the text; with several matching rows the first
    // one returned decides.
    const KzDataPacket p = m_db->query(
        QStringLiteral("select FieldValue from Lookup where FieldName=") + m_db->placeholder(1), {fieldName});
    if (p.rows.isEmpty())
        return QString(); // null: no row
    const QString v = p.rows.first().at(0).toString();
    return v.isNull() ? QString(QLatin1String("")) : v;
}

void TKzRemoteObject::UpdateSQLAndCustom()
{
    requireConnected();
    if (!IsMainDB())
        return;
    // Raises when DatabaseVersion does not match, so no text is reseeded in a database of another
    // version.
    CheckDatabase();
    const KzCatalogue &catalogue = KzCatalogue::builtIn();
    QString stored;
    // Also refreshes `stored` as a side effect. The second call, under the lock, therefore leaves
    // the value storeProgramVersion needs: if another engine added the row in the meantime,
    // `stored` is no longer null and the row is updated, not added twice.
    auto upToDate = [&] {
        stored = lookupValue(QStringLiteral("SQLVersion"));
        return catalogue.storedVersionIsCurrent(stored);
    };
    if (upToDate())
        return;
    // Engines that connect together after the version rose: the first one
    // reseeds, the others find the new version once they hold the lock.
    underReseedLock([&] {
        if (upToDate())
            return;
        ReSetCustomField();
        ReSetSQLText();
        // Written in the same transaction as the texts, so the new version cannot be saved without
        // them; otherwise later connects would take old texts for current ones.
        storeProgramVersion(stored);
    });
}

// Unlike UpdateSQLAndCustom, this neither runs CheckDatabase nor compares versions, so it reseeds
// on each call.
void TKzRemoteObject::ReseedProgramTexts()
{
    requireConnected();
    if (!IsMainDB())
        return;
    underReseedLock([&] {
        // Read just to learn whether the row exists; its value does not affect what is reseeded.
        const QString stored = lookupValue(QStringLiteral("SQLVersion"));
        ReSetCustomField();
        ReSetSQLText();
        storeProgramVersion(stored);
    });
}

void TKzRemoteObject::storeProgramVersion(const QString &stored)
{
    const QString program = KzCatalogue::builtIn().version();
    // Tests isNull, not isEmpty: a row with an empty value exists and has to take the update
    // branch, or a second SQLVersion row would be inserted.
    if (stored.isNull()) {
        applyDeltas(
            QStringLiteral("Lookup"), QStringLiteral("Lookup_ID"),
            {insertPacket({QStringLiteral("Lookup_ID"), QStringLiteral("FieldName"), QStringLiteral("FieldValue")},
                          {{newGuid(), QStringLiteral("SQLVersion"), program}})},
            QString());
    } else {
        m_db->exec(
            QStringLiteral("update Lookup set FieldValue=%1 where FieldName='SQLVersion'").arg(m_db->placeholder(1)),
            {program});
    }
}

void TKzRemoteObject::CheckDatabase()
{
    requireConnected();
    if (!IsMainDB())
        return;
    const KzDataPacket version =
        m_db->query(QStringLiteral("select FieldValue from Lookup where FieldName='DatabaseVersion'"));
    // The comparison is exact, and a missing row counts as a mismatch: "V4.4", "v4.5" and no row
    // at all each raise the error.
    if (version.rows.isEmpty() || version.rows.first().at(0).toString() != kDatabaseVersion)
        throw KzError(QStringLiteral("数据库版本不匹配！"));

    auto lacksMainStorage = [this] {
        return m_db
            ->query(QStringLiteral("select Product_Storage_ID from Product_Storage where Product_Storage_ID='1'"))
            .rows.isEmpty();
    };
    // A report type's installed template, and the type when missing.
    auto addDefaultReport = [this](const KzDefaultReport &d) {
        const QString typeId = QLatin1String(d.typeId);
        const QString typeName = QLatin1String(d.typeName);
        const QByteArray templ = kzDefaultReportTemplate(d);
        // The same template goes into both Report_Default and Report_Current, so a new type starts
        // out with its current layout equal to its default.
        const KzDeltaPacket report =
            insertPacket({QStringLiteral("Report_ID"), QStringLiteral("ReportType_ID"), QStringLiteral("ReportType"),
                          QStringLiteral("Report_Name"), QStringLiteral("Report_RowCount"),
                          QStringLiteral("Report_Default"), QStringLiteral("Report_Current")},
                         {{QLatin1String(d.reportId), typeId, QStringLiteral("default"), QStringLiteral("默认格式"), 0,
                           templ, templ}});
        if (m_db->query(QStringLiteral("select ReportType_ID from ReportType where ReportType_ID='%1'").arg(typeId))
                .rows.isEmpty()) {
            const KzDeltaPacket type = insertPacket(
                {QStringLiteral("ReportType_ID"), QStringLiteral("ReportType_Name")}, {{typeId, typeName}});
            // Table names, keys and packets pair up by position: Report with Report_ID and
            // `report`, ReportType with ReportType_ID and `type`. Reordering one list means
            // reordering all three.
            applyDeltas(QStringLiteral("Report,ReportType"), QStringLiteral("Report_ID,ReportType_ID"), {report, type},
                        QString());
        } else {
            applyDeltas(QStringLiteral("Report"), QStringLiteral("Report_ID"), {report}, QString());
        }
    };
    // The report types that have no template at all; a type with any
    // template, the user's own included, is left as it is.
    auto typesWithoutTemplate = [this] {
        QList<KzDefaultReport> missing;
        for (const KzDefaultReport &d : kzDefaultReports())
            if (m_db->query(QStringLiteral("select Report_ID from Report where ReportType_ID='%1'")
                                .arg(QLatin1String(d.typeId)))
                    .rows.isEmpty())
                missing.append(d);
        return missing;
    };
    replacePlaceholderReports();
    if (!lacksMainStorage() && typesWithoutTemplate().isEmpty())
        return;
    // Several engines may connect at once: add the rows under the reseed
    // lock, after looking again.
    underReseedLock([&] {
        if (lacksMainStorage()) {
            applyDeltas(QStringLiteral("Product_Storage"), QStringLiteral("Product_Storage_ID"),
                        {insertPacket({QStringLiteral("Product_Storage_ID"), QStringLiteral("Product_Storage_Name")},
                                      {{QStringLiteral("1"), QStringLiteral("总仓")}})},
                        QString());
        }
        // The list is computed anew under the lock; a type another engine has just filled is no
        // longer in it, which avoids inserting the same Report_ID twice.
        for (const KzDefaultReport &d : typesWithoutTemplate())
            addDefaultReport(d);
    });
}

void TKzRemoteObject::replacePlaceholderReports()
{
    // The column order matters below: 0 is the id, 1 the default template, 2 the current one.
    const QString select =
        QStringLiteral("select Report_ID, Report_Default, Report_Current from Report where ReportType_ID='7'");
    auto placeholders = [&] {
        QList<KzRow> found;
        for (const KzRow &row : m_db->query(select).rows)
            if (kzIsPlaceholderReportTemplate(row.at(1).toByteArray())
                || kzIsPlaceholderReportTemplate(row.at(2).toByteArray()))
                found.append(row);
        return found;
    };
    if (placeholders().isEmpty())
        return;
    underReseedLock([&] {
        const QByteArray templ = kzDefaultReportTemplate();
        for (const KzRow &row : placeholders()) {
            // Each blob on its own: a template the user redesigned stays.
            for (int column : {1, 2}) {
                if (!kzIsPlaceholderReportTemplate(row.at(column).toByteArray()))
                    continue;
                const QString name = column == 1 ? QStringLiteral("Report_Default") : QStringLiteral("Report_Current");
                m_db->exec(QStringLiteral("update Report set %1=%2 where Report_ID=%3")
                               .arg(name, m_db->placeholder(1), m_db->placeholder(2)),
                           {templ, row.at(0)});
            }
        }
    });
}

// Compares the program's UI texts with the stored ones by key and writes just the differences.
// Stored keys the program no longer has are left in place, since nothing here deletes.
void TKzRemoteObject::ReSetCustomField()
{
    requireConnected();
    if (!IsMainDB())
        return;
    const KzDataPacket existing =
        m_db->query(QStringLiteral("select Lookup_ID, FieldValue, Entry from Lookup where FieldName='CustomField'"));
    QHash<QString, QPair<QVariant, QVariant>> byKey; // FieldValue -> (Lookup_ID, Entry)
    for (const KzRow &row : existing.rows) {
        const QString key = row.at(1).toString();
        // When a key is stored twice, the first row read wins; the later duplicates are neither
        // compared nor updated.
        if (!byKey.contains(key))
            byKey.insert(key, {row.at(0), row.at(2)});
    }
    // Ids made from the key, so every database gives a text the same id.
    static const QUuid ns = QUuid::fromString(QLatin1String("{6B1C3E0A-52D4-4F7B-9E21-7C0D5A3B8F14}"));
    const QString update =
        QStringLiteral("update Lookup set Entry=%1 where Lookup_ID=%2").arg(m_db->placeholder(1), m_db->placeholder(2));
    // The third placeholder appears twice, so a new row's U_Entry starts out equal to the default
    // wording. The update statement above leaves U_Entry out, which is what preserves a user's
    // wording afterwards.
    const QString insert =
        QStringLiteral(
            "insert into Lookup (Lookup_ID, FieldName, FieldValue, Entry, U_Entry) values (%1,'CustomField',%2,%3,%3)")
            .arg(m_db->placeholder(1), m_db->placeholder(2), m_db->placeholder(3));
    KzTransactionGuard work(*m_db);
    for (const KzUiText &t : kzDefaultUiTexts()) {
        const auto it = byKey.constFind(t.key);
        if (it == byKey.constEnd()) {
            // The id depends on the namespace and the key alone. Changing either would give the
            // same text a different id in databases seeded later.
            const QString id = QUuid::createUuidV5(ns, t.key).toString(QUuid::WithoutBraces).toUpper();
            m_db->exec(insert, {id, t.key, t.text});
            // Records the new row so that a key repeated in the program's list finds it and does
            // not insert the same id again.
            byKey.insert(t.key, {id, t.text});
        } else if (it->second.isNull() || it->second.toString() != t.text) {
            // The default wording follows the program; U_Entry is the user's.
            m_db->exec(update, {t.text, it->first});
        }
    }
    work.commit();
}

// Converts older column forms first, then adds what the schema still lacks. The statement lists
// are built once without the lock, merely to see whether there is work, and again under it to get
// the ones that are run.
void TKzRemoteObject::UpdateDBStructure()
{
    requireConnected();
    if (!IsMainDB())
        return;
    const KzSchema &schema = KzSchema::builtIn();
    KzExistingSchema existing = kzExistingSchema(*m_db);
    if (!olderFormUpgrades(existing).isEmpty() || !kzMissingSchemaStatements(existing, schema, dialect()).isEmpty()) {
        // Engines connecting together: the first one upgrades, the others
        // find nothing left to do once they hold the lock. What was read
        // before the lock may be what the first one has since changed.
        underReseedLock([&] {
            // olderFormUpgrades asks hasTable, which reads m_tableList, so the list must be
            // refreshed along with `existing` before the conversions are worked out.
            m_tableList = m_db->tables();
            existing = kzExistingSchema(*m_db);
            const QStringList conversions = olderFormUpgrades(existing);
            runStatements(conversions);
            if (!conversions.isEmpty()) {
                m_tableList = m_db->tables();
                // The conversions may have created Mail_Index. Without rereading, the
                // missing-schema step would still think it absent and try to create it a second
                // time.
                existing = kzExistingSchema(*m_db);
            }
            runStatements(kzMissingSchemaStatements(existing, schema, dialect()));
            // Makes newly created tables visible to hasTable, including the Service test just
            // below.
            m_tableList = m_db->tables();
        });
    }
    if (hasTable(QStringLiteral("Service")))
        ExecSQL(QStringLiteral(" update Service set Service_Source=0 where Service_Source is null\ngo"));
}

// Runs the statements in order and stops at the first failure. The log gets the failing
// statement's text, and the rethrow keeps the caller's transaction from going on with a half-done
// upgrade.
void TKzRemoteObject::runStatements(const QStringList &statements)
{
    for (const QString &statement : statements) {
        try {
            m_db->exec(statement);
        } catch (const KzError &e) {
            qCWarning(kzEngineLog).noquote() << "upgrade failed:" << e.message() << "\n" << statement;
            throw;
        }
    }
}

// Returns the conversion statements without running them; an empty list means nothing is due.
// Their order counts, because later ones use what earlier ones create. Each conversion is offered
// only while its old form is still found, so a finished one is not repeated.
QStringList TKzRemoteObject::olderFormUpgrades(const KzExistingSchema &existing)
{
    const bool pg = dialect() == KzDialect::PostgreSQL;
    auto pgColumnType = [&](const QString &table, const QString &column) {
        // Names are looked up in lower case. An unknown table or column gives an empty type, which
        // matches none of the tests below, so it triggers no conversion.
        return existing.columns.value(table.toLower()).value(column.toLower());
    };
    // These are PostgreSQL's full type names; aliases such as float8 would not match.
    auto isFloat = [](const QString &type) { return type == u"double precision" || type == u"real"; };

    QStringList script;
    // Money columns that older databases held as floating point. SQLite keeps
    // money as REAL by design, so only PostgreSQL has anything to upgrade.
    if (pg && hasTable(QStringLiteral("Product_Num"))
        && isFloat(pgColumnType(QStringLiteral("Product_Num"), QStringLiteral("Product_Num_Amount"))))
        script << QStringLiteral("alter table Product_Num alter column Product_Num_Amount type numeric(19,4)");
    if (pg && hasTable(QStringLiteral("Sale_Order_Detail"))
        && isFloat(pgColumnType(QStringLiteral("Sale_Order_Detail"), QStringLiteral("Product_Num")))) {
        // The type in Sale_Order_Detail decides for all four tables; the other three are checked
        // for existence, not for their own column type.
        for (const char *t : {"Sale_Order_Detail", "Saleback_Order_Detail", "Stock_Detail", "Stockback_Detail"})
            if (hasTable(QLatin1String(t)))
                script << QStringLiteral("alter table %1 alter column Product_Num type numeric(19,4)")
                              .arg(QLatin1String(t));
    }
    // Document contents that older databases held as bytes become text.
    if (hasTable(QStringLiteral("Document_File"))) {
        // PostgreSQL gives the column one type, so the schema answers the question. SQLite stores
        // a type with each value, so the rows have to be searched, and one blob is enough.
        const bool bytes = pg
            ? pgColumnType(QStringLiteral("Document_File"), QStringLiteral("Document_File_Content")) == u"bytea"
            : !m_db->query(
                       QStringLiteral("select 1 from Document_File where typeof(Document_File_Content)='blob' limit 1"))
                   .rows.isEmpty();
        if (bytes) {
            // LATIN1 maps each byte to the character of the same number, so byte E9 becomes "é"
            // whatever encoding the content was written in. The SQLite form converts just the blob
            // rows and leaves existing text alone.
            script << (pg ? QStringLiteral("alter table Document_File alter column Document_File_Content type text "
                                           "using convert_from(Document_File_Content, 'LATIN1')")
                          : QStringLiteral(
                              "update Document_File set Document_File_Content=cast(Document_File_Content as text) "
                              "where typeof(Document_File_Content)='blob'"));
            // The index is filled only when it is created here, so mails already listed in an
            // existing Mail_Index are not added twice.
            if (!hasTable(QStringLiteral("Mail_Index"))) {
                // The table and its indexes as the schema declares them,
                // filled with the mails that exist.
                const KzSchema &schema = KzSchema::builtIn();
                // A schema that does not declare Mail_Index yields null; then neither the table
                // nor the insert that depends on it is scripted.
                if (const KzTableDef *index = schema.table(QStringLiteral("Mail_Index"))) {
                    script << schema.createTableStatement(*index, dialect());
                    for (const KzIndexDef &i : index->indexes)
                        script << KzSchema::createIndexStatement(*index, i);
                }
                if (hasTable(QStringLiteral("Mail_Info")))
                    script << QStringLiteral(
                        "insert into Mail_Index (Mail_Index_Text) select Mail_Info_ID from Mail_Info");
            }
        }
    }
    return script;
}

// Adds the two import right classes to databases that lack them. A database without one of the
// three right tables is left alone, as the queries and inserts need them all.
void TKzRemoteObject::UpdateRight()
{
    requireConnected();
    if (!IsMainDB() || !hasTable(QStringLiteral("Right_Class")) || !hasTable(QStringLiteral("Right_Module"))
        || !hasTable(QStringLiteral("Right_Group")))
        return;
    // Looks for rcDataInActive alone and takes it as the sign for both classes, which holds
    // because addNewRightClasses writes them in one transaction.
    auto hasNewClasses = [this] {
        return !m_db->query(QStringLiteral(
                                "select Right_Class_ID from Right_Class where Right_Class_Name='rcDataInActive'"))
                    .rows.isEmpty();
    };
    if (hasNewClasses())
        return;
    underReseedLock([&] {
        if (!hasNewClasses())
            addNewRightClasses();
    });
}

// Expects the caller to hold the reseed lock and to have found the classes missing; it does not
// check again, and the class ids 172 and 173 are fixed.
void TKzRemoteObject::addNewRightClasses()
{
    const KzDataPacket modules = m_db->query(QStringLiteral("select Right_Module_ID from Right_Module"));
    const KzDeltaPacket classes =
        insertPacket({QStringLiteral("Right_Class_ID"), QStringLiteral("Right_Class_Name"),
                      QStringLiteral("Right_Class_DefaultCaption"), QStringLiteral("Right_Class_CurrentCaption")},
                     {{QStringLiteral("172"), QStringLiteral("rcDataInActive"), QStringLiteral("导入活动信息"),
                       QStringLiteral("导入活动信息")},
                      {QStringLiteral("173"), QStringLiteral("rcDataInAddressList"), QStringLiteral("导入通讯录"),
                       QStringLiteral("导入通讯录")}});
    QList<KzRow> groupRows;
    for (const KzRow &m : modules.rows) {
        const QString module = m.at(0).toString();
        // The module whose id equals kzSystemGroupId, ignoring case, gets right type 16; the
        // others start with 0.
        const int rights = module.compare(kzSystemGroupId, Qt::CaseInsensitive) == 0 ? 16 : 0;
        // One row per module and class: three modules give six rows, two of them with 16 if one is
        // the system group. The ids must match those in `classes` above.
        for (const char *cls : {"172", "173"})
            groupRows.append({newGuid(), module, QString::fromLatin1(cls), rights});
    }
    const KzDeltaPacket groups =
        insertPacket({QStringLiteral("Right_Group_ID"), QStringLiteral("Right_Module_ID"),
                      QStringLiteral("Right_Class_ID"), QStringLiteral("Right_Group_RightType")},
                     groupRows);
    // Classes and their group rows together: a class without its rows would
    // stop every later connect from adding them.
    applyDeltas(QStringLiteral("Right_Class,Right_Group"), QStringLiteral("Right_Class_ID,Right_Group_ID"),
                {classes, groups}, QString());
}
