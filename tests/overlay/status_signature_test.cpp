/*
 * Checks how text signatures, small bitmaps kept as rows of '0' and '1', are compared to tell
 * whether a character is the one seen before. The helpers build a signature from rows, draw one
 * fixed glyph at a chosen offset and wrap two signatures into a snapshot. The tests go from the
 * score of two signatures, through the conditions that make a signature or snapshot usable, to the
 * match of a snapshot with a stored identity.
 */
#include "overlay/status_signature.h"

#include <QtTest>

using namespace velmora;

namespace {

// A signature drawn from rows of '0'/'1'.
QVariantMap sig(const QStringList& rows) {
    // The ink is counted from the rows, so it agrees with them unless a test changes the map
    // afterwards.
    int ink = 0;
    for (const QString& r : rows) ink += int(r.count('1'));
    QVariantList list;
    for (const QString& r : rows) list << r;
    return {{"w", rows.isEmpty() ? 0 : int(rows[0].size())}, {"h", int(rows.size())}, {"ink", ink},
            {"rows", list}};
}

// A 12x8 glyph with the pattern placed at (ox, oy).
QVariantMap glyph(int ox, int oy) {
    // The pattern has 8 points and spans 4x4, so ox may be 0 to 8 and oy 0 to 4. A larger offset
    // would index outside the rows.
    QStringList rows(8, QString(12, '0'));
    const QList<QPoint> pts = {{0, 0}, {1, 0}, {2, 0}, {0, 1}, {0, 2}, {1, 2}, {2, 3}, {3, 3}};
    for (const QPoint& p : pts) rows[p.y() + oy][p.x() + ox] = '1';
    return sig(rows);
}

QVariantMap snapshot(const QVariantMap& name, const QVariantMap& job) {
    return {{"hwnd", 42}, {"identity_ready", true}, {"tracking_enabled", true},
            {"name_sig", name}, {"job_sig", job}, {"live_preset_slot", 1}};
}

}  // namespace

class StatusSignatureTest : public QObject {
    Q_OBJECT
private slots:
    void scores();
    void readiness();
    void identity_match_thresholds();
};

void StatusSignatureTest::scores() {
    const QVariantMap a = glyph(4, 2);
    QCOMPARE(status_auto_pause_sig_score(a, a), 1.0);
    QCOMPARE(status_auto_pause_sig_score(a, glyph(6, 4)), 1.0);  // shifted by 2: found
    QVERIFY(status_auto_pause_sig_score(a, glyph(7, 2)) < 1.0);   // shifted by 3: lower
    // The ink lies in the first row of one signature and the sixth of the other, too far apart for
    // the small shift the score allows.
    const QVariantMap top = sig({"111", "000", "000", "000", "000", "000"});
    QCOMPARE(status_auto_pause_sig_score(top, sig({"000000", "000000", "000000", "000000", "000000", "000111"})), 0.0);
    QCOMPARE(status_auto_pause_sig_score(a, QVariantMap{}), 0.0);  // not ready
    QCOMPARE(status_auto_pause_sig_score(sig({"11", "00"}), sig({"11", "00"})), 0.0);  // ink < 3
}

void StatusSignatureTest::readiness() {
    QVERIFY(status_signature_ready(glyph(0, 0)));
    QVariantMap bad = glyph(0, 0);
    // The height now says 7 while there are still 8 rows, and below one row is 1 character long
    // where the width is 12. Either mismatch makes the signature unusable.
    bad["h"] = 7;
    QVERIFY(!status_signature_ready(bad));
    bad = glyph(0, 0);
    QVariantList rows = bad["rows"].toList();
    rows[3] = "0";
    bad["rows"] = rows;
    QVERIFY(!status_signature_ready(bad));
    QVERIFY(!status_signature_ready(QVariant("text")));

    QVERIFY(status_snapshot_ready(snapshot(glyph(0, 0), glyph(1, 1))));
    QVariantMap s = snapshot(glyph(0, 0), glyph(1, 1));
    // A missing tracking_enabled counts as on. Only an explicit false, as in the loop below, makes
    // the snapshot not ready.
    s.remove("tracking_enabled");
    QVERIFY(status_snapshot_ready(s));
    // Each case spoils one key of an otherwise good snapshot, so a failure names the condition
    // that was lost. The identity must be empty in the same cases.
    for (const auto& [key, value] : std::initializer_list<std::pair<const char*, QVariant>>{
             {"hwnd", 0}, {"identity_ready", false}, {"tracking_enabled", false}, {"job_sig", QVariant()}}) {
        QVariantMap broken = snapshot(glyph(0, 0), glyph(1, 1));
        broken[key] = value;
        QVERIFY2(!status_snapshot_ready(broken), key);
        QVERIFY(status_identity(broken).isEmpty());
    }
    // The identity carries the snapshot's live_preset_slot under the name "preset".
    QCOMPARE(status_identity(snapshot(glyph(0, 0), glyph(1, 1))).value("preset").toInt(), 1);
}

void StatusSignatureTest::identity_match_thresholds() {
    const QVariantMap ref = status_identity(snapshot(glyph(2, 2), glyph(2, 2)));
    // The name moved by (2, -2) and the job by (-2, 2) from the reference, both within the shift
    // of two that the score searches.
    QVERIFY(status_auto_pause_matches_resume_snapshot(snapshot(glyph(4, 0), glyph(0, 4)), ref));
    // Another character: the job text differs a lot.
    QVERIFY(!status_auto_pause_matches_resume_snapshot(
        snapshot(glyph(2, 2), sig({"111111111111", "111111111111"})), ref));
    // An empty reference matches nothing, even a good snapshot, and neither does a value that
    // isn't a map.
    QVERIFY(!status_auto_pause_matches_resume_snapshot(snapshot(glyph(2, 2), glyph(2, 2)), {}));
    QVERIFY(!status_auto_pause_matches_resume_snapshot(QVariant(5), ref));
}

QTEST_APPLESS_MAIN(StatusSignatureTest)
#include "status_signature_test.moc"
