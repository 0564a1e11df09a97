/*
 * Opens a zip with libzip and streams single entries out of it, turning libzip's error codes into
 * the program's own errors. The Archive from openArchive owns the handle, and the other calls
 * borrow its raw pointer, so it must outlive them and the view that commentOf returns. Failures of
 * libzip go through zipFailure; readEntry words the size mismatches itself.
 */
#include "net/archive_reader.h"

#include <fmt/format.h>

#include <memory>

namespace recomp::net {
namespace {

// Whose fault a reader's error is: the archive's, unless the file itself could not be opened,
// read or held in memory.
Fault faultOf(int code) {
  switch (code) {
    case ZIP_ER_OPEN:
    case ZIP_ER_READ:
    case ZIP_ER_SEEK:
    case ZIP_ER_MEMORY:
    case ZIP_ER_INTERNAL:
    case ZIP_ER_TMPOPEN:
      return Fault::unknown;
    default:
      return Fault::source;
  }
}

std::unexpected<Error> zipFailure(zip_error_t* e) {
  return fail(fmt::format("zip: {}", zip_error_strerror(e)), faultOf(zip_error_code_zip(e)));
}

}  // namespace

Result<Archive> openArchive(std::string_view path) {
  int code = 0;
  zip_t* za = zip_open(std::string{path}.c_str(), ZIP_RDONLY, &code);
  if (za == nullptr) {
    // No handle exists to ask, so the error is rebuilt from the bare code. Its text is formatted
    // before zip_error_fini releases it.
    zip_error_t e;
    zip_error_init_with_code(&e, code);
    auto failure = zipFailure(&e);
    zip_error_fini(&e);
    return failure;
  }
  return Archive{za};
}

std::string_view commentOf(zip_t* za) {
  int length = 0;
  const char* comment = zip_get_archive_comment(za, &length, ZIP_FL_ENC_RAW);
  if (comment == nullptr || length <= 0) return {};
  return {comment, static_cast<std::size_t>(length)};
}

Status readEntry(zip_t* za, std::uint64_t index, std::string_view name, std::span<char> buffer,
                 const std::function<Status(std::string_view)>& sink) {
  zip_stat_t st;
  zip_stat_init(&st);
  if (zip_stat_index(za, index, 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE)) {
    return zipFailure(zip_get_error(za));
  }
  const std::unique_ptr<zip_file_t, decltype(&zip_fclose)> in{zip_fopen_index(za, index, 0),
                                                              &zip_fclose};
  if (!in) return zipFailure(zip_get_error(za));
  std::uint64_t total = 0;
  for (;;) {
    const zip_int64_t n = zip_fread(in.get(), buffer.data(), buffer.size());
    if (n < 0) return zipFailure(zip_file_get_error(in.get()));
    if (n == 0) break;
    total += static_cast<std::uint64_t>(n);
    // Checked before the piece is handed on: with 10 bytes declared and 8 delivered, a piece of 4
    // makes 12 and the sink never sees it.
    if (total > st.size) {
      return fail(fmt::format("{}: damaged archive: more data than the {} bytes it declares", name,
                              st.size),
                  Fault::source);
    }
    if (auto s = sink({buffer.data(), static_cast<std::size_t>(n)}); !s) return s;
  }
  // A shortfall shows only at the end, when the sink has already taken every piece, so a failed
  // call can leave partial output behind.
  if (total != st.size) {
    return fail(fmt::format("{}: damaged archive: {} bytes of data where it declares {}", name,
                            total, st.size),
                Fault::source);
  }
  return {};
}

}  // namespace recomp::net
