// The short-message service client against a real local SOAP stub: what it
// posts, and every kind of answer: a result, an error text, nothing, a
// fault, a body that is no envelope, a wrong type, a hanging peer and an
// answer over the size bound.
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include "NoteServiceStub.h"
#include "client/communication/NoteService.h"
#include "client/core/KzUiText.h"

namespace {

using Kind = NoteServiceSoap::FailureKind;
using Stub = KzNoteServiceStub;

// Must equal the xmlns that Stub::result() writes, or the results would not be in the namespace
// the client is given.
const QString kNs = QStringLiteral("http://kz.test/");

TEST(NoteService, PostsADocumentStyleEnvelopeWithTheActionAndReadsTheResult)
{
    Stub stub;
    // The operation's name has to be that of the call below: a result under another name is
    // refused, as the table in the next test shows.
    stub.answer.body = Stub::result(QStringLiteral("SendSM"), QStringLiteral("true"));
    NoteServiceSoap service(QUrl(stub.url()), kNs);
    // The password holds "&" and "<", which would break the XML if they were posted unescaped; the
    // check of `seen` expects them back unchanged.
    EXPECT_EQ(service.SendSM(QStringLiteral("acc"), QStringLiteral("p&w<"), QStringLiteral("13800138000,13900139000"),
                             QStringLiteral("您好，明天开会")),
              QStringLiteral("true"));
    ASSERT_EQ(stub.requests.size(), 1);
    const Stub::Request &r = stub.requests[0];
    // The action is the namespace followed directly by the operation's name, so the namespace
    // needs its closing slash. The quotes are part of the header's value.
    EXPECT_EQ(r.soapAction(), QByteArray("\"http://kz.test/SendSM\""));
    EXPECT_TRUE(r.head.toLower().contains("content-type: text/xml; charset=utf-8"));
    // The parameters, in order, as elements of the operation in the namespace.
    QXmlStreamReader x(r.body);
    // Holds "name=text" entries in the order of the document, so the comparison below also fails
    // on swapped, missing or additional parameters.
    QStringList seen;
    bool operation = false;
    while (!x.atEnd()) {
        // Envelope and Body are in the SOAP namespace and are passed over here; only elements of
        // the service's own namespace go on.
        if (x.readNext() != QXmlStreamReader::StartElement || x.namespaceUri() != kNs)
            continue;
        if (x.name() == QLatin1String("SendSM")) {
            operation = true;
            continue;
        }
        // readElementText() stops at the element's own end tag, so the loop goes on with the next
        // parameter.
        seen << x.name().toString() + QLatin1Char('=') + x.readElementText();
    }
    // The loop also ends when the reader meets an error, so this tells a well-formed body from one
    // that broke off.
    EXPECT_FALSE(x.hasError());
    EXPECT_TRUE(operation);
    EXPECT_EQ(seen,
              QStringList({QStringLiteral("UserName=acc"), QStringLiteral("PassWord=p&w<"),
                           QStringLiteral("pMobileList=13800138000,13900139000"),
                           QStringLiteral("szContent=您好，明天开会")}));
}

TEST(NoteService, EachKindOfAnswerGivesItsResultOrItsFailure)
{
    // 1100 * 1024 gives 1,126,400 digits of one byte each, which is over 1 MB (1,048,576) even
    // before the envelope is added.
    const QByteArray big = Stub::result(QStringLiteral("QueryAccount"), QString(1100 * 1024, u'9'));
    // When `ok` is true only `value` is compared, and the Transport in that row means nothing.
    // When it is false the call must throw, and `kind` and `message` are compared instead.
    const struct
    {
        const char *what;
        Stub::Answer answer;
        bool ok;
        Kind kind;
        QString message;
        int value;
    } cases[] = {
        {"a number",
         {Stub::Mode::Reply, 200, Stub::result(QStringLiteral("QueryAccount"), QStringLiteral("2"))},
         true,
         Kind::Transport,
         {},
         2},
        {"an empty body",
         {Stub::Mode::Reply, 200, {}},
         false,
         Kind::Transport,
         QStringLiteral("网络不通，请重试！"),
         0},
        {"no answer at all",
         {Stub::Mode::Close, 200, {}},
         false,
         Kind::Transport,
         QStringLiteral("网络不通，请重试！"),
         0},
        {"a hanging peer",
         {Stub::Mode::Hang, 200, {}},
         false,
         Kind::Transport,
         QStringLiteral("网络不通，请重试！"),
         0},
        {"a fault",
         {Stub::Mode::Reply, 500, Stub::fault(QStringLiteral("账户或密码错误"))},
         false,
         Kind::Fault,
         QStringLiteral("账户或密码错误"),
         0},
        {"not an envelope",
         {Stub::Mode::Reply, 200, "<html>502 Bad Gateway</html>"},
         false,
         Kind::BadReply,
         QStringLiteral("短信服务返回的内容无法识别！"),
         0},
        {"not XML",
         {Stub::Mode::Reply, 200, "garbage"},
         false,
         Kind::BadReply,
         QStringLiteral("短信服务返回的内容无法识别！"),
         0},
        {"another operation's result",
         {Stub::Mode::Reply, 200, Stub::result(QStringLiteral("GetNoteLen"), QStringLiteral("70"))},
         false,
         Kind::BadReply,
         QStringLiteral("短信服务返回的内容无法识别！"),
         0},
        {"a wrong type",
         {Stub::Mode::Reply, 200, Stub::result(QStringLiteral("QueryAccount"), QStringLiteral("many"))},
         false,
         Kind::BadReply,
         QStringLiteral("短信服务返回的内容无法识别！"),
         0},
        {"over 1 MB",
         {Stub::Mode::Reply, 200, big},
         false,
         Kind::BadReply,
         QStringLiteral("短信服务返回的内容无法识别！"),
         0},
    };
    for (const auto &c : cases) {
        // A new stub for each row: the socket that a Hang answer leaves open is a child of the
        // stub's server and goes with it.
        Stub stub;
        stub.answer = c.answer;
        // The stub never ends a Hang, so that row finishes only because the client gives up by
        // itself.
        NoteServiceSoap service(QUrl(stub.url()), kNs, 1500);
        try {
            // A row that should fail but returns is reported by the next line; EXPECT does not
            // stop the loop, so the other rows still run.
            const int value = service.QueryAccount(QStringLiteral("acc"), QStringLiteral("pw"));
            EXPECT_TRUE(c.ok) << c.what;
            EXPECT_EQ(value, c.value) << c.what;
        } catch (const NoteServiceSoap::Failure &f) {
            EXPECT_FALSE(c.ok) << c.what;
            // The fault comes with status 500 and still has to be read as a Fault with its own
            // text, not as a Transport failure.
            EXPECT_EQ(f.kind(), c.kind) << c.what;
            EXPECT_EQ(f.message(), c.message) << c.what;
        }
    }
}

// Without a usable endpoint nothing is tried, and the user hears that no
// service is set (not that the network is down).
TEST(NoteService, WithoutAnEndpointNoServiceIsSet)
{
    // No address, a scheme other than HTTP, and a text without a scheme.
    for (const QString &url : {QString(), QStringLiteral("ftp://127.0.0.1/x"), QStringLiteral("not a url")}) {
        NoteServiceSoap service(QUrl(url), kNs);
        try {
            service.GetUnderwrite(QStringLiteral("a"), QStringLiteral("b"));
            // Reached only if the call returns instead of throwing.
            ADD_FAILURE() << url.toStdString();
        } catch (const NoteServiceSoap::Failure &f) {
            EXPECT_EQ(f.kind(), Kind::NotConfigured) << url.toStdString();
            EXPECT_EQ(f.message(), kzUiText("NoteManagerForm_NoService"));
        }
    }
}

TEST(NoteService, TheTypedOperationsReadTheirAnswers)
{
    Stub stub;
    // One stub serves four operations here, so the answer has to be worked out from each request's
    // action.
    stub.respond = [](const Stub::Request &r) {
        const QByteArray action = r.soapAction();
        const QString op = QString::fromUtf8(action.mid(action.lastIndexOf('/') + 1)).remove(u'"');
        // The default serves ChangePassword and ChangeUnderwrite, which are read as booleans.
        QString value = QStringLiteral("true");
        if (op == QLatin1String("GetNoteLen"))
            value = QStringLiteral("70");
        else if (op == QLatin1String("GetUnderwrite"))
            value = QStringLiteral("科智");
        return Stub::Answer{Stub::Mode::Reply, 200, Stub::result(op, value)};
    };
    NoteServiceSoap service(QUrl(stub.url()), kNs);
    EXPECT_EQ(service.GetNoteLen(QStringLiteral("a"), QStringLiteral("b")), 70);
    EXPECT_EQ(service.GetUnderwrite(QStringLiteral("a"), QStringLiteral("b")), QStringLiteral("科智"));
    EXPECT_TRUE(service.ChangePassword(QStringLiteral("a"), QStringLiteral("old"), QStringLiteral("new")));
    EXPECT_TRUE(service.ChangeUnderwrite(QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("科智")));
    // An ASSERT, because the next line reads the request at index 2, that of ChangePassword, the
    // third call.
    ASSERT_EQ(stub.requests.size(), 4);
    // XML names are case-sensitive, and the two differ: a capital W in OldPassWord, a small one in
    // NewPassword. The order and the lack of space between the elements count too.
    EXPECT_TRUE(stub.requests[2].body.contains("<OldPassWord>old</OldPassWord><NewPassword>new</NewPassword>"));
}

// A result is a text: one with elements inside, a few or 100,000 nested
// ones (700 KB, under the size bound), is refused with the message for an
// answer that is not this service's, and so is a fault text with elements;
// deep nesting elsewhere in the answer is refused the same way. Nothing of it
// may take the client down.
TEST(NoteService, AResultWithElementsInsideIsRefusedHoweverDeep)
{
    // `inside` goes in unescaped, unlike the value in Stub::result(), so its tags reach the client
    // as real elements.
    auto envelope = [](const QByteArray &inside) {
        return "<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope "
               "xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body>"
            + inside + "</soap:Body></soap:Envelope>";
    };
    // For example, nested(2, "a") gives <a><a>true</a></a>.
    auto nested = [](int depth, const QByteArray &name) {
        return QByteArray("<" + name + ">").repeated(depth) + "true" + QByteArray("</" + name + ">").repeated(depth);
    };
    // Each level takes 3 bytes to open and 4 to close, so this is 700,004 bytes with the "true" in
    // the middle.
    const QByteArray deep = nested(100000, "a");
    const struct
    {
        const char *what;
        QByteArray body;
    } cases[] = {
        {"one element inside",
         envelope("<SendSMResponse xmlns=\"http://kz.test/\"><SendSMResult>ok<b>true</b>"
                  "</SendSMResult></SendSMResponse>")},
        {"100,000 nested in the result",
         envelope("<SendSMResponse xmlns=\"http://kz.test/\"><SendSMResult>" + deep
                  + "</SendSMResult></SendSMResponse>")},
        {"100,000 nested before the result",
         envelope("<SendSMResponse xmlns=\"http://kz.test/\">" + deep + "</SendSMResponse>")},
        {"100,000 nested in the fault text",
         envelope("<soap:Fault><faultcode>soap:Server</faultcode><faultstring>" + deep
                  + "</faultstring></soap:Fault>")},
    };
    for (const auto &c : cases) {
        // A body at or over the bound could be refused for its size alone, and the row would then
        // show nothing about nesting.
        ASSERT_LT(c.body.size(), NoteServiceSoap::MostReplyBytes) << c.what;
        Stub stub;
        // Every row is sent with status 200, the fault too, so the refusal has to come from the
        // body.
        stub.answer = {Stub::Mode::Reply, 200, c.body};
        NoteServiceSoap service(QUrl(stub.url()), kNs, 5000);
        try {
            service.SendSM(QStringLiteral("acc"), QStringLiteral("pw"), QStringLiteral("13800138000"),
                           QStringLiteral("x"));
            ADD_FAILURE() << c.what << ": taken as a result";
        } catch (const NoteServiceSoap::Failure &f) {
            // This holds for the fault row as well: a fault text with elements inside counts as
            // BadReply, not as Fault.
            EXPECT_EQ(f.kind(), Kind::BadReply) << c.what;
            EXPECT_EQ(f.message(), QStringLiteral("短信服务返回的内容无法识别！")) << c.what;
        }
    }
}

} // namespace
