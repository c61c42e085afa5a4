/*
 * Turns the lines of one or more schema texts into a KzSchema, and stops at the first malformed
 * line with a KzError that names its source and line. Call addText for the texts first, in an
 * order where a table comes before any block that extends it, then finish. Tables, columns and
 * indexes are built while lines are read, but seed rows are kept as raw text until finish, when
 * all columns are known. Reading and finishing share the current source and line, which fail puts
 * into the message, so both must be right before a check runs.
 */
#include "common/schema/KzSchemaParser.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QSet>

#include "common/schema/KzSchemaText.h"
#include "common/types/KzError.h"
#include "common/types/KzMoney.h"
#include "common/types/KzVariant.h"
#include "common/types/KzWallClock.h"

namespace {

// Upper limit for string(n). The text type has no size and convertValue sets no length limit for
// it, so longer values go there.
constexpr int kMaxStringSize = 8000;

// Splits a table line into words; a single-quoted text ('it''s') is one word
// and keeps its quotes.
bool tokenize(const QString &line, QStringList *out)
{
    QStringList words;
    int i = 0;
    while (i < line.size()) {
        if (line[i].isSpace()) {
            ++i;
            continue;
        }
        int start = i;
        if (line[i] == u'\'') {
            ++i;
            for (;;) {
                if (i >= line.size())
                    return false;
                if (line[i] == u'\'') {
                    // A doubled quote stands for one quote inside the text, so both are stepped
                    // over and the word goes on. In 'it''s' the scan passes the pair after "it"
                    // and stops at the quote after "s".
                    if (i + 1 < line.size() && line[i + 1] == u'\'') {
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                ++i;
            }
        } else if (line[i] == u'(') {
            // a parenthesised list is one word: "(A, B)"
            while (i < line.size() && line[i] != u')')
                ++i;
            if (i >= line.size())
                return false;
            ++i;
        } else {
            // A bare word also ends at an opening parenthesis, which is then joined to it up to
            // the closing one. An index name therefore needs a space before its column list: "IX
            // (A)" is two words, "IX(A)" is one.
            while (i < line.size() && !line[i].isSpace() && line[i] != u'(')
                ++i;
            // a size belongs to its type word: string(100)
            if (i < line.size() && line[i] == u'(') {
                while (i < line.size() && line[i] != u')')
                    ++i;
                if (i >= line.size())
                    return false;
                ++i;
            }
        }
        words << line.mid(start, i - start);
    }
    *out = words;
    return true;
}

// "(A, B)" -> {"A", "B"}; empty list on a malformed list.
QStringList parseNameList(const QString &word)
{
    if (!word.startsWith(u'(') || !word.endsWith(u')'))
        return {};
    QStringList names;
    const QStringList parts = word.mid(1, word.size() - 2).split(u',');
    for (const QString &part : parts) {
        const QString name = part.trimmed();
        if (!KzSchemaText::isIdentifier(name))
            return {};
        names << name;
    }
    return names;
}

// What a type word says about a column. Size stays 0 for types other than string(n) and guid.
struct TypeSpec
{
    KzFieldType type = KzFieldType::Unknown;
    int size = 0;
    // Set by the word "counter" alone; tableLine then checks that the column is the sole key.
    bool autoIncrement = false;
};

// Type words match in any letter case, while the error quotes the word as written. On false,
// reason is set and out is left alone.
bool parseType(const QString &word, TypeSpec *out, QString *reason)
{
    static const QHash<QString, KzFieldType> plain = {
        {QStringLiteral("text"), KzFieldType::Memo},      {QStringLiteral("smallint"), KzFieldType::Smallint},
        {QStringLiteral("int"), KzFieldType::Integer},    {QStringLiteral("bigint"), KzFieldType::Largeint},
        {QStringLiteral("bool"), KzFieldType::Boolean},   {QStringLiteral("float"), KzFieldType::Float},
        {QStringLiteral("money"), KzFieldType::Currency}, {QStringLiteral("date"), KzFieldType::Date},
        {QStringLiteral("time"), KzFieldType::Time},      {QStringLiteral("datetime"), KzFieldType::DateTime},
        {QStringLiteral("blob"), KzFieldType::Blob},
    };
    const QString lower = word.toLower();
    // A guid is kept as text: 32 hex digits and 4 hyphens make 36 characters, with no room for
    // braces.
    if (lower == u"guid") {
        *out = {KzFieldType::String, 36};
        return true;
    }
    if (lower == u"counter") {
        *out = {KzFieldType::Integer, 0, true};
        return true;
    }
    if (plain.contains(lower)) {
        *out = {plain.value(lower), 0};
        return true;
    }
    // At most nine digits are matched, so toInt cannot overflow: 999999999 still fits an int.
    // string(9000) thus gets the range message, while a ten-digit size does not match and is
    // reported as an unknown type.
    static const QRegularExpression stringType(QStringLiteral("^string\\((\\d{1,9})\\)$"));
    const QRegularExpressionMatch m = stringType.match(lower);
    if (m.hasMatch()) {
        const int size = m.captured(1).toInt();
        if (size < 1 || size > kMaxStringSize) {
            *reason = QStringLiteral("string size %1 out of range 1..%2").arg(size).arg(kMaxStringSize);
            return false;
        }
        *out = {KzFieldType::String, size};
        return true;
    }
    *reason = QStringLiteral("unknown type \"%1\"").arg(word);
    return false;
}

// Converts a value written in the schema text (a default or a seed field,
// already unescaped) to the QVariant the column's type carries.
bool convertValue(const KzColumnDef &column, const QString &text, QVariant *out, QString *reason)
{
    bool ok = false;
    switch (column.type) {
    case KzFieldType::String:
        // QString::size counts UTF-16 units, so a character outside the basic plane uses up two of
        // the column's size.
        if (text.size() > column.size) {
            *reason = QStringLiteral("text longer than %1 characters for column %2").arg(column.size).arg(column.name);
            return false;
        }
        *out = text;
        return true;
    case KzFieldType::Memo: *out = text; return true;
    case KzFieldType::Smallint: {
        const int v = text.toInt(&ok);
        // toInt accepts the whole int range, so the 16-bit limits are checked apart: 32767 passes,
        // 32768 is refused.
        ok = ok && v >= -32768 && v <= 32767;
        *out = v;
        break;
    }
    case KzFieldType::Integer: *out = text.toInt(&ok); break;
    case KzFieldType::Largeint: *out = text.toLongLong(&ok); break;
    case KzFieldType::Boolean:
        // Only the digits 0 and 1 are accepted; "true" or an empty text is an error rather than
        // false.
        ok = text == u"0" || text == u"1";
        *out = text == u"1";
        break;
    case KzFieldType::Float: *out = text.toDouble(&ok); break;
    case KzFieldType::Currency: {
        KzMoney money;
        ok = KzMoney::fromExactString(text, &money) && !text.contains(u' ');
        *out = QVariant::fromValue(money);
        break;
    }
    case KzFieldType::Date:
    case KzFieldType::DateTime: {
        // Date and DateTime columns both take either form: the full pattern is tried first, and a
        // text such as "2020-01-31" fails it and is then read as a date alone.
        QDateTime dt = kzParseWallClock(text, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        if (!dt.isValid())
            dt = kzWallClock(QDate::fromString(text, QStringLiteral("yyyy-MM-dd")));
        ok = dt.isValid();
        *out = dt;
        break;
    }
    case KzFieldType::Time: {
        // A time is carried as a date-time on one fixed day, so values of a Time column differ by
        // their clock part alone.
        const QTime t = QTime::fromString(text, QStringLiteral("HH:mm:ss"));
        ok = t.isValid();
        *out = kzWallClock(QDate(1899, 12, 30), t);
        break;
    }
    case KzFieldType::Blob: {
        // The strict option makes a stray character an error; by default Qt skips it and would
        // decode a damaged blob without notice. An empty text gives an empty blob.
        const auto decoded = QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
        ok = decoded.decodingStatus == QByteArray::Base64DecodingStatus::Ok;
        *out = decoded.decoded;
        break;
    }
    case KzFieldType::Unknown: break;
    }
    if (!ok)
        *reason = QStringLiteral("\"%1\" is not a valid %2 value for column %3")
                      .arg(text, kzFieldTypeName(column.type), column.name);
    return ok;
}

// Splits a seed row at every '|' that no backslash escapes.
QStringList splitRow(const QString &line)
{
    QStringList fields;
    QString current;
    for (int i = 0; i < line.size(); ++i) {
        const QChar c = line[i];
        // The character after a backslash is copied unseen, so in \\|b the second backslash is
        // used up by the first and the bar does separate. A lone backslash at the end of the row
        // is kept for unescape to judge.
        if (c == u'\\' && i + 1 < line.size()) {
            current += c;
            current += line[++i];
        } else if (c == u'|') {
            fields << current;
            current.clear();
        } else {
            current += c;
        }
    }
    fields << current;
    return fields;
}

} // namespace

// Does not return. Callers rely on that: they use pointers and list elements right after a failed
// check would have called it.
void KzSchemaParser::fail(const QString &reason) const
{
    throw KzError(KzSchemaText::location(m_source, m_line, reason));
}

// Ignores case. The pointer goes into the table list, so it must not be kept across the
// declaration of another table, which may move the list's storage; m_blockTable is a position for
// the same reason.
KzTableDef *KzSchemaParser::findTable(const QString &name)
{
    const auto it = m_tableIndex.constFind(name.toLower());
    return it == m_tableIndex.constEnd() ? nullptr : &m_schema.m_tables[*it];
}

// May be called for several texts: tables, index names and pending seeds carry over, while line
// number and block start afresh, so a block cannot run on into the next text.
void KzSchemaParser::addText(const QString &text, const QString &sourceName)
{
    m_source = sourceName;
    m_line = 0;
    m_block = Block::None;
    QString body = text;
    if (body.startsWith(QChar(0xFEFF)))
        body.remove(0, 1);
    const QStringList lines = body.split(u'\n');
    for (QString line : lines) {
        ++m_line;
        if (line.endsWith(u'\r'))
            line.chop(1);
        // A leading # marks a comment at any indent, also within a seed block, so a seed row
        // cannot begin with a bare #. The blank check also makes line[0] below valid.
        const QString trimmed = line.trimmed();
        if (trimmed.isEmpty() || trimmed.startsWith(u'#'))
            continue;
        if (!line[0].isSpace()) {
            // The old block must be closed first, because startBlock overwrites the header line
            // and table position that closeBlock checks and reports.
            closeBlock();
            startBlock(trimmed);
        } else if (m_block == Block::Table) {
            tableLine(trimmed);
        } else if (m_block == Block::Seed) {
            seedLine(trimmed);
        } else {
            fail(QStringLiteral("indented line outside a table or seed block"));
        }
    }
    ++m_line;
    closeBlock();
}

// Reads the unindented header line and sets the state that the indented lines after it go to.
// Keywords are matched in lower case only.
void KzSchemaParser::startBlock(const QString &line)
{
    QStringList words;
    if (!tokenize(line, &words) || words.isEmpty())
        fail(QStringLiteral("unbalanced quote or parenthesis"));
    const QString keyword = words[0];
    m_blockLine = m_line;
    if (keyword == u"table") {
        if (words.size() < 2 || words.size() > 3 || (words.size() == 3 && words[2] != u"guarded"))
            fail(QStringLiteral("expected \"table <Name> [guarded]\""));
        const QString name = words[1];
        if (!KzSchemaText::isIdentifier(name))
            fail(QStringLiteral("\"%1\" is not a plain identifier").arg(name));
        if (KzSchemaText::isReservedWord(name))
            fail(QStringLiteral("\"%1\" is a reserved SQL word").arg(name));
        // The index lives on between texts, so this also catches a table declared in an earlier
        // text or spelled with other capitals.
        if (findTable(name))
            fail(QStringLiteral("table %1 declared twice").arg(name));
        KzTableDef table;
        table.name = name;
        table.guarded = words.size() == 3;
        table.source = m_source;
        // Taken before the append, the size is the position the new table will get: with three
        // tables present it is 3.
        m_tableIndex.insert(name.toLower(), int(m_schema.m_tables.size()));
        m_schema.m_tables << table;
        m_blockTable = int(m_schema.m_tables.size()) - 1;
        m_block = Block::Table;
    } else if (keyword == u"extend") {
        if (words.size() != 2)
            fail(QStringLiteral("expected \"extend <Table>\""));
        // Unlike a seed, an extend is resolved at once, so its table must have been declared
        // earlier in this text or in one added before. The table keeps its own source; the added
        // columns and indexes get the current one.
        if (!findTable(words[1]))
            fail(QStringLiteral("extend of unknown table %1").arg(words[1]));
        m_blockTable = m_tableIndex.value(words[1].toLower());
        m_block = Block::Table;
    } else if (keyword == u"seed") {
        if (words.size() != 3)
            fail(QStringLiteral("expected \"seed <Table> (<Column>, ...)\""));
        const QStringList columns = parseNameList(words[2]);
        if (columns.isEmpty())
            fail(QStringLiteral("malformed column list %1").arg(words[2]));
        // The table name is not looked up yet, as it may be declared further on; finishSeed checks
        // it and reports the header line saved here.
        PendingSeed seed;
        seed.source = m_source;
        seed.headerLine = m_line;
        seed.table = words[1];
        seed.columns = columns;
        m_seeds << seed;
        m_block = Block::Seed;
    } else {
        fail(QStringLiteral("expected \"table\", \"extend\" or \"seed\" at the start of a block, found \"%1\"")
                 .arg(keyword));
    }
}

// Handles one line of a table or extend block: an index if it starts with "index" or "unique",
// else a column. A column therefore cannot bear either of those words in lower case as its name.
void KzSchemaParser::tableLine(const QString &line)
{
    KzTableDef &table = m_schema.m_tables[m_blockTable];
    QStringList words;
    if (!tokenize(line, &words) || words.isEmpty())
        fail(QStringLiteral("unbalanced quote or parenthesis"));

    bool unique = false;
    if (words[0] == u"unique") {
        unique = true;
        words.removeFirst();
        if (words.isEmpty() || words[0] != u"index")
            fail(QStringLiteral("expected \"unique index <Name> (<Column>, ...)\""));
    }
    if (words[0] == u"index") {
        const bool ignoreCase = words.size() == 4 && words[3] == u"ignorecase";
        if (words.size() != 3 && !ignoreCase)
            fail(QStringLiteral("expected \"index <Name> (<Column>, ...) [ignorecase]\""));
        KzIndexDef index;
        index.name = words[1];
        index.unique = unique;
        index.ignoreCase = ignoreCase;
        index.source = m_source;
        if (!KzSchemaText::isIdentifier(index.name))
            fail(QStringLiteral("\"%1\" is not a plain identifier").arg(index.name));
        // Index names are unique across the whole schema, not per table, and case is ignored.
        if (m_indexNames.contains(index.name.toLower()))
            fail(QStringLiteral("index %1 declared twice").arg(index.name));
        index.columns = parseNameList(words[2]);
        if (index.columns.isEmpty())
            fail(QStringLiteral("malformed column list %1").arg(words[2]));
        // Columns must stand above the index that names them. Each name is replaced by its
        // declared spelling, so an index on (user_id) is stored with User_ID if that is how the
        // column was written.
        for (QString &c : index.columns) {
            const KzColumnDef *column = table.column(c);
            if (!column)
                fail(QStringLiteral("index %1 names unknown column %2").arg(index.name, c));
            c = column->name;
        }
        m_indexNames.insert(index.name.toLower(), table.name);
        table.indexes << index;
        return;
    }

    KzColumnDef column;
    column.name = words[0];
    column.source = m_source;
    if (!KzSchemaText::isIdentifier(column.name))
        fail(QStringLiteral("\"%1\" is not a plain identifier").arg(column.name));
    if (KzSchemaText::isReservedWord(column.name))
        fail(QStringLiteral("\"%1\" is a reserved SQL word").arg(column.name));
    if (table.column(column.name))
        fail(QStringLiteral("column %1 declared twice in table %2").arg(column.name, table.name));
    if (words.size() < 2)
        fail(QStringLiteral("column %1 has no type").arg(column.name));
    TypeSpec type;
    QString reason;
    if (!parseType(words[1], &type, &reason))
        fail(reason);
    column.type = type.type;
    column.size = type.size;
    column.autoIncrement = type.autoIncrement;
    // Booleans are never null, so that "=0" and "<>0" filters see every row.
    if (column.type == KzFieldType::Boolean) {
        // Set before the words after the type are read, so that "default 1" can still replace
        // false.
        column.notNull = true;
        column.defaultValue = false;
    }
    bool primary = false;
    QSet<QString> seen;
    for (int i = 2; i < words.size(); ++i) {
        const QString &w = words[i];
        if (seen.contains(w))
            fail(QStringLiteral("\"%1\" given twice for column %2").arg(w, column.name));
        seen.insert(w);
        if (w == u"pk") {
            primary = true;
            column.notNull = true;
        } else if (w == u"notnull") {
            column.notNull = true;
        } else if (w == u"default") {
            // Steps past the value, so it is not read as an option itself: in "default 'x'
            // notnull" the loop goes on at notnull.
            if (++i >= words.size())
                fail(QStringLiteral("default of column %1 has no value").arg(column.name));
            if (column.type == KzFieldType::Blob)
                fail(QStringLiteral("blob column %1 cannot have a default").arg(column.name));
            // Texts and dates are quoted, numbers and Booleans are not.
            QString literal = words[i];
            const bool quotedType = kzIsTextType(column.type) || column.type == KzFieldType::Date
                || column.type == KzFieldType::Time || column.type == KzFieldType::DateTime;
            if (literal.startsWith(u'\'')) {
                // Drops the outer quotes and halves the doubled ones: 'it''s' becomes it's. The
                // word '' becomes an empty text, which is still a valid default and not a missing
                // one.
                literal = literal.mid(1, literal.size() - 2).replace(QStringLiteral("''"), QStringLiteral("'"));
                if (!quotedType)
                    fail(QStringLiteral("quoted default for column %1, which takes a number").arg(column.name));
            } else if (quotedType) {
                fail(QStringLiteral("default of column %1 must be quoted").arg(column.name));
            }
            QVariant value;
            if (!convertValue(column, literal, &value, &reason))
                fail(reason);
            column.defaultValue = value;
        } else {
            fail(QStringLiteral("unknown word \"%1\" after column %2").arg(w, column.name));
        }
    }
    // A counter must be the sole key whichever column comes first. This branch refuses a counter
    // without pk or after another key column; the next refuses a key column after a counter.
    // Looking at the first key is enough there, since a counter is never accepted in a later
    // place.
    if (column.autoIncrement) {
        if (!primary || !table.primaryKey.isEmpty())
            fail(QStringLiteral("counter column %1 must be the table's only primary key column").arg(column.name));
        if (column.defaultValue.isValid())
            fail(QStringLiteral("counter column %1 cannot have a default").arg(column.name));
    } else if (primary && !table.primaryKey.isEmpty() && table.column(table.primaryKey.first())->autoIncrement) {
        fail(QStringLiteral("counter column %1 must be the table's only primary key column")
                 .arg(table.primaryKey.first()));
    }
    if (primary) {
        if (column.type == KzFieldType::Memo || column.type == KzFieldType::Blob)
            fail(QStringLiteral("text or blob column %1 cannot be part of the primary key").arg(column.name));
        // Key columns are ordered as their lines are read, so one added by an extend comes after
        // those of the table block.
        table.primaryKey << column.name;
    }
    table.columns << column;
}

// Keeps the row unsplit with its line number, because its columns may be declared in a later text
// and errors found in finish must still point here.
void KzSchemaParser::seedLine(const QString &line)
{
    m_seeds.last().rows << qMakePair(m_line, line);
}

// Runs before each new header and at the end of a text. With no block open it merely resets the
// state.
void KzSchemaParser::closeBlock()
{
    if (m_block == Block::Table) {
        const KzTableDef &table = m_schema.m_tables[m_blockTable];
        if (table.columns.isEmpty()) {
            // The fault belongs to the block, so the error points at its header and not at the
            // line where the next one starts.
            m_line = m_blockLine;
            fail(QStringLiteral("table %1 has no columns").arg(table.name));
        }
    } else if (m_block == Block::Seed && m_seeds.last().rows.isEmpty()) {
        m_line = m_blockLine;
        fail(QStringLiteral("seed block of %1 has no rows").arg(m_seeds.last().table));
    }
    m_block = Block::None;
    m_blockTable = -1;
}

// Checks one pending seed against the finished tables and appends one typed row to schema for each
// raw row, or throws. Tables are looked up in m_schema, which no longer changes, so the column
// pointers hold throughout.
void KzSchemaParser::finishSeed(KzSchema &schema, const PendingSeed &seed)
{
    // Reading has moved on since this seed was stored, so its own source and header line are put
    // back for the messages.
    m_source = seed.source;
    m_line = seed.headerLine;
    const KzTableDef *table = findTable(seed.table);
    if (!table)
        fail(QStringLiteral("seed of unknown table %1").arg(seed.table));
    QList<const KzColumnDef *> columns;
    QStringList names;
    for (const QString &name : seed.columns) {
        const KzColumnDef *column = table->column(name);
        if (!column)
            fail(QStringLiteral("seed names unknown column %1.%2").arg(table->name, name));
        if (names.contains(column->name))
            fail(QStringLiteral("seed names column %1 twice").arg(column->name));
        columns << column;
        // The declared spelling is stored, which lets the exact comparisons with column and key
        // names here and in finish work however the seed spelled them.
        names << column->name;
    }
    for (const KzColumnDef &column : table->columns) {
        // A column may be left out if the database can fill it: by null, a default or a counter.
        // Boolean columns pass because tableLine gives them a default.
        if (column.notNull && !column.defaultValue.isValid() && !column.autoIncrement && !names.contains(column.name))
            fail(QStringLiteral("seed of %1 leaves NOT NULL column %2 without a value").arg(table->name, column.name));
    }
    QList<int> keyPositions;
    for (const QString &key : table->primaryKey)
        keyPositions << int(names.indexOf(key));

    for (const auto &[lineNo, raw] : seed.rows) {
        m_line = lineNo;
        const QStringList fields = splitRow(raw);
        if (fields.size() != columns.size())
            fail(QStringLiteral("row has %1 values, the seed names %2 columns").arg(fields.size()).arg(columns.size()));
        KzSeedRow row;
        row.table = table->name;
        row.columns = names;
        for (int i = 0; i < fields.size(); ++i) {
            const QString field = fields[i].trimmed();
            // Tested before unescaping, so \N means null but \\N, an escaped backslash and an N,
            // does not. An empty field is not null either: it goes on to conversion, which refuses
            // it for a number column.
            if (field == u"\\N") {
                if (columns[i]->notNull)
                    fail(QStringLiteral("null for NOT NULL column %1").arg(columns[i]->name));
                row.values << kzNull();
                continue;
            }
            QString text;
            if (!KzSchemaText::unescape(field, &text))
                fail(QStringLiteral("bad escape in \"%1\"").arg(field));
            QVariant value;
            QString reason;
            if (!convertValue(*columns[i], text, &value, &reason))
                fail(reason);
            row.values << value;
        }
        schema.m_seeds << row;
    }
}

// Call after the last addText. Rows go into a copy, so m_schema itself stays without seeds. Seeds
// are handled in the order they were read, which is the order of the rows in the result.
KzSchema KzSchemaParser::finish()
{
    KzSchema schema = m_schema;
    // Duplicate keys among the seeds would only show when a database is
    // created; catch them here, with the line of the second row.
    QHash<QString, QSet<QString>> keys;
    for (const PendingSeed &seed : std::as_const(m_seeds)) {
        // Marks where this seed's rows begin. As finishSeed adds exactly one per raw row, r -
        // before finds the source line: with 10 rows before, row 12 came from seed.rows[2].
        const qsizetype before = schema.m_seeds.size();
        finishSeed(schema, seed);
        const KzTableDef *table = findTable(seed.table);
        if (table->primaryKey.isEmpty())
            continue;
        for (qsizetype r = before; r < schema.m_seeds.size(); ++r) {
            const KzSeedRow &row = schema.m_seeds[r];
            QStringList parts;
            bool complete = true;
            for (const QString &key : table->primaryKey) {
                const qsizetype at = row.columns.indexOf(key);
                // A key column the seed leaves out is filled by the database, so its value is
                // unknown here and the row cannot be compared.
                if (at < 0) {
                    complete = false;
                    break;
                }
                parts << row.values[at].toString();
            }
            if (!complete)
                continue;
            // The separator keeps the parts of a compound key apart: without it, 1 and 23 would
            // look the same as 12 and 3.
            const QString key = parts.join(QChar(0x1F));
            // Kept per table rather than per seed block, so a duplicate is found even when the two
            // rows come from different files.
            QSet<QString> &seen = keys[table->name.toLower()];
            if (seen.contains(key)) {
                m_line = seed.rows[r - before].first;
                fail(QStringLiteral("duplicate primary key %1 in the seeds of %2").arg(parts.join(u','), table->name));
            }
            seen.insert(key);
        }
    }
    return schema;
}
