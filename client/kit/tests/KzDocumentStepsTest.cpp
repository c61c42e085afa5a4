/*
 * Drives the doc-* script steps through a small document window and its modal editor, and compares
 * the printed lines with what the window stored. StepRun feeds the lines one by one from the event
 * loop; a step finds widgets by the object names the fixture registers and triggers the window's
 * commands. doc-new leaves the editor's nested modal loop running, so the following steps run
 * inside it until the editor closes. Messages and questions reach the run through hooks shared by
 * the whole program, which is why StepRun sets them when made and clears them when destroyed.
 */
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QEventLoop>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include "client/core/KzClientMessages.h"
#include "client/core/KzDataSource.h"
#include "client/kit/KzDocumentSteps.h"
#include "client/kit/KzScriptSteps.h"
#include "client/widgets/KzGrid.h"
#include "client/widgets/tests/KzWidgetGrab.h"
#include "common/dataset/KzDataSet.h"

namespace {

// One stored document of the small document window below.
struct StoredDocument
{
    // Identifies the document when a command acts on the focused row; the keyword search looks at
    // number instead.
    QString id;
    QString number;
    QString party;
    QString warehouse;
    bool reviewed = false;
};

// The editor of the small window: party, warehouse, number and OK. OK
// refuses the party "无名" with a message, as an editor's check does.
class DocumentEditor : public QDialog
{
public:
    // The number box stays empty until OK has accepted the entries, so nextNumber is copied into
    // the click handler and used there.
    explicit DocumentEditor(QWidget *owner, const QString &nextNumber) : QDialog(owner)
    {
        setObjectName(QStringLiteral("TestDocEditForm"));
        auto *layout = new QVBoxLayout(this);
        party = new QLineEdit(this);
        party->setObjectName(QStringLiteral("PartyBox"));
        warehouse = new QComboBox(this);
        warehouse->setObjectName(QStringLiteral("StorageBox"));
        warehouse->addItems({QStringLiteral("总仓"), QStringLiteral("分仓")});
        number = new QLineEdit(this);
        number->setObjectName(QStringLiteral("NumberBox"));
        number->setReadOnly(true);
        auto *ok = new QPushButton(QStringLiteral("确定"), this);
        ok->setObjectName(QStringLiteral("OkButton"));
        for (QWidget *w : std::initializer_list<QWidget *>{party, warehouse, number, ok})
            layout->addWidget(w);
        connect(ok, &QPushButton::clicked, this, [this, nextNumber] {
            // The refusal returns before numbering and accept(), so the dialog stays open and its
            // modal run goes on; whoever clicked OK has to notice the message and close it.
            if (party->text() == QStringLiteral("无名")) {
                KzClientMessages::showError(QStringLiteral("客户名称不能为空,请先选择客户！"));
                return;
            }
            // Numbered at save, as automatic numbering does.
            number->setText(nextNumber);
            accept();
        });
    }
    QLineEdit *party = nullptr;
    QComboBox *warehouse = nullptr;
    QLineEdit *number = nullptr;
};

// A document window as the steps meet one: a list with a keyword search and
// the commands of its menu. The list learns of a new document only once the
// editor's modal run has returned, as a data module reloads after its
// editor. A review asks its question and, for the party "缺货客户", the
// stock question.
class DocumentWindow : public QWidget
{
public:
    DocumentWindow()
    {
        setObjectName(QStringLiteral("TestDocForm"));
        resize(600, 300);
        keyword = new QLineEdit(this);
        keyword->setObjectName(QStringLiteral("KeywordBox"));
        auto *search = new QPushButton(this);
        search->setObjectName(QStringLiteral("SearchButton"));
        // A changed keyword takes effect at the click, not while typing, so a search has to fill
        // the box first and then press the button.
        connect(search, &QPushButton::clicked, this, [this] { load(); });
        source.setDataSet(&listed);
        grid = new TKzGrid(this);
        grid->setObjectName(QStringLiteral("ListGrid"));
        grid->addColumn(QStringLiteral("Doc_No"), QStringLiteral("单号"));
        grid->addColumn(QStringLiteral("Doc_Review"), QStringLiteral("审核"), KzGridEditor::Check);
        grid->setDataSource(&source);
        command(QStringLiteral("NewDoc"), [this] { newDocument(); });
        // Asks up to two questions in turn, and No to either leaves the document as it was. The
        // stock question comes second and only for the one party name, so a Yes to the first does
        // not yet mean the review goes through.
        command(QStringLiteral("ReviewDoc"), [this] {
            if (KzClientMessages::ask(QStringLiteral("确实要审核该单据吗？"), QString()) != KzClientMessages::Yes)
                return;
            StoredDocument *doc = current();
            if (doc->party == QStringLiteral("缺货客户")
                && KzClientMessages::ask(QStringLiteral("库存不足，是否继续？"), QString()) != KzClientMessages::Yes)
                return;
            doc->reviewed = true;
            reloadKeepingCurrent();
        });
        command(QStringLiteral("UnReviewDoc"), [this] {
            if (KzClientMessages::ask(QStringLiteral("该单据确实要取消审核吗？"), QString()) == KzClientMessages::Yes) {
                current()->reviewed = false;
                reloadKeepingCurrent();
            }
        });
        command(QStringLiteral("DeleteDoc"), [this] {
            if (KzClientMessages::ask(QStringLiteral("确实要删除该单据吗？"), QString()) != KzClientMessages::Yes)
                return;
            // The id is copied out first because current() points into the store, whose elements
            // move while removeIf works.
            const QString id = current()->id;
            store.removeIf([&](const StoredDocument &d) { return d.id == id; });
            load();
        });
        load();
    }

    // Makes a command a child action whose object name equals its text; that name is what the
    // registered row refers to, so a step can find and trigger it without a menu.
    void command(const QString &name, std::function<void()> run)
    {
        auto *action = new QAction(name, this);
        action->setObjectName(name);
        connect(action, &QAction::triggered, this, std::move(run));
    }

    void newDocument()
    {
        // The number comes from the store's size before the editor opens, padded to four digits:
        // an empty store gives D0001, the number the tests search for.
        QPointer<DocumentEditor> editor =
            new DocumentEditor(this, QStringLiteral("D%1").arg(store.size() + 1, 4, 10, QLatin1Char('0')));
        editorShown = true;
        // exec() returns only when the dialog closes, and later steps run inside it meanwhile. The
        // QPointer becomes null if the editor is destroyed during that time, and deleting null
        // does nothing.
        const int result = editor->exec();
        // The boxes are read here, before the editor is deleted. A rejected editor stores nothing,
        // but the list is reloaded either way.
        if (result == QDialog::Accepted)
            store.append({QStringLiteral("ID-%1").arg(store.size() + 1), editor->number->text(), editor->party->text(),
                          editor->warehouse->currentText(), false});
        delete editor;
        load();
    }

    // Maps the grid's focused row to its stored document through Doc_ID, since a filtered list's
    // row numbers differ from positions in the store. Gives nullptr if no document matches; the
    // review, unreview and delete commands use the result at once and so need a focused row. The
    // pointer holds only until the store is changed by an append or a removal.
    StoredDocument *current()
    {
        const int at = grid->focusedDataRow();
        const QString id = listed.valueAt(at, listed.fieldIndex(QStringLiteral("Doc_ID"))).toString();
        for (StoredDocument &doc : store)
            if (doc.id == id)
                return &doc;
        return nullptr;
    }

    // Rebuilds the list from the store with the documents whose number contains the keyword. An
    // empty keyword is contained in every number and so lists them all. The values of a row must
    // follow the order of the fields.
    void load()
    {
        KzDataPacket packet;
        packet.fields = {{"Doc_ID", KzFieldType::String, 36},
                         {"Doc_No", KzFieldType::String, 20},
                         {"Doc_Review", KzFieldType::Boolean}};
        for (const StoredDocument &doc : store)
            if (doc.number.contains(keyword->text()))
                packet.rows.append({doc.id, doc.number, doc.reviewed});
        listed.setData(packet);
    }

    // Restores the focus by row number, which finds the same document because a review changes
    // neither the numbers nor their order; it relies on the keyword being the one of the last
    // load.
    void reloadKeepingCurrent()
    {
        const int at = grid->focusedDataRow();
        load();
        grid->focusDataRow(at);
    }

    QList<StoredDocument> store;
    KzDataSet listed;
    KzDataSource source;
    TKzGrid *grid = nullptr;
    QLineEdit *keyword = nullptr;
    // Stays true after the editor has closed, so a test can tell a refusal inside the editor from
    // one before it opened.
    bool editorShown = false;
};

// A scripted run in small: the steps of the lines one after another, each
// started from the event loop as the program's runner starts them, in the
// window the last command opened.
class StepRun : public KzScriptRun
{
public:
    explicit StepRun(QWidget *window) : m_window(window)
    {
        kzAddDocumentScriptSteps(m_steps);
        // Collects error texts in the list that messages() hands to the steps, which lets doc-save
        // report why the editor refused.
        KzClientMessages::setErrorHook([this](const QString &text, const QString &) { shown << text; });
        answerQuestionsYes(false);
    }
    // Both hooks capture this run and would outlive it, so they are emptied before it goes.
    ~StepRun() override
    {
        KzClientMessages::setErrorHook({});
        KzClientMessages::setQuestionHook({});
    }

    QStringList run(const QStringList &lines)
    {
        m_lines = lines;
        m_next = 0;
        // The first line starts from inside the loop, because a quit() before exec() would have no
        // effect.
        QTimer::singleShot(0, [this] { next(); });
        // Ends a run whose step never finishes, so the comparison fails instead of the test
        // hanging. With the loop as receiver, the timer dies with it after a quick run.
        QTimer::singleShot(10000, &m_loop, &QEventLoop::quit);
        m_loop.exec();
        return printed;
    }

    // Calls onPrinted before the next line is scheduled, so a test sees the window exactly as the
    // step left it. The timer lets the finished step's handler return before the next one starts.
    void finishStep(const QString &line) override
    {
        printed << line;
        onPrinted(line);
        QTimer::singleShot(0, [this] { next(); });
    }
    // Unlike a step that prints "failed:", this ends the run: moving m_next to the end keeps a
    // next() still waiting in the event loop from starting another line.
    void fail(const QString &why) override
    {
        printed << QStringLiteral("script: error ") + why;
        m_next = int(m_lines.size());
        m_loop.quit();
    }
    // There is no second try here; the reason meant for the last attempt is reported at once.
    void retryLater(const QString &whyAtLast) override { fail(whyAtLast); }
    bool waitForMainWindow() override { return true; }
    QWidget *findWindow(const QString &) const override { return nullptr; }
    QStringList &messages() override { return shown; }
    void answerQuestionsYes(bool yes) override
    {
        KzClientMessages::setQuestionHook([this, yes](const QString &text, const QString &) {
            questions << text;
            return yes ? KzClientMessages::Yes : KzClientMessages::No;
        });
    }
    void setActingInDialog(bool) override {}
    QWidget *lastOpenedWindow() const override { return m_window; }

    QStringList printed;
    QStringList shown;
    QStringList questions;
    std::function<void(const QString &)> onPrinted = [](const QString &) {};

private:
    // Gives the handler its arguments both split and as one text: "doc-new 客户甲 分仓" becomes the
    // words 客户甲 and 分仓, and the text "客户甲 分仓". The line must begin with a registered step name.
    // m_next moves on before the handler runs, so fail() can still set it to the end.
    void next()
    {
        if (m_next >= m_lines.size()) {
            m_loop.quit();
            return;
        }
        const QString line = m_lines.at(m_next++);
        const QStringList words = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        const KzScriptStep *step = m_steps.find(words.first());
        step->handler(*this, words.mid(1), line.mid(words.first().size()).trimmed());
    }

    QWidget *m_window;
    KzScriptSteps m_steps;
    QStringList m_lines;
    int m_next = 0;
    QEventLoop m_loop;
};

class KzDocumentStepsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Ties each role the steps know to an object name set in the constructors above; the two
        // must be changed together.
        KzDocumentWindowRow row;
        row.Window = QStringLiteral("TestDocForm");
        row.ListGrid = QStringLiteral("ListGrid");
        row.KeywordBox = QStringLiteral("KeywordBox");
        row.SearchButton = QStringLiteral("SearchButton");
        row.NewCommand = QStringLiteral("NewDoc");
        row.DeleteCommand = QStringLiteral("DeleteDoc");
        row.ReviewCommand = QStringLiteral("ReviewDoc");
        row.UnReviewCommand = QStringLiteral("UnReviewDoc");
        row.IdField = QStringLiteral("Doc_ID");
        row.ReviewField = QStringLiteral("Doc_Review");
        row.Editor = QStringLiteral("TestDocEditForm");
        row.PartyBox = QStringLiteral("PartyBox");
        row.WarehouseBox = QStringLiteral("StorageBox");
        // The small editor has no widgets named AddLine or MoneyBox; the one doc-line below runs
        // when no document is being entered.
        row.AddLine = QStringLiteral("AddLine");
        row.NumberBox = QStringLiteral("NumberBox");
        row.TotalBox = QStringLiteral("MoneyBox");
        row.OkButton = QStringLiteral("OkButton");
        kzDocumentWindows().add(row);
        window.show();
    }

    // Declared before the run, which keeps a pointer to it and is destroyed first.
    DocumentWindow window;
    StepRun run{&window};
};

TEST_F(KzDocumentStepsTest, ADocumentEnteredSavedFoundReviewedUnreviewedAndDeleted)
{
    // What the list holds when each line is printed.
    QList<int> storedAtPrint;
    // Entry i belongs to line i, so entry 1 is the count at the moment doc-save was printed.
    run.onPrinted = [&](const QString &) { storedAtPrint << int(window.store.size()); };
    const QStringList printed =
        run.run({"doc-new 客户甲 分仓", "doc-save", "doc-find D0001", "doc-review", "doc-unreview", "doc-delete"});
    EXPECT_EQ(printed,
              (QStringList{"script: doc-new ok", "script: doc-save ok D0001", "script: doc-find -> 1 rows",
                           "script: doc-review ok", "script: doc-unreview ok", "script: doc-delete ok"}));
    // The save is reported once the window listed the document, not while
    // the editor's modal run was still unwinding.
    EXPECT_EQ(storedAtPrint.value(1), 1);
    EXPECT_TRUE(window.store.isEmpty());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    // The review's question and each confirmation were answered Yes.
    EXPECT_EQ(run.questions, (QStringList{"该单据确实要取消审核吗？", "确实要删除该单据吗？"}));
}

TEST_F(KzDocumentStepsTest, TheEditorStaysOpenBetweenStepsWithWhatDocNewEntered)
{
    QString partySeen;
    QString warehouseSeen;
    run.onPrinted = [&](const QString &line) {
        if (line != QStringLiteral("script: doc-new ok"))
            return;
        // DocumentEditor has no Q_OBJECT, so qobject_cast cannot tell it apart. A failed assertion
        // leaves just this lambda; the texts then stay empty and the comparisons below fail.
        auto *editor = dynamic_cast<DocumentEditor *>(QApplication::activeModalWidget());
        ASSERT_NE(editor, nullptr);
        partySeen = editor->party->text();
        warehouseSeen = editor->warehouse->currentText();
    };
    run.run({"doc-new 客户乙 分仓", "doc-save"});
    EXPECT_EQ(partySeen, QStringLiteral("客户乙"));
    EXPECT_EQ(warehouseSeen, QStringLiteral("分仓"));
    ASSERT_EQ(window.store.size(), 1);
    EXPECT_EQ(window.store.first().warehouse, QStringLiteral("分仓"));
}

TEST_F(KzDocumentStepsTest, ARefusedSaveReportsTheMessageAndGivesTheDocumentUp)
{
    // The second doc-save shows that the refusal closed the editor and forgot the document. With
    // no warehouse given, doc-new leaves the box as it is.
    const QStringList printed = run.run({"doc-new 无名", "doc-save", "doc-save", "doc-find D"});
    EXPECT_EQ(printed,
              (QStringList{"script: doc-new ok", "script: doc-save failed: 客户名称不能为空,请先选择客户！",
                           "script: doc-save failed: no document is being entered", "script: doc-find -> 0 rows"}));
    EXPECT_TRUE(window.store.isEmpty());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST_F(KzDocumentStepsTest, AWarehouseTheEditorDoesNotOfferFailsDocNewAndClosesTheEditor)
{
    const QStringList printed = run.run({"doc-new 客户甲 三仓", "doc-line 商品 1 10"});
    EXPECT_EQ(printed,
              (QStringList{"script: doc-new failed: no warehouse 三仓",
                           "script: doc-line failed: no document is being entered"}));
    // The editor did open, so the refusal came from its offered warehouses, 总仓 and 分仓, and not
    // from a missing window.
    EXPECT_TRUE(window.editorShown);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_TRUE(window.store.isEmpty());
}

TEST_F(KzDocumentStepsTest, NoToTheStockQuestionDeclinesTheReviewAndYesReviews)
{
    const QStringList printed =
        run.run({"doc-new 缺货客户", "doc-save", "doc-find D0001", "doc-review no", "doc-review"});
    // mid(3) skips the lines of doc-new, doc-save and doc-find. The declined review must leave the
    // same document current for the second one.
    EXPECT_EQ(printed.mid(3), (QStringList{"script: doc-review declined", "script: doc-review ok"}));
    ASSERT_EQ(window.store.size(), 1);
    EXPECT_TRUE(window.store.first().reviewed);
}

TEST_F(KzDocumentStepsTest, AStepWithoutACurrentDocumentSaysSo)
{
    // The store is empty, so no row can be focused. Each step reports its failure as an ordinary
    // result and the run goes on to the next line.
    const QStringList printed = run.run({"doc-find X", "doc-review", "doc-unreview", "doc-delete"});
    EXPECT_EQ(printed,
              (QStringList{"script: doc-find -> 0 rows", "script: doc-review failed: no current document",
                           "script: doc-unreview failed: no current document",
                           "script: doc-delete failed: no current document"}));
}

TEST_F(KzDocumentStepsTest, WithoutADocumentWindowTheRunFails)
{
    // With no last opened window the step ends the run through fail(), hence "script: error"
    // instead of "failed:". This second run takes over the hooks of the fixture's run.
    StepRun elsewhere(nullptr);
    const QStringList printed = elsewhere.run({"doc-find D0001"});
    EXPECT_EQ(printed, QStringList{"script: error doc-find: no document window is open"});
}

} // namespace
