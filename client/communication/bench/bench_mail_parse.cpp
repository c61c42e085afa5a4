// Parsing received mails: our layer (GMime structure, charset decoding to
// Unicode, attachments, header decoding) against GMime alone walking the
// same parts and decoding their transfer encoding (goal: ours <= 1.5x).
#include <QByteArray>

#include <benchmark/benchmark.h>
#include <gmime/gmime.h>

#include "bench/bench_ratio_reporter.h"
#include "client/communication/MailMime.h"

namespace {

// Builds one mail with two parts: 2,000 HTML paragraphs in UTF-8 and a 60,000-byte attachment. The
// sender's name and the subject are encoded in different charsets, so header decoding has both to
// handle.
QByteArray sampleMail()
{
    QByteArray body;
    for (int i = 0; i < 2000; ++i)
        body += "<p>\xe6\xad\xa3\xe6\x96\x87 line " + QByteArray::number(i) + "</p>\r\n";
    QByteArray attachment = QByteArray(60000, 'a').toBase64();
    QByteArray wrapped;
    // Base64 turns the 60,000 bytes into 80,000 characters, cut into 1,053 lines of at most 76;
    // the last holds 48.
    for (qsizetype at = 0; at < attachment.size(); at += 76)
        wrapped += attachment.mid(at, 76) + "\r\n";
    return "From: =?utf-8?B?5p2O6Zu3?= <li@example.com>\r\nTo: me@example.com\r\nSubject: =?gb2312?B?sai827Wl?=\r\n"
           "Date: Tue, 3 Mar 2026 10:20:30 +0800\r\nMIME-Version: 1.0\r\n"
           "Content-Type: multipart/mixed; boundary=\"b\"\r\n\r\n"
           "--b\r\nContent-Type: text/html; charset=utf-8\r\nContent-Transfer-Encoding: 8bit\r\n\r\n"
        + body
        + "--b\r\nContent-Type: application/octet-stream; name=\"a.bin\"\r\nContent-Transfer-Encoding: base64\r\n\r\n"
        + wrapped + "--b--\r\n";
}

// Goes down through nested multiparts and adds up the decoded size of the leaf parts. Any other
// kind of object, a null one included, adds nothing.
void walk(GMimeObject *object, size_t *bytes)
{
    if (GMIME_IS_MULTIPART(object)) {
        for (int i = 0; i < g_mime_multipart_get_count(GMIME_MULTIPART(object)); ++i)
            walk(g_mime_multipart_get_part(GMIME_MULTIPART(object), i), bytes);
    } else if (GMIME_IS_PART(object)) {
        GMimeStream *mem = g_mime_stream_mem_new();
        // Writing the content to the stream undoes the transfer encoding, so the attachment counts
        // as 60,000 bytes. A part without content counts as 0.
        if (GMimeDataWrapper *w = g_mime_part_get_content(GMIME_PART(object)))
            g_mime_data_wrapper_write_to_stream(w, mem);
        *bytes += g_mime_stream_mem_get_byte_array(GMIME_STREAM_MEM(mem))->len;
        // Frees the stream with its byte array, so the length has to be read before.
        g_object_unref(mem);
    }
}

void BM_MailParse_Ours(benchmark::State &state)
{
    const QByteArray mail = sampleMail();
    for (auto _ : state)
        benchmark::DoNotOptimize(KzMailMime::parse(mail));
    // Throughput is counted on the raw mail's size on both sides, which keeps the two figures
    // comparable.
    state.SetBytesProcessed(state.iterations() * mail.size());
}
BENCHMARK(BM_MailParse_Ours);

void BM_MailParse_GMime(benchmark::State &state)
{
    const QByteArray mail = sampleMail();
    // GMime must be initialized before its other calls; doing it here lets this benchmark run
    // alone under a filter.
    g_mime_init();
    for (auto _ : state) {
        GMimeStream *stream = g_mime_stream_mem_new_with_buffer(mail.constData(), size_t(mail.size()));
        GMimeParser *parser = g_mime_parser_new_with_stream(stream);
        GMimeMessage *message = g_mime_parser_construct_message(parser, nullptr);
        size_t bytes = 0;
        walk(g_mime_message_get_mime_part(message), &bytes);
        benchmark::DoNotOptimize(bytes);
        benchmark::DoNotOptimize(g_mime_message_get_subject(message));
        // These three are owned by the loop and released each round; the part and the subject
        // belong to the message and are not.
        g_object_unref(message);
        g_object_unref(parser);
        g_object_unref(stream);
    }
    state.SetBytesProcessed(state.iterations() * mail.size());
}
BENCHMARK(BM_MailParse_GMime);

} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    KzRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    if (const double r = reporter.ratio("BM_MailParse_Ours", "BM_MailParse_GMime"))
        std::printf("mail parse: ours / GMime alone = %.2f (goal <= 1.5)\n", r);
    benchmark::Shutdown();
    return 0;
}
