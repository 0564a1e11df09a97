/*
 * Supplies the remembered state's starting values, converts it to and from JSON text, and derives
 * the paths that belong to it. Decoding writes over a state that already holds values, so a
 * missing or unusable key leaves the earlier value standing. Nothing here opens a file.
 */
#include "port/state.h"

#include <nlohmann/json.hpp>

#include "core/paths.h"
#include "port/json_text.h"
#include "sys/user_folders.h"

namespace recomp::port {

state defaultState() {
  const auto home = sys::userHomeDir();
  state st;
  st.Root = joinPath({home ? std::string_view{*home} : ".", "recomp"});
  return st;
}

void decodeStateOver(state& st, std::string_view bytes) {
  const auto doc = nlohmann::json::parse(bytes, nullptr, /*allow_exceptions=*/false);
  if (!doc.is_object()) return;  // also a parse failure, which gives a discarded value
  const auto take = [&doc](const char* key, std::string& field) {
    // The type is tested before the read because get<std::string>() throws on a number, null or
    // object.
    if (auto it = doc.find(key); it != doc.end() && it->is_string()) field = it->get<std::string>();
  };
  take("root", st.Root);
  take("game", st.Game);
  take("built", st.Built);
}

std::string encodeState(const state& st) {
  // The literals carry no quotes around the values, so appendJsonString has to add them along with
  // the escapes.
  std::string out = "{\n  \"root\": ";
  appendJsonString(out, st.Root);
  out += ",\n  \"game\": ";
  appendJsonString(out, st.Game);
  out += ",\n  \"built\": ";
  appendJsonString(out, st.Built);
  out += "\n}";
  return out;
}

std::string statePath(std::string_view repo) {
  auto folder = sys::userConfigDir();
  if (!folder) folder = sys::userHomeDir();
  const std::string base = folder ? *folder : std::string{"."};
  return joinPath({base, "forgeway", lastSlashElement(repo) + ".json"});
}

std::string repoDir(std::string_view root, std::string_view repo) {
  return joinPath({root, lastSlashElement(repo)});
}

}  // namespace recomp::port
