#pragma once

// The analysis window over the analysis fixture: opening it, showing a page
// as its navigation item does, and the texts a grid shows.

#include <QComboBox>
#include <QToolButton>

#include <memory>
#include <ostream>

#include "AnalyseFixture.h"
#include "client/faces/KzSearchServices.h"
#include "client/search/AnalyseForm.h"
#include "client/testsupport/QStringPrinter.h"
#include "client/widgets/KzControls.h"
#include "client/widgets/KzGrid.h"
#include "client/widgets/KzGridModel.h"
#include "client/widgets/KzNavBar.h"
#include "client/widgets/TRootForm.h"

class AnalyseWindowTest : public AnalyseClientTest
{
protected:
    void SetUp() override
    {
        AnalyseClientTest::SetUp();
        // the main window sets the chart controllers' captions at start
        kzChartControllerCaptions().ViewKind = QStringLiteral("柱状图\n饼状图\n折线图");
    }
    void TearDown() override
    {
        window.reset();
        AnalyseClientTest::TearDown();
    }

    TAnalyseForm &open(int screenWidth = 1280)
    {
        client->CXSCREEN = screenWidth;
        window.reset(CreateForm<TAnalyseForm>());
        window->resize(1280, 800);
        window->show();
        return *window;
    }
    // The navigation item of that name, clicked on its tab.
    void show(const char *item)
    {
        TAnalyseForm &w = *window;
        const QList<QPair<KzNavBar *, QWidget *>> bars{{w.dxNavBar1, w.Tab_Customer},
                                                       {w.dxNavBar2, w.Tab_Channel},
                                                       {w.dxNavBar3, w.Tab_Provide},
                                                       {w.dxNavBar4, w.Tab_Stock}};
        for (const auto &[bar, tab] : bars)
            if (QToolButton *b = bar->item(QString::fromLatin1(item))) {
                w.KzPageControl1->setCurrentWidget(tab);
                b->click();
                return;
            }
        ADD_FAILURE() << "no item " << item;
    }
    static void pick(QComboBox *box, const QString &text)
    {
        const int at = box->findText(text);
        ASSERT_GE(at, 0) << text.toStdString();
        box->setCurrentIndex(at);
    }
    // The rows of the grid as shown: the texts of the visible columns in
    // grid order joined by "|", sorted.
    static QStringList shown(TKzGrid *grid)
    {
        KzGridModel *model = grid->model();
        QStringList rows;
        for (int p = 0; p < model->filteredRowCount(); ++p) {
            QStringList cells;
            for (const QString &name : grid->columnOrder())
                if (grid->columnVisible(name))
                    cells << model->cellText(model->filteredDataRow(p), model->columnByName(name));
            rows << cells.join(QLatin1Char('|'));
        }
        std::sort(rows.begin(), rows.end());
        return rows;
    }
    static QStringList sorted(QStringList rows)
    {
        std::sort(rows.begin(), rows.end());
        return rows;
    }
    static QStringList captions(TKzGrid *grid)
    {
        QStringList out;
        for (const QString &name : grid->columnOrder())
            if (grid->columnVisible(name))
                out << grid->column(name)->caption;
        return out;
    }

    std::unique_ptr<TAnalyseForm> window;
};
