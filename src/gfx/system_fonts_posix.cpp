// fontconfig, opened at run time as Xlib is (gfx/display_dpi_posix.cpp): the installer links
// no library beyond glibc's for it, and a system without fontconfig simply has no fallback.
#include <dlfcn.h>
#include <fontconfig/fontconfig.h>
#include <hb.h>

#include <array>
#include <optional>

#include "gfx/system_fonts.h"

namespace recomp::gfx {
namespace {

// The few functions of fontconfig that the lookup uses. The library stays loaded for the
// process's life: it keeps caches and defaults of its own in globals, which unloading it would
// leave behind unreachable (and a second lookup would load it again).
struct Fontconfig {
  decltype(&FcInitLoadConfigAndFonts) initLoadConfigAndFonts = nullptr;
  decltype(&FcConfigDestroy) configDestroy = nullptr;
  decltype(&FcPatternCreate) patternCreate = nullptr;
  decltype(&FcPatternDestroy) patternDestroy = nullptr;
  decltype(&FcPatternAddString) patternAddString = nullptr;
  decltype(&FcPatternAddInteger) patternAddInteger = nullptr;
  decltype(&FcConfigSubstitute) configSubstitute = nullptr;
  decltype(&FcDefaultSubstitute) defaultSubstitute = nullptr;
  decltype(&FcFontSort) fontSort = nullptr;
  decltype(&FcFontSetDestroy) fontSetDestroy = nullptr;
  decltype(&FcPatternGetCharSet) patternGetCharSet = nullptr;
  decltype(&FcCharSetHasChar) charSetHasChar = nullptr;
  decltype(&FcPatternGetString) patternGetString = nullptr;
  decltype(&FcPatternGetInteger) patternGetInteger = nullptr;
  decltype(&FcPatternGetBool) patternGetBool = nullptr;

  static std::optional<Fontconfig> open() {
    Fontconfig fc;
    void* library = dlopen("libfontconfig.so.1", RTLD_LAZY | RTLD_LOCAL);
    if (!library) return std::nullopt;
    bool all = true;
    const auto bind = [&](auto& function, const char* name) {
      function =
          reinterpret_cast<std::remove_reference_t<decltype(function)>>(dlsym(library, name));
      all = all && function != nullptr;
    };
    bind(fc.initLoadConfigAndFonts, "FcInitLoadConfigAndFonts");
    bind(fc.configDestroy, "FcConfigDestroy");
    bind(fc.patternCreate, "FcPatternCreate");
    bind(fc.patternDestroy, "FcPatternDestroy");
    bind(fc.patternAddString, "FcPatternAddString");
    bind(fc.patternAddInteger, "FcPatternAddInteger");
    bind(fc.configSubstitute, "FcConfigSubstitute");
    bind(fc.defaultSubstitute, "FcDefaultSubstitute");
    bind(fc.fontSort, "FcFontSort");
    bind(fc.fontSetDestroy, "FcFontSetDestroy");
    bind(fc.patternGetCharSet, "FcPatternGetCharSet");
    bind(fc.charSetHasChar, "FcCharSetHasChar");
    bind(fc.patternGetString, "FcPatternGetString");
    bind(fc.patternGetInteger, "FcPatternGetInteger");
    bind(fc.patternGetBool, "FcPatternGetBool");
    if (!all) return std::nullopt;
    return fc;
  }
};

}  // namespace

struct SystemFonts::Impl {
  bool started = false;
  std::optional<Fontconfig> fc;
  FcConfig* config = nullptr;
  // Every face of the system in the order fontconfig prefers them for a style, sorted once:
  // each code point then takes the first that has it.
  std::array<FcFontSet*, 3> sorted{};

  Impl() = default;
  Impl(const Impl&) = delete;
  Impl& operator=(const Impl&) = delete;
  ~Impl() {
    if (!fc) return;
    for (FcFontSet* set : sorted) {
      if (set) fc->fontSetDestroy(set);
    }
    if (config) fc->configDestroy(config);
  }

  // The library, with the system's configuration and its fonts loaded (FONTCONFIG_FILE names
  // another configuration); null when there is none.
  const Fontconfig* start() {
    if (!started) {
      started = true;
      fc = Fontconfig::open();
      if (fc) config = fc->initLoadConfigAndFonts();
    }
    return fc && config ? &*fc : nullptr;
  }

  FcFontSet* sortedFor(const Fontconfig& fc, FaceStyle style) {
    FcFontSet*& set = sorted.at(static_cast<std::size_t>(style));
    if (set) return set;
    FcPattern* pattern = fc.patternCreate();
    if (!pattern) return nullptr;
    const auto* family =
        reinterpret_cast<const FcChar8*>(style == FaceStyle::mono ? "monospace" : "sans-serif");
    fc.patternAddString(pattern, FC_FAMILY, family);
    fc.patternAddInteger(pattern, FC_WEIGHT,
                         style == FaceStyle::bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    fc.patternAddInteger(pattern, FC_SLANT, FC_SLANT_ROMAN);
    fc.configSubstitute(config, pattern, FcMatchPattern);
    fc.defaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    set = fc.fontSort(config, pattern, FcFalse, nullptr, &result);
    fc.patternDestroy(pattern);
    return set;
  }

  std::optional<FontFile> find(char32_t cp, FaceStyle style) {
    const Fontconfig* library = start();
    if (!library) return std::nullopt;
    const Fontconfig& fc = *library;
    FcFontSet* set = sortedFor(fc, style);
    if (!set) return std::nullopt;
    for (int i = 0; i < set->nfont; ++i) {
      const FcPattern* font = set->fonts[i];
      FcCharSet* chars = nullptr;
      if (fc.patternGetCharSet(font, FC_CHARSET, 0, &chars) != FcResultMatch ||
          !fc.charSetHasChar(chars, cp)) {
        continue;
      }
      // Outlines only: the faces are drawn at every size.
      FcBool outline = FcFalse;
      if (fc.patternGetBool(font, FC_OUTLINE, 0, &outline) != FcResultMatch || !outline) continue;
      FcChar8* file = nullptr;
      if (fc.patternGetString(font, FC_FILE, 0, &file) != FcResultMatch) continue;
      int index = 0;
      if (fc.patternGetInteger(font, FC_INDEX, 0, &index) != FcResultMatch) index = 0;
      // A variable font's named instances share its index's low 16 bits.
      return FontFile{reinterpret_cast<const char*>(file), static_cast<unsigned>(index) & 0xffff};
    }
    return std::nullopt;
  }
};

SystemFonts::SystemFonts() : impl_(std::make_unique<Impl>()) {}
SystemFonts::SystemFonts(SystemFonts&&) noexcept = default;
SystemFonts& SystemFonts::operator=(SystemFonts&&) noexcept = default;
SystemFonts::~SystemFonts() = default;

std::optional<FontFile> SystemFonts::find(char32_t cp, FaceStyle style) {
  return impl_->find(cp, style);
}

std::shared_ptr<hb_blob_t> SystemFonts::map(const std::string& path) {
  hb_blob_t* blob = hb_blob_create_from_file_or_fail(path.c_str());
  if (!blob) return nullptr;
  return {blob, hb_blob_destroy};
}

}  // namespace recomp::gfx
