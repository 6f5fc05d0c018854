#include "platform/win32/win32_alert_player.h"

#include <windows.h>
#include <mfapi.h>

#include "platform/win32/mf_decoder.h"
#include "platform/win32/pcm_sound.h"
#include "platform/win32/wave_out_voice.h"

namespace velmora::platform::win32 {

namespace {

// Alerts are short; anything this large is not one.
constexpr LONGLONG MAX_FILE_BYTES = 64LL << 20;

bool read_file(const std::wstring& path, std::vector<char>& bytes) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    LARGE_INTEGER size{};
    bool ok = GetFileSizeEx(file, &size) && size.QuadPart > 0 && size.QuadPart <= MAX_FILE_BYTES;
    if (ok) {
        bytes.resize(std::size_t(size.QuadPart));
        DWORD got = 0;
        ok = ReadFile(file, bytes.data(), DWORD(bytes.size()), &got, nullptr) && got == bytes.size();
    }
    CloseHandle(file);
    return ok;
}

}  // namespace

Win32AlertPlayer::Win32AlertPlayer() {
    // A thread that already chose its COM apartment (Qt's UI thread) keeps it.
    com_owned_ = SUCCEEDED(CoInitializeEx(nullptr, COINIT_MULTITHREADED));
    media_foundation_ = SUCCEEDED(MFStartup(MF_VERSION, MFSTARTUP_LITE));
}

Win32AlertPlayer::~Win32AlertPlayer() {
    voices_.clear();
    if (media_foundation_) MFShutdown();
    if (com_owned_) CoUninitialize();
}

int Win32AlertPlayer::play(const std::wstring& path, int volume_pct, std::string& error) {
    std::vector<char> bytes;
    if (!read_file(path, bytes)) {
        error = "cannot read the file";
        return 0;
    }
    PcmSound sound;
    if (!parse_pcm_wav(bytes, sound) &&
        !(media_foundation_ && decode_with_media_foundation(bytes, sound))) {
        error = "cannot decode the file";
        return 0;
    }
    scale_volume(sound, volume_pct);
    auto voice = WaveOutVoice::start(std::move(sound), error);
    if (!voice) return 0;
    const int id = next_id_++;
    voices_.emplace(id, std::move(voice));
    return id;
}

int Win32AlertPlayer::length_ms(int id) const {
    const auto it = voices_.find(id);
    return it == voices_.end() ? 0 : it->second->length_ms();
}

bool Win32AlertPlayer::finished(int id) const {
    const auto it = voices_.find(id);
    return it == voices_.end() || it->second->finished();
}

void Win32AlertPlayer::stop(int id) { voices_.erase(id); }

}  // namespace velmora::platform::win32
