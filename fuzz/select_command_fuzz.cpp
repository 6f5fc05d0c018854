// Arbitrary contents of the selection command file, one after another (the
// input's lines, a line "=" between two contents; the first content is what an
// earlier run left as consumed): each new content is one request, consumed
// once, and an empty or repeated one is none.
#include "fuzz_support.h"
#include "select_command_watch.h"

#include <QCoreApplication>

using namespace velmora;
using namespace velmora::fuzz;
using namespace velmora::magnifier;

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    static QCoreApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QList<QByteArray> parts = bytes(data, size).split('\n');
    const QString folder = fresh_folder(QStringLiteral("select"));
    const QString path = folder + QStringLiteral("/hud_magnifier_select.cmd");
    QList<QByteArray> contents{QByteArray()};
    for (const QByteArray& line : parts) {
        if (line == "=") contents << QByteArray();
        else contents.last() += line + '\n';
    }
    if (contents.size() > 16) return 0;
    write_file(path + QStringLiteral(".done"), contents.takeFirst());

    SelectCommandWatch watch(path);
    int requests = 0;
    QObject::connect(&watch, &SelectCommandWatch::requested, [&] { ++requests; });
    watch.poll();  // no file yet
    require(requests == 0, "no file, no request");
    QByteArray last;
    {
        QFile done(watch.consumed_path());
        if (done.open(QIODevice::ReadOnly)) last = done.read(SelectCommandWatch::MAX_READ).trimmed();
    }
    for (const QByteArray& content : contents) {
        write_file(path, content);
        // A new size or time makes the watch read; one poll per write is what
        // a changed file gets.
        const int before = requests;
        watch.poll();
        watch.poll();
        const QByteArray seen = content.left(SelectCommandWatch::MAX_READ).trimmed();
        require(requests - before <= 1, "one request per content at most");
        if (seen.isEmpty() || seen == last) require(requests == before, "empty or repeated: none");
        if (requests > before) {
            last = seen;
            QFile done(watch.consumed_path());
            require(done.open(QIODevice::ReadOnly) && done.readAll() == seen, "consumed is recorded");
        }
    }
    // A new watch on the same files (a restarted magnifier) replays nothing.
    SelectCommandWatch restarted(path);
    int replays = 0;
    QObject::connect(&restarted, &SelectCommandWatch::requested, [&] { ++replays; });
    restarted.poll();
    const QByteArray now = [&] {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.read(SelectCommandWatch::MAX_READ).trimmed() : QByteArray();
    }();
    if (now == last || now.isEmpty()) require(replays == 0, "a restart replays nothing");
    return 0;
}
