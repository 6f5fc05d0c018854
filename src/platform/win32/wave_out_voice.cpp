#include "platform/win32/wave_out_voice.h"

namespace velmora::platform::win32 {

std::unique_ptr<WaveOutVoice> WaveOutVoice::start(PcmSound sound, std::string& error) {
    std::unique_ptr<WaveOutVoice> voice(new WaveOutVoice(std::move(sound)));
    const PcmSound& s = voice->sound_;
    WAVEFORMATEX format{};
    format.wFormatTag = WAVE_FORMAT_PCM;
    format.nChannels = WORD(s.channels);
    format.nSamplesPerSec = DWORD(s.sample_rate);
    format.wBitsPerSample = 16;
    format.nBlockAlign = WORD(s.channels * 2);
    format.nAvgBytesPerSec = format.nSamplesPerSec * format.nBlockAlign;
    const MMRESULT opened = waveOutOpen(&voice->out_, WAVE_MAPPER, &format, 0, 0, CALLBACK_NULL);
    if (opened != MMSYSERR_NOERROR) {
        voice->out_ = nullptr;
        error = "no sound output (waveOutOpen error " + std::to_string(opened) + ")";
        return nullptr;
    }
    voice->header_.lpData = reinterpret_cast<LPSTR>(voice->sound_.samples.data());
    voice->header_.dwBufferLength = DWORD(voice->sound_.samples.size() * 2);
    if (waveOutPrepareHeader(voice->out_, &voice->header_, sizeof voice->header_) != MMSYSERR_NOERROR ||
        waveOutWrite(voice->out_, &voice->header_, sizeof voice->header_) != MMSYSERR_NOERROR) {
        error = "the sound output refused the sound";
        return nullptr;
    }
    return voice;
}

WaveOutVoice::~WaveOutVoice() {
    if (!out_) return;
    waveOutReset(out_);
    if (header_.dwFlags & WHDR_PREPARED) waveOutUnprepareHeader(out_, &header_, sizeof header_);
    waveOutClose(out_);
}

bool WaveOutVoice::finished() const {
    // The system's thread sets the flag; read it afresh each time.
    return (static_cast<const volatile DWORD&>(header_.dwFlags) & WHDR_DONE) != 0;
}

}  // namespace velmora::platform::win32
