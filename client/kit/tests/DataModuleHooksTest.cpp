// A data module opens its dialogs, pickers and windows through the kit's
// seam (KzModuleDialogs), which a test answers for its scope. A static hook
// in a data module's header that stands in for a view (a setter of a dialog,
// editor or picker, or a static std::function named for one) would outlive
// the test that set it and let the module open a view the seam never sees.
// A stored callable member named for an edit dialog (...Dialog, Show...
// naming a view, edit...) is the window lending the module its dialog: the
// module then opens nothing without that window, and a test must reach
// into the module to stand in for it.

#include <gtest/gtest.h>

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>

#include "client/kit/tests/SourceTreeFiles.h"
#include "common/testsupport/BuildPaths.h"

namespace {

// A hook's name or type names a view: a word of it is one (a data module's
// own class, ...DMForm, is none).
bool namesAView(QString text)
{
    static const QRegularExpression dataModule(QStringLiteral(R"(\w+DMForm\b)"));
    static const QRegularExpression view(
        QStringLiteral("(?:^|_)(?:dialog|editor|picker|chooser|window|form|viewer)(?![a-z])"
                       "|(?:Dialog|Editor|Picker|Chooser|Window|Form|Viewer)(?![a-z])"));
    text.remove(dataModule);
    return view.match(text).hasMatch();
}

// A callable member's name says it opens an edit dialog: it ends in
// "Dialog" (a lookup's list aside, which stays the window's), or starts with
// "Show" and names a view, or starts with "edit" (the user edits something
// in a dialog).
bool namesAnEditDialog(const QString &name)
{
    static const QRegularExpression dialog(QStringLiteral(R"(^(?!Lookup)\w*Dialog$)"));
    static const QRegularExpression shows(QStringLiteral(R"(^[sS]how[A-Z])"));
    static const QRegularExpression edits(QStringLiteral(R"(^edit[A-Z])"));
    return dialog.match(name).hasMatch() || (shows.match(name).hasMatch() && namesAView(name))
        || edits.match(name).hasMatch();
}

int lineAt(const QString &text, qsizetype offset)
{
    return int(text.left(offset).count(u'\n')) + 1;
}

// "FILE:LINE NAME" for every static hook for a view in the header's text.
QStringList viewHooksIn(const QString &relative, const QString &text)
{
    // A setter: its name or its parameter names a view.
    static const QRegularExpression setter(QStringLiteral(R"(\bstatic\s+void\s+([sS]et\w*)\s*\(([^)]*)\))"));
    // A stored callable: std::function, or an alias of it the header declares.
    static const QRegularExpression alias(QStringLiteral(R"(\busing\s+(\w+)\s*=\s*std::function\b)"));
    QSet<QString> callables{QStringLiteral("std::function")};
    for (auto m = alias.globalMatch(text); m.hasNext();)
        callables.insert(m.next().captured(1));
    static const QRegularExpression member(
        QStringLiteral(R"(\bstatic\s+(?:inline\s+)?((?:std::)?\w+)\s*(<.*?>)?\s*(\w+)\s*[;={])"),
        QRegularExpression::DotMatchesEverythingOption);

    QStringList found;
    const auto report = [&](qsizetype offset, const QString &name) {
        found << QStringLiteral("%1:%2 %3").arg(relative).arg(lineAt(text, offset)).arg(name);
    };
    for (auto m = setter.globalMatch(text); m.hasNext();) {
        const QRegularExpressionMatch s = m.next();
        if (namesAView(s.captured(1)) || namesAView(s.captured(2)))
            report(s.capturedStart(), s.captured(1));
    }
    const auto isCallable = [&](const QRegularExpressionMatch &s) {
        return callables.contains(s.captured(1))
            && (s.captured(1) != QLatin1String("std::function") || !s.captured(2).isEmpty());
    };
    for (auto m = member.globalMatch(text); m.hasNext();) {
        const QRegularExpressionMatch s = m.next();
        if (isCallable(s) && (namesAView(s.captured(3)) || namesAView(s.captured(1))))
            report(s.capturedStart(), s.captured(3));
    }
    // A member (not static) starts its line with its type.
    static const QRegularExpression instanceMember(
        QStringLiteral(R"(^[ \t]*((?:std::)?\w+)\s*(<.*?>)?\s*(\w+)\s*[;={])"),
        QRegularExpression::DotMatchesEverythingOption | QRegularExpression::MultilineOption);
    for (auto m = instanceMember.globalMatch(text); m.hasNext();) {
        const QRegularExpressionMatch s = m.next();
        if (isCallable(s) && namesAnEditDialog(s.captured(3)))
            report(s.capturedStart(1), s.captured(3));
    }
    return found;
}

// The static view hooks of every data module header below `root` (files
// named ...DM.h; tests and benchmarks aside).
QStringList viewHooksOfDataModules(const QString &root)
{
    static const QRegularExpression skipped(QStringLiteral("/(tests|bench)/"));
    QStringList found;
    QDirIterator headers(root, {QStringLiteral("*DM.h")}, QDir::Files, QDirIterator::Subdirectories);
    while (headers.hasNext()) {
        const QString path = headers.next();
        const QString relative = QStringLiteral("client/") + path.mid(root.size() + 1);
        if (!skipped.match(relative).hasMatch())
            found << viewHooksIn(relative, textOf(path));
    }
    found.sort();
    return found;
}

} // namespace

// The rule on a small tree: static setters and stored callables named for a
// view are hooks, and so are callable members named for an edit dialog;
// other statics, questions, pickers, lookups, view-state sources, name
// constants and files that are no data module's header are not.
TEST(DataModuleHooks, AStaticHookForAViewInADataModuleHeaderIsReported)
{
    QTemporaryDir tree;
    ASSERT_TRUE(tree.isValid());
    const QString client = tree.path() + QStringLiteral("/client");
    writeFile(client + QStringLiteral("/alpha/AlphaDM.h"),
              "using EditorFn = std::function<bool(TAlphaDMForm &dm)>;\n"
              "using Lookup = std::function<QString(const QString &)>;\n");

    struct Case
    {
        const char *file;
        const char *line;
        const char *reported; // null: not reported
    };
    // clang-format off
    const Case cases[] = {
        {"alpha/AlphaDM.h",      "    static void setContactDialog(ContactDialog dialog);",                 "setContactDialog"},
        {"alpha/AlphaDM.h",      "    static void setEditor(EditorFn fn);",                                 "setEditor"},
        {"alpha/AlphaDM.h",      "    static void setUserPicker(UserPicker picker);",                       "setUserPicker"},
        {"alpha/AlphaDM.h",      "    static void setRecordFileChooser(RecordFileChooser chooser);",        "setRecordFileChooser"},
        {"alpha/AlphaDM.h",      "    static void setReminderWindow(ReminderWindowFn fn);",                 "setReminderWindow"},
        {"alpha/AlphaDM.h",      "    static void setHook(std::function<void(TAlphaEditForm &)> hook);",   "setHook"},
        {"alpha/AlphaDM.h",      "    static inline std::function<bool(TAlphaDMForm &)> accountDialog;",    "accountDialog"},
        {"alpha/AlphaDM.h",      "    static std::function<QStringList(const QStringList &lines,\n"
                                 "                                      const QStringList &reasons)> failListDialog;",
                                                                                                            "failListDialog"},
        {"alpha/AlphaDM.h",      "    static EditorFn s_hook;",                                             "s_hook"},
        {"alpha/deep/BetaDM.h",  "    static inline std::function<std::unique_ptr<X>()> picker = {};",     "picker"},
        {"alpha/AlphaDM.h",      "    static void SetViewer(Lookup lookup);",                               "SetViewer"},
        {"alpha/AlphaDM.h",      "    static void setMailSizeLimit(qint64 bytes);",                         nullptr},
        {"alpha/AlphaDM.h",      "    static void setOwner(TAlphaDMForm &dm, const QString &format);",      nullptr},
        {"alpha/AlphaDM.h",      "    static void SetParty(KzDataSet &dataSet, const QString &name);",      nullptr},
        {"alpha/AlphaDM.h",      "    static void setRecordPlayerMaker(RecordPlayerMaker maker);",          nullptr},
        {"alpha/AlphaDM.h",      "    static void setCaptionWriter(Lookup writer);",                        nullptr},
        {"alpha/AlphaDM.h",      "    static Lookup s_lookup;",                                             nullptr},
        {"alpha/AlphaDM.h",      "    static constexpr const char *EditDialog = \"TAlphaEditForm\";",       nullptr},
        {"alpha/AlphaDM.h",      "    static inline const QString kDialog = QStringLiteral(\"x\");",        nullptr},
        {"alpha/AlphaDM.h",      "    static TAlphaDMForm *instance();",                                    nullptr},
        {"alpha/AlphaDM.h",      "    void setEditDialog(std::function<void()> dialog);",                   nullptr},
        {"alpha/AlphaDM.h",      "    std::function<void(TAlphaDMForm &dm)> EditDialog;",                   "EditDialog"},
        {"alpha/AlphaDM.h",      "    std::function<void()> ShowGroupDialog;",                              "ShowGroupDialog"},
        {"alpha/AlphaDM.h",      "    std::function<void(const QString &userId)> ShowPasswordEditor = {};", "ShowPasswordEditor"},
        {"alpha/AlphaDM.h",      "    std::function<bool(QString &name)> editFolderName;",                  "editFolderName"},
        {"alpha/AlphaDM.h",      "    std::function<int(const QString &id)> shareFolderDialog;",            "shareFolderDialog"},
        {"alpha/AlphaDM.h",      "    EditorFn marketActiveDialog;",                                        "marketActiveDialog"},
        {"alpha/AlphaDM.h",      "    std::function<QStringList(const QStringList &lines,\n"
                                 "                              const QStringList &reasons)> FailListDialog;",
                                                                                                            "FailListDialog"},
        {"alpha/AlphaDM.h",      "    std::function<void(bool)> ShowStockPanel;",                           nullptr},
        {"alpha/AlphaDM.h",      "    std::function<void(KzField &field, const QString &list)> LookupDialog;", nullptr},
        {"alpha/AlphaDM.h",      "    std::function<QString()> pickImportFile;",                            nullptr},
        {"alpha/AlphaDM.h",      "    std::function<bool(const QString &question)> Ask;",                   nullptr},
        {"alpha/AlphaDM.h",      "    std::function<void()> RefreshTreeView;",                              nullptr},
        {"alpha/AlphaDM.h",      "    QPointer<TKzGrid> DetailGridView;",                                   nullptr},
        {"alpha/AlphaDM.h",      "    Lookup EditDialogName;",                                              nullptr},
        {"alpha/AlphaDM.h",      "    void showMarketActiveDialog();",                                      nullptr},
        {"alpha/AlphaDM.h",      "    QString editFolderName;",                                             nullptr},
        {"alpha/AlphaEdit.h",    "    std::function<void()> ShowUserDialog;",                               nullptr},
        {"alpha/AlphaEdit.h",    "    static void setEditDialog(std::function<void()> dialog);",            nullptr},
        {"alpha/AlphaDMNames.h", "    static void setEditDialog(std::function<void()> dialog);",            nullptr},
        {"alpha/tests/AlphaDM.h", "    static void setEditDialog(std::function<void()> dialog);",           nullptr},
    };
    // clang-format on
    QStringList expected;
    for (const Case &c : cases) {
        const QString path = client + u'/' + QLatin1String(c.file);
        const QString text = textOf(path);
        const int line = int(text.count(u'\n')) + 1;
        writeFile(path, (text + QString::fromUtf8(c.line) + u'\n').toUtf8());
        if (c.reported)
            expected << QStringLiteral("client/%1:%2 %3")
                            .arg(QLatin1String(c.file))
                            .arg(line)
                            .arg(QLatin1String(c.reported));
    }
    expected.sort();
    EXPECT_EQ(viewHooksOfDataModules(client), expected);
}

// The project's data module headers carry no static hook for a view.
TEST(DataModuleHooks, NoDataModuleHeaderHoldsAStaticHookForAView)
{
    const QString client = kzSourcePath(QStringLiteral("client"));
    ASSERT_TRUE(QFile::exists(client + QStringLiteral("/CMakeLists.txt"))) << qPrintable(client);
    EXPECT_EQ(viewHooksOfDataModules(client), QStringList())
        << "ask for the dialog through kzModuleDialogs(), and answer it in a test with KzDialogPlay or "
           "KzRequestPlay (docs/adding-a-module.md)";
}
