// The launcher entry: an Update signal on the session bus with the entry's "progress" and
// whether it shows ("progress-visible"), for the program named application://<desktop id>.
// Docks have no failure state: a failed job's bar goes.
#include <array>
#include <optional>
#include <utility>

#include "sys/os/dbus_posix.h"
#include "sys/outside_bar.h"

namespace recomp::sys {

struct OutsideBar::Impl {
  std::string appUri;
  bool tried = false;
  std::optional<bus::Connection> session;
};

OutsideBar::OutsideBar(std::string appId) : impl_(std::make_unique<Impl>()) {
  impl_->appUri = "application://" + std::move(appId);
}

OutsideBar::~OutsideBar() = default;

Status OutsideBar::show(std::uintptr_t, const BarShown& bar) {
  if (!impl_->tried) {
    impl_->tried = true;
    if (auto c = bus::Connection::open(bus::Kind::session)) impl_->session = std::move(*c);
  }
  auto& session = impl_->session;
  if (!session) return fail("no session bus");
  auto update = bus::signal("/com/canonical/unity/launcherentry/installer",
                            "com.canonical.Unity.LauncherEntry", "Update");
  if (!update) return fail("out of memory");
  const std::array<bus::Entry, 2> properties{{
      {"progress", bar.fraction},
      {"progress-visible", bar.state == BarState::running},
  }};
  bus::Args{update.get()}.text(impl_->appUri).dict(properties);
  return session->post(update);
}

}  // namespace recomp::sys
