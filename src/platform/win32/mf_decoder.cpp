#include "platform/win32/mf_decoder.h"

#include <windows.h>
#include <mmreg.h>
#include <mfapi.h>
#include <mfidl.h>
#include <mfreadwrite.h>
#include <shlwapi.h>

#include <cstring>

// mingw-w64's mfidl.h lacks it; mfplat.dll has exported it since Windows 7.
extern "C" HRESULT WINAPI MFCreateMFByteStreamOnStream(IStream* stream, IMFByteStream** out);

namespace velmora::platform::win32 {

namespace {

template <class T>
class Com {
  public:
    Com() = default;
    explicit Com(T* p) : p_(p) {}
    ~Com() {
        if (p_) p_->Release();
    }
    Com(const Com&) = delete;
    Com& operator=(const Com&) = delete;
    T** out() { return &p_; }
    T* get() const { return p_; }
    T* operator->() const { return p_; }
    explicit operator bool() const { return p_ != nullptr; }

  private:
    T* p_ = nullptr;
};

const DWORD AUDIO = DWORD(MF_SOURCE_READER_FIRST_AUDIO_STREAM);

// Asks the reader for 16-bit PCM and reads back the format it settled on.
bool choose_pcm(IMFSourceReader* reader, PcmSound& out) {
    Com<IMFMediaType> wanted;
    if (FAILED(MFCreateMediaType(wanted.out()))) return false;
    wanted->SetGUID(MF_MT_MAJOR_TYPE, MFMediaType_Audio);
    wanted->SetGUID(MF_MT_SUBTYPE, MFAudioFormat_PCM);
    wanted->SetUINT32(MF_MT_AUDIO_BITS_PER_SAMPLE, 16);
    if (FAILED(reader->SetCurrentMediaType(AUDIO, nullptr, wanted.get()))) return false;
    Com<IMFMediaType> actual;
    if (FAILED(reader->GetCurrentMediaType(AUDIO, actual.out()))) return false;
    WAVEFORMATEX* format = nullptr;
    UINT32 size = 0;
    if (FAILED(MFCreateWaveFormatExFromMFMediaType(actual.get(), &format, &size, 0))) return false;
    const bool pcm16 = format->wBitsPerSample == 16 && format->nChannels > 0 && format->nSamplesPerSec > 0;
    out.channels = format->nChannels;
    out.sample_rate = int(format->nSamplesPerSec);
    CoTaskMemFree(format);
    return pcm16;
}

bool append_sample(IMFSample* sample, std::vector<std::int16_t>& samples) {
    Com<IMFMediaBuffer> buffer;
    if (FAILED(sample->ConvertToContiguousBuffer(buffer.out()))) return false;
    BYTE* data = nullptr;
    DWORD length = 0;
    if (FAILED(buffer->Lock(&data, nullptr, &length))) return false;
    const std::size_t at = samples.size();
    samples.resize(at + length / 2);
    std::memcpy(samples.data() + at, data, (length / 2) * 2);
    buffer->Unlock();
    return true;
}

}  // namespace

bool decode_with_media_foundation(const std::vector<char>& bytes, PcmSound& out) {
    if (bytes.empty()) return false;
    Com<IStream> memory(SHCreateMemStream(reinterpret_cast<const BYTE*>(bytes.data()), UINT(bytes.size())));
    if (!memory) return false;
    Com<IMFByteStream> stream;
    if (FAILED(MFCreateMFByteStreamOnStream(memory.get(), stream.out()))) return false;
    Com<IMFSourceReader> reader;
    if (FAILED(MFCreateSourceReaderFromByteStream(stream.get(), nullptr, reader.out()))) return false;
    PcmSound sound;
    if (!choose_pcm(reader.get(), sound)) return false;
    for (;;) {
        DWORD flags = 0;
        Com<IMFSample> sample;
        if (FAILED(reader->ReadSample(AUDIO, 0, nullptr, &flags, nullptr, sample.out()))) return false;
        if (flags & MF_SOURCE_READERF_ERROR) return false;
        if (sample && !append_sample(sample.get(), sound.samples)) return false;
        if (flags & MF_SOURCE_READERF_ENDOFSTREAM) break;
    }
    if (sound.samples.empty()) return false;
    out = std::move(sound);
    return true;
}

}  // namespace velmora::platform::win32
