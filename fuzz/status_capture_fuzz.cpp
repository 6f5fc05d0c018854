// Arbitrary captures of the game for the status reader: any size, any pixel
// format, any content. Input: width and height (two bytes each), a format
// byte, a palette (count, then ARGB colours) and the pixels row by row in runs:
// one byte each, the palette index in the high four bits and the run length
// less one in the low four. Pixels past the input take colour 0.
#include "digit_templates.h"
#include "fuzz_support.h"
#include "status_reader.h"

#include <QGuiApplication>

using namespace velmora;
using namespace velmora::fuzz;
using namespace velmora::status_embed;

namespace {

constexpr QImage::Format FORMATS[] = {
    QImage::Format_ARGB32, QImage::Format_RGB32,      QImage::Format_ARGB32_Premultiplied,
    QImage::Format_RGB888, QImage::Format_Grayscale8, QImage::Format_Indexed8,
    QImage::Format_RGB16,  QImage::Format_Mono,       QImage::Format_RGBA8888,
    QImage::Format_BGR30,  QImage::Format_RGBA64,     QImage::Format_Invalid,
};

QImage decode(const uint8_t* data, size_t size) {
    if (size < 6) return {};
    const int w = ((data[0] << 8) | data[1]) % 1200;
    const int h = ((data[2] << 8) | data[3]) % 800;
    const QImage::Format format = FORMATS[data[4] % std::size(FORMATS)];
    size_t i = 5;
    const int count = std::min<int>(data[i++] % 17, int((size - i) / 4));
    QList<QRgb> palette;
    for (int c = 0; c < count; ++c, i += 4)
        palette << (QRgb(data[i]) << 24 | QRgb(data[i + 1]) << 16 | QRgb(data[i + 2]) << 8 | data[i + 3]);
    if (palette.isEmpty()) palette << 0xff000000;
    QImage image(w, h, QImage::Format_ARGB32);
    if (image.isNull()) return image;
    int run = 0;
    QRgb colour = palette[0];
    for (int y = 0; y < h; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < w; ++x) {
            if (run == 0) {
                const int code = i < size ? data[i++] : 0;
                colour = palette[(code >> 4) % palette.size()];
                run = (code & 15) + 1;
            }
            line[x] = colour;
            --run;
        }
    }
    if (format == QImage::Format_Invalid) return QImage();
    return image.convertToFormat(format);
}

StatusReader& reader() {
    static StatusReader r = [] {
        StatusReader made;
        const QDir res(QStringLiteral(VELMORA_SOURCE_RESOURCES));
        made.set_templates(read_digit_templates(res.filePath(QStringLiteral("templates"))),
                           read_digit_templates(res.filePath(QStringLiteral("templates_wt"))));
        return made;
    }();
    return r;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QImage capture = decode(data, size);
    // The same reader across inputs, as in the program: the last place found is
    // tried first on the next capture.
    const StatusReadout r = reader().read(capture);
    if (r.found) {
        require(r.scale == 1 || r.scale == 2, "a known scale");
        require(capture.rect().contains(QRect(r.origin, QSize(200 * r.scale, 112 * r.scale))),
                "the window lies inside the capture");
    }
    const StatusReadout again = StatusReader(reader()).read(capture);
    require(again == r, "reading is repeatable");
    return 0;
}
