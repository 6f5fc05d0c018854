// Arbitrary answers of the online speech service: text frames (their headers
// and Path), binary audio frames and the Date header of a refusal.
#include "audio/speech_protocol.h"
#include "fuzz_support.h"

using namespace velmora;
using namespace velmora::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray frame = bytes(data, size);

    const QString text = QString::fromUtf8(frame);
    const QString path = speech::text_frame_path(text);
    require(!path.contains(QLatin1Char('\n')), "a path is one line");
    const speech::Headers headers = speech::parse_headers(frame);
    for (auto it = headers.begin(); it != headers.end(); ++it)
        require(!it.key().isEmpty() && !it.key().contains(QLatin1Char('\n')), "header names");

    QByteArray audio("kept");
    const speech::AudioFrame kind = speech::read_audio_frame(frame, audio);
    if (kind != speech::AudioFrame::Data) require(audio == "kept", "only data frames add audio");
    else require(audio.startsWith("kept") && audio.size() > 4 && audio.size() - 4 < frame.size(),
                 "audio is the frame's tail");

    if (const auto secs = speech::parse_http_date(text)) {
        // Any date the header can hold, with at most a day's zone offset.
        require(*secs > -62135596800LL - 2 * 86400 && *secs < 253402300800LL + 2 * 86400, "date range");
    }
    // The same bytes as the text to speak: no piece is longer than asked for.
    for (const QString& piece : speech::prepare_text(text, 64 + int(size % 64)))
        require(piece.toUtf8().size() <= 64 + int(size % 64), "piece size");
    return 0;
}
