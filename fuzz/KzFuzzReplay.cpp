// The driver of a fuzz target in a build without libFuzzer: runs the target
// on every file given (or every file of a folder given), then, with
// -max_total_time=N, on mutations of them (bytes flipped, cut, repeated,
// put in) for N seconds. The mutations follow -seed=N (1 unless given), so a
// run that fails fails again the same way. A target that crashes or aborts
// fails the run, and so does one input that runs longer than -timeout=N
// seconds (25 unless given): it is written to fuzz-timeout-input in the
// working folder, to be replayed.
#include <QByteArray>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QList>

#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <random>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);
// Optional, as under libFuzzer: a target that needs set-up (a Qt application
// for layout) defines it, and it runs once before the first input.
extern "C" __attribute__((weak)) int LLVMFuzzerInitialize(int *argc, char ***argv);

namespace {

// The input being run and the time each may take, for the alarm.
const QByteArray *g_running = nullptr;
unsigned g_timeoutSeconds = 25;

void onTimeout(int)
{
    // Only what a signal handler may call: the input kept, the run ended.
    static const char said[] = "an input ran longer than its time-out; kept in fuzz-timeout-input\n";
    (void)!write(2, said, sizeof said - 1);
    if (const QByteArray *input = g_running) {
        const int fd = ::open("fuzz-timeout-input", O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd >= 0) {
            (void)!write(fd, input->constData(), size_t(input->size()));
            ::close(fd);
        }
    }
    _exit(70);
}

void feed(const QByteArray &input)
{
    g_running = &input;
    alarm(g_timeoutSeconds);
    LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t *>(input.constData()), size_t(input.size()));
    alarm(0);
    g_running = nullptr;
}

QByteArray mutate(QByteArray input, std::mt19937 &random)
{
    auto pick = [&](qsizetype bound) { return bound <= 0 ? 0 : qsizetype(random() % quint64(bound)); };
    const int steps = 1 + int(random() % 8);
    for (int i = 0; i < steps; ++i) {
        switch (random() % 5) {
        case 0: // a byte changed
            if (!input.isEmpty())
                input[pick(input.size())] = char(random());
            break;
        case 1: // a stretch cut out
            if (!input.isEmpty()) {
                const qsizetype at = pick(input.size());
                input.remove(at, 1 + pick(qMin<qsizetype>(64, input.size() - at)));
            }
            break;
        case 2: { // a stretch repeated
            const qsizetype at = pick(input.size());
            const QByteArray stretch = input.mid(at, 1 + pick(32));
            input.insert(at, stretch.repeated(1 + int(random() % 16)));
            break;
        }
        case 3: { // bytes that mean something to the readers put in
            static const char *const tokens[] = {"\r\n", "\n",  "\r\n\r\n", " \r\n", ":",  "=?",   "?=",   "?B?",
                                                 "?Q?",  "<a>", "</a>",     "--",    "\"", "\x00", "\xff", "charset="};
            const char *token = tokens[random() % (sizeof tokens / sizeof *tokens)];
            input.insert(pick(input.size() + 1), QByteArray(token, token[0] ? qsizetype(strlen(token)) : 1));
            break;
        }
        default: // the end cut off
            input.truncate(pick(input.size() + 1));
        }
    }
    return input.left(1 << 20);
}

} // namespace

int main(int argc, char **argv)
{
    std::signal(SIGALRM, onTimeout);
    if (LLVMFuzzerInitialize)
        LLVMFuzzerInitialize(&argc, &argv);
    QList<QByteArray> seeds;
    qint64 seconds = 0;
    unsigned seed = 1;
    for (int i = 1; i < argc; ++i) {
        const QByteArray arg(argv[i]);
        if (arg.startsWith("-max_total_time=")) {
            seconds = arg.mid(16).toLongLong();
            continue;
        }
        if (arg.startsWith("-timeout=")) {
            g_timeoutSeconds = qMax(1u, arg.mid(9).toUInt());
            continue;
        }
        if (arg.startsWith("-seed=")) {
            seed = arg.mid(6).toUInt();
            continue;
        }
        if (arg.startsWith('-'))
            continue; // another libFuzzer option
        const QFileInfo info(QString::fromLocal8Bit(arg));
        QStringList files;
        if (info.isDir()) {
            for (const QString &name : QDir(info.filePath()).entryList(QDir::Files, QDir::Name))
                files << QDir(info.filePath()).filePath(name);
        } else {
            files << info.filePath();
        }
        for (const QString &path : files) {
            QFile file(path);
            if (!file.open(QIODevice::ReadOnly)) {
                std::fprintf(stderr, "cannot read %s\n", qPrintable(path));
                return 2;
            }
            seeds << file.readAll();
            std::printf("replay %s\n", qPrintable(path));
            std::fflush(stdout);
            feed(seeds.constLast());
        }
    }
    feed(QByteArray());
    if (seconds <= 0)
        return 0;
    if (seeds.isEmpty())
        seeds << QByteArray();
    std::mt19937 random(seed);
    QElapsedTimer clock;
    clock.start();
    qint64 runs = 0;
    while (clock.elapsed() < seconds * 1000) {
        feed(mutate(seeds.at(qsizetype(random() % quint64(seeds.size()))), random));
        ++runs;
    }
    std::printf("%lld mutated inputs, seed %u\n", static_cast<long long>(runs), seed);
    return 0;
}
