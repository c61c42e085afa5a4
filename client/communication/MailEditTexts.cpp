// The texts a mail starts from: the default body of a new mail, the quote
// blocks of a reply and a forward, the account's template with its
// placeholders, and the signature lookup.
#include "client/communication/MailEdit.h"
#include "client/communication/MailLayout.h"

#include "client/core/DM_Client.h"
#include "client/core/DM_DataAccess.h"
#include "client/core/KzUiText.h"
#include "common/dataset/KzDataSetRoutines.h"
#include "common/dataset/KzField.h"

namespace {

const QString kCR = QStringLiteral("\r");
const QString kCRLF = QStringLiteral("\r\n");
// U+3000 is the full-width blank. HTML collapses runs of ordinary blanks but not this character,
// so these strings work as indents.
const QString kIS8 = QString(8, QChar(0x3000));
const QString kIS10 = QString(10, QChar(0x3000));

// The line goes in as HTML, not as plain text: callers pass entities such as &nbsp; and whole
// quoted bodies.
QString div(const QString &line)
{
    return QStringLiteral("<DIV>") + line + QStringLiteral("</DIV>");
}

// The signature of the account the mail goes out from.
QString signatureOf(const QString &sender)
{
    // Both strings start empty and the lookup writes them only on a match, so a sender without a
    // configured account gets an empty signature.
    QString name, underwrite;
    if (TMailManagerDMForm::instance())
        TMailEditForm::GetConfigNameAndUnderwriteByAddress(sender, name, underwrite);
    return underwrite;
}

// The closing block of a reply or forward written without a template.
QStringList closing(const QString &signature, const QString &address, const QString &tail, bool leadingBlank)
{
    // The reply asks for the leading blank block. The forward does not, because its quote already
    // ends with one.
    QStringList out;
    if (leadingBlank)
        out << div(QStringLiteral("&nbsp;"));
    // "@Date" stays a placeholder here and is filled by ReplacePlaceholders. The tail comes last
    // because it holds the closing tags of the quoted page.
    return out
        + QStringList{div(kIS8 + kzUiText("MailEditForm_MailEnd1")),
                      div(kzUiText("MailEditForm_MailEnd2")),
                      div(QStringLiteral("&nbsp;")),
                      div(kIS8 + signature),
                      div(kIS8 + address),
                      div(kIS10 + QStringLiteral("@Date")),
                      tail};
}

// The greeting line: the name, the full-width comma and the hello text; the
// hello text alone when there is no name to greet.
QString greeting(const QString &name)
{
    const QString hello = kzUiText("MailEditForm_MailHello");
    return name.trimmed().isEmpty() ? hello : name + QChar(0xFF0C) + hello;
}

// The name of the contact whose mail holds the one address the recipients'
// text names; empty for no address, several, or none a contact has.
QString contactNameOf(const QString &recipients)
{
    QStringList addresses;
    // Addresses also returns false when only one piece of several is bad, so one good address next
    // to an unreadable piece finds no contact.
    if (!DM_DataAccessForm || !KzMailLayout::Addresses(recipients, &addresses) || addresses.size() != 1)
        return QString();
    // The address is a value bound into a contains-match.
    KzDataSet found;
    found.setData(DM_DataAccessForm->GetData(QStringLiteral("MailManagerDM_GetContact"),
                                             {QStringLiteral("%Contact_Mail%")}, {addresses.constFirst()}));
    // When several contacts match, the first record gives the name.
    found.First();
    return found.Eof() ? QString() : kzFieldText(found, QStringLiteral("Contact_Name"));
}

// Without a template the joined lines are the whole page. With one they take the place of
// "@Content", and a template that lacks this placeholder comes back unchanged.
QString applyTemplate(const QString &Template, const QStringList &lines)
{
    const QString joined = lines.join(kCRLF);
    if (Template.isEmpty())
        return joined;
    QString out = Template;
    out.replace(QStringLiteral("@Content"), joined);
    return out;
}

} // namespace

// Builds a page that still holds "@Contact", "@Content" and "@Date", which ReplacePlaceholders
// resolves. Underwrite is inserted as HTML, the form in which GetConfigNameAndUnderwriteByAddress
// returns it.
QString TMailEditForm::NewHtmlText(const QString &Underwrite, const QString &Address)
{
    const QStringList head{
        QStringLiteral("<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html;charset=gb2312\">"),
        QStringLiteral("<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.0 Transitional//EN\">"),
        QStringLiteral("<HTML><HEAD>"),
        QStringLiteral("<META http-equiv=Content-Type content=\"text/html; charset=gb2312\">"),
        QStringLiteral("<META content=\"MSHTML 6.00.3790.218\" name=GENERATOR></HEAD>"),
        QStringLiteral("<BODY><FONT face=") + kzUiText("MailEditForm_MailFontName") + QStringLiteral(" size=2>"),
    };
    // "@Contact" must stand directly before the full-width comma: ReplacePlaceholders removes the
    // two as a pair when no contact is found.
    const QStringList lines{
        QStringLiteral("@Contact") + QChar(0xFF0C) + kzUiText("MailEditForm_MailHello"),
        QStringLiteral("&nbsp;"),
        QStringLiteral("@Content"),
        QStringLiteral("&nbsp;"),
        kIS8 + kzUiText("MailEditForm_MailEnd1"),
        kzUiText("MailEditForm_MailEnd2"),
        QStringLiteral(" "),
        QStringLiteral("&nbsp;"),
        kIS8 + Underwrite,
        kIS8 + Address,
        kIS10 + QStringLiteral("@Date"),
    };
    QString body;
    // Each block brings its own leading CR, so together with the CR added after the head an empty
    // line separates the head from the first block.
    for (const QString &line : lines)
        body += kCR + div(line);
    return head.join(kCR) + kCR + body + kCR + QStringLiteral("</FONT></BODY></HTML>");
}

// The first account whose address occurs in Address wins, so "Name <a@b>" finds the account "a@b".
// Without a match both output strings keep what the caller put in them. The walk moves the cursor
// of configs and does not restore it.
void TMailEditForm::GetConfigNameAndUnderwriteByAddress(KzDataSet &configs, const QString &Address, QString &ConfigName,
                                                        QString &Underwrite)
{
    for (configs.First(); !configs.Eof(); configs.Next()) {
        const QString address = kzFieldText(configs, QStringLiteral("Mail_Config_Address"));
        // Every string contains the empty string, so an account without an address would match any
        // sender if it were not skipped.
        if (address.isEmpty() || !Address.contains(address, Qt::CaseSensitive))
            continue;
        ConfigName = kzFieldText(configs, QStringLiteral("Mail_Config_Name"));
        Underwrite = kzFieldText(configs, QStringLiteral("Mail_Config_Underwrite"));
        // The signature is stored as plain text lines and leaves here as HTML. The inserted br tag
        // has no blank in it, so the second replacement cannot break it.
        Underwrite.replace(QStringLiteral("\r\n"), QStringLiteral("<br>"));
        Underwrite.replace(QStringLiteral(" "), QStringLiteral("&nbsp;"));
        return;
    }
}

// Searches the shared MailConfigDataSet itself, so its current record changes: it ends on the
// match, or at the end if there is none. Without a mail manager instance the outputs stay
// untouched.
void TMailEditForm::GetConfigNameAndUnderwriteByAddress(const QString &Address, QString &ConfigName,
                                                        QString &Underwrite)
{
    if (TMailManagerDMForm *dm = TMailManagerDMForm::instance())
        GetConfigNameAndUnderwriteByAddress(dm->MailConfigDataSet, Address, ConfigName, Underwrite);
}

// Returns an empty string when the account has no such record. BuildReplyText and BuildForwardText
// take an empty template as the sign to write greeting and closing themselves.
QString TMailEditForm::GetTemplateText(const QString &Mail_Config_ID)
{
    KzDataSet found;
    found.setData(DM_DataAccessForm->GetData(QStringLiteral("MailManagerDM_MailInfo"),
                                             {QStringLiteral("Mail_Config_ID"), QStringLiteral("Mail_Info_Type")},
                                             {Mail_Config_ID, QStringLiteral("5")}));
    found.First();
    if (found.Eof())
        return QString();
    // The content field holds UTF-8 bytes, so it is decoded explicitly.
    return QString::fromUtf8(found.FieldByName(QStringLiteral("Mail_Info_Content")).Value().toByteArray());
}

// Returns everything up to and including the BODY start tag, with a gb2312 meta tag put in just
// before it. A page without BODY is cut at its html tag instead, and a bare fragment gives the
// meta tag alone.
QString TMailEditForm::GetHtmlHead(const QString &Html)
{
    const QString meta = QStringLiteral("<meta http-equiv=Content-Type content=\"text/html; charset=gb2312\">");
    for (const QString &tag : {QStringLiteral("<BODY"), QStringLiteral("<html")}) {
        const qsizetype p = Html.indexOf(tag, 0, Qt::CaseInsensitive);
        if (p < 0)
            continue;
        // The search for ">" starts behind the tag name, so the attributes of the start tag stay
        // in the head.
        const qsizetype gt = Html.indexOf(QLatin1Char('>'), p + tag.size());
        const QString opening = gt < 0 ? Html.mid(p, tag.size()) : Html.mid(p, gt - p + 1);
        return Html.left(p) + meta + opening;
    }
    return meta;
}

// The tail runs from the closing tag to the end of the text, so with </BODY> it includes </html>
// too. A fragment has an empty tail.
QString TMailEditForm::GetHtmlTail(const QString &Html)
{
    for (const QString &tag : {QStringLiteral("</BODY>"), QStringLiteral("</html>")}) {
        const qsizetype p = Html.indexOf(tag, 0, Qt::CaseInsensitive);
        if (p >= 0)
            return Html.mid(p);
    }
    return QString();
}

// Returns what lies between the start tag and its closing tag, BODY before html. Text with neither
// tag is all body.
QString TMailEditForm::GetHtmlBody(const QString &Html)
{
    const QPair<QString, QString> tags[] = {{QStringLiteral("<BODY"), QStringLiteral("</BODY>")},
                                            {QStringLiteral("<html"), QStringLiteral("</html>")}};
    for (const auto &[open, close] : tags) {
        const qsizetype p = Html.indexOf(open, 0, Qt::CaseInsensitive);
        if (p < 0)
            continue;
        const qsizetype gt = Html.indexOf(QLatin1Char('>'), p + open.size());
        const qsizetype end = Html.indexOf(close, 0, Qt::CaseInsensitive);
        if (gt < 0 || end < 0 || end <= gt)
            return QString();
        // For "<BODY>Hi</BODY>" gt is 5 and end is 8, so two characters from position 6 are taken:
        // "Hi".
        return Html.mid(gt + 1, end - gt - 1);
    }
    return Html;
}

// For a page with a complete BODY pair, head, body and tail in this order give the page again,
// plus the meta tag. The reply and forward builders rely on this to put their own blocks inside
// the quoted page.
void TMailEditForm::SplitHtml(const QString &Html, QString &Head, QString &Body, QString &Tail)
{
    Head = GetHtmlHead(Html);
    Body = GetHtmlBody(Html);
    Tail = GetHtmlTail(Html);
}

// Takes the part between the angle brackets, or the whole text when there is no "<".
QString TMailEditForm::GetMail(const QString &Text)
{
    QString out = Text;
    const qsizetype open = Text.indexOf(QLatin1Char('<'));
    if (open >= 0) {
        const qsizetype close = Text.indexOf(QLatin1Char('>'));
        out = close > open ? Text.mid(open + 1, close - open - 1) : Text.mid(open + 1);
    }
    // Removes at most two quotes, enough for one quoted pair: "\"a@b\"" becomes a@b.
    for (int i = 0; i < 2; ++i) {
        const qsizetype quote = out.indexOf(QLatin1Char('"'));
        if (quote >= 0)
            out.remove(quote, 1);
    }
    return out;
}

// Keeps quotes and the blank before "<". A bare address comes back whole, so a forward then shows
// it both as name and as address.
QString TMailEditForm::GetMailName(const QString &Text)
{
    const qsizetype open = Text.indexOf(QLatin1Char('<'));
    return open >= 0 ? Text.left(open) : Text;
}

QString TMailEditForm::GetMailNameUnquoted(const QString &Text)
{
    const qsizetype open = Text.indexOf(QLatin1Char('<'));
    if (open < 0)
        return Text;
    QString name = Text.left(open);
    name.remove(QLatin1Char('"'));
    return name;
}

// Replaces the mail's content, which must still be the quoted page on entry, with the reply.
// Mail_Info_To is the person greeted and Mail_Info_Form the account that signs. With a template,
// head, greeting, closing and tail are left out and only the quote is inserted.
void TMailEditForm::BuildReplyText(TMail_Info &mail, const QString &Template)
{
    QString head, body, tail;
    SplitHtml(mail.Mail_Info_Content, head, body, tail);
    const bool plain = Template.isEmpty();
    QStringList lines;
    if (plain) {
        // The contact's name where the address belongs to one; else the part
        // of a bare address before "@"; else nobody, and no comma.
        QString name = contactNameOf(mail.Mail_Info_To);
        if (name.isEmpty()) {
            name = GetMailNameUnquoted(mail.Mail_Info_To);
            const qsizetype at = name.indexOf(QLatin1Char('@'));
            // "ann@b" greets "ann". "Ann <ann@b>" leaves "Ann " without an "@", so the name
            // becomes empty and greeting writes the hello text alone.
            name = at >= 0 ? name.left(at) : QString();
        }
        lines << head << div(greeting(name)) << div(QStringLiteral("&nbsp;")) << div(QStringLiteral("&nbsp;"));
    }
    lines << div(QStringLiteral("======= ")
                 + kzFormatS(kzUiText("MailEditForm_MailReplyNote"),
                             {mail.Mail_Info_Date.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))})
                 + QStringLiteral("======="));
    // The quoted body is a block of its own: text directly behind the note's
    // block would be laid out on the note's line.
    lines << div(body) << div(QString(49, QLatin1Char('=')));
    // The tail closes the page that the head opened above, so both depend on the same flag.
    if (plain)
        lines << closing(signatureOf(mail.Mail_Info_Form), mail.Mail_Info_Form, tail, true);
    mail.Mail_Info_Content = applyTemplate(Template, lines);
}

// Works like BuildReplyText, but the quoted sender and recipient come as arguments, because
// Mail_Info_Form is used here for the account that signs the forward.
void TMailEditForm::BuildForwardText(TMail_Info &mail, const QString &Template, const QString &QuotedFrom,
                                     const QString &QuotedTo)
{
    QString head, body, tail;
    SplitHtml(mail.Mail_Info_Content, head, body, tail);
    const bool plain = Template.isEmpty();
    QStringList lines;
    // No name is passed, so the greeting is the hello text without a comma.
    if (plain)
        lines << head << div(greeting(QString())) << div(QStringLiteral("&nbsp;")) << div(QStringLiteral("&nbsp;"));
    lines << div(QStringLiteral("= = = = = = ") + kzUiText("MailEditForm_MailFwNote")
                 + QStringLiteral(" = = = = = = ="))
          << div(kzUiText("MailEditForm_MailSendName") + GetMailName(QuotedFrom))
          << div(kzUiText("MailEditForm_MailSendAddress") + GetMail(QuotedFrom))
          << div(kzUiText("MailEditForm_MailReceiveName") + GetMailName(QuotedTo))
          << div(kzUiText("MailEditForm_MailReceiveAddress") + GetMail(QuotedTo)) << div(QStringLiteral("&nbsp;"))
          << body << div(QStringLiteral("= = = = = = = = = = = = = = = = = = = =")) << div(QStringLiteral("&nbsp;"));
    if (plain)
        lines << closing(signatureOf(mail.Mail_Info_Form), GetMail(mail.Mail_Info_Form), tail, false);
    mail.Mail_Info_Content = applyTemplate(Template, lines);
}

QString TMailEditForm::ReplacePlaceholders(const QString &Content, const QString &To)
{
    QString out = Content;
    out.replace(QStringLiteral("@Date"), DM_ClientForm->GetDateTime().date().toString(QStringLiteral("yyyy-MM-dd")));
    // A page from NewHtmlText still carries this placeholder when no quote took its place, so it
    // is dropped.
    out.replace(QStringLiteral("@Content"), QString());
    // The check spares the contact query for content without the placeholder.
    if (out.contains(QStringLiteral("@Contact"))) {
        // The contact of the one recipient address ("Name <address>" too);
        // without one the greeting starts with no stray comma.
        const QString name = contactNameOf(To);
        if (name.isEmpty()) {
            // The pairs with a comma, full-width or plain, must go first: the replacement below
            // would take the placeholder alone and leave the comma behind.
            out.replace(QStringLiteral("@Contact") + QChar(0xFF0C), QString());
            out.replace(QStringLiteral("@Contact,"), QString());
        }
        out.replace(QStringLiteral("@Contact"), name);
    }
    return out;
}
