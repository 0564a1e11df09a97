// Lexical path rules of both styles, so each is testable on every system.
#include "core/paths.h"

#include <cctype>

#include "core/unicode.h"

namespace recomp {
namespace {

bool isSeparator(char c, PathStyle style) {
  return c == '/' || (style == PathStyle::windows && c == '\\');
}

char separatorOf(PathStyle style) {
  return style == PathStyle::windows ? '\\' : '/';
}

// Whether `path` starts with `prefix` (a separator there stands for either separator, letters
// in either case) followed by its end or a separator.
bool hasDevicePrefix(std::string_view path, std::string_view prefix) {
  if (path.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    if (prefix[i] == '\\') {
      if (!isSeparator(path[i], PathStyle::windows)) return false;
    } else if (std::toupper(static_cast<unsigned char>(prefix[i])) !=
               std::toupper(static_cast<unsigned char>(path[i]))) {
      return false;
    }
  }
  return path.size() == prefix.size() || isSeparator(path[prefix.size()], PathStyle::windows);
}

// A UNC volume is the prefix, the host and the share: it ends before the second separator
// after the prefix.
std::size_t uncLength(std::string_view path, std::size_t prefixLength) {
  int separators = 0;
  for (std::size_t i = prefixLength; i < path.size(); ++i) {
    if (isSeparator(path[i], PathStyle::windows) && ++separators == 2) return i;
  }
  return path.size();
}

std::size_t windowsVolumeLength(std::string_view path) {
  if (path.size() >= 2 && path[1] == ':') return 2;  // drive letter
  if (path.empty() || !isSeparator(path[0], PathStyle::windows)) return 0;
  if (hasDevicePrefix(path, "\\\\.\\UNC")) return uncLength(path, 8);
  if (hasDevicePrefix(path, "\\\\.") || hasDevicePrefix(path, "\\\\?") ||
      hasDevicePrefix(path, "\\??")) {
    // A local device path: the prefix and the device name.
    if (path.size() == 3) return 3;
    for (std::size_t i = 4; i < path.size(); ++i) {
      if (isSeparator(path[i], PathStyle::windows)) return i;
    }
    return path.size();
  }
  if (path.size() >= 2 && isSeparator(path[1], PathStyle::windows)) return uncLength(path, 2);
  return 0;
}

std::string withSeparator(std::string_view text, PathStyle style) {
  std::string out{text};
  for (char& c : out) {
    if (isSeparator(c, style)) c = separatorOf(style);
  }
  return out;
}

// Cleans the part after the volume name.
std::string cleanRest(std::string_view path, PathStyle style) {
  const char sep = separatorOf(style);
  const bool rooted = !path.empty() && isSeparator(path[0], style);
  const std::size_t n = path.size();
  std::string out;
  std::size_t r = 0;
  std::size_t dotdot = 0;  // out before this index is ".." elements, which never go
  if (rooted) {
    out.push_back(sep);
    r = dotdot = 1;
  }
  const auto endsElement = [&](std::size_t i) { return i == n || isSeparator(path[i], style); };
  while (r < n) {
    if (isSeparator(path[r], style) || (path[r] == '.' && endsElement(r + 1))) {
      ++r;  // an empty or "." element goes
    } else if (path[r] == '.' && path[r + 1] == '.' && endsElement(r + 2)) {
      r += 2;
      if (out.size() > dotdot) {
        // Drop the last element and the separator before it.
        std::size_t w = out.size() - 1;
        while (w > dotdot && out[w] != sep)
          --w;
        out.resize(w);
      } else if (!rooted) {
        if (!out.empty()) out.push_back(sep);
        out += "..";
        dotdot = out.size();
      }
    } else {
      if ((rooted && out.size() != 1) || (!rooted && !out.empty())) out.push_back(sep);
      for (; r < n && !isSeparator(path[r], style); ++r)
        out.push_back(path[r]);
    }
  }
  if (out.empty()) out = ".";
  return out;
}

}  // namespace

std::string cleanPath(std::string_view path, PathStyle style) {
  if (style == PathStyle::posix) return cleanRest(path, style);

  const std::size_t volumeLength = windowsVolumeLength(path);
  const std::string_view rest = path.substr(volumeLength);
  if (rest.empty()) {
    if (volumeLength > 1 && isSeparator(path[0], style) && isSeparator(path[1], style)) {
      return withSeparator(path, style);  // a UNC or device volume alone
    }
    return std::string{path} + ".";
  }
  std::string out = cleanRest(rest, style);
  // Cleaning may bring a colon or "\\??" to the front of a path that had no volume, which
  // would give it one: "a/../c:" is not the drive c:.
  if (volumeLength == 0 && !rest.starts_with(out)) {
    const std::size_t firstElementEnd = out.find('\\');
    if (out.substr(0, firstElementEnd).find(':') != std::string::npos) {
      out.insert(0, ".\\");
    } else if (out.starts_with("\\??")) {
      out.insert(0, "\\.");
    }
  }
  return withSeparator(path.substr(0, volumeLength), style) + out;
}

std::string joinPath(std::initializer_list<std::string_view> elements, PathStyle style) {
  std::string joined;
  if (style == PathStyle::posix) {
    for (std::string_view e : elements) {
      if (e.empty()) continue;
      if (!joined.empty()) joined.push_back('/');
      joined += e;
    }
    return joined.empty() ? joined : cleanPath(joined, style);
  }

  char last = 0;
  for (std::string_view e : elements) {
    // The first non-empty element goes in unchanged; after a bare drive ("C:") no separator
    // is added, so that "C:" + "a" stays relative to the drive's current folder: "C:a".
    if (!joined.empty() && isSeparator(last, style)) {
      // Leading separators would make "\\\\" of a root and a rooted element: a UNC name.
      while (!e.empty() && isSeparator(e[0], style))
        e.remove_prefix(1);
      if (joined.size() == 1 && e.starts_with("??") &&
          (e.size() == 2 || isSeparator(e[2], style))) {
        joined += ".\\";  // "\\??\\" would name a device
      }
    } else if (!joined.empty() && last != ':') {
      joined.push_back('\\');
      last = '\\';
    }
    if (!e.empty()) {
      joined += e;
      last = e.back();
    }
  }
  return joined.empty() ? joined : cleanPath(joined, style);
}

std::string cleanPath(std::string_view path) {
  return cleanPath(path, nativePathStyle());
}

std::string joinPath(std::initializer_list<std::string_view> elements) {
  return joinPath(elements, nativePathStyle());
}

bool isAbsolutePath(std::string_view path, PathStyle style) {
  if (style == PathStyle::posix) return path.starts_with('/');
  if (path.size() >= 3 && path[1] == ':') return isSeparator(path[2], style);
  return path.size() >= 2 && isSeparator(path[0], style) && isSeparator(path[1], style);
}

bool isAbsolutePath(std::string_view path) {
  return isAbsolutePath(path, nativePathStyle());
}

std::string pathKey(std::string_view path, PathStyle style) {
  if (style == PathStyle::posix) return std::string{path};
  std::string key;
  key.reserve(path.size());
  for (std::size_t pos = 0; pos < path.size();) {
    const char32_t cp = nextCodePoint(path, pos);
    appendUtf8(key, cp == '/' ? U'\\' : toUpper(cp));
  }
  return key;
}

std::string pathKey(std::string_view path) {
  return pathKey(path, nativePathStyle());
}

std::string lastSlashElement(std::string_view path) {
  if (path.empty()) return ".";
  while (!path.empty() && path.back() == '/')
    path.remove_suffix(1);
  if (path.empty()) return "/";
  const std::size_t slash = path.rfind('/');
  return std::string{slash == std::string_view::npos ? path : path.substr(slash + 1)};
}

std::string_view fileName(std::string_view path) {
  const auto slash =
      path.find_last_of(nativePathStyle() == PathStyle::windows ? std::string_view{"/\\"} : "/");
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

std::string_view fileExtension(std::string_view path) {
  const std::string_view name = fileName(path);
  const auto dot = name.rfind('.');
  return dot == std::string_view::npos ? std::string_view{} : name.substr(dot);
}

}  // namespace recomp
