/*
 * Runs KzBatchReview::run on an in-memory list of documents and checks which rows it processes,
 * what it asks, what outcomes it returns and when the progress window is visible. The fixture
 * builds a request whose two callbacks share state: Locate makes a row current, and RunCurrent
 * then acts on that row. Hooks for texts, questions and errors stand in for the user, so each test
 * sets its answer or its failing number first, runs the batch, and then reads the recorded lists.
 */
#include <QApplication>
#include <QHash>

#include <gtest/gtest.h>

#include "client/core/KzClientMessages.h"
#include "client/core/KzSilentAbort.h"
#include "client/core/KzUiText.h"
#include "client/kit/KzBatchReview.h"
#include "client/widgets/KzProgressPopup.h"
#include "client/widgets/tests/KzWidgetGrab.h"
#include "common/types/KzError.h"

namespace {

using Document = KzBatchReview::Document;
using Outcome = KzBatchReview::Outcome;

// The first %u takes the number of documents to process, the second the position of the running
// one, counted from 1.
const QString kQuestion = QStringLiteral("确实要审核该单据吗？");
const QString kHint = QStringLiteral("共需处理%u个单据，正在处理第%u个......");

// Searches the application's top-level widgets, because the tests hold no pointer to the popup
// that the batch opens. A popup that exists but is hidden does not count, so nullptr means that
// none is on screen.
KzProgressPopup *visibleProgress()
{
    for (QWidget *window : QApplication::topLevelWidgets())
        if (auto *popup = qobject_cast<KzProgressPopup *>(window); popup && popup->isVisible())
            return popup;
    return nullptr;
}

// A document window's list as the helper sees it: rows by id, a current
// row, and a review that flips the current row's flag unless the row's
// number is told to fail or to be declined. Questions and errors are
// recorded, never shown.
class KzBatchReviewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        kzSetUiTextSource([](const QString &key) {
            static const QHash<QString, QString> texts = {
                {QStringLiteral("TestForm_ReviewQuestion"), kQuestion},
                {QStringLiteral("TestForm_hint"), kHint},
            };
            // Other keys fall through to the default texts, so the kit's own wording still
            // resolves while the hook is installed.
            return texts.contains(key) ? texts.value(key) : kzDefaultUiText(key);
        });
        KzClientMessages::setQuestionHook([this](const QString &text, const QString &) {
            questions << text;
            return answer;
        });
        KzClientMessages::setErrorHook([this](const QString &text, const QString &) {
            errors << text;
            // Sampled while the message is being raised, since after the run the popup is gone
            // either way.
            progressAtError = visibleProgress() != nullptr;
        });
    }
    // The question and error hooks capture this fixture, which is destroyed after its test; left
    // installed, they would write into a dead object.
    void TearDown() override
    {
        KzClientMessages::setQuestionHook({});
        KzClientMessages::setErrorHook({});
        kzSetUiTextSource({});
    }

    // Loads the list and the selection from the same documents. They are separate copies, so a
    // test can remove or reorder rows afterwards while the request still holds the selection as it
    // was made. Calling it again resets the rows' flags but leaves the recorded lists as they are.
    KzBatchReview::Request request(const QList<Document> &selected, bool review = true)
    {
        rows = selected;
        KzBatchReview::Request r;
        r.Selected = selected;
        r.Review = review;
        r.QuestionKey = QStringLiteral("TestForm_ReviewQuestion");
        r.HintKey = QStringLiteral("TestForm_hint");
        r.Locate = [this](const QString &id) {
            // Recorded before the search, so ids that are no longer in the list show up too.
            located << id;
            for (const Document &row : rows)
                if (row.Id == id) {
                    current = id;
                    return true;
                }
            return false;
        };
        // Depends on Locate having made a listed row current. The id and the popup's text are
        // recorded before any throw or refusal, so failed and declined rows appear in run as well.
        r.RunCurrent = [this]() {
            Document *row = nullptr;
            for (Document &candidate : rows)
                if (candidate.Id == current)
                    row = &candidate;
            run << row->Id;
            const KzProgressPopup *popup = visibleProgress();
            hints << (popup ? popup->text() : QString());
            if (row->Number == failing)
                throw KzError(QStringLiteral("该单据已经被审核，不能重复审核！"));
            if (row->Number == silent)
                throw KzSilentAbort();
            if (row->Number == declined)
                return false;
            // Reached only when the row neither failed nor was declined, so those rows keep their
            // flag.
            row->Reviewed = !row->Reviewed;
            return true;
        };
        return r;
    }

    bool reviewed(const QString &id) const
    {
        for (const Document &row : rows)
            if (row.Id == id)
                return row.Reviewed;
        return false;
    }

    QList<Document> rows;
    QString current;
    QString failing;
    QString silent;
    QString declined;
    KzClientMessages::Answer answer = KzClientMessages::Yes;
    QStringList questions;
    QStringList errors;
    QStringList located;
    QStringList run;
    QStringList hints;
    // Starts true so that the check for false passes only if the error hook really ran with no
    // popup visible.
    bool progressAtError = true;
};

using Outcomes = QList<QPair<QString, Outcome>>;

TEST_F(KzBatchReviewTest, ASelectionWithNothingToDoAsksNothingAndRunsNothing)
{
    const auto result = KzBatchReview::run(request({{"A", "SO0001", true}, {"B", "SO0002", true}}, /*review=*/true));
    EXPECT_TRUE(questions.isEmpty());
    EXPECT_TRUE(run.isEmpty());
    EXPECT_TRUE(result.Outcomes.isEmpty());
    EXPECT_EQ(visibleProgress(), nullptr);

    // The opposite direction: an unreviewed row has no review to take back. The question list was
    // not cleared, so its check covers both runs.
    const auto back = KzBatchReview::run(request({{"A", "SO0001", false}}, /*review=*/false));
    EXPECT_TRUE(questions.isEmpty());
    EXPECT_TRUE(back.Outcomes.isEmpty());
}

TEST_F(KzBatchReviewTest, OnlyTheRowsInTheOtherStateRunAfterOneQuestionWithTheModulesProgressFormat)
{
    const QList<Document> selected = {
        {"A", "SO0001", false}, {"B", "SO0002", true}, {"C", "SO0003", false}, {"D", "SO0004", true}};
    const auto reviewing = KzBatchReview::run(request(selected, true));
    EXPECT_EQ(questions, QStringList{kQuestion});
    EXPECT_EQ(run, (QStringList{"A", "C"}));
    EXPECT_EQ(hints,
              (QStringList{QStringLiteral("共需处理2个单据，正在处理第1个......"),
                           QStringLiteral("共需处理2个单据，正在处理第2个......")}));
    EXPECT_EQ(reviewing.Outcomes, (Outcomes{{"A", Outcome::Done}, {"C", Outcome::Done}}));
    EXPECT_TRUE(reviewing.FailureMessage.isEmpty());
    EXPECT_EQ(visibleProgress(), nullptr);

    // Only run is cleared. The second request reloads the rows from the selection, so B and D
    // start out reviewed again.
    run.clear();
    const auto unreviewing = KzBatchReview::run(request(selected, false));
    EXPECT_EQ(run, (QStringList{"B", "D"}));
    EXPECT_EQ(unreviewing.Outcomes, (Outcomes{{"B", Outcome::Done}, {"D", Outcome::Done}}));
    EXPECT_FALSE(reviewed("B"));
    EXPECT_FALSE(reviewed("D"));
}

TEST_F(KzBatchReviewTest, AnAnswerOtherThanYesRunsNoDocument)
{
    answer = KzClientMessages::No;
    const auto result = KzBatchReview::run(request({{"A", "SO0001", false}, {"B", "SO0002", false}}));
    EXPECT_EQ(questions.size(), 1);
    EXPECT_TRUE(run.isEmpty());
    EXPECT_TRUE(located.isEmpty());
    // Declining still yields an outcome for each document that was due, unlike a selection with
    // nothing to do, whose outcome list is empty.
    EXPECT_EQ(result.Outcomes, (Outcomes{{"A", Outcome::NotRun}, {"B", Outcome::NotRun}}));
    EXPECT_EQ(visibleProgress(), nullptr);
}

TEST_F(KzBatchReviewTest, TheFirstFailureEndsTheBatchWithItsNumberAndKeepsTheDocumentsDoneBeforeIt)
{
    failing = QStringLiteral("SO0002");
    const auto result =
        KzBatchReview::run(request({{"A", "SO0001", false}, {"B", "SO0002", false}, {"C", "SO0003", false}}));
    EXPECT_EQ(run, (QStringList{"A", "B"}));
    EXPECT_EQ(result.Outcomes, (Outcomes{{"A", Outcome::Done}, {"B", Outcome::Failed}, {"C", Outcome::NotRun}}));
    EXPECT_TRUE(reviewed("A"));
    EXPECT_FALSE(reviewed("C"));
    // The error's own text follows a prefix naming the document's number, and the same string is
    // both shown and returned.
    const QString shown = QStringLiteral("单据SO0002处理失败：该单据已经被审核，不能重复审核！");
    EXPECT_EQ(result.FailureMessage, shown);
    EXPECT_EQ(errors, QStringList{shown});
    // The message never sits under the progress window.
    EXPECT_FALSE(progressAtError);
    EXPECT_EQ(visibleProgress(), nullptr);
}

// KzSilentAbort ends the batch just as an error does, with A failed and B not run, but leaves the
// message empty and raises no error.
TEST_F(KzBatchReviewTest, ASilentFailureEndsTheBatchWithoutASecondMessage)
{
    silent = QStringLiteral("SO0001");
    const auto result = KzBatchReview::run(request({{"A", "SO0001", false}, {"B", "SO0002", false}}));
    EXPECT_EQ(result.Outcomes, (Outcomes{{"A", Outcome::Failed}, {"B", Outcome::NotRun}}));
    EXPECT_TRUE(errors.isEmpty());
    EXPECT_TRUE(result.FailureMessage.isEmpty());
}

TEST_F(KzBatchReviewTest, ADeclinedOrVanishedDocumentIsPassedOverAndTheBatchGoesOn)
{
    declined = QStringLiteral("SO0001");
    auto r = request({{"A", "SO0001", false}, {"B", "SO0002", false}, {"C", "SO0003", false}});
    // B was deleted by another user and left the list.
    rows.removeAt(1);
    const auto result = KzBatchReview::run(r);
    EXPECT_EQ(located, (QStringList{"A", "B", "C"}));
    EXPECT_EQ(run, (QStringList{"A", "C"}));
    EXPECT_EQ(result.Outcomes, (Outcomes{{"A", Outcome::Declined}, {"B", Outcome::Missing}, {"C", Outcome::Done}}));
    EXPECT_TRUE(errors.isEmpty());
}

// Looking rows up by number would find A1 for both SO0007 entries, flipping it twice back to
// unreviewed and never touching B2.
TEST_F(KzBatchReviewTest, DocumentsSharingANumberAreEachFoundByTheirOwnId)
{
    // Two parties' orders carry the same number; the second is listed first.
    const QList<Document> selected = {{"B2", "SO0007", false}, {"A1", "SO0007", false}, {"C3", "SO0008", true}};
    auto r = request(selected);
    // Only the list changes order; the run still follows the selection, B2 before A1.
    std::swap(rows[0], rows[1]);
    const auto result = KzBatchReview::run(r);
    EXPECT_EQ(run, (QStringList{"B2", "A1"}));
    EXPECT_TRUE(reviewed("A1"));
    EXPECT_TRUE(reviewed("B2"));
    EXPECT_EQ(result.Outcomes, (Outcomes{{"B2", Outcome::Done}, {"A1", Outcome::Done}}));
}

TEST_F(KzBatchReviewTest, TheProgressWindowShowsTheCountsOverItsParent)
{
    QWidget window;
    window.resize(640, 400);
    window.show();
    auto r = request({{"A", "SO0001", false}, {"B", "SO0002", false}, {"C", "SO0003", false}});
    r.Parent = &window;
    // Copied before RunCurrent is replaced, so the wrapper calls the fixture's callback and not
    // itself.
    const auto review = r.RunCurrent;
    QImage picture;
    r.RunCurrent = [&, review] {
        if (current == QStringLiteral("B"))
            if (KzProgressPopup *popup = visibleProgress()) {
                EXPECT_EQ(popup->parentWidget(), &window);
                // Position counts the documents already finished, so it is 1 while the text
                // announces the second.
                EXPECT_EQ(popup->position(), 1);
                picture = kzGrabWidget(popup, QStringLiteral("KzBatchReviewProgress"));
            }
        return review();
    };
    KzBatchReview::run(r);
    // Also proves that the wrapper reached B with the popup visible; otherwise the expectations
    // inside it would have been skipped unnoticed.
    EXPECT_FALSE(picture.isNull());
    EXPECT_EQ(hints.value(1), QStringLiteral("共需处理3个单据，正在处理第2个......"));
}

} // namespace
