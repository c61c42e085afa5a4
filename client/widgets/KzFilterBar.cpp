/*
 * Lays a window's filter boxes out in one row and remembers which widget stands for which part, so
 * the other methods find their boxes by part. build comes first: before it the lookups find
 * nothing, and captions, period and search do nothing. A box of another class than a method needs
 * is passed over in the same way.
 */
#include "client/widgets/KzFilterBar.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

#include "client/core/DM_Client.h"
#include "client/core/KzUiText.h"
#include "client/widgets/KzCommand.h"
#include "client/widgets/KzDateEdit.h"

QHBoxLayout *KzFilterBar::build(QWidget *window, const QList<KzFilterRow> &rows, bool trailingStretch)
{
    using namespace KzLayouting;
    Row row{};
    for (const KzFilterRow &r : rows) {
        const Item box = r.stretch ? stretch(r.box, r.stretch) : r.box;
        row.addItem(r.caption.isEmpty() ? box : Field(r.caption, box));
        // Room and stretch items carry no widget and are laid out without being registered.
        if (QWidget *widget = r.box.widget())
            m_boxes.append({r.part, widget});
    }
    if (trailingStretch)
        row.addItem(Stretch{});
    m_captions.clear();
    return static_cast<QHBoxLayout *>(row.create(window, &m_captions));
}

void KzFilterBar::setCaptions(const QString &keyPrefix) const
{
    // The label's object name ends the key: prefix "Orders_" and label "From" give "Orders_From".
    for (QLabel *label : m_captions)
        label->setText(kzUiText(keyPrefix + label->objectName()));
}

QWidget *KzFilterBar::box(KzFilterPart part) const
{
    for (const auto &[p, widget] : m_boxes)
        if (p == part)
            return widget;
    return nullptr;
}

void KzFilterBar::periodChange() const
{
    auto *period = qobject_cast<QComboBox *>(box(KzFilterPart::Period));
    auto *from = qobject_cast<TKzDateEdit *>(box(KzFilterPart::From));
    auto *to = qobject_cast<TKzDateEdit *>(box(KzFilterPart::To));
    if (!DM_ClientForm || !period || !from || !to)
        return;
    QDate a = from->date();
    QDate b = to->date();
    // The call gets the dates now in the boxes, and whatever a and b hold afterwards goes back
    // into them.
    DM_ClientForm->StatwheelChange(a, b, period->currentIndex());
    from->setDate(a);
    to->setDate(b);
}

void KzFilterBar::onSearch(QObject *context, const std::function<void()> &search) const
{
    if (auto *button = qobject_cast<QAbstractButton *>(box(KzFilterPart::Search)))
        kzConnectCommand(button, &QAbstractButton::clicked, context, [search] { search(); });
    if (auto *keyword = qobject_cast<QLineEdit *>(box(KzFilterPart::Keyword)))
        kzConnectCommand(keyword, &QLineEdit::returnPressed, context, [search] { search(); });
}

void KzFilterBar::onPeriod(QObject *context, const std::function<void()> &change) const
{
    // activated fires only when the user picks an entry, even the current one again; setting the
    // index in code does not run change.
    if (auto *period = qobject_cast<QComboBox *>(box(KzFilterPart::Period)))
        kzConnectCommand(period, &QComboBox::activated, context, [change] { change(); });
}
