#include "client/widgets/KzAccelerators.h"

#include <QAction>
#include <QApplication>
#include <QDialogButtonBox>
#include <QEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QToolBar>
#include <QToolButton>

#include <algorithm>
#include <functional>

namespace {

// Where in a text the mnemonic marker of its key sits; -1 without one.
int acceleratorIndex(const QString &text)
{
    for (int i = 0; i + 1 < text.size(); ++i) {
        if (text.at(i) != u'&')
            continue;
        if (text.at(i + 1) == u'&') {
            ++i; // a literal ampersand
            continue;
        }
        return text.at(i + 1).isLetterOrNumber() ? i : -1;
    }
    return -1;
}

// One item that wants a key: what it reads now, what the user sees of it
// (a tool-bar button shows its action's icon text), its component name,
// the letter its role asks for, and how its text is written.
struct KeyItem
{
    QString text;
    QString shown;
    QString name;
    QChar preferred;
    std::function<void(const QString &)> write;
};

// The letter a button's plain text asks for: OK O, Cancel C, as every
// dialog of the program has them.
QChar roleLetterOfText(const QString &plain)
{
    static const struct
    {
        const char16_t *text;
        char16_t letter;
    } roles[] = {{u"确定", u'O'}, {u"确认", u'O'}, {u"取消", u'C'}, {u"关闭", u'C'},
                 {u"是", u'Y'},   {u"否", u'N'},   {u"应用", u'A'}, {u"帮助", u'H'}};
    for (const auto &role : roles)
        if (plain == QStringView(role.text))
            return QChar(role.letter);
    return {};
}

QChar roleLetterOfBox(const QPushButton *button)
{
    const auto *box = qobject_cast<const QDialogButtonBox *>(button->parentWidget());
    if (!box)
        return {};
    switch (box->buttonRole(const_cast<QPushButton *>(button))) {
    case QDialogButtonBox::AcceptRole: return u'O';
    case QDialogButtonBox::RejectRole: return u'C';
    case QDialogButtonBox::YesRole: return u'Y';
    case QDialogButtonBox::NoRole: return u'N';
    case QDialogButtonBox::ApplyRole: return u'A';
    case QDialogButtonBox::HelpRole: return u'H';
    default: return {};
    }
}

// The words of a component name that say nothing of what it does.
bool fillerWord(const QString &word)
{
    static const QSet<QString> fillers = {
        QStringLiteral("kz"),   QStringLiteral("button"), QStringLiteral("btn"),    QStringLiteral("bn"),
        QStringLiteral("bt"),   QStringLiteral("menu"),   QStringLiteral("action"), QStringLiteral("act"),
        QStringLiteral("tool"), QStringLiteral("bar"),    QStringLiteral("item"),   QStringLiteral("cx"),
        QStringLiteral("dx"),   QStringLiteral("push"),   QStringLiteral("tb"),     QStringLiteral("popup"),
        QStringLiteral("n"),    QStringLiteral("sb"),     QStringLiteral("q")};
    return fillers.contains(word.toLower());
}

// "MenuNewSale" gives New, Sale; "Button_AddProduct" Add, Product.
QStringList nameWords(const QString &name)
{
    QStringList words;
    QString word;
    const auto flush = [&] {
        if (!word.isEmpty() && !fillerWord(word))
            words << word;
        word.clear();
    };
    for (int i = 0; i < name.size(); ++i) {
        const QChar c = name.at(i);
        if (!(c.isLetter() && c.unicode() < 128)) {
            flush();
            continue;
        }
        const bool upper = c.isUpper();
        const bool afterLower = i > 0 && name.at(i - 1).isLower();
        const bool startsWord = i + 1 < name.size() && name.at(i + 1).isLower() && i > 0 && name.at(i - 1).isUpper();
        if (upper && (afterLower || startsWord))
            flush();
        word += c;
    }
    flush();
    return words;
}

// The letters an item tries in order: its role's, the Latin letters of its
// text, the initials and then the other letters of its component name,
// every letter, every digit.
QList<QChar> candidates(const KeyItem &item, const QString &plain)
{
    QList<QChar> letters;
    const auto add = [&letters](QChar c) {
        c = c.toUpper();
        if (((c >= u'A' && c <= u'Z') || (c >= u'1' && c <= u'9')) && !letters.contains(c))
            letters << c;
    };
    if (!item.preferred.isNull())
        add(item.preferred);
    for (QChar c : plain)
        if (c.unicode() < 128 && c.isLetter())
            add(c);
    const QStringList words = nameWords(item.name);
    for (const QString &w : words)
        add(w.at(0));
    for (const QString &w : words)
        for (QChar c : w)
            add(c);
    for (char16_t c = u'A'; c <= u'Z'; ++c)
        add(QChar(c));
    for (char16_t c = u'1'; c <= u'9'; ++c)
        add(QChar(c));
    return letters;
}

// Keeps the keys the items bring where no earlier item holds them, then
// gives the others (those with a role first) the first free letter they try.
void assignKeys(QList<KeyItem> &items, QSet<QChar> taken)
{
    QList<QString> finalText(items.size());
    QList<bool> done(items.size(), false);
    for (int i = 0; i < items.size(); ++i) {
        const QChar key = kzAcceleratorOf(items.at(i).text);
        if (!key.isNull() && !taken.contains(key)) {
            taken.insert(key);
            finalText[i] = items.at(i).text;
            done[i] = true;
        }
    }
    for (const bool roleRound : {true, false}) {
        for (int i = 0; i < items.size(); ++i) {
            if (done.at(i))
                continue;
            const QString plain = kzWithoutAccelerator(items.at(i).text);
            const QChar role = items.at(i).preferred.isNull() ? roleLetterOfText(plain) : items.at(i).preferred;
            if (roleRound != !role.isNull())
                continue;
            KeyItem item = items.at(i);
            item.preferred = role;
            done[i] = true;
            finalText[i] = items.at(i).text;
            // A text of signs alone ("...") names nothing to press.
            if (std::none_of(plain.cbegin(), plain.cend(), [](QChar c) { return c.isLetterOrNumber(); }))
                continue;
            for (QChar letter : candidates(item, plain)) {
                if (taken.contains(letter))
                    continue;
                taken.insert(letter);
                finalText[i] = kzWithAccelerator(plain, letter);
                break;
            }
        }
    }
    for (int i = 0; i < items.size(); ++i)
        if (finalText.at(i) != items.at(i).text || finalText.at(i) != items.at(i).shown)
            items.at(i).write(finalText.at(i));
}

// Items whose text names a record: their owners read the text back.
bool namesARecord(const QAction *action)
{
    return action->data().typeId() == QMetaType::QString;
}

bool wantsKey(const QAction *action)
{
    return action->isVisible() && !action->isSeparator() && !action->text().isEmpty() && !namesARecord(action);
}

// The window or document window a widget's keys belong to.
QWidget *scopeOf(const QWidget *widget)
{
    for (QWidget *p = widget->parentWidget(); p; p = p->parentWidget())
        if (p->isWindow() || qobject_cast<QMdiSubWindow *>(p))
            return p;
    return nullptr;
}

bool showsText(const QToolButton *button)
{
    if (button->text().isEmpty() && !button->defaultAction())
        return false;
    return button->toolButtonStyle() != Qt::ToolButtonIconOnly || button->icon().isNull();
}

// The letters of the menu bars of the frame around a document window.
QSet<QChar> frameMenuKeys(const QMdiSubWindow *sub)
{
    QSet<QChar> keys;
    const QWidget *frame = sub->window();
    for (const QMenuBar *bar : frame->findChildren<QMenuBar *>()) {
        if (scopeOf(bar) != frame)
            continue;
        for (const QAction *a : bar->actions()) {
            const QChar key = kzAcceleratorOf(a->text());
            if (!key.isNull() && a->isVisible())
                keys.insert(key);
        }
    }
    return keys;
}

// A widget of the program itself (Qt's own dialogs keep their keys) that is
// not the frame (whose keys are those of its menus).
bool programWidget(const QWidget *w)
{
    if (QLatin1String(w->metaObject()->className()).startsWith(u'Q'))
        return false;
    return !w->findChild<QMdiArea *>();
}

// A top-level window of the program's own.
bool programWindow(const QWidget *w)
{
    if (!w->isWindow() || qobject_cast<const QMenu *>(w))
        return false;
    if (w->windowType() == Qt::Popup || w->windowType() == Qt::ToolTip || w->windowType() == Qt::SplashScreen)
        return false;
    return programWidget(w);
}

void later(QWidget *w, void (*give)(QWidget *))
{
    const QPointer<QWidget> guard(w);
    QMetaObject::invokeMethod(
        w,
        [guard, give] {
            if (guard)
                give(guard);
        },
        Qt::QueuedConnection);
}

class KzAcceleratorKeeper : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (!watched->isWidgetType())
            return false;
        auto *w = static_cast<QWidget *>(watched);
        switch (event->type()) {
        case QEvent::Polish:
            if (auto *menu = qobject_cast<QMenu *>(w); menu && !menu->property(kWatched).toBool()) {
                menu->setProperty(kWatched, true);
                // After the owner's own handlers, which fill the menu.
                connect(menu, &QMenu::aboutToShow, menu, [menu] { kzGiveMenuAccelerators(menu); });
            }
            break;
        case QEvent::Show:
            if (qobject_cast<QMenuBar *>(w))
                later(w, kzGiveMenuAccelerators);
            else if (auto *sub = qobject_cast<QMdiSubWindow *>(w); sub && sub->widget() && programWidget(sub->widget()))
                later(w, kzGiveWindowAccelerators);
            else if (programWindow(w))
                later(w, kzGiveWindowAccelerators); // after the window's own show, which sets its texts
            break;
        default: break;
        }
        return false;
    }

private:
    static constexpr const char *kWatched = "kzAcceleratorsWatched";
};

} // namespace

QChar kzAcceleratorOf(const QString &text)
{
    const int at = acceleratorIndex(text);
    return at < 0 ? QChar() : text.at(at + 1).toUpper();
}

QString kzWithoutAccelerator(const QString &text)
{
    const int at = acceleratorIndex(text);
    if (at < 0)
        return text;
    QString plain = text;
    if (at > 0 && plain.at(at - 1) == u'(' && at + 2 < plain.size() && plain.at(at + 2) == u')')
        plain.remove(at - 1, 4);
    else
        plain.remove(at, 1);
    return plain;
}

QString kzWithAccelerator(const QString &text, QChar letter)
{
    if (text.isEmpty() || acceleratorIndex(text) >= 0)
        return text;
    // The key goes before a shortcut column and a trailing ellipsis:
    // "另存为(&A)...".
    int end = int(text.indexOf(u'\t'));
    if (end < 0)
        end = int(text.size());
    for (const QString &ellipsis : {QStringLiteral("..."), QStringLiteral("…")})
        if (QStringView(text).left(end).endsWith(ellipsis)) {
            end -= int(ellipsis.size());
            break;
        }
    return text.left(end) + QStringLiteral("(&") + letter.toUpper() + u')' + text.mid(end);
}

void kzGiveMenuAccelerators(QWidget *menu)
{
    if (!menu)
        return;
    QList<KeyItem> items;
    for (QAction *a : menu->actions()) {
        if (!wantsKey(a))
            continue;
        items << KeyItem{a->text(), a->text(), a->objectName(), QChar(), [a](const QString &t) { a->setText(t); }};
    }
    assignKeys(items, {});
}

void kzGiveWindowAccelerators(QWidget *window)
{
    if (!window)
        return;
    QSet<QChar> taken;
    if (auto *sub = qobject_cast<QMdiSubWindow *>(window))
        taken = frameMenuKeys(sub);
    QList<KeyItem> items;
    QSet<QAction *> actions;
    for (QAbstractButton *b : window->findChildren<QAbstractButton *>()) {
        if (b->isHidden() || scopeOf(b) != window)
            continue;
        if (auto *push = qobject_cast<QPushButton *>(b)) {
            if (push->text().isEmpty())
                continue;
            items << KeyItem{push->text(), push->text(), push->objectName(), roleLetterOfBox(push),
                             [push](const QString &t) { push->setText(t); }};
            continue;
        }
        // Tool buttons that stand for commands: a tool bar's, or one showing
        // an action. A navigation bar's items are a list, not commands.
        auto *tool = qobject_cast<QToolButton *>(b);
        if (!tool || !showsText(tool) || (!tool->defaultAction() && !qobject_cast<QToolBar *>(tool->parentWidget())))
            continue;
        if (QAction *a = tool->defaultAction()) {
            // The button shows the action's icon text, which keeps the key
            // only when set explicitly; menus show the same action's text.
            if (actions.contains(a) || !wantsKey(a))
                continue;
            actions.insert(a);
            items << KeyItem{a->text(), a->iconText(), a->objectName().isEmpty() ? tool->objectName() : a->objectName(),
                             QChar(), [a](const QString &t) {
                                 a->setText(t);
                                 a->setIconText(t);
                             }};
        } else {
            items << KeyItem{tool->text(), tool->text(), tool->objectName(), QChar(),
                             [tool](const QString &t) { tool->setText(t); }};
        }
    }
    assignKeys(items, taken);
}

void kzInstallAccelerators()
{
    static QPointer<KzAcceleratorKeeper> keeper;
    if (keeper || !qApp)
        return;
    keeper = new KzAcceleratorKeeper(qApp);
    qApp->installEventFilter(keeper);
}
