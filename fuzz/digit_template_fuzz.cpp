// Arbitrary bytes as one of the player's own digit images (any image format
// Qt reads, any size): loading keeps or refuses the player's set as a whole,
// and the reader built from it reads a real capture without failing.
#include "digit_templates.h"
#include "fuzz_support.h"
#include "status_reader.h"

#include <QGuiApplication>

using namespace velmora;
using namespace velmora::fuzz;
using namespace velmora::status_embed;

namespace {
const QStringList REQUIRED = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"};
}

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const QString shipped = QStringLiteral(VELMORA_SOURCE_RESOURCES "/templates");
    static const QImage capture(QStringLiteral(VELMORA_STATUS_FIXTURES "/2k_window.png"));
    require(!capture.isNull(), "fixture capture");
    if (size < 1) return 0;
    static const DigitTemplates weight = read_digit_templates(QStringLiteral(VELMORA_SOURCE_RESOURCES "/templates_wt"));
    // The player's folder holds the shipped images; the first byte picks the
    // one the input replaces for this run.
    static const QString own = [] {
        const QString folder = fresh_folder(QStringLiteral("data"));
        require(QDir(folder).mkpath(QStringLiteral("2k")), "2k folder");
        for (const QString& digit : REQUIRED)
            require(QFile::copy(shipped + QStringLiteral("/2k/") + digit + QStringLiteral(".png"),
                                folder + QStringLiteral("/2k/") + digit + QStringLiteral(".png")),
                    "copy");
        return folder;
    }();
    const QString name = REQUIRED[data[0] % REQUIRED.size()];
    const QString replaced = own + QStringLiteral("/2k/") + name + QStringLiteral(".png");
    write_file(replaced, bytes(data + 1, size - 1));
    const TemplateLoad load = load_digit_templates(shipped, own, REQUIRED);
    require(load.sets.size() == 2, "two resolutions");
    const TemplateSetReport& two_k = load.sets[0];
    require(two_k.from_data == two_k.failed.isEmpty(), "the player's set is whole or not used");
    require(two_k.loaded == REQUIRED.size(), "a whole set either way");
    const DigitTemplates listed = read_digit_templates(own);
    require(listed.size() <= REQUIRED.size(), "one image per file");

    StatusReader reader;
    reader.set_templates(load.templates, weight);
    const StatusReadout r = reader.read(capture);
    require(r.found, "the window is found whatever the digits look like");
    StatusReader from_listing;
    from_listing.set_templates(listed, {});
    (void)from_listing.read(capture);

    QFile::remove(replaced);
    require(QFile::copy(shipped + QStringLiteral("/2k/") + name + QStringLiteral(".png"), replaced), "restore");
    return 0;
}
