#include "codec/ffmpeg_plugin.h"

#include <dlfcn.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

#include "codec/ffmpeg_plugin_entry.h"

// Defined where the plug-in's own code is linked into the binary (the fuzz targets and the
// unit tests): then that is the decoder, and nothing is loaded.
extern "C" {
[[gnu::weak]] const char* sndconv_ffmpeg_version();
[[gnu::weak]] sndconv::codec::Decoder* sndconv_ffmpeg_open(sndconv::codec::VirtualFile* bytes,
                                                           sndconv::codec::Refusal* refusal);
}

namespace sndconv::codec {

namespace {

// The plug-in's place: installed, relative to the installed program's folder (so that an
// install under any prefix or root finds its own); in a build tree, beside the program.
constexpr const char* kInstalledFolder = SNDCONV_PLUGIN_FOLDER;
constexpr const char* kPluginFile = SNDCONV_PLUGIN_FILE;

struct Plugin {
  PluginOpen open = nullptr;
  std::string trouble;  // why there is no `open`
};

template <typename Function>
Function symbol(void* handle, const char* name) {
  // POSIX's dlsym gives functions as object pointers; the copy is its documented way back.
  void* address = dlsym(handle, name);
  Function function = nullptr;
  static_assert(sizeof function == sizeof address);
  std::memcpy(&function, &address, sizeof function);
  return function;
}

Plugin loaded(const std::filesystem::path& path) {
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    const char* why = dlerror();
    return {nullptr, "its plug-in does not load (" + std::string(why != nullptr ? why : "?") + ")"};
  }
  // Kept loaded: its decoders may be open until the process ends.
  const auto version = symbol<PluginVersion>(handle, kPluginVersionSymbol);
  const auto open = symbol<PluginOpen>(handle, kPluginOpenSymbol);
  if (version == nullptr || open == nullptr) {
    return {nullptr, "its plug-in " + path.string() + " is not sndconv's"};
  }
  if (std::string_view(version()) != SNDCONV_VERSION) {
    return {nullptr, "its plug-in is of version " + std::string(version()) + ", not " +
                         SNDCONV_VERSION};
  }
  return {open, {}};
}

Plugin find_plugin() {
  if (sndconv_ffmpeg_open != nullptr) return {sndconv_ffmpeg_open, {}};
  std::error_code error;
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return {nullptr, "its plug-in is not found (the program's own folder is not known)"};
  const std::filesystem::path folder = program.parent_path();
  for (const std::filesystem::path& path :
       {folder / kInstalledFolder / kPluginFile, folder / kPluginFile}) {
    if (std::filesystem::exists(path, error)) return loaded(path);
  }
  return {nullptr, "its plug-in is not installed"};
}

// Loaded once for the process, by whichever thread first needs it; the others wait for it.
const Plugin& plugin() {
  static const Plugin found = find_plugin();
  return found;
}

}  // namespace

std::unique_ptr<Decoder> open_with_ffmpeg_plugin(VirtualFile& bytes, Refusal& refusal) {
  const Plugin& ffmpeg = plugin();
  if (ffmpeg.open == nullptr) {
    refusal.reason = ffmpeg.trouble;
    refusal.not_installed = true;
    return nullptr;
  }
  return std::unique_ptr<Decoder>(ffmpeg.open(&bytes, &refusal));
}

}  // namespace sndconv::codec
