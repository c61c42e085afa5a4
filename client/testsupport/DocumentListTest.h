#pragma once

// What the list data modules' tests of every document kind share beyond the
// review tests' client: the cases of the list's protocol (the delete of its
// current document) asserted once here, each kind's suite naming its table,
// its list and its module's operations.

#include <functional>

#include "ReviewDocumentTest.h"
#include "common/dataset/KzDataSet.h"

// One kind's list as the shared cases drive it.
struct KzListedDocuments
{
    QString table;       // "Stockback": "<table>" and "<table>_Detail"
    QString idField;     // "Stockback_ID", in both tables
    QString reviewField; // "Stockback_Review"
    QString deleteQuestion;
    // A document listed as reviewed is asked about and then refused with
    // the message (true), or left without a word, not even the question
    // (false).
    bool refusesListedReviewed = false;
    KzDataSet *list = nullptr;
    // The module's list loaded anew and positioned on `id`.
    std::function<void(const QString &id)> listOn;
    // The module's delete of its current document, and the drop of a
    // document another module deleted.
    std::function<void()> deleteCurrent;
    std::function<void(const QString &id)> dropDeleted;
};

class KzDocumentListTest : public KzReviewDocumentTest
{
protected:
    // The delete of the current document, with D1 (two lines) and D2 (one
    // line) stored unreviewed: No leaves it; reviewed meanwhile, it is
    // refused with the stored flag listed and nothing deleted; listed as
    // reviewed, it stays (asked and refused, or not even asked, as the kind
    // says); unreviewed, it goes with its lines alone;
    // one another module deleted leaves the list unsaved.
    void expectDeleteProtocol(const KzListedDocuments &k, const QString &d1, const QString &d2)
    {
        const QString detail = k.table + QStringLiteral("_Detail");
        const auto count = [&](const QString &table, const QString &where = QString()) {
            return figure(QStringLiteral("select count(*) from ") + table
                          + (where.isEmpty() ? QString() : QStringLiteral(" where ") + where));
        };
        const auto of = [&](const QString &id) { return k.idField + QStringLiteral(" = '") + id + u'\''; };
        const auto listedIds = [&] { return listedIdsIn(*k.list, k.idField.toLatin1().constData()); };

        k.listOn(d1);
        messages.answer = KzClientMessages::No;
        k.deleteCurrent();
        EXPECT_EQ(messages.questions, QStringList{k.deleteQuestion});
        EXPECT_EQ(count(k.table), money("2"));

        messages.answer = KzClientMessages::Yes;
        exec(QStringLiteral("update %1 set %2 = 1 where %3").arg(k.table, k.reviewField, of(d1)));
        EXPECT_EQ(errorOf(k.deleteCurrent), QStringLiteral("该单据已被审核，不能编辑或删除！"));
        EXPECT_EQ(count(detail), money("3"));
        EXPECT_EQ(listedIn(*k.list, k.idField.toLatin1().constData(), d1, k.reviewField.toLatin1().constData()),
                  QStringLiteral("True"));
        EXPECT_EQ(k.list->ChangeCount(), 0);

        // Listed as reviewed.
        messages.questions.clear();
        k.list->Locate(k.idField, d1);
        EXPECT_EQ(errorOf(k.deleteCurrent),
                  k.refusesListedReviewed ? QStringLiteral("该单据已被审核，不能编辑或删除！") : QString());
        EXPECT_EQ(messages.questions, k.refusesListedReviewed ? QStringList{k.deleteQuestion} : QStringList());
        EXPECT_EQ(count(detail), money("3"));

        exec(QStringLiteral("update %1 set %2 = 0").arg(k.table, k.reviewField));
        k.listOn(d1);
        k.deleteCurrent();
        EXPECT_EQ(count(k.table, of(d1)), KzMoney());
        EXPECT_EQ(count(detail, of(d1)), KzMoney());
        EXPECT_EQ(count(detail, of(d2)), money("1"));
        EXPECT_EQ(listedIds(), QStringList{d2});
        EXPECT_EQ(k.list->ChangeCount(), 0);

        // Another module deleted D2 itself: the list drops it, nothing is
        // saved.
        k.dropDeleted(d2);
        EXPECT_EQ(listedIds(), QStringList());
        EXPECT_EQ(count(k.table), money("1"));
    }
};
