// Resource files are named <nn>-<module>[-area].<ext>, and the number is the
// module's: the schema creates tables in file-name order, so a module's file
// filed under another module's number would run before the tables it refers
// to, and parallel modules would collide in one number.
#include <QDir>
#include <QHash>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

// The number each module's resource files carry; 90 holds what spans modules.
const QHash<QString, QString> &moduleNumbers()
{
    static const QHash<QString, QString> numbers{
        {QStringLiteral("version"), QStringLiteral("00")},  {QStringLiteral("engine"), QStringLiteral("10")},
        {QStringLiteral("client"), QStringLiteral("15")},   {QStringLiteral("customers"), QStringLiteral("20")},
        {QStringLiteral("products"), QStringLiteral("30")}, {QStringLiteral("pipeline"), QStringLiteral("40")},
        {QStringLiteral("orders"), QStringLiteral("50")},   {QStringLiteral("partners"), QStringLiteral("60")},
        {QStringLiteral("office"), QStringLiteral("70")},   {QStringLiteral("communication"), QStringLiteral("80")},
        {QStringLiteral("search"), QStringLiteral("85")},   {QStringLiteral("admin"), QStringLiteral("86")},
    };
    return numbers;
}

// Empty when the name follows the rule, else why not.
QString numberingFault(const QString &fileName)
{
    static const QRegularExpression shape(QStringLiteral("^(\\d\\d)-([a-z]+)(-[a-z0-9-]+)?\\.[a-z]+$"));
    const QRegularExpressionMatch match = shape.match(fileName);
    if (!match.hasMatch())
        return QStringLiteral("not named <nn>-<module>[-area].<ext>");
    const QString number = match.captured(1);
    if (number == QStringLiteral("90"))
        return {};
    const QString module = match.captured(2);
    const auto known = moduleNumbers().constFind(module);
    if (known == moduleNumbers().cend())
        return QStringLiteral("module \"%1\" has no number").arg(module);
    if (*known != number)
        return QStringLiteral("module \"%1\" is numbered %2").arg(module, *known);
    return {};
}

TEST(ResourceNumbering, TheRuleRefusesAFileUnderAnotherModulesNumber)
{
    struct Case
    {
        const char *file;
        bool follows;
    };
    const Case cases[] = {
        {"40-pipeline-quotes.cat", true},  {"20-customers.kzs", true},       {"90-client-numbering.kzs", true},
        {"60-pipeline-quotes.cat", false}, {"40-partners-faces.txt", false}, {"70-report-print.txt", false},
        {"pipeline.cat", false},           {"50-nosuchmodule.txt", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(numberingFault(QString::fromLatin1(c.file)).isEmpty(), c.follows) << c.file;
}

TEST(ResourceNumbering, EveryBuiltInSchemaCatalogueAndTextFileCarriesItsModulesNumber)
{
    int seen = 0;
    for (const char *folder : {":/kz/schema", ":/kz/catalogue", ":/kz/uitexts"}) {
        const QDir dir(QString::fromLatin1(folder));
        for (const QString &name : dir.entryList(QDir::Files)) {
            ++seen;
            EXPECT_EQ(numberingFault(name).toStdString(), "") << folder << "/" << name.toStdString();
        }
    }
    EXPECT_GT(seen, 0) << "the resources are built in";
}

} // namespace
