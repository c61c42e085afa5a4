#include <QCheckBox>
#include <QFile>
#include <QLabel>

#include <memory>

#include "EveryModuleRights.h"
#include "client/admin/Right.h"
#include "client/admin/RightClasses.h"
#include "client/admin/tests/AdminFixture.h"
#include "client/core/KzUiText.h"
#include "common/testsupport/BuildPaths.h"

namespace {

// The matrix as the window showed it before each module brought its own
// rows: per box "page, panel, panel title, box, cell tag, caption key".
QStringList expectedMatrix()
{
    QFile file(kzSourcePath(QStringLiteral("client/admin/tests/with-every-module/data/right-matrix.tsv")));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

QStringList matrixOf(const KzRightVocabulary &vocabulary)
{
    QStringList lines;
    for (int page = 0; page < KzRightPage::Count; ++page)
        for (const KzRightPanel &panel : vocabulary.panels(page))
            for (int index : panel.boxes) {
                const KzRightBox &box = vocabulary.boxes().at(index);
                lines << QStringLiteral("%1\t%2\t%3\t%4\t%5\t%6")
                             .arg(page)
                             .arg(panel.index)
                             .arg(panel.titleKey, box.name)
                             .arg(box.tag)
                             .arg(box.captionKey);
            }
    return lines;
}

// Line by line, so that a failure names the first box out of place.
void expectSameLines(const QStringList &actual, const QStringList &expected)
{
    for (qsizetype i = 0; i < std::min(actual.size(), expected.size()); ++i)
        if (actual.at(i) != expected.at(i)) {
            ADD_FAILURE() << "line " << i + 1 << ": " << actual.at(i).toStdString() << " instead of "
                          << expected.at(i).toStdString();
            return;
        }
    EXPECT_EQ(actual.size(), expected.size());
}

TEST(RightMatrix, EveryModulesRowsMakeTheMatrixOfBeforeInEitherOrder)
{
    const QStringList expected = expectedMatrix();
    ASSERT_EQ(expected.size(), 415);
    for (const bool reversed : {false, true}) {
        SCOPED_TRACE(reversed ? "modules in reverse" : "modules in the program's order");
        KzRightRows rows;
        KzEveryModuleRights::addTo(rows, reversed);
        expectSameLines(matrixOf(KzRightVocabulary(rows)), expected);
    }
}

// The window over every module's rows, on each kind of database: the pages,
// panels and boxes of before, as the user sees them.
class RightMatrixWindowTest : public AdminClientTest
{
protected:
    void TearDown() override
    {
        window.reset();
        AdminClientTest::TearDown();
    }
    const KzEveryModuleRights rights{true};
    std::unique_ptr<TRightForm> window;
};

TEST_P(RightMatrixWindowTest, ThePagesShowEveryPanelAndBoxInTheOrderOfBefore)
{
    window.reset(CreateForm<TRightForm>());
    window->resize(1280, 800);
    QStringList shown;
    for (int page = 0; page < KzRightPage::Count; ++page) {
        const QList<QWidget *> panels = window->Panels(page);
        for (qsizetype p = 0; p < panels.size(); ++p) {
            QWidget *panel = panels.at(p);
            EXPECT_FALSE(panel->isHidden()) << panel->objectName().toStdString();
            EXPECT_EQ(panel->objectName(), QStringLiteral("Panel%1_%2").arg(page + 1).arg(p + 1));
            const QString titleKey = panel->property("titleKey").toString();
            auto *title = panel->findChild<QLabel *>(panel->objectName() + QStringLiteral("_Title"));
            ASSERT_NE(title, nullptr);
            EXPECT_EQ(title->text(), kzUiText(titleKey));
            for (QCheckBox *box : panel->findChildren<QCheckBox *>(Qt::FindDirectChildrenOnly)) {
                const int tag = box->property("Tag").toInt();
                // A class that needs an application server (instant messages)
                // keeps its cell but shows only on the server roads.
                const KzRightBox *info = KzRightVocabulary::get().box(box->objectName());
                ASSERT_NE(info, nullptr) << box->objectName().toStdString();
                if (info->serverRoadsOnly && !roadIsNetwork(GetParam())) {
                    EXPECT_TRUE(box->isHidden()) << box->objectName().toStdString();
                } else if (tag >= 0) {
                    // A box that shows stands in the cell of its tag.
                    EXPECT_FALSE(box->isHidden()) << box->objectName().toStdString();
                    EXPECT_EQ(box->geometry(), QRect(20 + 110 * (tag % 6), 25 + 21 * (tag / 6), 110, 21))
                        << box->objectName().toStdString();
                } else {
                    EXPECT_TRUE(box->isHidden()) << box->objectName().toStdString();
                }
                shown << QStringLiteral("%1\t%2\t%3\t%4\t%5\t%6")
                             .arg(page)
                             .arg(p)
                             .arg(titleKey, box->objectName())
                             .arg(tag)
                             .arg(box->text());
            }
        }
    }
    // The captions the user reads: each expected key's text.
    QStringList expected;
    for (const QString &line : expectedMatrix()) {
        QStringList fields = line.split(QLatin1Char('\t'));
        fields.last() = kzUiText(fields.last());
        expected << fields.join(QLatin1Char('\t'));
    }
    expectSameLines(shown, expected);

    // The pictures at the size of a 1280 x 800 screen, once the window has
    // taken in what its creation queued.
    QCoreApplication::processEvents();
    window->PageControl1->setCurrentIndex(1);
    for (int page = 0; page < KzRightPage::Count; ++page) {
        window->ShowPageOf(window->Panels(page).first()->findChild<QCheckBox *>()->objectName());
        window->resize(1280, 800);
        keepPicture(*window,
                    QStringLiteral("RightMatrix_Page%1_%2.png")
                        .arg(page)
                        .arg(QString::fromStdString(testRoadName({GetParam(), 0}))));
    }
}

INSTANTIATE_TEST_SUITE_P(Roads, RightMatrixWindowTest,
                         ::testing::Values(TestRoad::LocalSqlite, TestRoad::LocalPostgres, TestRoad::TcpPostgres),
                         testRoadName);

} // namespace
