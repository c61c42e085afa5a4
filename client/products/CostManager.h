#pragma once

#include <QDate>
#include <QList>
#include <QPointer>

#include "client/widgets/KzFilterBar.h"
#include "client/widgets/TMDIForm.h"

class QLabel;
class QMenu;
class KzGridCommands;
class TCostManagerDMForm;
class TKzButton;
class TKzComboBox;
class TKzDateEdit;
class TKzEdit;
class TKzGrid;

// The purchase and sales summary (command 55): per product, the reviewed
// purchases, sales and returns of a period with their average prices, the
// stock, the balance of the period and the gross profit.
class TCostManagerForm : public TMDIForm
{
    Q_OBJECT
public:
    static constexpr const char *LogName = "InsertLog_CostManager";

    // The period box's items, in its order.
    enum Period { All, Today, Week, Month, Quarter, Year, PriorWeek, PriorMonth, PriorQuarter, PriorYear };
    static constexpr int PeriodCount = PriorYear + 1;
    // The days of a period counted from the date d; both invalid for All.
    static void PeriodRange(int index, const QDate &d, QDate &from, QDate &to);

    explicit TCostManagerForm(QWidget *AOwner = nullptr);

    TCostManagerDMForm *DM() const;

    void InitData() override;
    void InitUI() override;
    void ApplyRight() override;
    void StoreUI() override;
    void RestoreUI() override;
    void FormCreate(QObject *Sender) override;
    void FormShow(QObject *Sender) override;
    void FormDestroy(QObject *Sender) override;

    // The period box's choice sets the dates from the server's date.
    void Combo_PeriodChange();
    void Button_SearchClick();

    // The search bar, left to right.
    TKzComboBox *Combo_Period = nullptr;
    TKzDateEdit *Edit_From = nullptr;
    TKzDateEdit *Edit_To = nullptr;
    TKzEdit *Edit_ProductName = nullptr;
    TKzComboBox *Combo_Storage = nullptr;  // an empty first entry, then the warehouses
    TKzComboBox *Combo_Currency = nullptr; // only with several currencies
    TKzButton *Button_Search = nullptr;
    QPointer<TKzGrid> KzGrid1;
    QMenu *PopupMenu1 = nullptr;
    KzGridCommands *GridCommands = nullptr;

private:
    void buildSearchBar();
    void buildGrid();
    bool currencies() const;

    QPointer<TCostManagerDMForm> m_dm;
    KzFilterBar m_filter;
    QLabel *m_currencyLabel = nullptr;
};
