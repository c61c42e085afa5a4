// The seam a data module opens its dialogs through: made by the registered
// maker, prepared, run (modally or by a play), read and freed; a test's play
// holds for its scope only.
#include <QApplication>
#include <QPointer>
#include <QStringList>
#include <QTimer>

#include <gtest/gtest.h>

#include "client/core/KzUiText.h"
#include "client/kit/KzModuleDialogs.h"
#include "client/widgets/TSetForm.h"
#include "common/types/KzError.h"

// A data module in small: it hands its dialog the text to show.
class TSeamNotesDMForm : public QObject
{
    Q_OBJECT
public:
    QString title = QStringLiteral("旧标题");
};

// A dialog that knows its data module, the way edit dialogs do.
class TSeamNoteEditForm : public TSetForm
{
    Q_OBJECT
public:
    explicit TSeamNoteEditForm(TSeamNotesDMForm *dm, QWidget *owner = nullptr) : TSetForm(owner), DM(dm) {}
    TSeamNotesDMForm *DM;
};

// A dialog made from its owner alone.
class TSeamPlainForm : public TSetForm
{
    Q_OBJECT
public:
    using TSetForm::TSetForm;
};

namespace {

const QString kEdit = QStringLiteral("TSeamNoteEditForm");
const QString kPlain = QStringLiteral("TSeamPlainForm");

TEST(KzModuleDialogs, MakesPreparesPlaysReadsAndFreesTheDialogInThatOrder)
{
    KzModuleDialogs dialogs;
    dialogs.dialog<TSeamNoteEditForm, TSeamNotesDMForm>();
    TSeamNotesDMForm dm;
    QStringList order;
    QPointer<QDialog> made;
    dialogs.setPlay(kEdit, [&](QDialog &dialog) {
        order << QStringLiteral("play");
        // The dialog was made for the data module that asked.
        EXPECT_EQ(static_cast<TSeamNoteEditForm &>(dialog).DM, &dm);
        dialog.accept();
    });
    const int result = dialogs.run(
        kEdit, &dm, nullptr,
        [&](QDialog &dialog) {
            made = &dialog;
            order << QStringLiteral("prepare");
        },
        [&](QDialog &) { order << QStringLiteral("finish"); });
    EXPECT_EQ(result, QDialog::Accepted);
    EXPECT_EQ(order, QStringList({"prepare", "play", "finish"}));
    EXPECT_TRUE(made.isNull()) << "the dialog is freed after it ran";
}

TEST(KzModuleDialogs, WithoutAPlayTheDialogRunsModally)
{
    KzModuleDialogs dialogs;
    dialogs.dialog<TSeamPlainForm>();
    QWidget owner;
    QTimer::singleShot(0, &owner, [] {
        if (auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget()))
            dialog->reject();
    });
    QPointer<QDialog> made;
    EXPECT_EQ(dialogs.run(kPlain, &owner, [&](QDialog &dialog) { made = &dialog; }), QDialog::Rejected);
    EXPECT_TRUE(made.isNull());
}

// A failure anywhere passes on and leaves no dialog behind; a class nobody
// registered fails with the system's message naming it.
TEST(KzModuleDialogs, AFailurePassesOnAndFreesTheDialogAndAnUnknownClassIsNamed)
{
    KzModuleDialogs dialogs;
    dialogs.dialog<TSeamPlainForm>();
    QWidget owner;
    QPointer<QDialog> made;
    const auto keep = [&](QDialog &dialog) { made = &dialog; };
    const auto fail = [](QDialog &) { throw KzError(QStringLiteral("保存失败")); };
    dialogs.setPlay(kPlain, keep);
    EXPECT_THROW(dialogs.run(kPlain, &owner, fail), KzError);
    dialogs.setPlay(kPlain, fail);
    EXPECT_THROW(dialogs.run(kPlain, &owner, keep), KzError);
    EXPECT_TRUE(made.isNull());
    EXPECT_TRUE(owner.findChildren<QDialog *>().isEmpty());

    try {
        dialogs.run(QStringLiteral("TNoSuchForm"));
        FAIL() << "an unknown dialog ran";
    } catch (const KzError &error) {
        EXPECT_EQ(error.message(),
                  kzUiText("KzClient_UnknownDialog").replace(QLatin1String("%s"), QLatin1String("TNoSuchForm")));
    }
}

// A play makes the dialog where no module registered it, holds for its
// scope, and gives back the play that was in place before.
TEST(KzDialogPlay, ActsForItsScopeAndGivesBackThePlayBefore)
{
    TSeamNotesDMForm dm;
    QStringList seen;
    {
        KzDialogPlay<TSeamNoteEditForm, TSeamNotesDMForm> outer(
            [&](TSeamNoteEditForm &dialog) { seen << QStringLiteral("outer ") + dialog.DM->title; });
        kzModuleDialogs().run(kEdit, &dm);
        {
            KzDialogPlay<TSeamNoteEditForm, TSeamNotesDMForm> inner(
                [&](TSeamNoteEditForm &) { seen << QStringLiteral("inner"); });
            kzModuleDialogs().run(kEdit, &dm);
        }
        kzModuleDialogs().run(kEdit, &dm);
    }
    EXPECT_EQ(seen, QStringList({"outer 旧标题", "inner", "outer 旧标题"}));
    EXPECT_FALSE(kzModuleDialogs().play(kEdit)) << "after the last scope the dialog runs modally again";
}

// What a data module hands a dialog beyond itself: the rows and their kind.
struct SeamRowEditing
{
    QStringList &rows;
    QString kind;
};

// A request is answered by what the registration said, or by a test's play
// for its scope; one nobody answers fails as an unknown dialog.
TEST(KzModuleDialogs, ARequestIsAnsweredByItsRegistrationOrByAPlayForItsScope)
{
    KzModuleDialogs &dialogs = kzModuleDialogs();
    QStringList rows;
    SeamRowEditing editing{rows, QStringLiteral("客户")};
    EXPECT_THROW(dialogs.ask(editing), KzError);

    dialogs.answer<SeamRowEditing>([](SeamRowEditing &request) { request.rows << "dialog " + request.kind; });
    dialogs.ask(editing);
    {
        KzRequestPlay<SeamRowEditing> play([](SeamRowEditing &request) { request.rows << "play " + request.kind; });
        dialogs.ask(editing);
    }
    dialogs.ask(editing);
    EXPECT_EQ(rows, QStringList({"dialog 客户", "play 客户", "dialog 客户"}));
    dialogs.answer<SeamRowEditing>({});
}

} // namespace

#include "KzModuleDialogsTest.moc"
