/*
 * Builds the address book's entry dialog over the data module's shared entry dataset and wires its
 * boxes, so typing goes to the current row and not to members of the dialog. The constructor makes
 * and binds most boxes, while the sex and category boxes wait for the first show, when the row's
 * state is read. Phone, mail and chat boxes can hold several lines, which EditLines changes
 * through a modal editor. OK runs DoAction, which saves before it closes, and CancelAction drops
 * the pending edits through the same module. Two replaceable functions, for opening links and for
 * editing lines, are shared by all instances.
 */
#include "client/customers/Address_ListEdit.h"

#include <QComboBox>
#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QEvent>
#include <QLabel>
#include <QLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShowEvent>

#include "client/core/KzClientMessages.h"
#include "client/core/KzDataSource.h"
#include "client/core/KzUiText.h"
#include "client/customers/Address_ListDM.h"
#include "client/widgets/KzCommand.h"
#include "client/widgets/KzControls.h"
#include "client/widgets/KzFieldBinding.h"
#include "client/widgets/KzFormUtils.h"
#include "client/widgets/KzLayouting.h"
#include "client/widgets/KzWebAddress.h"
#include "common/dataset/KzField.h"

namespace {

// Holds the one opener every dialog uses. The static lives inside the function, so it is built on
// first use, and returning a reference lets setUrlOpener replace it in place.
TAddress_ListEditFom::UrlOpener &urlOpener()
{
    static TAddress_ListEditFom::UrlOpener opener = [](const QUrl &url) { return QDesktopServices::openUrl(url); };
    return opener;
}

// Starts empty, and empty has a meaning: EditLines then falls back to runLinesDialog. Calling the
// empty function itself would throw, so test it first.
TAddress_ListEditFom::LinesEditor &linesEditor()
{
    static TAddress_ListEditFom::LinesEditor editor;
    return editor;
}

// The multi-line editor of a one-line box.
bool runLinesDialog(QWidget *parent, QString &text, const QString &caption)
{
    // The dialog lives on the stack and owns its memo, buttons and layout as children, so they all
    // go when the function returns, whichever button was pressed.
    QDialog dialog(parent);
    dialog.setWindowTitle(caption);
    auto *memo = new QPlainTextEdit(&dialog);
    memo->setPlainText(text);
    auto *buttons = new QDialogButtonBox(&dialog);
    buttons->addButton(kzUiText(QStringLiteral("Address_ListEditFom_OK")), QDialogButtonBox::AcceptRole);
    buttons->addButton(kzUiText(QStringLiteral("Address_ListEditFom_Cancel")), QDialogButtonBox::RejectRole);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    auto *layout = new QVBoxLayout(&dialog);
    layout->addWidget(memo);
    layout->addWidget(buttons);
    dialog.resize(320, 200);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // The caller's string is written only after OK; a cancelled dialog leaves it as it came in.
    // Line ends come back as \n, whatever kind went in.
    text = memo->toPlainText();
    return true;
}

// Tests both characters because stored text may use either: "a\r\nb" is caught by the first test,
// "a\rb" only by the second.
bool hasLineBreak(const QString &text)
{
    return text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r'));
}

} // namespace

void TAddress_ListEditFom::setUrlOpener(UrlOpener opener)
{
    // An empty opener puts the desktop one back, so the stored function can be called without a
    // check in openHomePage.
    urlOpener() = opener ? std::move(opener) : [](const QUrl &url) { return QDesktopServices::openUrl(url); };
}

// Passing an empty function brings the built-in dialog back. The setting is static, so it holds
// for every open and later dialog until it is set again.
void TAddress_ListEditFom::setLinesEditor(LinesEditor editor)
{
    linesEditor() = std::move(editor);
}

TAddress_ListEditFom::TAddress_ListEditFom(QWidget *AOwner) : TSetForm(AOwner)
{
    setObjectName(QStringLiteral("Address_ListEditFom"));
    TAddress_ListDMForm *dm = TAddress_ListDMForm::Instance();
    KzDataSource *source = dm->Address_ListDataSource;

    // A box's caption: its text by the key, the box its buddy.
    const auto caption = [this](QWidget *editor, const QString &labelKey) {
        auto *label = new QLabel(this);
        // Each label is kept with its text key, not its text, so InitUI can fill or refresh all
        // captions in one loop.
        m_labels.append({label, labelKey});
        label->setBuddy(editor);
        return label;
    };
    auto lineBox = [&](const char *field) {
        auto *box = new TKzDBEdit(this);
        box->setObjectName(QString::fromLatin1(field));
        box->setDataBinding(source, QString::fromLatin1(field));
        return box;
    };
    // Like lineBox, but with a button that opens the multi-line editor for the same field. The
    // field name doubles as object name and caption key.
    auto linesBox = [&](const char *field) {
        auto *box = new TKzDBButtonEdit(this);
        box->setObjectName(QString::fromLatin1(field));
        box->setDataBinding(source, QString::fromLatin1(field));
        const QString key = QString::fromLatin1(field);
        // The slot outlives the constructor, so it copies the box and key instead of taking
        // references to these locals. The caption is looked up at the click and so follows the
        // language then in use.
        connect(box, &TKzButtonEdit::ButtonClick, this,
                kzCommandSlot([this, box, key] { EditLines(box, kzUiText(key)); }));
        return box;
    };

    Address_List_Name = lineBox("Address_List_Name");
    // Left unbound here: its items come from InitUI and its binding from showEvent, in that order.
    Address_List_Sex = kzNewNamed<QComboBox>(this, "Address_List_Sex");
    Address_List_Phone = linesBox("Address_List_Phone");
    Address_List_Mobile = linesBox("Address_List_Mobile");
    Address_List_Mail = linesBox("Address_List_Mail");
    Address_List_OICQ = linesBox("Address_List_OICQ");
    Address_List_ICQ = linesBox("Address_List_ICQ");
    Address_List_MSN = linesBox("Address_List_MSN");
    Address_List_Birthday = kzNewNamed<TKzDBDateEdit>(this, "Address_List_Birthday");
    Address_List_Birthday->setDataBinding(source, QStringLiteral("Address_List_Birthday"));
    Address_List_Type = kzNewNamed<TKzDBComboBox>(this, "Address_List_Type");
    Address_List_Address = lineBox("Address_List_Address");
    Address_List_HomePage = lineBox("Address_List_HomePage");
    // The filter is how a double-click in this box reaches eventFilter.
    Address_List_HomePage->installEventFilter(this);
    Address_List_Memo = kzNewNamed<TKzDBMemo>(this, "Address_List_Memo");
    Address_List_Memo->setDataBinding(source, QStringLiteral("Address_List_Memo"));
    Address_List_Memo->setFixedHeight(90);
    kzMakeOkCancel(this, KzButton1, KzButton2);

    using namespace KzLayouting;
    const auto field = [&caption](QWidget *editor, const char *key, int columns = 1) {
        return Field(caption(editor, QString::fromLatin1(key)), span(editor, columns));
    };
    // Made apart from the field helper because its key is not the field's name and the label is
    // also kept as a member.
    TypeLabel = caption(Address_List_Type, QStringLiteral("Address_ListEditFom_Type"));
    // clang-format off
    Column{
        Grid{field(Address_List_Name, "Address_List_Name"), field(Address_List_Sex, "Address_List_Sex"), br,
             field(Address_List_Phone, "Address_List_Phone"), field(Address_List_Mobile, "Address_List_Mobile"), br,
             field(Address_List_Mail, "Address_List_Mail"), field(Address_List_OICQ, "Address_List_OICQ"), br,
             field(Address_List_ICQ, "Address_List_ICQ"), field(Address_List_MSN, "Address_List_MSN"), br,
             field(Address_List_Birthday, "Address_List_Birthday"), Field(TypeLabel, Address_List_Type), br,
             field(Address_List_Address, "Address_List_Address", 3), br,
             field(Address_List_HomePage, "Address_List_HomePage", 3), br,
             field(Address_List_Memo, "Address_List_Memo", 3)}
            .columnMinimumWidth(1, 170).columnMinimumWidth(3, 170),
        Row{Stretch{}, KzButton1, KzButton2},
    }.attachTo(this);
    // clang-format on
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    // Only OK goes through the command wrapper to DoAction; Cancel is a plain reject.
    kzConnectCommand(KzButton1, &QPushButton::clicked, this, [this] { DoAction(); });
    connect(KzButton2, &QPushButton::clicked, this, &QDialog::reject);

    // A box whose text runs over several lines is edited in its multi-line
    // editor only, so that no line is lost in a one-line box.
    auto guardLines = [this] {
        for (TKzDBButtonEdit *box : {Address_List_Phone, Address_List_Mobile, Address_List_Mail, Address_List_OICQ,
                                     Address_List_ICQ, Address_List_MSN}) {
            // A box with no binding or no field counts as one-line and stays open for typing. With
            // "123\n456" in the field the box turns read-only, and its button remains the way to
            // change it.
            const KzField *field = box->binding() ? box->binding()->field() : nullptr;
            box->setReadOnly(field && hasLineBreak(field->AsString()));
        }
    };
    // The guard has to run again whenever the row, its state or its data changes, since any of
    // these can bring in or remove a line break. The braced list works for these two signals
    // because they have the same type.
    for (auto signal : {&KzDataSource::dataSetChanged, &KzDataSource::stateChanged})
        connect(source, signal, this, guardLines);
    connect(source, &KzDataSource::recordChanged, this, guardLines);
    connect(source, &KzDataSource::currentChanged, this, guardLines);
    // Signals report only later changes, so the row that is already current is checked once here.
    guardLines();

    // Runs last because it sets texts on the labels and both buttons, which must exist by then.
    // Called from a constructor, it runs this class's version even if a derived class overrides
    // it.
    InitUI();
}

void TAddress_ListEditFom::InitUI()
{
    TSetForm::InitUI();
    setWindowTitle(kzUiText(QStringLiteral("Address_ListEditFom_Caption")));
    for (const auto &[label, key] : m_labels)
        label->setText(kzUiText(key));
    // Cleared first so that a second call replaces the two items instead of adding them again.
    Address_List_Sex->clear();
    Address_List_Sex->addItems(
        {kzUiText(QStringLiteral("Address_ListEditFom_Sex1")), kzUiText(QStringLiteral("Address_ListEditFom_Sex2"))});
    KzButton1->setText(kzUiText(QStringLiteral("Address_ListEditFom_OK")));
    KzButton2->setText(kzUiText(QStringLiteral("Address_ListEditFom_Cancel")));
}

void TAddress_ListEditFom::showEvent(QShowEvent *event)
{
    // The setup runs on the first show only; showing the dialog again must not add a second
    // binding or reset the sex of a new entry.
    if (!m_bound) {
        m_bound = true;
        TAddress_ListDMForm *dm = TAddress_ListDMForm::Instance();
        // The empty name marks an entry not yet filled in. An inserted row that already has a name
        // keeps its sex, as does an existing row. The default is written before the binding is
        // made, so the box is bound to a row that already holds it.
        KzDataSet &list = dm->Address_List;
        // A new entry starts as the first sex.
        if (list.State() == KzDataSetState::Insert
            && list.FieldByName(QStringLiteral("Address_List_Name")).AsString().isEmpty())
            list.FieldByName(QStringLiteral("Address_List_Sex")).setAsString(Address_List_Sex->itemText(0));
        auto *sexBinding =
            new KzFieldBinding(Address_List_Sex, dm->Address_ListDataSource, QStringLiteral("Address_List_Sex"));
        Q_UNUSED(sexBinding);
        Address_List_Type->Init(&list, &dm->Address_List_Type, QStringLiteral("Address_List_Type_ID"),
                                QStringLiteral("lookup_id"), QStringLiteral("Entry"));
    }
    TSetForm::showEvent(event);
}

bool TAddress_ListEditFom::eventFilter(QObject *watched, QEvent *event)
{
    // Returning true swallows the double-click, so the edit box does not also act on it, for
    // instance by selecting a word. Other events go on to the base class.
    if (watched == Address_List_HomePage && event->type() == QEvent::MouseButtonDblClick) {
        kzRunCommand([this] { openHomePage(); });
        return true;
    }
    return TSetForm::eventFilter(watched, event);
}

void TAddress_ListEditFom::openHomePage()
{
    // Reads the box and not the field, so an address just typed can be opened before it is saved.
    // Blanks alone count as empty and do nothing.
    const QString text = Address_List_HomePage->text().trimmed();
    if (text.isEmpty())
        return;
    // Only a web address is handed to the desktop: a typed file path or
    // program link never runs from here.
    const QUrl url = kzWebAddress(text);
    if (!url.isValid()) {
        KzClientMessages::showInformation(kzUiText(QStringLiteral("Address_ListEditFom_HomePageNotWeb")));
        return;
    }
    urlOpener()(url);
}

// Returns true only when a changed text was stored: OK on an unchanged text gives false, as do
// Cancel and a box without a field. The editor works on a copy, so the row is untouched until the
// end.
bool TAddress_ListEditFom::EditLines(TKzDBButtonEdit *box, const QString &caption)
{
    KzField *field = box->binding() ? box->binding()->field() : nullptr;
    if (!field)
        return false;
    QString text = field->AsString();
    const bool accepted = linesEditor() ? linesEditor()(text, caption) : runLinesDialog(this, text, caption);
    if (!accepted || text == field->AsString())
        return false;
    KzDataSet *list = field->DataSet();
    // Edit is called only once a change is certain, so looking at the lines and closing does not
    // put the row into edit state. A row being inserted or edited is already writable and skips
    // this.
    if (list->State() == KzDataSetState::Browse)
        list->Edit();
    field->setAsString(text);
    return true;
}

void TAddress_ListEditFom::DoAction()
{
    TSetForm::DoAction();
    // The save's result is not tested, so only an exception can stop accept() below. Keep this
    // order, or a refused entry would close the dialog.
    TAddress_ListDMForm::Instance()->Address_List_Save();
    accept();
}

void TAddress_ListEditFom::CancelAction()
{
    TSetForm::CancelAction();
    TAddress_ListDMForm::Instance()->Address_List_Cancel();
}
