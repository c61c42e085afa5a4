#include "client/communication/MailManager.h"

#include <QActionGroup>
#include <QFileDialog>
#include <QFileIconProvider>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QUuid>

#include "client/communication/MailManagerDM.h"
#include "client/core/DM_DataAccess.h"
#include "client/core/KzScopedFlag.h"
#include "client/core/KzUiText.h"
#include "client/widgets/KzCommand.h"
#include "client/widgets/KzWebBrowser.h"
#include "common/dataset/KzDataSetRoutines.h"
#include "common/dataset/KzField.h"

// The preview of the chosen mail: its text in the chosen charset, its
// attachments, the party who sent it, and its read mark.

namespace {

// The charset menu: caption key and the charset the preview decodes with
// ("" is the automatic choice: the mail as stored).
const QPair<const char *, const char *> kCharsets[17] = {
    {"MailManager_Charset13", "GB2312"},        {"MailManager_Charset16", ""},
    {"MailManager_Charset15", "UTF-8"},         {"MailManager_Charset14", "BIG5"},
    {"MailManager_Charset17", "GB18030"},       {"MailManager_Charset7", "euc-jp"},
    {"MailManager_Charset8", "ks_c_5601-1987"}, {"MailManager_Charset12", "windows-1252"},
    {"MailManager_Charset9", "windows-874"},    {"MailManager_Charset1", "windows-1256"},
    {"MailManager_Charset2", "windows-1251"},   {"MailManager_Charset3", "windows-1253"},
    {"MailManager_Charset4", "windows-1257"},   {"MailManager_Charset5", "windows-1250"},
    {"MailManager_Charset6", "windows-1255"},   {"MailManager_Charset10", "windows-1254"},
    {"MailManager_Charset11", "windows-1258"},
};

} // namespace

void TMailManagerForm::SelectMailItemTimer()
{
    SelectMailItem->stop();
    if (m_busy || !m_dm) {
        SelectMailItem->start();
        return;
    }
    const QString id = SelectedMailID();
    if (id.isEmpty()) {
        KzWebBrowser1->navigate(QStringLiteral("about:blank"));
        kzListView2->clear();
        kzListView2->setVisible(false);
        CurrentMailID.clear();
        lb_Customer->clear();
        lb_Contact->clear();
        return;
    }
    if (id == CurrentMailID)
        return;
    const KzScopedFlag busy(m_busy);
    CurrentMailID = id;
    kzRunCommand([&] { previewMail(id); });
}

void TMailManagerForm::previewMail(const QString &id)
{
    m_dm->Browse(id, KzWebBrowser1);
    kzListView2->clear();
    KzDataSet &files = m_dm->AttachmentInfoDataSet;
    for (files.First(); !files.Eof(); files.Next()) {
        const QString name = kzFieldText(files, QStringLiteral("Mail_AttachmentInfo_Name"));
        auto *item = new QListWidgetItem(QFileIconProvider().icon(QFileIconProvider::File), name, kzListView2);
        item->setData(Qt::UserRole, kzFieldText(files, QStringLiteral("Mail_AttachmentInfo_ID")));
        // The whole name where the list cuts it; as text, whatever it
        // holds.
        item->setToolTip(QStringLiteral("<qt>%1</qt>").arg(name.toHtmlEscaped()));
    }
    fitAttachmentList();
    kzListView2->setVisible(kzListView2->count() > 0);
    // The other party: the recipient of a mail composed here, else the
    // sender.
    const QVariantMap row = m_dm->Mail_InfoDataSet.ValuesByKey(QStringLiteral("Mail_Info_ID"), id);
    const bool composed = !QUuid::fromString(id).isNull();
    const QString address = TMailManagerDMForm::GetEMail(
        row.value(composed ? QStringLiteral("Mail_Info_To") : QStringLiteral("Mail_Info_Form")).toString());
    lb_Customer->clear();
    lb_Contact->clear();
    if (!address.isEmpty()) {
        KzDataSet found;
        found.setData(DM_DataAccessForm->GetData(QStringLiteral("MailManagerDM_GetCustomer"), {}, {},
                                                 QStringLiteral("&mail"), {address}));
        found.First();
        if (!found.Eof()) {
            const QString kind = kzFieldText(found, QStringLiteral("ContactType"));
            const char *key = kind == QStringLiteral("Customer") ? "CustomerForm_Cust_Name"
                : kind == QStringLiteral("Channel")              ? "ChannelManagerForm_Channel_Name"
                                                                 : "ProvideManagerForm_Provide_Name";
            const QString caption = kzUiText(key);
            lb_Customer->setText(caption + QStringLiteral(": ") + kzFieldText(found, QStringLiteral("CustName")));
            lb_Contact->setText(kzUiText("ContactForm_Contact_Name") + QStringLiteral(": ")
                                + kzFieldText(found, QStringLiteral("Contact_Name")));
        }
    }
}

void TMailManagerForm::ReadedTimerTimer()
{
    ReadedTimer->stop();
    if (m_busy || !m_dm) {
        ReadedTimer->start();
        return;
    }
    const QString id = SelectedMailID();
    if (id.isEmpty())
        return;
    const KzScopedFlag busy(m_busy);
    kzRunCommand([&] {
        if (!m_dm->SetMailReaded({id}, true))
            return;
        if (QTreeWidgetItem *item = KzListView1->currentItem())
            for (int c = 0; c < 5; ++c) {
                QFont font = item->font(c);
                font.setBold(false);
                item->setFont(c, font);
            }
        RefreshNodeCount(KzTreeView1->currentItem());
    });
}

void TMailManagerForm::buildCharsetMenu()
{
    CharsetMenu = new QMenu(this);
    auto *charsetGroup = new QActionGroup(this);
    for (int i = 0; i < 17; ++i) {
        if (i == 5 || i == 10)
            CharsetMenu->addSeparator();
        QAction *a = CharsetMenu->addAction(QString());
        a->setCheckable(true);
        a->setActionGroup(charsetGroup);
        connect(a, &QAction::triggered, this, [this, i] { ChooseCharset(i); });
        Charsets << a;
    }
    Charsets.at(1)->setChecked(true);
    bn_Charset->setMenu(CharsetMenu);
}

void TMailManagerForm::setCharsetCaptions()
{
    for (qsizetype i = 0; i < Charsets.size(); ++i)
        Charsets.at(i)->setText(kzUiText(kCharsets[i].first));
}

void TMailManagerForm::ChooseCharset(int index)
{
    if (index < 0 || index >= 17)
        return;
    CustomCharSet = QString::fromLatin1(kCharsets[index].second);
    Charsets.at(index)->setChecked(true);
    // The preview keeps it for the next mails until another is chosen.
    if (m_dm)
        m_dm->CharSet = CustomCharSet;
    // The shown mail again, decoded by the charset from what was received.
    if (m_dm && !CurrentMailID.isEmpty()) {
        bool shown = false;
        kzRunCommand([&] { shown = m_dm->Browse(CurrentMailID, KzWebBrowser1); });
        if (shown)
            return;
    }
    KzWebBrowser1->setCurrentCharset(CustomCharSet.isEmpty() ? QStringLiteral("UTF-8") : CustomCharSet);
}

void TMailManagerForm::fitAttachmentList()
{
    const QFontMetrics metrics(kzListView2->font());
    int widest = 0;
    for (int i = 0; i < kzListView2->count(); ++i)
        widest = qMax(widest, metrics.horizontalAdvance(kzListView2->item(i)->text()));
    // The icon, the gaps around it and the text, the frame and a vertical
    // scroll bar.
    const int icon = kzListView2->style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, kzListView2);
    const int chrome = icon + 16 + 2 * kzListView2->frameWidth()
        + kzListView2->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, kzListView2);
    kzListView2->setFixedWidth(qBound(AttachmentListMin, widest + chrome, AttachmentListMax));
}

QString TMailManagerForm::selectedAttachment() const
{
    QListWidgetItem *item = kzListView2->currentItem();
    return item ? item->data(Qt::UserRole).toString() : QString();
}

void TMailManagerForm::saveAttachmentAs()
{
    QListWidgetItem *item = kzListView2->currentItem();
    if (!m_dm || !item)
        return;
    const QString path = QFileDialog::getSaveFileName(this, kzUiText("MailManagerForm_PopupMenuSaveAs"), item->text());
    if (path.isEmpty())
        return;
    m_dm->SaveAttachmentAs(item->data(Qt::UserRole).toString(), path);
}

void TMailManagerForm::deleteAttachment()
{
    QListWidgetItem *item = kzListView2->currentItem();
    if (!m_dm || !item || !ownMailbox())
        return;
    if (m_dm->AttachmentDelete(item->data(Qt::UserRole).toString()))
        delete item;
    kzListView2->setVisible(kzListView2->count() > 0);
}
