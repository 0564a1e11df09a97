// The taskbar button's bar (ITaskbarList3): normal while running, the error state after a
// failure, none when idle. COM is joined on the thread that shows it, the window's.
#include <shobjidl.h>

#include <algorithm>
#include <optional>

#include "sys/os/com_windows.h"
#include "sys/outside_bar.h"

namespace recomp::sys {

struct OutsideBar::Impl {
  bool tried = false;
  std::optional<ComApartment> apartment;
  ComPtr<ITaskbarList3> taskbar;
};

OutsideBar::OutsideBar(std::string) : impl_(std::make_unique<Impl>()) {}

OutsideBar::~OutsideBar() = default;

Status OutsideBar::show(std::uintptr_t window, const BarShown& bar) {
  if (!impl_->tried) {
    impl_->tried = true;
    // A thread already in another kind of apartment can use COM all the same.
    impl_->apartment.emplace();
    ComPtr<ITaskbarList3> list;
    if (SUCCEEDED(createInstance(CLSID_TaskbarList, list)) && SUCCEEDED(list->HrInit()))
      impl_->taskbar = std::move(list);
  }
  if (!impl_->taskbar) return fail("no taskbar");
  const auto hwnd = reinterpret_cast<HWND>(window);  // NOLINT(performance-no-int-to-ptr)
  constexpr ULONGLONG whole = 1000;
  const auto done = static_cast<ULONGLONG>(std::clamp(bar.fraction, 0.0, 1.0) * whole);
  HRESULT hr = S_OK;
  switch (bar.state) {
    case BarState::none:
      hr = impl_->taskbar->SetProgressState(hwnd, TBPF_NOPROGRESS);
      break;
    case BarState::running:
    case BarState::failed:
      hr = impl_->taskbar->SetProgressState(
          hwnd, bar.state == BarState::failed ? TBPF_ERROR : TBPF_NORMAL);
      if (SUCCEEDED(hr)) hr = impl_->taskbar->SetProgressValue(hwnd, done, whole);
      break;
  }
  if (FAILED(hr)) return fail("the taskbar refused the bar");
  return {};
}

}  // namespace recomp::sys
