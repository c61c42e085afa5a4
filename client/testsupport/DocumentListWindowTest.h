#pragma once

// What the document list windows' tests of every kind share: the cases of
// the list window's protocol asserted once here, each kind's suite naming
// its documents and how it selects them. Header-only: the module's tests
// link the kit already.

#include <gtest/gtest.h>

#include <QString>
#include <QStringList>

#include <functional>
#include <initializer_list>

#include "ClientTestSupport.h"
#include "client/core/KzUiText.h"
#include "client/kit/KzDocumentListForm.h"

// A document list window's batch review and unreview over the selected
// documents, as every kind runs them, over the stored documents named OPEN
// and B (unreviewed, listed), DONE (reviewed, listed) and OLD (unreviewed,
// listed once the list shows every date): the review of OPEN, DONE and B
// asks once and runs for OPEN and B alone, OLD left as it was; the unreview
// of OPEN and OLD (every date listed) asks once and runs for OPEN alone;
// the unreview of OLD alone asks nothing and runs nothing. `id` gives a
// name's key, `select` selects the named documents in the list, `listAll`
// lists every date's documents, `storedReviewed` reads the stored flag.
struct KzBatchListCase
{
    KzDocumentListForm *window = nullptr;
    MessageRecorder *messages = nullptr;
    QString formKey;
    std::function<QString(const char *name)> id;
    std::function<void(std::initializer_list<const char *> names)> select;
    std::function<void()> listAll;
    std::function<bool(const char *name)> storedReviewed;
};

inline void kzExpectBatchReviewProtocol(const KzBatchListCase &c)
{
    MessageRecorder &messages = *c.messages;
    const auto ran = [&c] {
        QStringList run;
        for (const auto &outcome : c.window->LastBatch().Outcomes)
            run << outcome.first;
        run.sort();
        return run;
    };
    messages.answer = KzClientMessages::Yes;
    messages.questions.clear();
    c.select({"OPEN", "DONE", "B"});
    c.window->MenuReviewClick();
    EXPECT_EQ(messages.questions, QStringList{kzUiText(c.formKey + QStringLiteral("_ReviewQuestion"))});
    EXPECT_TRUE(messages.errors.isEmpty()) << messages.errors.join(u'\n').toStdString();
    for (const char *name : {"OPEN", "B", "DONE"})
        EXPECT_TRUE(c.storedReviewed(name)) << name;
    EXPECT_FALSE(c.storedReviewed("OLD"));
    EXPECT_EQ(ran(), (QStringList{c.id("B"), c.id("OPEN")}));

    // Unreview of a mixed selection: only the reviewed ones.
    messages.questions.clear();
    c.listAll();
    c.select({"OPEN", "OLD"});
    c.window->MenuUnReviewClick();
    EXPECT_EQ(messages.questions, QStringList{kzUiText(c.formKey + QStringLiteral("_UnReviewQuestion"))});
    EXPECT_FALSE(c.storedReviewed("OPEN"));
    EXPECT_FALSE(c.storedReviewed("OLD"));
    EXPECT_TRUE(c.storedReviewed("B"));
    EXPECT_EQ(ran(), QStringList{c.id("OPEN")});

    // Nothing in the wanted state: no question, nothing runs.
    messages.questions.clear();
    c.select({"OLD"});
    c.window->MenuUnReviewClick();
    EXPECT_TRUE(messages.questions.isEmpty());
    EXPECT_TRUE(c.window->LastBatch().Outcomes.isEmpty());
}
