#pragma once

#include <QPointer>

#include "client/kit/KzDocumentListWindow.h"
#include "client/products/Product_RedressalManagerDM.h"

// The storage-transfer window (command 68): a filter bar, the transfers with
// the lines of the current one below, and the menus whose new, edit and
// delete items run the data module's actions; review and unreview act on
// the current transfer alone. The list window's base keeps the bar, the
// grids, the menus and the binding to the data module.
class TProduct_RedressalManagerForm
    : public KzDocumentListWindow<TProduct_RedressalManagerForm, TProduct_RedressalManagerDMForm>
{
    Q_OBJECT
public:
    static constexpr const char *LogName = "InsertLog_Redressal";

    explicit TProduct_RedressalManagerForm(QWidget *AOwner = nullptr);

    // The dates back to the chosen period, and the search again.
    void RefreshData() override;

    // The window's shape: its texts, columns and menus as data.
    static const KzDocumentListShape &shape();

    // The grids under the names the window's layouts and scripts know.
    QPointer<TKzGrid> &KzGrid1 = KzGrid12;                    // the transfers
    QPointer<TKzGrid> &KzGrid2 = KzDocumentListForm::KzGrid1; // the current transfer's lines

protected:
    // The review may ask the stock question: done only when it went through.
    bool reviewCurrent(bool review) override;
};
