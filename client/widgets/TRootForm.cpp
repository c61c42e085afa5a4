/*
 * Turns Qt's show, activation, close and delete events into the Form handlers that derived windows
 * override. Four flags keep the phases apart: m_created lets construction finish once,
 * m_showPending marks the next show as an opening, m_closing keeps a close from running FormClose
 * twice, and m_destroyed does the same for FormDestroy. The close box and accept or reject take
 * different entries, closeEvent and done, but both pass through FormClose and FinishClose. Helpers
 * walk the child widgets to apply updates, copy limits and money formats through IKzFormControl.
 */
#include "client/widgets/TRootForm.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMetaProperty>
#include <QPlainTextEdit>
#include <QStatusBar>
#include <QTextEdit>
#include <QToolBar>

#include "client/core/DM_DataAccess.h"
#include "client/core/DM_Root.h"
#include "client/widgets/KzCommitBeforeClick.h"
#include "client/widgets/KzCopyGuard.h"
#include "client/widgets/KzFormHost.h"
#include "client/widgets/KzLookAndFeel.h"
#include "client/widgets/KzMoneyFormat.h"
#include "client/widgets/KzWindowTabStrip.h"
#include "common/types/KzError.h"

namespace {

// The kinds the batch update brackets besides IKzFormControl: bars, list and
// tree views, check boxes.
bool bracketedByKind(const QWidget *w)
{
    return qobject_cast<const QToolBar *>(w) || qobject_cast<const QMenuBar *>(w) || qobject_cast<const QStatusBar *>(w)
        || qobject_cast<const QAbstractItemView *>(w) || qobject_cast<const QCheckBox *>(w);
}

// Without the data-access module this throws instead of skipping the entry, so callers that log an
// opening or closing must expect a KzError.
void writeSystemLog(const QString &Logname, const QString &what)
{
    if (!DM_DataAccessForm)
        throw KzError(kzUiText(QStringLiteral("DM_RootForm_NoDataAccess")));
    DM_DataAccessForm->UpdateData(Logname, what, {}, QString());
}

} // namespace

TRootForm::TRootForm(QWidget *AOwner) : TRootForm(AOwner, fsNormal)
{
}

TRootForm::TRootForm(QWidget *AOwner, TFormStyle style) : QDialog(AOwner), m_style(style)
{
    kzInstallCommitBeforeClick(); // every window's buttons and keys: typed dates first
    setWindowFlags(Qt::Window);
    setWindowTitle(QStringLiteral("RootForm"));
    resize(788, 518);
    setFont(kzClientFont(kzFormHost().sysFontSize ? kzFormHost().sysFontSize() : 8));
    // Other forms keep a null Tab, which makes RepaintCaption and RemoveTab do nothing for them.
    // The tab itself is added later, by the first RepaintCaption.
    if (m_style == fsMDIChild)
        Tab = kzFormHost().tabStrip;

    EditCopy1 = new QAction(QStringLiteral("&Copy"), this);
    EditCopy1->setObjectName(QStringLiteral("EditCopy1"));
    EditCopy1->setShortcut(QKeySequence::Copy);
    // Editors copy on Ctrl+C themselves; the action's own shortcut is only
    // shown in menus, so that nested forms (module windows inside the main
    // window) do not claim the key twice.
    EditCopy1->setShortcutContext(Qt::WidgetShortcut);
    connect(EditCopy1, &QAction::triggered, this, &TRootForm::copyFocusedSelection);
    addAction(EditCopy1);
}

// A form deleted directly has not passed through runFormDestroy. A virtual FormDestroy call here
// could no longer reach a derived class, so the tab is removed directly.
TRootForm::~TRootForm()
{
    if (!m_destroyed)
        RemoveTab(this);
}

void TRootForm::InitData()
{
}
void TRootForm::ApplyRight()
{
}
void TRootForm::InitUI()
{
}
void TRootForm::StoreUI()
{
}
void TRootForm::RestoreUI()
{
}
void TRootForm::FindData()
{
}
void TRootForm::RefreshData()
{
}

// Every widget changed here is recorded in m_updating, so that Endupdate reverses exactly these
// changes. A bar, view or check box whose updates are already off is left out; otherwise Endupdate
// would switch on something that another caller, or a disabled parent, had switched off.
void TRootForm::Beginupdate()
{
    IsUpdateing = true;
    for (QWidget *w : findChildren<QWidget *>()) {
        if (auto *control = dynamic_cast<IKzFormControl *>(w)) {
            control->BeginUpdate();
            m_updating.append(w);
        } else if (bracketedByKind(w) && w->updatesEnabled()) {
            w->setUpdatesEnabled(false);
            m_updating.append(w);
        }
    }
}

void TRootForm::Endupdate()
{
    if (!IsUpdateing)
        return;
    // The list is emptied before the loop, so a nested Endupdate cannot close the same widgets
    // twice. The QPointers drop widgets deleted since Beginupdate.
    const QList<QPointer<QWidget>> widgets = std::exchange(m_updating, {});
    for (const QPointer<QWidget> &w : widgets) {
        if (!w)
            continue;
        if (auto *control = dynamic_cast<IKzFormControl *>(w.data()))
            control->EndUpdate();
        else
            w->setUpdatesEnabled(true); // repaints the widget once
    }
    IsUpdateing = false;
}

void TRootForm::SetUIStyle(int AKind)
{
    kzApplyLookAndFeel(this, AKind);
}

void TRootForm::FormCreate(QObject *)
{
    const KzFormHost &host = kzFormHost();
    kzApplyLookAndFeel(this, host.lookAndFeelKind ? host.lookAndFeelKind() : int(lfOffice11));
    applyMoneyFormats();
}

void TRootForm::FormActivate(QObject *)
{
    RepaintCaption();
}

void TRootForm::FormDestroy(QObject *Sender)
{
    RemoveTab(Sender);
}

void TRootForm::FormShow(QObject *)
{
    RestoreUI();
}

void TRootForm::FormClose(QObject *, TCloseAction &)
{
    StoreUI();
}

// There are three cases: a form without a tab gets one, the current tab is renamed if its title
// differs, and another tab is only selected. In the last case a changed title is written by a
// later call that finds the tab current.
void TRootForm::RepaintCaption()
{
    if (!Tab)
        return;
    const int index = Tab->indexOfWindow(this);
    if (index < 0) {
        Tab->addWindowTab(this, windowTitle());
    } else if (index == Tab->currentIndex()) {
        if (Tab->tabText(index) != windowTitle())
            Tab->setTabText(index, windowTitle());
    } else {
        Tab->selectTab(index);
    }
}

void TRootForm::RemoveTab(QObject *Sender)
{
    if (!Tab || Tab->count() == 0)
        return;
    Tab->removeWindowTab(qobject_cast<QWidget *>(Sender));
}

void TRootForm::SetSystemLogByOpen(const QString &Logname)
{
    writeSystemLog(Logname, QStringLiteral("open"));
}

void TRootForm::SetSystemLogByClose(const QString &Logname)
{
    writeSystemLog(Logname, QStringLiteral("close"));
}

// Only families and point size are copied; bold, italic and the other attributes of AFont stay as
// they are.
void TRootForm::SetFont(QFont &AFont) const
{
    AFont.setFamilies(font().families());
    AFont.setPointSize(font().pointSize());
}

void TRootForm::SetEnableColumns(QWidget *TableView, bool AEnabled)
{
    if (auto *control = dynamic_cast<IKzFormControl *>(TableView))
        control->SetColumnsReadOnly(AEnabled);
}

KzClientMessages::Answer TRootForm::QueryMessage(const QString &Msg)
{
    return KzClientMessages::ask(Msg, kzUiText(QStringLiteral("RootForm_QueryMessageCaption")));
}

void TRootForm::AfterConstruction()
{
    if (m_created)
        return;
    // Set before the hooks run: ShowOnCreation may show the form, and showEvent would otherwise
    // start AfterConstruction again.
    m_created = true;
    // Popup menus are windows of their own and do not inherit the form font.
    for (QMenu *menu : findChildren<QMenu *>()) {
        QFont f = menu->font();
        SetFont(f);
        menu->setFont(f);
    }
    // Comes before FormCreate and ShowOnCreation, so the restriction is in place when the form
    // first appears.
    applyCopyRestriction();
    FormCreate(this);
    ShowOnCreation();
}

void TRootForm::copyFocusedSelection()
{
    QWidget *focus = QApplication::focusWidget();
    // Focus in another window is ignored, so the action copies only from editors inside this form.
    if (!focus || !isAncestorOf(focus))
        return;
    if (auto *e = qobject_cast<QLineEdit *>(focus))
        e->copy();
    else if (auto *e = qobject_cast<QTextEdit *>(focus))
        e->copy();
    else if (auto *e = qobject_cast<QPlainTextEdit *>(focus))
        e->copy();
}

void TRootForm::applyCopyRestriction()
{
    if (!KzCopyGuard::active())
        return;
    // EditCopy1 stays in place for menus that show it, but triggering it no longer copies.
    disconnect(EditCopy1, &QAction::triggered, this, &TRootForm::copyFocusedSelection);
    for (QWidget *w : findChildren<QWidget *>()) {
        if (KzCopyGuard::isEditor(w))
            KzCopyGuard::install(w);
        if (auto *control = dynamic_cast<IKzFormControl *>(w))
            control->RestrictCopy();
        // The HTML editor frames carry their copy permission in FIsCanCopy.
        const int index = w->metaObject()->indexOfProperty("FIsCanCopy");
        if (index >= 0)
            w->metaObject()->property(index).write(w, false);
    }
}

void TRootForm::applyMoneyFormats()
{
    const KzFormHost &host = kzFormHost();
    const QString editFormat = host.currentEditFormat ? host.currentEditFormat() : QString();
    const QString displayFormat = host.currentDisplayFormat ? host.currentDisplayFormat() : QString();
    // Out of the formatter's range the formats are empty; editors still round
    // to the option's decimals.
    int decimals = KzMoneyFormat::formatDecimals(editFormat);
    // A negative count means that the edit format yields no decimals. If formatDecimals gives -1
    // and CurrencyDecimals gives 4, the controls receive 4 together with the unchanged format
    // strings.
    if (decimals < 0)
        decimals = KzMoneyFormat::CurrencyDecimals();
    for (QWidget *w : findChildren<QWidget *>()) {
        if (auto *control = dynamic_cast<IKzFormControl *>(w))
            control->ApplyMoneyFormat(decimals, editFormat, displayFormat);
    }
}

void TRootForm::runFormDestroy()
{
    if (m_destroyed)
        return;
    // Set first, so that neither a repeated delete event nor the destructor repeats the clean-up.
    m_destroyed = true;
    FormDestroy(this);
}

// Deletion is deferred because the close handlers calling this are still running on the form. The
// delete event later arrives in event(), which runs FormDestroy. With caHide nothing is left to
// do, as QDialog has already hidden the form.
void TRootForm::FinishClose(TCloseAction Action)
{
    if (Action == caFree)
        deleteLater();
}

bool TRootForm::event(QEvent *event)
{
    // deleteLater(): the whole object still exists, so the descendants'
    // FormDestroy runs.
    if (event->type() == QEvent::DeferredDelete)
        runFormDestroy();
    return QDialog::event(event);
}

void TRootForm::showEvent(QShowEvent *event)
{
    // Catches up for a form made without CreateForm, so FormCreate still precedes FormShow.
    if (!m_created)
        AfterConstruction();
    QDialog::showEvent(event);
    // Once per opening: the document area may show a child again while it
    // arranges it, which is no new opening.
    if (!event->spontaneous() && m_showPending) {
        // Cleared before the handler, so a show event caused by FormShow does not count as another
        // opening.
        m_showPending = false;
        FormShow(this);
    }
}

void TRootForm::closeEvent(QCloseEvent *event)
{
    TCloseAction action = DefaultCloseAction();
    // QDialog::closeEvent calls reject() on a visible dialog, which arrives in done(). The flag
    // tells done() that FormClose has already run.
    m_closing = true;
    FormClose(this, action);
    if (action == caNone) {
        m_closing = false;
        event->ignore();
        return;
    }
    // A form embedded in a sub-window minimises that parent; a top-level form minimises itself.
    // The close event is ignored in both cases, so the form stays open and FinishClose is not
    // reached.
    if (action == caMinimize) {
        m_closing = false;
        event->ignore();
        (parentWidget() && !isWindow() ? parentWidget() : this)->showMinimized();
        return;
    }
    QDialog::closeEvent(event);
    m_closing = false;
    // QDialog can still refuse the close; only an accepted one arms the next FormShow and carries
    // out the action.
    if (event->isAccepted()) {
        m_showPending = true;
        FinishClose(action);
    }
}

// For example, accept() arrives as done(1): FormClose runs first, then QDialog::done(1) hides the
// dialog and makes exec() return 1. If FormClose sets caNone, the dialog stays open and exec()
// keeps running.
void TRootForm::done(int r)
{
    if (m_closing) {
        QDialog::done(r);
        return;
    }
    // accept() and reject() close the form as a close would.
    TCloseAction action = DefaultCloseAction();
    m_closing = true;
    FormClose(this, action);
    m_closing = false;
    if (action == caNone)
        return;
    QDialog::done(r);
    m_showPending = true;
    FinishClose(action);
}

void TRootForm::changeEvent(QEvent *event)
{
    QDialog::changeEvent(event);
    // ActivationChange is sent on losing activation too, hence the isActiveWindow test. MDI
    // children are left out because TMDIForm calls FormActivate from the document area's
    // subWindowActivated signal.
    if (event->type() == QEvent::ActivationChange && m_style != fsMDIChild && isWindow() && isActiveWindow())
        FormActivate(this);
}

void TRootForm::keyPressEvent(QKeyEvent *event)
{
    // Only dialogs close on Esc and press their default button on Enter.
    if (IsDialog())
        QDialog::keyPressEvent(event);
    else
        QWidget::keyPressEvent(event);
}
