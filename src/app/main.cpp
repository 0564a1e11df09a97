// The installer's entry point: flags, the panic guard, start-up, and the program's end.
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "app/embedded.h"
#include "app/executable_settings.h"
#include "app/fatal.h"
#include "app/startup.h"
#include "gfx/font_fallback.h"
#include "gfx/window.h"
#include "port/build_info.h"
#include "port/diag_log.h"
#include "port/flags.h"
#include "sys/command_line.h"
#include "ui/layout.h"

namespace {

using namespace recomp;

// The built-in file set holds exactly one file.
Result<std::string_view> readGameFile(std::string_view path) {
  if (path == "game/launcher.json") return embedded::launcherJson();
  return fail("open " + std::string{path} + ": file does not exist");
}

int run(int argc, char** argv) {
  const std::vector<std::string> arguments = sys::commandLineArguments(argc, argv);
  const std::string_view program = arguments.empty() ? std::string_view{"recomp-installer"}
                                                     : std::string_view{arguments.front()};
  std::vector<std::string_view> args;
  for (std::size_t i = 1; i < arguments.size(); ++i)
    args.emplace_back(arguments[i]);
  const auto parsed = port::parseFlags(args);
  if (const auto* bad = std::get_if<port::BadFlags>(&parsed)) {
    std::fputs((bad->message + "\n" + port::usage(program)).c_str(), stderr);
    return 2;
  }
  if (std::holds_alternative<port::HelpRequested>(parsed)) {
    std::fputs(port::usage(program).c_str(), stderr);
    return 0;
  }
  const auto& flags = std::get<port::Flags>(parsed);

  app::installGuard();
  port::note("start " + std::string{program} + " " + std::string{app::versionSetting} + " (" +
             std::string{port::commit} + ")");

  auto made = app::newApp(
      app::BuiltIn{.readFile = readGameFile,
                   .faces = {embedded::fontRegular(), embedded::fontBold(), embedded::fontMono()},
                   .icon = {.png48 = embedded::iconPng48(),
                            .png256 = embedded::iconPng256(),
                            .svg = embedded::iconSvg()}});
  if (!made) app::fatal(made.error());
  app::App& a = **made;
  a.shots = flags.shots;
  // Screenshots keep to the embedded faces, so that they are the same on every machine.
  if (a.shots.empty()) a.kit.fallback = std::make_unique<gfx::FontFallback>();
  a.version = std::string{app::versionSetting};
  a.archiveBase = std::string{app::archiveBaseSetting};
  a.apiBase = std::string{app::apiBaseSetting};
  if (flags.build) a.build();
  if (a.version.starts_with('v') && a.shots.empty()) a.startReleaseCheck();

  const gfx::WindowSettings window{.title = a.m.Title + " \u2014 recomp installer " + a.version,
                                   .width = ui::windowWidth,
                                   .height = ui::windowHeight,
                                   .ticksPerSecond = 30,
                                   .wake = &a.wakeLine,
                                   .icon = a.icon.png256};
  if (auto ran = gfx::runWindow(a, window); !ran) app::fatal(ran.error());
  // The loop ended normally. Background tasks may still use the record, so it is never
  // destroyed: the process ends without waiting for them.
  [[maybe_unused]] app::App* kept = made->release();
  return 0;
}

}  // namespace

// An exception that escapes is a crash like any other: the guard installed by run reports it.
int main(int argc, char** argv) {  // NOLINT(bugprone-exception-escape)
  const int status = run(argc, argv);
  // Background tasks are never waited for: end without running static destructors.
  std::fflush(nullptr);
  std::_Exit(status);
}
