// The alert player on real waveOut streams (the tests run under a sound
// server with a null sink): lengths, ends, stopping, mixing and bad files.
#include "platform/win32/pcm_sound.h"
#include "platform/win32/win32_alert_player.h"
#include "test_windows.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <vector>

using namespace velmora::platform::win32;
using velmora::testing::exe_dir;
using velmora::testing::wait_until;

namespace {

// The shipped alert sounds and the fixtures are copied beside the tests.
std::wstring sound(const wchar_t* name) { return exe_dir() + L"\\sounds\\" + name; }

std::vector<char> read_bytes(const std::wstring& path) {
    std::ifstream in(path.c_str(), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Plenty for a sound of a second or two on a loaded machine.
constexpr int END_WAIT_MS = 20000;

TEST(Win32AlertPlayer, ReportsTheLengthOfWavAndMp3) {
    struct Case {
        const wchar_t* name;
        int min_ms, max_ms;
    };
    // The MP3 is beep_double.wav encoded: its decoder may add a frame of
    // padding at either end.
    const Case cases[] = {{L"bell.wav", 1400, 1400},
                          {L"chime.wav", 1800, 1800},
                          {L"beep_double.wav", 320, 320},
                          {L"beep_double.mp3", 320, 320 + 120}};
    Win32AlertPlayer player;
    for (const Case& c : cases) {
        std::string error;
        const int id = player.play(sound(c.name), 0, error);
        ASSERT_GT(id, 0) << error;
        EXPECT_GE(player.length_ms(id), c.min_ms) << c.name;
        EXPECT_LE(player.length_ms(id), c.max_ms) << c.name;
        player.stop(id);
    }
}

TEST(Win32AlertPlayer, ReportsTheEndOfASoundPlayedThrough) {
    Win32AlertPlayer player;
    for (const wchar_t* name : {L"beep_double.wav", L"beep_double.mp3"}) {
        std::string error;
        const int id = player.play(sound(name), 100, error);
        ASSERT_GT(id, 0) << error;
        EXPECT_TRUE(wait_until([&] { return player.finished(id); }, END_WAIT_MS)) << name;
        EXPECT_GT(player.length_ms(id), 0);  // known until it is stopped
        player.stop(id);
        EXPECT_EQ(player.length_ms(id), 0);
    }
}

TEST(Win32AlertPlayer, PlaysTwoAtOnceAndStopsOneEarly) {
    Win32AlertPlayer player;
    std::string error;
    const int first = player.play(sound(L"chime.wav"), 80, error);
    ASSERT_GT(first, 0) << error;
    const int second = player.play(sound(L"beep_double.mp3"), 80, error);
    ASSERT_GT(second, 0) << error;
    EXPECT_NE(first, second);

    // The short one ends on its own while the long one still plays.
    EXPECT_TRUE(wait_until([&] { return player.finished(second); }, END_WAIT_MS));
    EXPECT_FALSE(player.finished(first));
    player.stop(first);
    EXPECT_TRUE(player.finished(first));
    EXPECT_EQ(player.length_ms(first), 0);

    // Stopping leaves the output usable.
    const int third = player.play(sound(L"beep_double.wav"), 80, error);
    ASSERT_GT(third, 0) << error;
    EXPECT_TRUE(wait_until([&] { return player.finished(third); }, END_WAIT_MS));
}

TEST(Win32AlertPlayer, FailsCleanlyOnMissingAndBrokenFiles) {
    struct Case {
        const wchar_t* name;
        const char* reason;
    };
    const Case cases[] = {{L"missing.wav", "cannot read the file"},
                          {L"corrupt.mp3", "cannot decode the file"},
                          {L"truncated.wav", "cannot decode the file"}};
    Win32AlertPlayer player;
    for (const Case& c : cases) {
        std::string error;
        EXPECT_EQ(player.play(sound(c.name), 100, error), 0) << c.name;
        EXPECT_EQ(error, c.reason) << c.name;
    }
    std::string error;
    const int id = player.play(sound(L"beep_double.wav"), 100, error);
    EXPECT_GT(id, 0) << error;
}

TEST(PcmSound, ScalesSamplesToTheVolume) {
    PcmSound original;
    ASSERT_TRUE(parse_pcm_wav(read_bytes(sound(L"bell.wav")), original));
    EXPECT_EQ(original.channels, 1);
    EXPECT_EQ(original.sample_rate, 22050);
    const std::pair<int, int> cases[] = {{100, 100}, {50, 50}, {0, 0}, {150, 100}, {-5, 0}};
    for (const auto& [asked, applied] : cases) {
        PcmSound s = original;
        scale_volume(s, asked);
        ASSERT_EQ(s.samples.size(), original.samples.size());
        int peak = 0;
        for (std::size_t i = 0; i < s.samples.size(); ++i) {
            ASSERT_EQ(s.samples[i], original.samples[i] * applied / 100) << asked << " at " << i;
            peak = std::max(peak, std::abs(int(s.samples[i])));
        }
        if (applied > 0) EXPECT_GT(peak, 0) << asked;
    }
}

TEST(PcmSound, LeavesOtherWavFlavoursToTheSystemDecoder) {
    std::vector<char> wav = read_bytes(sound(L"bell.wav"));
    ASSERT_GT(wav.size(), 44u);
    PcmSound out;
    std::vector<char> eight_bit = wav;
    eight_bit[34] = 8;  // bits per sample
    std::vector<char> float_wav = wav;
    float_wav[20] = 3;  // format tag: IEEE float
    std::vector<char> not_riff(wav.begin() + 4, wav.end());
    for (const auto* bytes : {&eight_bit, &float_wav, &not_riff})
        EXPECT_FALSE(parse_pcm_wav(*bytes, out));
    EXPECT_TRUE(out.samples.empty());
}

}  // namespace
