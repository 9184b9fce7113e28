// Decodes an Ogg Vorbis file with libvorbisfile into 16-bit PCM for a stream channel, a piece
// at a time, starting over at the beginning when the channel loops. Damaged data is skipped
// and heard as silence. The stream's length is the one its last page claims until the decoder
// finds the data ending sooner; the stream then ends (or starts over) there.
#pragma once

#include "sound/CStreamControl.h"

#include <cstdint>
#include <memory>

struct OggVorbis_File;

namespace velmor {

class CStreamControl_Ogg final : public CStreamControl {
public:
    // A closed control over `reader` (it takes over that reference).
    static ComPtr<IStreamControl> Create(ComPtr<IStreamReader> reader);
    ~CStreamControl_Ogg() override;

    // Opens the reader on `path` and the decoder on it; false when the file is missing, is not
    // Ogg Vorbis, has more than two channels, a rate a buffer cannot play, links of different
    // formats, or no samples.
    bool Open(std::u16string_view path) override;
    int Rewind(StreamChannel& channel) override;
    uint32_t Fill(StreamChannel& channel, void* buffer, uint32_t bytes) override;
    uint64_t GetDataSize() const override { return m_dataSize; }
    void Configure(StreamChannel& channel) override;
    // Closes the decoder and the reader.
    void Close();

private:
    explicit CStreamControl_Ogg(ComPtr<IStreamReader> reader);
    bool ReadFormat();
    // Decodes up to `bytes` bytes; atEnd tells whether the decoder reached the end of the data.
    uint32_t ReadPcm(uint8_t* buffer, uint32_t bytes, bool& atEnd);
    uint32_t EndPassEarly(StreamChannel& channel, uint32_t got, uint32_t want);

    // libvorbisfile's view of the reader. The position is kept here, so that the end of the
    // source is its size whichever reader serves it.
    static size_t ReadSource(void* buffer, size_t size, size_t count, void* source);
    static int SeekSource(void* source, int64_t offset, int whence);
    static int CloseSource(void* source);
    static long TellSource(void* source);

    std::unique_ptr<OggVorbis_File> m_pDecoder;
    bool m_bDecoderOpen = false;
    int m_link = 0;          // the link ov_read last decoded from
    uint64_t m_dataSize = 0; // PCM bytes of the whole stream, as claimed or as found
    int64_t m_sourcePos = 0; // the decoder's position in the source
    int64_t m_sourceSize = 0;
};

// A closed Ogg Vorbis control over `reader` (it takes over that reference).
ComPtr<IStreamControl> CreateOggStreamControl(ComPtr<IStreamReader> reader);

} // namespace velmor
