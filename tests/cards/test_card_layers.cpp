// The card keeps images of its layers between paints: what it shows must be
// what a freshly built card in the same state shows, after any sequence of
// changes; and the effects tick repaints only cards whose pulse moves.
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QTest>
#include <QTimer>

#include "base/app_paths.h"
#include "config/config.h"
#include "overlay/cards/dynamic_buff.h"
#include "overlay/cards/fixed_buff.h"
#include "support/fake_clock.h"
#include "support/temp_data_dir.h"

using namespace velmora;

namespace {

Json rec(const char* name, int duration, int alert_sec, const char* icon) {
    Json r = Json::object();
    r["name"] = name;
    r["duration"] = duration;
    r["alert_sec"] = alert_sec;
    r["icon"] = icon;
    r["id"] = "1";
    return r;
}

QImage render(QWidget& w) {
    QImage img(w.size(), QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    w.render(&img, QPoint(), QRegion(), QWidget::DrawChildren);
    return img;
}

struct State {
    int remaining;
    bool running;
    bool hover;
    const char* name;
};

void apply(BuffWidget& card, const State& s) {
    card.remaining = s.remaining;
    card.running = s.running;
    card._hover = s.hover;
    card.name = QString::fromUtf8(s.name);
}

class PaintCounter : public QObject {
  public:
    int paints = 0;
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint) ++paints;
        return false;
    }
};

}  // namespace

class TestCardLayers : public QObject {
    Q_OBJECT
  private slots:
    void initTestCase() { QFont::insertSubstitution("Malgun Gothic", "NanumGothic"); }

    void a_reused_card_looks_like_a_fresh_one_data() {
        QTest::addColumn<bool>("fixed");
        QTest::addColumn<QString>("icon");
        QTest::newRow("hotkey card, icon") << false << "npc.png";
        QTest::newRow("hotkey card, clock glyph") << false << "";
        QTest::newRow("click card, icon") << true << "npc.png";
    }
    void a_reused_card_looks_like_a_fresh_one() {
        QFETCH(bool, fixed);
        QFETCH(QString, icon);
        testing::TempDataDir tmp;
        QDir().mkpath(paths().ICON_DIR);
        QFile::copy(QStringLiteral(VELMORA_SOURCE_DIR "/program/icons/npc.png"),
                    paths().ICON_DIR + QStringLiteral("/npc.png"));
        testing::FakeClock clock(1'000'000);
        const QByteArray icon_name = icon.toUtf8();
        auto make = [&]() -> std::unique_ptr<BuffWidget> {
            const Json r = rec("블레싱", 120, 10, icon_name.constData());
            if (fixed) return std::make_unique<FixedBuff>(r);
            return std::make_unique<DynamicBuff>(r);
        };
        const QList<State> states = {
            {95, true, false, "블레싱"},  {94, true, false, "블레싱"},
            {94, true, true, "블레싱"},   {7, true, false, "블레싱"},
            {7, false, false, "블레싱"},  {64, true, false, "어질리티 速度增加 긴 이름"},
            {3599, true, true, "어질리티"},
        };
        auto reused = make();
        reused->timer->stop();
        // Several pulse phases: the shared ring images differ by alpha.
        for (qint64 step : {0, 275, 275, 350}) {
            clock.advance(step);
            const qint64 t = clock.monotonic();
            for (const State& s : states) {
                apply(*reused, s);
                auto fresh = make();
                fresh->timer->stop();
                apply(*fresh, s);
                const QImage a = render(*reused);
                const QImage b = render(*fresh);
                QVERIFY2(a == b, qPrintable(QStringLiteral("state %1 s, running %2, hover %3, t %4")
                                                .arg(s.remaining)
                                                .arg(s.running)
                                                .arg(s.hover)
                                                .arg(t)));
            }
        }
        // The time text follows the seconds.
        apply(*reused, states[0]);
        const QImage at95 = render(*reused);
        apply(*reused, states[1]);
        QVERIFY(render(*reused) != at95);
    }

    void the_effects_tick_repaints_only_pulsing_cards() {
        testing::TempDataDir tmp;
        QWidget host;
        FixedBuff click(rec("블레싱", 120, 10, ""), &host);
        DynamicBuff running(rec("블레싱", 120, 10, ""), &host);
        DynamicBuff paused(rec("블레싱", 120, 10, ""), &host);
        running.move(80, 0);
        paused.move(160, 0);
        click._click_restart();
        paused.pause_toggle();
        host.resize(240, 80);
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        // Repaints asked for while the cards were set up go first.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        PaintCounter c_click, c_running, c_paused;
        click.installEventFilter(&c_click);
        running.installEventFilter(&c_running);
        paused.installEventFilter(&c_paused);
        for (BuffWidget* card : {static_cast<BuffWidget*>(&click), static_cast<BuffWidget*>(&running),
                                 static_cast<BuffWidget*>(&paused)})
            card->fx_update();
        QTRY_VERIFY_WITH_TIMEOUT(c_running.paints > 0, 5000);
        QCOMPARE(c_click.paints, 0);
        QCOMPARE(c_paused.paints, 0);
        QVERIFY(running.pulse_animates());
        QVERIFY(!click.pulse_animates());
        QVERIFY(!paused.pulse_animates());
    }
};

QTEST_MAIN(TestCardLayers)
#include "test_card_layers.moc"
