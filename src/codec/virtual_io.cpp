/*
 * Lets libsndfile do its input and output on a VirtualFile through plain callbacks. One table
 * serves every file because it holds no state: the file itself travels as user_data, and each
 * callback casts it back.
 */
#include "codec/virtual_io.h"

namespace sndconv::codec {

namespace {

// The pointer given to libsndfile must have been a VirtualFile*, since void* keeps no type to
// adjust a derived pointer by.
VirtualFile& file_of(void* user_data) { return *static_cast<VirtualFile*>(user_data); }

sf_count_t length_of(void* user_data) { return file_of(user_data).length(); }

sf_count_t seek_in(sf_count_t offset, int whence, void* user_data) {
  SeekOrigin origin = SeekOrigin::Start;
  if (whence == SEEK_CUR) origin = SeekOrigin::Current;
  if (whence == SEEK_END) origin = SeekOrigin::End;
  return file_of(user_data).seek(offset, origin);
}

sf_count_t read_from(void* buffer, sf_count_t count, void* user_data) {
  return file_of(user_data).read(buffer, count);
}

sf_count_t write_to(const void* buffer, sf_count_t count, void* user_data) {
  return file_of(user_data).write(buffer, count);
}

sf_count_t tell_of(void* user_data) { return file_of(user_data).tell(); }

// libsndfile takes the table by a non-const pointer; it is never written.
SF_VIRTUAL_IO virtual_io_table{length_of, seek_in, read_from, write_to, tell_of};

}  // namespace

SF_VIRTUAL_IO& virtual_io_for_files() { return virtual_io_table; }

}  // namespace sndconv::codec
