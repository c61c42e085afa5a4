#pragma once

#include <QPointer>
#include <QString>

#include "client/widgets/TMDIForm.h"

class TSalesManagerDMForm;

// The sale-order window (command 36): a filter bar, the order list with the
// lines of the current order below, and the menu from which orders are made,
// copied, edited, deleted, reviewed in batches and unreviewed, and the
// related records reached.
class TSalesManagerForm : public TMDIForm
{
    Q_OBJECT
public:
    static constexpr const char *LogName = "InsertLog_Sales";

    explicit TSalesManagerForm(QWidget *AOwner = nullptr);

    TSalesManagerDMForm *DM() const;

private:
    QPointer<TSalesManagerDMForm> m_dm;
};
