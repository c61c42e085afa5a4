/*
 * Shows a list of matching names below a text box while the user types, and puts the chosen name
 * into the field the box is bound to. Typing restarts a short timer, and the query runs when it
 * expires. Enter or a double click takes the current row. At most one popup is current at a time,
 * held in s_instance, and CloseSelf retires it. A property on the box records whether the popup is
 * showing.
 */
#include "client/widgets/FastLookup.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTimer>
#include <QVBoxLayout>

#include "client/core/DM_Client.h"
#include "client/core/DM_DataAccess.h"
#include "client/core/KzDataSource.h"
#include "client/core/KzUiText.h"
#include "client/widgets/KzCommand.h"
#include "client/widgets/KzControls.h"
#include "client/widgets/KzGrid.h"
#include "common/dataset/KzField.h"

namespace {

struct TypeInfo
{
    const char *fieldName;
    const char *queryName;
};

// Customers take the return after the switch, which also catches a value outside the cases.
TypeInfo typeInfo(TFastLookupType type)
{
    switch (type) {
    case fltChannel: return {"Channel_Name", "Select_Channel_GetChannelList"};
    case fltProvide: return {"Provide_Name", "Select_Provide_GetProvideList"};
    case fltCustomer: break;
    }
    return {"Cust_Name", "Select_ContactDM_GetCustList"};
}

// The column's caption by the type.
QString captionOf(TFastLookupType type)
{
    switch (type) {
    case fltChannel: return kzUiText(QStringLiteral("ChannelManagerForm_Channel_Name"));
    case fltProvide: return kzUiText(QStringLiteral("ProvideManagerForm_Provide_Name"));
    case fltCustomer: break;
    }
    return kzUiText(QStringLiteral("CustomerForm_Cust_Name"));
}

constexpr int kGapBelowBox = 50;
constexpr int kPopupWidth = 260;
constexpr int kPopupHeight = 220;

} // namespace

// Null when no popup is current. CloseSelf clears it before the old popup is really deleted, so a
// new one can be opened in between.
TFastLookupForm *TFastLookupForm::s_instance = nullptr;
// Name of the dynamic property set on the box by Popup and removed by RestoreHandlers.
const char *const TFastLookupForm::OpenMark = "kzFastLookupOpen";

// Works on `box` without further checks; SetType has already turned away a null one.
TFastLookupForm::TFastLookupForm(QLineEdit *box, TFastLookupType type) : TSetForm(box ? box->window() : nullptr)
{
    setObjectName(QStringLiteral("FastLookupForm"));
    // A frameless list that stays on top and does not take the focus when
    // it shows. It belongs to the box's window: an application-modal dialog
    // blocks every window that is not its own.
    setModal(false);
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setAttribute(Qt::WA_ShowWithoutActivating);

    bn = box;
    const TypeInfo info = typeInfo(type);
    FieldName = QString::fromLatin1(info.fieldName);
    QueryName = QString::fromLatin1(info.queryName);

    DataSource1 = new KzDataSource(this);
    KzGrid1 = new TKzGrid(this);
    KzGrid1->setObjectName(QStringLiteral("KzGrid1"));
    KzGrid1->setNavigatorVisible(false);
    KzGrid1->setNewItemRowVisible(false);
    KzGrid1->setCellSelect(false);
    KzGrid1->addColumn(FieldName, captionOf(type)).readOnly = true;
    KzGrid1->setColumnWidth(QStringLiteral("Column_") + FieldName, kPopupWidth - 30);
    KzGrid1->setFixedSize(kPopupWidth, kPopupHeight);
    KzGrid1->setDataSource(DataSource1);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(KzGrid1);

    Timer1 = new QTimer(this);
    Timer1->setInterval(200);
    // Started again by each change of the text, so the query waits for a pause of 200 ms.
    Timer1->setSingleShot(true);
    Timer2 = new QTimer(this);
    Timer2->setInterval(10);
    // The short delay lets the key event that started it finish before TakeRow closes the popup.
    Timer2->setSingleShot(true);
    kzConnectCommand(Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });
    kzConnectCommand(Timer2, &QTimer::timeout, this, [this] { Timer2Timer(); });

    // The watches CloseSelf removes again.
    m_boxChange = connect(box, &QLineEdit::textChanged, this, kzCommandSlot([this] { ShowAndSearch(); }));
    m_boxGone = connect(box, &QObject::destroyed, this, [] { CloseSelf(); });
    box->installEventFilter(this);
    KzGrid1->view()->installEventFilter(this);
    // A double click on an empty list leaves the popup open, while Enter there closes it, since
    // TakeRow ends in CloseSelf in any case.
    kzConnectCommand(KzGrid1, &TKzGrid::doubleClicked, this, [this] {
        if (!ClientDataSet1.Active() || ClientDataSet1.IsEmpty())
            return;
        TakeRow();
    });
}

// Also covers a popup destroyed together with its parent window, without CloseSelf. The pointer is
// cleared only if it still names this popup; it may already name a newer one.
TFastLookupForm::~TFastLookupForm()
{
    RestoreHandlers();
    if (s_instance == this)
        s_instance = nullptr;
}

// Does nothing while another popup is current. With an empty box the popup is closed again inside
// ShowAndSearch, so s_instance must not be used after that call.
void TFastLookupForm::SetType(QLineEdit *bn, TFastLookupType type)
{
    if (s_instance || !bn)
        return;
    s_instance = new TFastLookupForm(bn, type);
    s_instance->AfterConstruction();
    s_instance->DataSource1->setDataSet(nullptr);
    s_instance->DataSource1->setDataSet(&s_instance->ClientDataSet1);
    s_instance->ShowAndSearch();
}

// Detaches the popup from the box, so that later typing no longer reaches it. The box is touched
// only if it still exists, as this also runs when the box is destroyed.
void TFastLookupForm::RestoreHandlers()
{
    disconnect(m_boxChange);
    disconnect(m_boxGone);
    if (bn) {
        bn->removeEventFilter(this);
        bn->setProperty(OpenMark, QVariant());
    }
    if (KzGrid1)
        KzGrid1->view()->removeEventFilter(this);
}

void TFastLookupForm::CloseSelf()
{
    TFastLookupForm *popup = s_instance;
    if (!popup)
        return;
    // Cleared first, so that events raised by the steps below, such as a focus change on hiding,
    // find no popup and return at once.
    s_instance = nullptr;
    popup->RestoreHandlers();
    popup->Timer1->stop();
    popup->Timer2->stop();
    popup->hide();
    // The popup may be in one of its own handlers.
    popup->deleteLater();
}

void TFastLookupForm::Popup()
{
    bn->setProperty(OpenMark, true);
    // The offset counts from the top of the box: with a box 24 pixels high the popup starts at 24
    // + 50 = 74.
    const QPoint topLeft = bn->mapToGlobal(QPoint(0, bn->height() + kGapBelowBox));
    move(topLeft);
    show();
    raise();
    // The user goes on typing in the box.
    if (QWidget *owner = bn->window()) {
        owner->activateWindow();
        bn->setFocus(Qt::OtherFocusReason);
    }
}

// Reached from SetType, from each change of the text and from the Down key. Emptying the box
// closes the popup.
void TFastLookupForm::ShowAndSearch()
{
    if (!bn)
        return;
    if (!bn->property(OpenMark).toBool())
        Popup();
    const QString text = bn->text();
    if (text.isEmpty()) {
        CloseSelf();
        return;
    }
    key = text;
    CanSearch = true;
    // Starting a running timer begins its interval anew: three letters typed 100 ms apart give one
    // search, 200 ms after the last, for the whole text.
    Timer1->start();
}

void TFastLookupForm::Timer1Timer()
{
    Timer1->stop();
    // The timer is also started when the popup loses the activation; the flag keeps that from
    // repeating a search already made.
    if (!CanSearch)
        return;
    CanSearch = false;
    // The names in the "&" list pair by position with the values after them: the two ids go in as
    // quoted literals, the row limit as it is.
    ClientDataSet1.setData(DM_DataAccessForm->GetData(
        QueryName, {u'%' + FieldName + u'%'}, {key}, QStringLiteral("&User_ID,&Right_Module_ID,&num"),
        {TDM_ClientForm::QuotedLiteral(DM_ClientForm->User_ID()),
         TDM_ClientForm::QuotedLiteral(DM_ClientForm->Right_Module_ID()), DM_ClientForm->SystemOptions()->SelectNum}));
    // Emitted after the rows are in the dataset, so a listener can read them.
    Q_EMIT Searched(key);
}

void TFastLookupForm::Timer2Timer()
{
    Timer2->stop();
    TakeRow();
}

// Writes only through the box's data binding; for a box without one the popup just closes and the
// text stays as typed.
void TFastLookupForm::TakeRow()
{
    if (bn && ClientDataSet1.Active() && !ClientDataSet1.IsEmpty()) {
        if (auto *aware = dynamic_cast<KzDataAware *>(bn.data()); aware && aware->binding()) {
            if (KzField *field = aware->binding()->field()) {
                KzDataSet *target = field->DataSet();
                // The field's dataset must be in an editing state before the write. A record being
                // inserted or edited is left in its state, so Edit is called only from the others.
                if (target->State() != KzDataSetState::Insert && target->State() != KzDataSetState::Edit)
                    target->Edit();
                field->setAsString(ClientDataSet1.FieldByName(FieldName).AsString());
            }
        }
    }
    // If the write changed the box's text, textChanged has started the search timer again; closing
    // stops it.
    CloseSelf();
}

// Watches the box and the grid's view. Events of the box are only observed and passed on, so it
// handles its keys as usual.
bool TFastLookupForm::eventFilter(QObject *watched, QEvent *event)
{
    if (bn && watched == bn.data()) {
        if (event->type() == QEvent::KeyRelease) {
            const auto *keyEvent = static_cast<QKeyEvent *>(event);
            if (keyEvent->key() == Qt::Key_Down && !bn->text().isEmpty()) {
                if (bn->property(OpenMark).toBool()) {
                    // The user goes on in the list.
                    raise();
                    activateWindow();
                    KzGrid1->view()->setFocus(Qt::OtherFocusReason);
                } else {
                    kzRunCommand([this] { ShowAndSearch(); });
                }
            }
        } else if (event->type() == QEvent::FocusOut) {
            // Leaving the box for another control of its window closes the
            // popup; moving into the popup (another window) does not.
            const auto reason = static_cast<QFocusEvent *>(event)->reason();
            // Tab to the next control arrives with a tab reason and closes the popup; activating
            // another window arrives with the window reason and keeps it.
            if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
                CloseSelf();
        }
        return false;
    }
    if (KzGrid1 && watched == KzGrid1->view()) {
        if (event->type() == QEvent::KeyPress) {
            const auto *keyEvent = static_cast<QKeyEvent *>(event);
            if (keyEvent->key() == Qt::Key_Up && ClientDataSet1.Active() && ClientDataSet1.RecNo() <= 1 && bn) {
                // Up from the first row: back to the box's window.
                bn->window()->activateWindow();
                bn->setFocus(Qt::OtherFocusReason);
                // Consumes the key, so that the grid does not act on it as well.
                return true;
            }
        } else if (event->type() == QEvent::KeyRelease) {
            const int pressed = static_cast<QKeyEvent *>(event)->key();
            // Acts on the release and covers both the main and the keypad Enter.
            if (pressed == Qt::Key_Return || pressed == Qt::Key_Enter)
                Timer2->start();
        }
    }
    return TSetForm::eventFilter(watched, event);
}

// Restarting the timer gives a pending search its full 200 ms again; with none pending,
// Timer1Timer returns without a query. Timer1 is checked because events can arrive before the
// constructor has made it.
bool TFastLookupForm::event(QEvent *event)
{
    // A search still pending when the popup loses the activation runs.
    if (event->type() == QEvent::WindowDeactivate && Timer1)
        Timer1->start();
    return TSetForm::event(event);
}

// CloseSelf acts on whichever popup is current, so the check keeps an already retired popup from
// closing its successor.
void TFastLookupForm::FormClose(QObject *Sender, TCloseAction &Action)
{
    TSetForm::FormClose(Sender, Action);
    // Esc or any other close of the popup goes the one way out.
    if (s_instance == this)
        CloseSelf();
}
