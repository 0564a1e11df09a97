// The manifest's decoder alone: it needs nothing but the JSON and format libraries, so the
// release script's check (tools/manifest_check.cpp) compiles it on its own in seconds.
#include <fmt/format.h>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <optional>

#include "port/manifest.h"

namespace recomp::port {
namespace {

using json = nlohmann::json;

// Decoding reads each known key with the type it must have. JSON null leaves a field empty,
// as a missing key does; any other wrong type is an error naming the key.
class Reader {
 public:
  Status text(const json& obj, const char* key, std::string& out) {
    return field(obj, key, [&](const json& v) -> Status {
      if (!v.is_string()) return typeError(key, v, "a string");
      out = v.get<std::string>();
      return {};
    });
  }

  Status texts(const json& obj, const char* key, std::vector<std::string>& out) {
    return field(obj, key, [&](const json& v) { return textList(key, v, out); });
  }

  template <class F>
  Status field(const json& obj, const char* key, F&& decode) {
    auto it = obj.find(key);
    if (it == obj.end() || it->is_null()) return {};
    return decode(*it);
  }

  static Status textList(const char* key, const json& v, std::vector<std::string>& out) {
    if (!v.is_array()) return typeError(key, v, "a list of strings");
    out.clear();
    for (const json& item : v) {
      if (item.is_null()) {
        out.emplace_back();
      } else if (item.is_string()) {
        out.push_back(item.get<std::string>());
      } else {
        return typeError(key, item, "a string");
      }
    }
    return {};
  }

  // A map from a system's name (or "default") to a text; null values are left out.
  Status textsBySystem(const json& obj, const char* key, std::map<std::string, std::string>& out) {
    return field(obj, key, [&](const json& v) -> Status {
      if (auto o = object(key, v); !o) return o;
      for (const auto& [name, value] : v.items()) {
        if (value.is_null()) continue;
        if (!value.is_string()) return typeError(key, value, "a string");
        out[name] = value.get<std::string>();
      }
      return {};
    });
  }

  static Status object(const char* key, const json& v) {
    if (!v.is_object()) return typeError(key, v, "an object");
    return {};
  }

  static std::unexpected<Error> typeError(const char* key, const json& v, const char* want) {
    return fail(
        fmt::format("cannot decode {} into \"{}\": it must be {}", v.type_name(), key, want));
  }
};

Status decodeGame(Reader& r, const json& obj, gameInfo& g) {
  if (auto s = r.text(obj, "name", g.Name); !s) return s;
  if (auto s = r.texts(obj, "files", g.Files); !s) return s;
  if (auto s = r.text(obj, "steam", g.Steam); !s) return s;
  return r.texts(obj, "registry", g.Registry);
}

Status decodeSources(Reader& r, const json& list, std::vector<source>& out) {
  if (!list.is_array()) return Reader::typeError("sources", list, "a list of objects");
  for (const json& item : list) {
    source src;
    if (!item.is_null()) {
      if (auto s = Reader::object("sources", item); !s) return s;
      if (auto s = r.text(item, "repo", src.Repo); !s) return s;
      if (auto s = r.text(item, "ref", src.Ref); !s) return s;
      if (auto s = r.text(item, "dir", src.Dir); !s) return s;
    }
    out.push_back(std::move(src));
  }
  return {};
}

std::string quoted(std::string_view text) {
  return json(text).dump(-1, ' ', false, json::error_handler_t::replace);
}

// The names that become folders of the build root and parts of the code host's addresses must
// stay where they are put, on every system: no climbing out, no absolute path, nothing that
// Windows reads as a separator or a drive. Each slash-separated element is checked.
std::optional<std::string> nameProblem(std::string_view name) {
  if (name.starts_with('/')) return "begins with a slash, which makes it absolute";
  if (name.find('\\') != std::string_view::npos) {
    return "holds a backslash, which Windows reads as a folder separator";
  }
  if (name.find(':') != std::string_view::npos) {
    return "holds a colon, which Windows reads as a drive or a stream";
  }
  for (std::size_t start = 0; start <= name.size();) {
    const std::size_t end = std::min(name.find('/', start), name.size());
    const std::string_view element = name.substr(start, end - start);
    start = end + 1;
    // Windows drops trailing dots and spaces, so "... " is ".." there.
    if (!element.empty() && element.find_first_not_of(". ") == std::string_view::npos) {
      return fmt::format("has the element {}, which is no folder name", quoted(element));
    }
  }
  return std::nullopt;
}

Status checkName(std::string_view key, std::string_view name) {
  if (auto problem = nameProblem(name)) {
    return fail(fmt::format("\"{}\" {} {}", key, quoted(name), *problem));
  }
  return {};
}

Status checkNames(const manifest& m) {
  if (auto s = checkName("repo", m.Repo); !s) return s;
  for (std::size_t i = 0; i < m.Sources.size(); ++i) {
    const source& src = m.Sources[i];
    const std::string at = fmt::format("sources[{}].", i);
    if (auto s = checkName(at + "repo", src.Repo); !s) return s;
    if (auto s = checkName(at + "ref", src.Ref); !s) return s;
    if (src.Dir.empty())
      return fail(fmt::format("\"{}dir\" is empty, which names the build root itself", at));
    if (auto s = checkName(at + "dir", src.Dir); !s) return s;
  }
  return {};
}

}  // namespace

Result<manifest> decodeManifest(std::string_view text) {
  json doc;
  try {
    doc = json::parse(text);
  } catch (const json::exception& e) {
    return fail(e.what());
  }
  if (!doc.is_object()) return Reader::typeError("launcher", doc, "an object");

  manifest m;
  Reader r;
  Status s = r.text(doc, "title", m.Title);
  if (s) s = r.text(doc, "repo", m.Repo);
  if (s) s = r.text(doc, "accent", m.Accent);
  if (s) s = r.textsBySystem(doc, "note", m.Note);
  if (s)
    s = r.field(doc, "game", [&](const json& v) -> Status {
      if (auto o = Reader::object("game", v); !o) return o;
      return decodeGame(r, v, m.Game);
    });
  if (s) s = r.field(doc, "sources", [&](const json& v) { return decodeSources(r, v, m.Sources); });
  if (s)
    s = r.field(doc, "setup", [&](const json& v) -> Status {
      if (auto o = Reader::object("setup", v); !o) return o;
      for (const auto& [key, value] : v.items()) {
        if (value.is_null()) continue;
        if (auto l = Reader::textList("setup", value, m.Setup[key]); !l) return l;
      }
      return {};
    });
  if (s) s = r.text(doc, "play", m.Play);
  if (s)
    s = r.field(doc, "setupspace", [&](const json& v) -> Status {
      if (!v.is_number_unsigned()) return Reader::typeError("setupspace", v, "a count of bytes");
      m.SetupSpace = v.get<std::uint64_t>();
      return {};
    });
  if (s) s = r.textsBySystem(doc, "keys", m.Keys);
  if (s) s = r.textsBySystem(doc, "icon", m.Icon);
  if (s) s = checkNames(m);
  if (!s) return std::unexpected(s.error());
  return m;
}

}  // namespace recomp::port
