// Core-group detection from raw processor buffers, and the pair fallback.
#include "core_buffer.h"
#include "fake_os.h"
#include "optimizer_helper/core_groups.h"

#include <QtTest>

using namespace velmora::optimizer;
using namespace velmora::optimizer::testing;
using std::size_t;

Q_DECLARE_METATYPE(std::vector<uint8_t>)
Q_DECLARE_METATYPE(std::vector<CpuGroup>)

namespace {
std::vector<CpuGroup> groups(std::initializer_list<std::tuple<std::vector<int>, int, const char*>> list) {
    std::vector<CpuGroup> out;
    for (const auto& [cpus, eff, src] : list) out.push_back({cpus, eff, src});
    return out;
}

QString describe(const std::vector<CpuGroup>& gs) {
    QStringList lines;
    for (const CpuGroup& g : gs) {
        lines << QStringLiteral("[%1] eff=%2 %3").arg(QString::fromStdString(join_cpus(g.cpus))).arg(g.eff)
                     .arg(QString::fromStdString(g.source));
    }
    return lines.join(" | ");
}
}  // namespace

class TestCoreGroups : public QObject {
    Q_OBJECT
private slots:
    void buffer_cases_data() {
        QTest::addColumn<std::vector<uint8_t>>("buffer");
        QTest::addColumn<std::vector<CpuGroup>>("expected");

        // 8 two-thread fast cores (class 1) and 8 single efficient cores (class 0),
        // the efficient ones listed first as some systems do.
        std::vector<CoreSpec> hybrid;
        for (int i = 0; i < 8; ++i) hybrid.push_back(core({16 + i}, 0));
        for (int i = 0; i < 8; ++i) hybrid.push_back(core({2 * i, 2 * i + 1}, 1));
        std::vector<CpuGroup> hybrid_groups;
        for (int i = 0; i < 8; ++i) hybrid_groups.push_back({{2 * i, 2 * i + 1}, 1, "physical-core"});
        for (int i = 0; i < 4; ++i) hybrid_groups.push_back({{16 + 2 * i, 17 + 2 * i}, 0, "packed-singletons"});
        QTest::newRow("hybrid 8P+8E") << core_buffer(hybrid) << hybrid_groups;

        std::vector<CoreSpec> six;
        for (int i = 0; i < 6; ++i) six.push_back(core({i}));
        QTest::newRow("6 cores without SMT")
            << core_buffer(six)
            << groups({{{0, 1}, 0, "packed-singletons"}, {{2, 3}, 0, "packed-singletons"}, {{4, 5}, 0, "packed-singletons"}});

        std::vector<CoreSpec> seven;
        for (int i = 0; i < 7; ++i) seven.push_back(core({i}));
        QTest::newRow("7 singles, last alone")
            << core_buffer(seven)
            << groups({{{0, 1}, 0, "packed-singletons"}, {{2, 3}, 0, "packed-singletons"},
                       {{4, 5}, 0, "packed-singletons"}, {{6}, 0, "packed-singletons"}});

        // Singles pair by class first: the fast single goes with the next fast one.
        QTest::newRow("mixed single classes")
            << core_buffer({core({0}, 0), core({1}, 1), core({2}, 0), core({3}, 1)})
            << groups({{{1, 3}, 1, "packed-singletons"}, {{0, 2}, 0, "packed-singletons"}});

        QTest::newRow("second processor group")
            << core_buffer({CoreSpec{{{1, 0b11}}, 0, 0}, core({0, 1})})
            << groups({{{0, 1}, 0, "physical-core"}, {{64, 65}, 0, "physical-core"}});

        QTest::newRow("other relationships skipped")
            << core_buffer({CoreSpec{{{0, 0xF0}}, 0, 3}, core({0, 1})}) << groups({{{0, 1}, 0, "physical-core"}});

        QTest::newRow("empty") << std::vector<uint8_t>{} << std::vector<CpuGroup>{};
    }
    void buffer_cases() {
        QFETCH(std::vector<uint8_t>, buffer);
        QFETCH(std::vector<CpuGroup>, expected);
        QCOMPARE(describe(groups_from_core_buffer(buffer.data(), buffer.size())), describe(expected));
    }

    void damaged_buffers_stop_the_walk() {
        std::vector<uint8_t> two = core_buffer({core({0, 1}), core({2, 3})});
        // A record claiming to run past the end stops the walk at it.
        put(two, 48 + 4, 4096, 4);
        QCOMPARE(describe(groups_from_core_buffer(two.data(), two.size())),
                 describe(groups({{{0, 1}, 0, "physical-core"}})));
        // A zero size ends the walk (rather than looping forever).
        std::vector<uint8_t> zero = core_buffer({core({0, 1})});
        put(zero, 4, 0, 4);
        QVERIFY(groups_from_core_buffer(zero.data(), zero.size()).empty());
        // A group count larger than the record: masks beyond it are ignored.
        std::vector<uint8_t> count = core_buffer({core({4, 5})});
        put(count, 30, 9, 2);
        QCOMPARE(describe(groups_from_core_buffer(count.data(), count.size())),
                 describe(groups({{{4, 5}, 0, "physical-core"}})));
        // Truncated in the middle of the processor part.
        std::vector<uint8_t> cut = core_buffer({core({0, 1})});
        QVERIFY(groups_from_core_buffer(cut.data(), 20).empty());
    }

    void detection_falls_back_to_pairs() {
        FakeOs os;
        os.cpu_count = 5;
        os.core_query_error = 1;  // the query is refused
        QCOMPARE(describe(detect_processor_core_groups(os)),
                 describe(groups({{{0, 1}, 0, "fallback-pair"}, {{2, 3}, 0, "fallback-pair"}, {{4}, 0, "fallback-pair"}})));
        os.core_query_error = 0;
        os.core_buffer = core_buffer({CoreSpec{{{0, 0}}, 0, 0}});  // a core without CPUs
        QCOMPARE(detect_processor_core_groups(os).front().source, std::string("fallback-pair"));
        os.core_buffer = core_buffer({core({0, 1}, 1), core({2}), core({3})});
        QCOMPARE(describe(detect_processor_core_groups(os)),
                 describe(groups({{{0, 1}, 1, "physical-core"}, {{2, 3}, 0, "packed-singletons"}})));
        QCOMPARE(fallback_groups_by_pairs(0).size(), size_t(1));
    }
};

QTEST_GUILESS_MAIN(TestCoreGroups)
#include "test_core_groups.moc"
