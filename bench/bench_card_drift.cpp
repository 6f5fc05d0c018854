// Four hotkey cards count down for a stretch of real time (120 s by default,
// or the seconds given as the first argument); reports how far each card's
// count is from the monotonic clock, and how late its ticks came.
#include <QApplication>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

#include "base/clock.h"
#include "config/config_owner.h"
#include "overlay/cards/dynamic_buff.h"

using namespace velmora;

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int seconds = argc > 1 ? std::max(2, atoi(argv[1])) : 120;
    config().replace(Json::object());

    struct Probe {
        std::unique_ptr<DynamicBuff> card;
        qint64 started = 0;
        qint64 max_late = 0;
        qint64 last_late = 0;
        int ticks = 0;
    };
    std::vector<Probe> probes(4);
    for (size_t i = 0; i < probes.size(); ++i) {
        HotkeyTimer t;
        t.name = QStringLiteral("drift");
        t.duration = seconds + 60;
        t.alert_sec = 0;
        probes[i].card = std::make_unique<DynamicBuff>(t);
        probes[i].started = clock::monotonic_ms();
        Probe* p = &probes[i];
        QObject::connect(p->card->timer, &QTimer::timeout, [p] {
            ++p->ticks;
            p->last_late = clock::monotonic_ms() - (p->started + p->ticks * 1000LL);
            p->max_late = std::max(p->max_late, p->last_late);
        });
    }
    const qint64 t0 = clock::monotonic_ms();
    QTimer::singleShot(seconds * 1000 + 500, &app, &QApplication::quit);
    app.exec();
    const double real_s = (clock::monotonic_ms() - t0) / 1000.0;

    std::printf("card drift over %.1f s of real time (monotonic clock)\n", real_s);
    std::printf("card  counted_s  expected_s  diff_s  last_tick_late_ms  max_tick_late_ms\n");
    for (size_t i = 0; i < probes.size(); ++i) {
        const Probe& p = probes[i];
        const int counted = p.card->duration - p.card->remaining;
        const double expected = (clock::monotonic_ms() - p.started) / 1000.0;
        std::printf("%4zu  %9d  %10.3f  %6.3f  %17lld  %16lld\n", i, counted, expected,
                    counted - expected, static_cast<long long>(p.last_late),
                    static_cast<long long>(p.max_late));
    }
    return 0;
}
