#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

#include "client/kit/KzModuleCommands.h"
#include "client/widgets/KzControls.h"
#include "client/widgets/TSetForm.h"
#include "common/dataset/KzDataSet.h"

class KzDataSource;
class QAction;
class QMenu;
class QTimer;
class TKzGrid;
class TSetReportForm;

// The report-template manager: the report types on the left, the templates
// of the chosen type on the right, and a menu to add, rename, delete,
// design, restore and export templates. Every change is written at once;
// the buttons only close the window.
class TReportManagerForm : public TSetForm
{
    Q_OBJECT
public:
    explicit TReportManagerForm(QWidget *AOwner = nullptr);

    void InitUI() override;
    void InitData() override;
    void FormCreate(QObject *Sender) override;
    void FormDestroy(QObject *Sender) override;
    void FormShow(QObject *Sender) override;

    void Timer1Timer();
    void Menu_AddReportClick();
    void Menu_EditReportClick();
    void Menu_DeleteReportClick();
    void Menu_DesignClick();
    void Menu_RestoreClick();
    void Menu_SaveAsClick();

    // The caption a type name shows under (its own name when it has none).
    static QString TypeCaption(const QString &typeName);
    // The state of the menu's items for the selected type and template.
    void UpdateMenu();

    KzDataSet ReportTypeDataSet;
    KzDataSet ReportDataSet;
    KzDataSource *ReportTypeDataSource = nullptr;
    KzDataSource *ReportDataSource = nullptr;
    TKzLabel *lb_ReportType = nullptr;
    TKzGrid *KzGrid1 = nullptr;
    TKzGrid *KzGrid2 = nullptr;
    QMenu *dxBarPopupMenu1 = nullptr;
    QAction *Menu_AddReport = nullptr;
    QAction *Menu_EditReport = nullptr;
    QAction *Menu_DeleteReport = nullptr;
    QAction *Menu_Design = nullptr;
    QAction *Menu_Restore = nullptr;
    QAction *Menu_SaveAs = nullptr;
    // The template list's commands (the actions above are its rows).
    KzModuleCommands m_commands;
    TKzButton *Button_OK = nullptr;
    TKzButton *Button_Cancel = nullptr;
    QTimer *Timer1 = nullptr;

    // Tests and scripted runs: what the name dialog does instead of showing
    // itself (fill its boxes, press a button), and the file chosen for save
    // as (empty: cancelled) instead of the file dialog.
    std::function<void(TSetReportForm &)> OnSetReportDialog;
    std::function<QString()> ChooseSaveFile;

private:
    void createGrids();
    void createMenu();
    void requireRight() const;
    bool hasTemplate() const;
    QString selectedTypeId() const;
    int showSetReport(TSetReportForm &dialog);
    // Posts the pending change of the selected template and saves it; with a
    // name, in one unit under the name's lock, refused when another template
    // of the type took it meanwhile. A failed save cancels the change.
    void saveReport(const QString &checkedName = QString());
};
