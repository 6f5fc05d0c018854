#include "audio/speech_protocol.h"

#include <QDateTime>
#include <QLocale>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTimeZone>
#include <QUuid>

namespace velmora::speech {

QString js_date(qint64 wall_ms) {
    const QDateTime t = QDateTime::fromMSecsSinceEpoch(wall_ms, QTimeZone::utc());
    return QLocale::c().toString(t, QStringLiteral("ddd MMM dd yyyy HH:mm:ss")) +
           QStringLiteral(" GMT+0000 (Coordinated Universal Time)");
}

QString new_id() { return QUuid::createUuid().toString(QUuid::Id128); }

QString new_muid() {
    QByteArray bytes(16, '\0');
    for (char& c : bytes) c = char(QRandomGenerator::system()->bounded(256));
    return QString::fromLatin1(bytes.toHex().toUpper());
}

namespace {
QString clean_and_escape(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        const ushort u = c.unicode();
        if (u <= 8 || u == 11 || u == 12 || (u >= 14 && u <= 31))
            out += ' ';
        else if (u == '&')
            out += QStringLiteral("&amp;");
        else if (u == '<')
            out += QStringLiteral("&lt;");
        else if (u == '>')
            out += QStringLiteral("&gt;");
        else
            out += c;
    }
    return out;
}

// Where to cut `bytes` so the first piece holds at most max_bytes.
int split_point(const QByteArray& bytes, int max_bytes) {
    int cut = bytes.lastIndexOf('\n', max_bytes - 1);
    if (cut <= 0) cut = bytes.lastIndexOf(' ', max_bytes - 1);
    if (cut > 0) return cut;
    cut = max_bytes;
    // Back off to the start of a UTF-8 sequence.
    while (cut > 0 && (uchar(bytes[cut]) & 0xC0) == 0x80) --cut;
    // Never split an entity such as &amp;.
    const int amp = bytes.lastIndexOf('&', cut - 1);
    if (amp >= 0 && bytes.indexOf(';', amp) >= cut) cut = amp;
    return cut > 0 ? cut : max_bytes;
}
}  // namespace

QStringList prepare_text(const QString& text, int max_bytes) {
    QByteArray rest = clean_and_escape(text).toUtf8();
    QStringList pieces;
    while (rest.size() > max_bytes) {
        const int cut = split_point(rest, max_bytes);
        const QString piece = QString::fromUtf8(rest.left(cut)).trimmed();
        if (!piece.isEmpty()) pieces << piece;
        rest = rest.mid(cut);
    }
    const QString last = QString::fromUtf8(rest).trimmed();
    if (!last.isEmpty()) pieces << last;
    return pieces;
}

QString speech_config_frame(const QString& date) {
    return QStringLiteral("X-Timestamp:") + date +
           QStringLiteral(
               "\r\nContent-Type:application/json; charset=utf-8\r\nPath:speech.config\r\n\r\n"
               "{\"context\":{\"synthesis\":{\"audio\":{\"metadataoptions\":{"
               "\"sentenceBoundaryEnabled\":\"true\",\"wordBoundaryEnabled\":\"false\"},"
               "\"outputFormat\":\"audio-24khz-48kbitrate-mono-mp3\"}}}}\r\n");
}

QString long_voice_name(const QString& voice) {
    static const QRegularExpression short_form(QStringLiteral("^([a-z]{2,})-([A-Z]{2,})-(.+)$"));
    const auto m = short_form.match(voice);
    if (!m.hasMatch()) return voice;
    return QStringLiteral("Microsoft Server Speech Text to Speech Voice (%1-%2, %3)")
        .arg(m.captured(1), m.captured(2), m.captured(3));
}

QString ssml_frame(const QString& request_id, const QString& date, const QString& voice,
                   const QString& rate, const QString& escaped_text) {
    return QStringLiteral("X-RequestId:") + request_id +
           QStringLiteral("\r\nContent-Type:application/ssml+xml\r\nX-Timestamp:") + date +
           QStringLiteral("Z\r\nPath:ssml\r\n\r\n") +
           QStringLiteral(
               "<speak version='1.0' xmlns='http://www.w3.org/2001/10/synthesis' "
               "xml:lang='en-US'><voice name='%1'><prosody pitch='+0Hz' rate='%2' "
               "volume='+0%'>%3</prosody></voice></speak>")
               .arg(long_voice_name(voice), rate, escaped_text);
}

Headers parse_headers(const QByteArray& block) {
    Headers h;
    for (const QByteArray& line : block.split('\n')) {
        const QByteArray l = line.trimmed();
        const int colon = l.indexOf(':');
        if (colon > 0)
            h.insert(QString::fromUtf8(l.left(colon)), QString::fromUtf8(l.mid(colon + 1)));
    }
    return h;
}

QString text_frame_path(const QString& frame) {
    const QByteArray bytes = frame.toUtf8();
    const int end = bytes.indexOf("\r\n\r\n");
    return parse_headers(end >= 0 ? bytes.left(end) : bytes).value(QStringLiteral("Path"));
}

std::optional<qint64> parse_http_date(const QString& text) {
    // Qt's RFC 2822 reader does not take the "GMT" zone that HTTP dates carry.
    static const QRegularExpression re(
        QStringLiteral("(\\d{1,2})[ -]([A-Za-z]{3})[ -](\\d{4}) (\\d{2}):(\\d{2}):(\\d{2})"
                       "(?:\\s+(GMT|UTC|Z|[+-]\\d{4}))?"));
    static const QStringList months = {"jan", "feb", "mar", "apr", "may", "jun",
                                       "jul", "aug", "sep", "oct", "nov", "dec"};
    const auto m = re.match(text);
    if (!m.hasMatch()) return std::nullopt;
    const int month = int(months.indexOf(m.captured(2).toLower())) + 1;
    const QDate d(m.captured(3).toInt(), month, m.captured(1).toInt());
    const QTime t(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt());
    if (month < 1 || !d.isValid() || !t.isValid()) return std::nullopt;
    qint64 secs = QDateTime(d, t, QTimeZone::utc()).toSecsSinceEpoch();
    const QString zone = m.captured(7);
    if (zone.startsWith('+') || zone.startsWith('-')) {
        const int offset = zone.mid(1, 2).toInt() * 3600 + zone.mid(3, 2).toInt() * 60;
        secs -= zone.startsWith('+') ? offset : -offset;
    }
    return secs;
}

AudioFrame read_audio_frame(const QByteArray& frame, QByteArray& audio) {
    if (frame.size() < 2) return AudioFrame::Bad;
    const int n = (uchar(frame[0]) << 8) | uchar(frame[1]);
    if (n + 2 > frame.size()) return AudioFrame::Bad;
    const Headers h = parse_headers(frame.mid(2, n));
    if (h.value(QStringLiteral("Path")) != QStringLiteral("audio")) return AudioFrame::Bad;
    const bool typed = h.contains(QStringLiteral("Content-Type"));
    const QByteArray data = frame.mid(n + 2);
    if (!typed && data.isEmpty()) return AudioFrame::Skip;
    if (typed != !data.isEmpty()) return AudioFrame::Bad;
    audio += data;
    return AudioFrame::Data;
}

}  // namespace velmora::speech
