// A module is its folder: its code and its plain test program include no
// other module's headers. A test that needs another module's headers lives in
// a folder `tests/with-<other>` (or `with-<a>-<b>` for two), a program of its
// own that links them; that folder may include exactly the modules its name
// lists. `tests/with-every-module` is for the few tests whose subject is what
// all modules register together (the whole rights matrix).

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>

#include "client/kit/tests/SourceTreeFiles.h"
#include "common/testsupport/BuildPaths.h"

namespace {

// The client folders every module may include: the frame, the shared
// libraries and the test support (as client/CMakeLists.txt tells modules
// apart from them).
const QSet<QString> kSharedFolders = {
    QStringLiteral("frame"),   QStringLiteral("core"),   QStringLiteral("faces"),       QStringLiteral("kit"),
    QStringLiteral("widgets"), QStringLiteral("report"), QStringLiteral("testsupport"),
};

// The business modules below `client`: every folder with a CMakeLists.txt
// that is not a shared one.
QSet<QString> modulesIn(const QString &client)
{
    QSet<QString> modules;
    for (const QString &folder : QDir(client).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        if (!kSharedFolders.contains(folder)
            && QFile::exists(client + u'/' + folder + QStringLiteral("/CMakeLists.txt")))
            modules.insert(folder);
    return modules;
}

// The modules a file of `module` may include: its own, and those a
// `with-<a>[-<b>]` folder on its path names (all of them below
// `with-every-module`).
QSet<QString> allowedFor(const QString &module, const QString &pathInModule, const QSet<QString> &modules)
{
    QSet<QString> allowed = {module};
    for (const QString &part : pathInModule.split(u'/')) {
        if (part == QLatin1String("with-every-module"))
            return modules;
        if (part.startsWith(QLatin1String("with-")))
            for (const QString &other : part.mid(5).split(u'-', Qt::SkipEmptyParts))
                allowed.insert(other);
    }
    return allowed;
}

// "FILE:LINE includes client/MODULE/HEADER" for every include of a module's
// header that a file of another module may not make, below `client`.
QStringList strayIncludes(const QString &client)
{
    static const QRegularExpression include(QStringLiteral(R"(^\s*#\s*include\s*[<"]client/([^/]+)/([^">]+)[">])"));
    const QSet<QString> modules = modulesIn(client);
    QStringList found;
    for (const QString &module : modules) {
        const QString root = client + u'/' + module;
        QDirIterator files(root, {QStringLiteral("*.h"), QStringLiteral("*.cpp")}, QDir::Files,
                           QDirIterator::Subdirectories);
        while (files.hasNext()) {
            const QString path = files.next();
            const QString inModule = path.mid(root.size() + 1);
            const QSet<QString> allowed = allowedFor(module, inModule, modules);
            QFile file(path);
            if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
                found << path + QStringLiteral(": unreadable");
                continue;
            }
            int line = 0;
            while (!file.atEnd()) {
                ++line;
                const QRegularExpressionMatch m = include.match(QString::fromUtf8(file.readLine()));
                if (m.hasMatch() && modules.contains(m.captured(1)) && !allowed.contains(m.captured(1)))
                    found << QStringLiteral("client/%1/%2:%3 includes client/%4/%5")
                                 .arg(module, inModule)
                                 .arg(line)
                                 .arg(m.captured(1), m.captured(2));
            }
        }
    }
    found.sort();
    return found;
}

} // namespace

// The rule on a small tree: each row a file and what it includes; the
// includes it must report.
TEST(ModuleIncludes, OnlyWithFoldersIncludeOtherModulesAndOnlyThoseTheyName)
{
    QTemporaryDir tree;
    ASSERT_TRUE(tree.isValid());
    const QString client = tree.path() + QStringLiteral("/client");
    for (const char *folder : {"alpha", "beta", "gamma", "core", "kit"})
        writeFile(client + u'/' + QLatin1String(folder) + QStringLiteral("/CMakeLists.txt"), "kz_module()\n");
    // A folder without a CMakeLists.txt is no module.
    writeFile(client + QStringLiteral("/loose/Loose.h"), "#pragma once\n");

    struct Case
    {
        const char *file;
        const char *includes;
        bool reported;
    };
    // clang-format off
    const Case cases[] = {
        {"alpha/Alpha.cpp",                          "client/alpha/Alpha.h",      false},
        {"alpha/Alpha.cpp",                          "client/core/Core.h",        false},
        {"alpha/Alpha.h",                            "client/kit/Kit.h",          false},
        {"alpha/Alpha.h",                            "client/loose/Loose.h",      false},
        {"alpha/AlphaBeta.cpp",                      "client/beta/Beta.h",        true},
        {"alpha/reader/Reader.cpp",                  "client/beta/Beta.h",        true},
        {"alpha/tests/AlphaTest.cpp",                "client/beta/Beta.h",        true},
        {"alpha/tests/AlphaFixture.h",               "client/gamma/Gamma.h",      true},
        {"alpha/tests/with-beta/AlphaBetaTest.cpp",  "client/beta/Beta.h",        false},
        {"alpha/tests/with-beta/AlphaGammaTest.cpp", "client/gamma/Gamma.h",      true},
        {"alpha/tests/with-beta-gamma/AllTest.cpp",  "client/gamma/Gamma.h",      false},
        {"alpha/tests/with-beta-gamma/AllTest.h",    "client/beta/Beta.h",        false},
        {"alpha/bench/bench_alpha.cpp",              "client/beta/Beta.h",        true},
        {"alpha/tests/with-every-module/MatrixTest.cpp", "client/gamma/Gamma.h",  false},
        {"alpha/tests/with-every-modules/Typo.cpp",  "client/gamma/Gamma.h",      true},
        {"alpha/with-every-module.cpp",              "client/gamma/Gamma.h",      true},
        {"beta/tests/BetaTest.cpp",                  "client/alpha/Alpha.h",      true},
    };
    // clang-format on
    QStringList expected;
    for (const Case &c : cases) {
        const QString path = client + u'/' + QLatin1String(c.file);
        QFile existing(path);
        QByteArray text = existing.open(QIODevice::ReadOnly) ? existing.readAll() : QByteArray();
        existing.close();
        const int line = int(text.count('\n')) + 1;
        writeFile(path, text + "#include \"" + c.includes + "\"\n");
        if (c.reported) {
            expected << QStringLiteral("client/%1:%2 includes %3")
                            .arg(QLatin1String(c.file))
                            .arg(line)
                            .arg(QLatin1String(c.includes));
        }
    }
    // The angle-bracket form and blanks after the hash are includes too.
    writeFile(client + QStringLiteral("/gamma/Gamma.cpp"), "# include <client/alpha/Alpha.h>\n");
    expected << QStringLiteral("client/gamma/Gamma.cpp:1 includes client/alpha/Alpha.h");
    expected.sort();
    EXPECT_EQ(strayIncludes(client), expected);
}

// The project's own modules keep to the rule.
TEST(ModuleIncludes, NoModuleIncludesAnotherModulesHeadersOutsideItsWithFolders)
{
    const QString client = kzSourcePath(QStringLiteral("client"));
    ASSERT_TRUE(QFile::exists(client + QStringLiteral("/CMakeLists.txt"))) << qPrintable(client);
    ASSERT_TRUE(modulesIn(client).contains(QStringLiteral("customers")));
    EXPECT_EQ(strayIncludes(client), QStringList()) << "move the test to tests/with-<other> (docs/adding-a-module.md)";
}
