#include "codec/ffmpeg_input.h"

extern "C" {
#include <libavutil/avstring.h>
#include <libavutil/error.h>
#include <libavutil/log.h>
#include <libavutil/mem.h>
}

#include <array>
#include <cstring>
#include <mutex>

namespace sndconv::codec {

namespace {

// Audio files and the audio-video containers a soundtrack comes in. Playlists, lists of
// other files, image sequences and anything else that names further inputs are not here.
constexpr const char* kReadableFormats =
    "aac,ac3,aiff,amr,amrnb,amrwb,ape,asf,au,avi,caf,dts,eac3,flac,flv,m4a,matroska,mov,mp3,"
    "mp4,mpc,mpc8,mpeg,mpegts,ogg,shn,tak,truehd,tta,voc,w64,wav,webm,wsaud,wv,xwma";
// How much of a file is looked at to tell its format and its streams, and for how long of
// its time.
constexpr int kProbeBytes = 1 << 20;
constexpr std::int64_t kProbeMicroseconds = 5'000'000;
constexpr int kIoBlock = 1 << 15;
// No one allocation of FFmpeg's may be larger: a crafted size field asks for no more.
constexpr std::size_t kLargestAllocation = std::size_t{1} << 28;

int read_packet(void* opaque, std::uint8_t* buffer, int size) {
  const std::int64_t got = static_cast<VirtualFile*>(opaque)->read(buffer, size);
  if (got < 0) return AVERROR(EIO);
  return got == 0 ? AVERROR_EOF : static_cast<int>(got);
}

std::int64_t seek_in(void* opaque, std::int64_t offset, int whence) {
  auto& file = *static_cast<VirtualFile*>(opaque);
  if ((whence & AVSEEK_SIZE) != 0) {
    return file.length();  // kLengthNotKnown, -1, where a pipe has not ended
  }
  switch (whence & ~AVSEEK_FORCE) {
    case SEEK_SET:
      return file.seek(offset, SeekOrigin::Start);
    case SEEK_CUR:
      return file.seek(offset, SeekOrigin::Current);
    case SEEK_END:
      return file.seek(offset, SeekOrigin::End);
    default:
      return -1;
  }
}

// Every other file a container names (a reference, a segment, a playlist's entry) is refused.
int refuse_to_open(AVFormatContext*, AVIOContext**, const char*, int, AVDictionary**) {
  return AVERROR(EPERM);
}

// FFmpeg's own messages go nowhere: what matters reaches the user as the reader's reasons.
void set_up_once() {
  static std::once_flag once;
  std::call_once(once, [] {
    av_log_set_level(AV_LOG_QUIET);
    av_max_alloc(kLargestAllocation);
  });
}

bool readable(const AVInputFormat& format) {
  return av_match_list(format.name, kReadableFormats, ',') > 0;
}

struct IoDeleter {
  void operator()(AVIOContext* io) const {
    if (io == nullptr) return;
    av_freep(&io->buffer);
    avio_context_free(&io);
  }
};

}  // namespace

void FormatContextDeleter::operator()(AVFormatContext* context) const {
  if (context == nullptr) return;
  AVIOContext* io = context->pb;
  avformat_close_input(&context);
  IoDeleter{}(io);
}

std::string ffmpeg_text(int error) {
  std::array<char, AV_ERROR_MAX_STRING_SIZE> text{};
  av_strerror(error, text.data(), text.size());
  return text.data();
}

namespace {

// The container opened with the I/O `seekable` or not: a demuxer that looks for the length at
// the end of a file cut short fails where one reading on from the start would not.
FormatContext open_with_io(VirtualFile& bytes, bool seekable, std::string& reason,
                           bool& recognised) {
  recognised = false;
  auto* buffer = static_cast<unsigned char*>(av_malloc(kIoBlock));
  if (buffer == nullptr) {
    reason = ffmpeg_text(AVERROR(ENOMEM));
    return nullptr;
  }
  std::unique_ptr<AVIOContext, IoDeleter> io(avio_alloc_context(
      buffer, kIoBlock, 0, &bytes, read_packet, nullptr, seekable ? seek_in : nullptr));
  if (!io) {
    av_free(buffer);
    reason = ffmpeg_text(AVERROR(ENOMEM));
    return nullptr;
  }
  if (bytes.seek(0, SeekOrigin::Start) != 0) {
    reason = ffmpeg_text(AVERROR(EIO));
    return nullptr;
  }
  const AVInputFormat* format = nullptr;
  const int probed = av_probe_input_buffer2(io.get(), &format, "", nullptr, 0, kProbeBytes);
  if (probed < 0 || format == nullptr) {
    reason = probed == AVERROR_INVALIDDATA ? "not a format it knows" : ffmpeg_text(probed);
    return nullptr;
  }
  recognised = true;
  if (!readable(*format)) {
    reason = std::string("its format (") + format->name + ") is not one read here";
    return nullptr;
  }
  AVFormatContext* context = avformat_alloc_context();
  if (context == nullptr) {
    reason = ffmpeg_text(AVERROR(ENOMEM));
    return nullptr;
  }
  AVIOContext* const own_io = io.release();
  context->pb = own_io;
  context->flags |= AVFMT_FLAG_CUSTOM_IO;
  context->io_open = refuse_to_open;
  AVDictionary* options = nullptr;
  av_dict_set(&options, "protocol_whitelist", "", 0);
  av_dict_set(&options, "format_whitelist", kReadableFormats, 0);
  av_dict_set_int(&options, "probesize", kProbeBytes, 0);
  av_dict_set_int(&options, "analyzeduration", kProbeMicroseconds, 0);
  const int opened = avformat_open_input(&context, "", format, &options);
  av_dict_free(&options);
  if (opened < 0) {
    // A failed open frees the context but not the custom I/O.
    IoDeleter{}(own_io);
    reason = ffmpeg_text(opened);
    return nullptr;
  }
  return FormatContext(context);
}

}  // namespace

FormatContext open_container(VirtualFile& bytes, std::string& reason, bool& recognised) {
  set_up_once();
  // A pipe kept only a window back is read on, as FFmpeg reads a stream it cannot seek in.
  const bool seekable = bytes.keeps_all();
  FormatContext context = open_with_io(bytes, seekable, reason, recognised);
  if (!context && seekable && recognised && reason == ffmpeg_text(AVERROR_EOF)) {
    context = open_with_io(bytes, false, reason, recognised);
  }
  return context;
}

}  // namespace sndconv::codec
