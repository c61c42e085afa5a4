// A data module holds data and operations, not views: no file whose name ends
// in DM includes a header that declares a window or a dialog (a class derived
// from QDialog or QMainWindow, which every form base is). It opens its
// dialogs through the kit's seam (KzModuleDialogs) and reaches its window
// through an interface of its own, so no include goes round in a circle.

#include <gtest/gtest.h>

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>

#include "client/kit/tests/SourceTreeFiles.h"
#include "common/testsupport/BuildPaths.h"

namespace {

// Every header below `root` with the classes it declares and their bases.
struct Declarations
{
    QHash<QString, QStringList> basesOf;         // class -> its bases
    QHash<QString, QStringList> classesInHeader; // "client/..." -> its classes
};

Declarations declarationsIn(const QString &root)
{
    static const QRegularExpression declaration(
        QStringLiteral(R"(\b(?:class|struct)\s+(?:[A-Z_]+\s+)?(\w+)\s*(?:final\s*)?:\s*([^{;]+)\{)"));
    static const QRegularExpression lastName(QStringLiteral(R"((\w+)\s*$)"));
    static const QRegularExpression templateArguments(QStringLiteral("<[^<>]*>"));
    Declarations found;
    QDirIterator headers(root, {QStringLiteral("*.h")}, QDir::Files, QDirIterator::Subdirectories);
    while (headers.hasNext()) {
        const QString path = headers.next();
        const QString relative = QStringLiteral("client/") + path.mid(root.size() + 1);
        auto matches = declaration.globalMatch(textOf(path));
        while (matches.hasNext()) {
            const QRegularExpressionMatch m = matches.next();
            QString baseList = m.captured(2);
            while (baseList.contains(templateArguments))
                baseList.replace(templateArguments, QString());
            QStringList bases;
            for (const QString &base : baseList.split(u','))
                if (const QRegularExpressionMatch name = lastName.match(base.trimmed()); name.hasMatch())
                    bases << name.captured(1);
            found.basesOf[m.captured(1)] += bases;
            found.classesInHeader[relative] << m.captured(1);
        }
    }
    return found;
}

bool isView(const QString &className, const Declarations &declarations, QSet<QString> &seen)
{
    if (className == QLatin1String("QDialog") || className == QLatin1String("QMainWindow"))
        return true;
    if (seen.contains(className))
        return false;
    seen.insert(className);
    for (const QString &base : declarations.basesOf.value(className))
        if (isView(base, declarations, seen))
            return true;
    return false;
}

// "FILE:LINE includes HEADER (CLASS)" for every include of a view header by a
// data module below `root` (tests and benchmarks aside).
QStringList viewIncludesOfDataModules(const QString &root)
{
    static const QRegularExpression include(QStringLiteral(R"(^\s*#\s*include\s*[<"](client/[^">]+)[">])"));
    static const QRegularExpression skipped(QStringLiteral("/(tests|bench)/"));
    const Declarations declarations = declarationsIn(root);
    QStringList found;
    QDirIterator files(root, {QStringLiteral("*DM.h"), QStringLiteral("*DM.cpp")}, QDir::Files,
                       QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString path = files.next();
        const QString relative = QStringLiteral("client/") + path.mid(root.size() + 1);
        if (skipped.match(relative).hasMatch())
            continue;
        const QStringList lines = textOf(path).split(u'\n');
        for (qsizetype i = 0; i < lines.size(); ++i) {
            const QRegularExpressionMatch m = include.match(lines[i]);
            if (!m.hasMatch())
                continue;
            for (const QString &className : declarations.classesInHeader.value(m.captured(1))) {
                QSet<QString> seen;
                if (isView(className, declarations, seen)) {
                    found << QStringLiteral("%1:%2 includes %3 (%4)")
                                 .arg(relative)
                                 .arg(i + 1)
                                 .arg(m.captured(1), className);
                    break;
                }
            }
        }
    }
    found.sort();
    return found;
}

} // namespace

// The rule on a small tree: forms of every depth are views, widgets and data
// modules are not; only files named ...DM include none.
TEST(DataModuleViews, ADataModuleIncludingAWindowOrDialogIsReported)
{
    QTemporaryDir tree;
    ASSERT_TRUE(tree.isValid());
    const QString client = tree.path() + QStringLiteral("/client");
    writeFile(client + QStringLiteral("/widgets/TRootForm.h"), "class TRootForm : public QDialog\n{\n};\n");
    writeFile(client + QStringLiteral("/widgets/TSetForm.h"), "class TSetForm : public TRootForm {};\n");
    writeFile(client + QStringLiteral("/widgets/KzGrid.h"), "class TKzGrid : public QTableView {};\n");
    writeFile(client + QStringLiteral("/core/DM_Root.h"), "class TDM_RootForm : public QObject {};\n");
    writeFile(client + QStringLiteral("/alpha/AlphaEdit.h"),
              "class AlphaHelper;\nclass KZ_EXPORT TAlphaEditForm final : public TSetForm, public IAlphaEdit\n{\n};\n");
    writeFile(client + QStringLiteral("/alpha/Alpha.h"),
              "class TAlphaForm : public KzListWindow<TAlphaForm, X> {};\n"
              "class KzListWindow : public QMainWindow {};\n");
    writeFile(client + QStringLiteral("/alpha/AlphaDM.h"), "class TAlphaDMForm : public TDM_RootForm {};\n");
    writeFile(client + QStringLiteral("/alpha/AlphaWindow.h"), "class IAlphaWindow\n{\n};\n");

    struct Case
    {
        const char *file;
        const char *includes;
        const char *reportedClass; // null: not reported
    };
    // clang-format off
    const Case cases[] = {
        {"alpha/AlphaDM.cpp",            "client/alpha/AlphaEdit.h",    "TAlphaEditForm"},
        {"alpha/AlphaDM.h",              "client/alpha/Alpha.h",        "TAlphaForm"},
        {"alpha/AlphaDM.h",              "client/widgets/TSetForm.h",   "TSetForm"},
        {"alpha/deep/BetaDM.cpp",        "client/widgets/TRootForm.h",  "TRootForm"},
        {"alpha/AlphaDM.cpp",            "client/alpha/AlphaDM.h",      nullptr},
        {"alpha/AlphaDM.cpp",            "client/alpha/AlphaWindow.h",  nullptr},
        {"alpha/AlphaDM.cpp",            "client/widgets/KzGrid.h",     nullptr},
        {"alpha/AlphaDM.cpp",            "client/core/DM_Root.h",       nullptr},
        {"alpha/Alpha.cpp",              "client/alpha/AlphaEdit.h",    nullptr},
        {"alpha/AlphaDMNames.h",         "client/alpha/AlphaEdit.h",    nullptr},
        {"alpha/tests/AlphaDM.cpp",      "client/alpha/AlphaEdit.h",    nullptr},
    };
    // clang-format on
    QStringList expected;
    for (const Case &c : cases) {
        const QString path = client + u'/' + QLatin1String(c.file);
        const QString text = textOf(path);
        const int line = int(text.count(u'\n')) + 1;
        writeFile(path, (text + QStringLiteral("#include \"%1\"\n").arg(QLatin1String(c.includes))).toUtf8());
        if (c.reportedClass)
            expected << QStringLiteral("client/%1:%2 includes %3 (%4)")
                            .arg(QLatin1String(c.file))
                            .arg(line)
                            .arg(QLatin1String(c.includes), QLatin1String(c.reportedClass));
    }
    expected.sort();
    EXPECT_EQ(viewIncludesOfDataModules(client), expected);
}

// The project's data modules include no window or dialog.
TEST(DataModuleViews, NoDataModuleIncludesAWindowOrDialog)
{
    const QString client = kzSourcePath(QStringLiteral("client"));
    ASSERT_TRUE(QFile::exists(client + QStringLiteral("/CMakeLists.txt"))) << qPrintable(client);
    EXPECT_EQ(viewIncludesOfDataModules(client), QStringList())
        << "open the dialog through kzModuleDialogs() and reach the window through an interface "
           "(docs/adding-a-module.md)";
}
