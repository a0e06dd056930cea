#include "engine/media/AudioDecoder.h"

#include <algorithm>
#include <stdexcept>

#include "engine/media/Ffmpeg.h"

namespace engine {

AudioDecoder::AudioDecoder(MediaInput::Payload payload, std::string source)
    : payload_(std::move(payload)), source_(std::move(source)) {
    Open();
}

void AudioDecoder::Open() {
    input_ = std::make_unique<MediaInput>(payload_, source_);
    const MediaInput& input = *input_;
    AVFormatContext* format = input.format();
    const AVCodec* codec = nullptr;
    stream_ = ffmpeg::av_find_best_stream(format, AVMEDIA_TYPE_AUDIO, -1, -1, &codec, 0);
    if (stream_ < 0 || !codec)
        throw std::runtime_error(input.Describe("no audio stream", stream_));
    codec_ = ffmpeg::avcodec_alloc_context3(codec);
    ffmpeg::avcodec_parameters_to_context(codec_, format->streams[stream_]->codecpar);
    if (int rc = ffmpeg::avcodec_open2(codec_, codec, nullptr); rc < 0) {
        ffmpeg::avcodec_free_context(&codec_);
        throw std::runtime_error(input.Describe("cannot open the audio codec", rc));
    }
    if (codec_->sample_rate <= 0 || codec_->ch_layout.nb_channels <= 0) {
        ffmpeg::avcodec_free_context(&codec_);
        throw std::runtime_error(source_ + ": the audio stream gives no rate or channels");
    }
    // A mono clip plays at full level on both speakers, not 3 dB down as a downmixed centre
    // would: it is converted as mono and doubled here.
    mono_ = codec_->ch_layout.nb_channels == 1;
    AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO, mono = AV_CHANNEL_LAYOUT_MONO;
    AVChannelLayout in;
    if (codec_->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC)
        ffmpeg::av_channel_layout_default(&in, codec_->ch_layout.nb_channels);
    else
        ffmpeg::av_channel_layout_copy(&in, &codec_->ch_layout);
    int rc = ffmpeg::swr_alloc_set_opts2(&swr_, mono_ ? &mono : &stereo, AV_SAMPLE_FMT_FLT,
                                         codec_->sample_rate, &in, codec_->sample_fmt,
                                         codec_->sample_rate, 0, nullptr);
    ffmpeg::av_channel_layout_uninit(&in);
    if (rc < 0 || ffmpeg::swr_init(swr_) < 0) {
        ffmpeg::swr_free(&swr_);
        ffmpeg::avcodec_free_context(&codec_);
        throw std::runtime_error(source_ + ": cannot convert the audio stream's samples");
    }
    packet_ = ffmpeg::av_packet_alloc();
    frame_ = ffmpeg::av_frame_alloc();
}

AudioDecoder::~AudioDecoder() {
    Close();
}

void AudioDecoder::Close() {
    ffmpeg::av_frame_free(&frame_);
    ffmpeg::av_packet_free(&packet_);
    ffmpeg::swr_free(&swr_);
    ffmpeg::avcodec_free_context(&codec_);
    input_.reset();
}

int AudioDecoder::rate() const {
    return codec_->sample_rate;
}
int AudioDecoder::channels() const {
    return codec_->ch_layout.nb_channels;
}
double AudioDecoder::duration() const {
    AVStream* s = input_->format()->streams[stream_];
    if (s->duration != AV_NOPTS_VALUE && s->duration > 0) return s->duration * av_q2d(s->time_base);
    int64_t d = input_->format()->duration;
    return d != AV_NOPTS_VALUE && d > 0 ? static_cast<double>(d) / AV_TIME_BASE : 0;
}

void AudioDecoder::Convert(AVFrame* frame) {
    if (frame->nb_samples <= 0) return;
    if (pendingAt_ > 0) {
        pending_.erase(pending_.begin(), pending_.begin() + static_cast<ptrdiff_t>(pendingAt_));
        pendingAt_ = 0;
    }
    size_t at = pending_.size();
    int capacity = ffmpeg::swr_get_out_samples(swr_, frame->nb_samples);
    pending_.resize(at + static_cast<size_t>(capacity) * 2);
    auto* out = reinterpret_cast<uint8_t*>(pending_.data() + at);
    int n = ffmpeg::swr_convert(
        swr_, &out, capacity, const_cast<const uint8_t**>(frame->extended_data), frame->nb_samples);
    n = std::max(n, 0);
    if (mono_) {
        float* base = pending_.data() + at;
        for (int i = n - 1; i >= 0; --i) base[2 * i] = base[2 * i + 1] = base[i];
    }
    pending_.resize(at + static_cast<size_t>(n) * 2);
}

// One step of the demux/decode loop; false once nothing more will come.
bool AudioDecoder::DecodeMore() {
    if (ended_) return false;
    int rc = ffmpeg::avcodec_receive_frame(codec_, frame_);
    if (rc == 0) {
        Convert(frame_);
        ffmpeg::av_frame_unref(frame_);
        return true;
    }
    if (rc == AVERROR_EOF) {
        ended_ = true;
        return false;
    }
    if (rc != AVERROR(EAGAIN)) {
        ++damaged_;
        return true;
    }
    if (draining_) {
        ended_ = true;
        return false;
    }
    rc = ffmpeg::av_read_frame(input_->format(), packet_);
    if (rc < 0) {
        // The end, or a container too damaged to go on: either way, flush what is decoded.
        draining_ = true;
        ffmpeg::avcodec_send_packet(codec_, nullptr);
        return true;
    }
    if (packet_->stream_index == stream_ && ffmpeg::avcodec_send_packet(codec_, packet_) < 0)
        ++damaged_;
    ffmpeg::av_packet_unref(packet_);
    return true;
}

size_t AudioDecoder::Read(std::vector<float>& out, size_t frames) {
    size_t done = 0;
    while (done < frames) {
        size_t available = (pending_.size() - pendingAt_) / 2;
        if (available == 0) {
            if (!DecodeMore()) break;
            continue;
        }
        size_t n = std::min(available, frames - done);
        out.insert(out.end(), pending_.begin() + static_cast<ptrdiff_t>(pendingAt_),
                   pending_.begin() + static_cast<ptrdiff_t>(pendingAt_ + n * 2));
        pendingAt_ += n * 2;
        done += n;
    }
    return done;
}

// Opening afresh rather than seeking: after a seek some decoders drop or keep a different
// amount of priming, and the second pass of a loop would not sound like the first.
void AudioDecoder::Rewind() {
    Close();
    Open();
    pending_.clear();
    pendingAt_ = 0;
    draining_ = ended_ = false;
}

PcmBuffer AudioDecoder::DecodeAll(MediaInput::Payload payload, const std::string& source) {
    AudioDecoder decoder(std::move(payload), source);
    PcmBuffer pcm;
    pcm.rate = decoder.rate();
    if (double d = decoder.duration(); d > 0)
        pcm.samples.reserve(static_cast<size_t>(d * pcm.rate + 4096) * 2);
    while (decoder.Read(pcm.samples, 1 << 16) > 0) {
    }
    if (pcm.samples.empty())
        throw std::runtime_error(source + ": the audio stream holds no decodable sound" +
                                 (decoder.damagedPackets() ? " (damaged)" : ""));
    pcm.samples.shrink_to_fit();
    return pcm;
}

}  // namespace engine
