#include "app/startup.h"

#include "core/paths.h"
#include "port/build_info.h"
#include "port/cache_folder.h"
#include "sys/desktop_entry.h"
#include "sys/desktop_notice.h"
#include "sys/env.h"
#include "sys/fs.h"

namespace recomp::app {
namespace {

void loadState(App& a) {
  a.st = port::defaultState();
  if (auto bytes = sys::readFile(a.stPath, port::maxStateFile)) decodeStateOver(a.st, *bytes);
  // A relative root would put the build under whatever folder the installer was started in.
  if (!isAbsolutePath(a.st.Root)) a.st.Root = port::defaultState().Root;
}

// The saved folder, else the build folder's copy, else the registry and Steam search. Changes
// the state in memory only.
void decideGame(App& a) {
  if (a.m.isGame(a.st.Game)) {
    a.found = "The folder you chose before";
    return;
  }
  if (std::string inBuild = joinPath({a.repoDir(), "game"}); a.m.isGame(inBuild)) {
    a.st.Game = std::move(inBuild);
    a.found = "Already in the build folder";
    return;
  }
  std::tie(a.st.Game, a.found) = a.m.findGame();
}

// The build as the desktop sees it from outside the window: its bar, its end's notice, and the
// computer kept awake meanwhile, under the names the desktop knows the installer by.
void connectDesktop(App& a) {
  const std::string icon = sys::iconName(a.m.Repo);
  a.showOutsideBar = [bar = std::make_shared<sys::OutsideBar>(icon + ".desktop")](
                         std::uintptr_t window, const sys::BarShown& shown) {
    (void)bar->show(window, shown);
  };
  a.notify = [app = a.m.Title, icon](std::string_view summary) {
    (void)sys::notify({.app = app, .icon = icon, .summary = std::string{summary}, .body = {}});
  };
  a.holdAwake = [who = a.m.Title] { return sys::holdAwake(who, "Building the recomp"); };
}

}  // namespace

Result<std::unique_ptr<App>> newApp(const BuiltIn& builtIn) {
  auto text = builtIn.readFile("game/launcher.json");
  if (!text) return std::unexpected(text.error());
  auto decoded = port::decodeManifest(*text);
  if (!decoded) return std::unexpected(wrap("launcher.json", decoded.error()));

  auto a = std::make_unique<App>();
  a->m = std::move(*decoded);
  a->accent = port::parseAccent(a->m.Accent);
  a->icon = builtIn.icon;
  for (std::string_view face : builtIn.faces) {
    auto source = gfx::FaceSource::parse(face);
    if (!source) return std::unexpected(source.error());
    a->srcs.push_back(std::move(*source));
  }
  (void)sys::setEnv("FORGEWAY", "1");
  a->stPath = port::statePath(a->m.Repo);
  a->keepDir = port::archiveKeepDir();
  loadState(*a);
  decideGame(*a);
  a->findLaunchers();
  connectDesktop(*a);
  if (!a->launchers.empty()) a->scr = screenDone;
  return a;
}

}  // namespace recomp::app
