#include "sys/os/known_folder_windows.h"

#include <memory>

#include "sys/os/utf16.h"

namespace recomp::sys {
namespace {

struct TaskMemFree {
  void operator()(wchar_t* p) const { CoTaskMemFree(p); }
};

}  // namespace

std::optional<std::string> knownFolder(REFKNOWNFOLDERID id) {
  wchar_t* raw = nullptr;
  const HRESULT result = SHGetKnownFolderPath(id, KF_FLAG_DEFAULT, nullptr, &raw);
  const std::unique_ptr<wchar_t, TaskMemFree> path{raw};  // freed on failure too
  if (FAILED(result) || !path || *path == L'\0') return std::nullopt;
  return narrow(path.get());
}

}  // namespace recomp::sys
