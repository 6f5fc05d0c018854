// The reader on fixed images drawn by make_status_fixtures: every value at both
// interface scales, a moved window, a lost readout, garbage digits, bad input.
#include <QDir>
#include <QPainter>
#include <QtTest>

#include "digit_templates.h"
#include "overlay/status_signature.h"
#include "status_fixture_cases.h"
#include "status_reader.h"

using namespace velmora;
using namespace velmora::status_embed;
using namespace velmora::testing;

namespace {

QImage fixture(const QString& file) {
    QImage image(QDir(VELMORA_STATUS_FIXTURES).filePath(file));
    return image;
}

StatusReader shipped_reader() {
    StatusReader reader;
    const QDir res(VELMORA_SOURCE_RESOURCES);
    const QStringList rejected = reader.set_templates(read_digit_templates(res.filePath("templates")),
                                                      read_digit_templates(res.filePath("templates_wt")));
    if (!rejected.isEmpty()) qWarning() << "rejected" << rejected;
    return reader;
}

QString pair(const QString& a, const QString& b) { return a.isEmpty() ? "-" : a + "/" + b; }

const StatusFixture& named(const QString& file) {
    static const QList<StatusFixture> all = status_fixtures();
    for (const StatusFixture& f : all)
        if (f.file == file) return f;
    qFatal("no fixture %s", qPrintable(file));
}

}  // namespace

class StatusReaderTest : public QObject {
    Q_OBJECT
  private slots:
    void reads_every_value_data() {
        QTest::addColumn<QString>("file");
        for (const char* f : {"2k_window.png", "2k_shifted.png", "2k_other_name.png",
                              "4k_window.png", "4k_shifted.png"})
            QTest::newRow(f) << QString(f);
    }
    void reads_every_value() {
        QFETCH(QString, file);
        const StatusFixture& f = named(file);
        const QImage image = fixture(file);
        QVERIFY2(!image.isNull(), qPrintable(file));
        StatusReader reader = shipped_reader();
        const StatusReadout r = reader.read(image);
        QVERIFY(r.found);
        QCOMPARE(r.scale, f.scale);
        QCOMPARE(r.origin, f.origin);
        const StatusWindowContent& c = f.content;
        QCOMPARE(r.hp, pair(c.hp_cur, c.hp_max));
        QCOMPARE(r.sp, pair(c.sp_cur, c.sp_max));
        QCOMPARE(r.ap, pair(c.ap_cur, c.ap_max));  // "-" where the window has no AP row
        QCOMPARE(r.base_lv, c.base_lv);
        QCOMPARE(r.job_lv, c.job_lv);
        QCOMPARE(r.lv(), c.base_lv + "/" + c.job_lv);
        QCOMPARE(r.wt, c.wt);
        QCOMPARE(r.zeny, c.zeny);
        QVERIFY(r.identity_ready());
        QVERIFY(status_signature_ready(r.name_sig));
        QVERIFY(status_signature_ready(r.job_sig));
    }

    // Title-coloured bars on the very rows of the title bar, before and after
    // the window, longer, shorter and as long as it but without a frame: the
    // window is still the one found, at either scale.
    void bars_of_the_title_colour_do_not_hide_the_window_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QList<int>>("bars");  // pairs: x, length in title runs (+/- pixels)
        QTest::newRow("2k, longer/shorter/frameless before")
            << "2k_window.png" << QList<int>{0, 1, 230, -1, 430, 0};
        QTest::newRow("2k, at both edges") << "2k_window.png" << QList<int>{0, 0, 1400, 0};
        QTest::newRow("2k, after only") << "2k_window.png" << QList<int>{1100, -1, 1330, 1};
        QTest::newRow("4k, longer/frameless before")
            << "4k_window.png" << QList<int>{0, 2, 420, 0};
    }
    void bars_of_the_title_colour_do_not_hide_the_window() {
        QFETCH(QString, file);
        QFETCH(QList<int>, bars);
        const StatusFixture& f = named(file);
        const QImage source = fixture(file);
        const int s = f.scale;
        const QSize window(200 * s, 112 * s);
        const QPoint at(850, 300);
        QImage image(1800, 700, QImage::Format_RGB32);
        image.fill(0xff202830u);
        QPainter p(&image);
        p.drawImage(at, source.copy(QRect(f.origin, window)));
        const int run = 198 * s;
        for (int i = 0; i + 1 < bars.size(); i += 2) {
            const int length = run + bars[i + 1];
            const int x = bars[i] + length > image.width() ? image.width() - length : bars[i];
            p.fillRect(QRect(x, at.y() + s, length, 13 * s), QColor(0x3a5ca0));
        }
        p.end();
        StatusReader reader = shipped_reader();
        const StatusReadout r = reader.read(image);
        QVERIFY(r.found);
        QCOMPARE(r.origin, at);
        QCOMPARE(r.hp, pair(f.content.hp_cur, f.content.hp_max));
    }

    // A part of the client area around the window, given with its offset,
    // reads exactly as the whole area: same values, same client place, and
    // the place found in one is used in the other.
    void a_part_reads_as_the_whole_data() { reads_every_value_data(); }
    void a_part_reads_as_the_whole() {
        QFETCH(QString, file);
        const QImage image = fixture(file);
        StatusReader whole_reader = shipped_reader();
        const StatusReadout whole = whole_reader.read(image);
        QVERIFY(whole.found);
        const QRect box(whole.origin, QSize(200 * whole.scale, 112 * whole.scale));
        const QRect part = box.adjusted(-5, -7, 9, 3) & image.rect();
        StatusReader reader = shipped_reader();
        QCOMPARE(reader.read(image.copy(part), part.topLeft()), whole);  // found by a search
        QCOMPARE(reader.read(image.copy(part), part.topLeft()), whole);  // at the remembered place
        QCOMPARE(reader.read(image), whole);
        // A part that cuts the window off does not find it.
        const QRect cut = box.adjusted(20, 0, 0, 0);
        QVERIFY(!reader.read(image.copy(cut), cut.topLeft()).found);
    }

    // The signatures identify the character wherever the window sits, and tell
    // another name apart, the way the automatic pause compares them.
    void signatures_follow_the_character() {
        StatusReader reader = shipped_reader();
        const StatusReadout base = reader.read(fixture("2k_window.png"));
        const StatusReadout moved = reader.read(fixture("2k_shifted.png"));
        const StatusReadout other = reader.read(fixture("2k_other_name.png"));
        QVERIFY(base.identity_ready() && moved.identity_ready() && other.identity_ready());
        QCOMPARE(moved.name_sig, base.name_sig);
        QCOMPARE(moved.job_sig, base.job_sig);
        QCOMPARE(status_auto_pause_sig_score(base.name_sig, moved.name_sig), 1.0);
        QVERIFY(status_auto_pause_sig_score(base.name_sig, other.name_sig) < 0.98);
        QCOMPARE(status_auto_pause_sig_score(base.job_sig, other.job_sig), 1.0);

        // A 4k window gives signatures in interface units: the same size class
        // as 2k, not twice as large.
        const StatusReadout big = reader.read(fixture("4k_window.png"));
        QVERIFY(big.name_sig.value("h").toInt() <= 13);
        QCOMPARE(reader.read(fixture("4k_shifted.png")).name_sig, big.name_sig);
    }

    void lost_readout_data() {
        QTest::addColumn<QString>("file");
        QTest::newRow("window closed") << QString("2k_closed.png");
        QTest::newRow("window partly outside the client area") << QString("2k_cut_off.png");
    }
    void lost_readout() {
        QFETCH(QString, file);
        StatusReader reader = shipped_reader();
        QVERIFY(reader.read(fixture("2k_window.png")).found);  // a remembered place first
        const StatusReadout r = reader.read(fixture(file));
        QVERIFY(!r.found);
        QVERIFY(!r.identity_ready());
        for (const QString& v : {r.hp, r.sp, r.ap, r.base_lv, r.job_lv, r.wt, r.zeny, r.lv()})
            QCOMPARE(v, QString("-"));
        QVERIFY(!status_signature_ready(r.name_sig));
    }

    void garbage_digits_read_as_dash() {
        StatusReader reader = shipped_reader();
        const StatusReadout r = reader.read(fixture("2k_garbage.png"));
        QVERIFY(r.found);
        QCOMPARE(r.hp, QString("-"));
        QCOMPARE(r.zeny, QString("-"));
        // The rest of the window still reads, and so does the identity.
        QCOMPARE(r.sp, QString("321/900"));
        QCOMPARE(r.wt, QString("1200/5000"));
        QVERIFY(r.identity_ready());
    }

    void odd_captures_data() {
        QTest::addColumn<QImage>("image");
        QTest::newRow("null") << QImage();
        QTest::newRow("tiny") << QImage(1, 1, QImage::Format_RGB32);
        QImage black(3840, 2160, QImage::Format_RGB32);
        black.fill(Qt::black);
        QTest::newRow("huge and empty") << black;
        QImage noise(640, 480, QImage::Format_RGB32);
        QRandomGenerator rng(7);
        for (int y = 0; y < noise.height(); ++y)
            for (int x = 0; x < noise.width(); ++x) noise.setPixel(x, y, rng.generate() | 0xff000000u);
        QTest::newRow("noise") << noise;
        QImage title(640, 480, QImage::Format_RGB32);
        title.fill(0xff3a5ca0);  // the title colour everywhere, no frame
        QTest::newRow("title colour everywhere") << title;
        QTest::newRow("indexed format") << fixture("2k_closed.png").convertToFormat(QImage::Format_Indexed8);
    }
    void odd_captures() {
        QFETCH(QImage, image);
        StatusReader reader = shipped_reader();
        const StatusReadout r = reader.read(image);
        QVERIFY(!r.found);
        QVERIFY(!r.identity_ready());
        QCOMPARE(r.hp, QString("-"));
    }

    void other_pixel_formats_read_too() {
        StatusReader reader = shipped_reader();
        const QImage rgb888 = fixture("4k_window.png").convertToFormat(QImage::Format_RGB888);
        QCOMPARE(reader.read(rgb888).zeny, QString("98765"));
    }

    // Without usable digit images the values are "-", yet the identity (which
    // needs no digits) still works; broken images are named.
    void missing_or_broken_templates() {
        StatusReader none;
        QVERIFY(none.set_templates({}, {}).isEmpty());
        const StatusReadout r = none.read(fixture("2k_window.png"));
        QVERIFY(r.found);
        QCOMPARE(r.hp, QString("-"));
        QCOMPARE(r.wt, QString("-"));
        QVERIFY(r.identity_ready());

        QImage blank(5, 7, QImage::Format_RGB32);
        blank.fill(Qt::black);
        QImage enormous(500, 500, QImage::Format_RGB32);
        enormous.fill(Qt::white);
        StatusReader broken;
        const QStringList rejected = broken.set_templates(
            {{"0", "2k", blank}, {"1", "2k", QImage()}, {"2", "2k", enormous}}, {});
        QCOMPARE(rejected, (QStringList{"2k/0", "2k/1", "2k/2"}));
        QCOMPARE(broken.read(fixture("2k_window.png")).zeny, QString("-"));
    }
};

QTEST_MAIN(StatusReaderTest)
#include "test_status_reader.moc"
