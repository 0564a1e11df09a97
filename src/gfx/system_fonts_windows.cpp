// DirectWrite's system font fallback (Windows 8.1 and later): for a code point it names the
// face that Windows itself would draw it with, and that face's file goes to FreeType.
#include <windows.h>
// Order matters: dwrite_2.h needs windows.h first.
#include <dwrite_2.h>
#include <hb.h>

#include <array>
#include <optional>
#include <string>

#include "gfx/system_fonts.h"
#include "sys/os/com_windows.h"

namespace recomp::gfx {
namespace {

std::string narrow(std::wstring_view w) {
  if (w.empty()) return {};
  const int n = WideCharToMultiByte(CP_UTF8, 0, w.data(), static_cast<int>(w.size()), nullptr, 0,
                                    nullptr, nullptr);
  std::string s(static_cast<std::size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, w.data(), static_cast<int>(w.size()), s.data(), n, nullptr,
                      nullptr);
  return s;
}

std::wstring widen(std::string_view s) {
  if (s.empty()) return {};
  const int n = MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), nullptr, 0);
  std::wstring w(static_cast<std::size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), w.data(), n);
  return w;
}

// The text that the fallback maps: one code point, in no particular locale. Lives on the
// caller's stack, so its reference count means nothing.
class OneCharacter final : public IDWriteTextAnalysisSource {
 public:
  explicit OneCharacter(char32_t cp) {
    if (cp >= 0x10000) {
      text_[0] = static_cast<WCHAR>(0xd800 + ((cp - 0x10000) >> 10));
      text_[1] = static_cast<WCHAR>(0xdc00 + ((cp - 0x10000) & 0x3ff));
      length_ = 2;
    } else {
      text_[0] = static_cast<WCHAR>(cp);
    }
  }
  UINT32 length() const { return length_; }

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** object) override {
    if (id == __uuidof(IUnknown) || id == __uuidof(IDWriteTextAnalysisSource)) {
      *object = this;
      return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return 1; }
  ULONG STDMETHODCALLTYPE Release() override { return 1; }
  HRESULT STDMETHODCALLTYPE GetTextAtPosition(UINT32 position, const WCHAR** text,
                                              UINT32* length) override {
    *text = position < length_ ? text_.data() + position : nullptr;
    *length = position < length_ ? length_ - position : 0;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetTextBeforePosition(UINT32 position, const WCHAR** text,
                                                  UINT32* length) override {
    *text = position > 0 && position <= length_ ? text_.data() : nullptr;
    *length = position > 0 && position <= length_ ? position : 0;
    return S_OK;
  }
  DWRITE_READING_DIRECTION STDMETHODCALLTYPE GetParagraphReadingDirection() override {
    return DWRITE_READING_DIRECTION_LEFT_TO_RIGHT;
  }
  HRESULT STDMETHODCALLTYPE GetLocaleName(UINT32 position, UINT32* length,
                                          const WCHAR** locale) override {
    *length = length_ - std::min(position, length_);
    *locale = L"";
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetNumberSubstitution(
      UINT32 position, UINT32* length, IDWriteNumberSubstitution** substitution) override {
    *length = length_ - std::min(position, length_);
    *substitution = nullptr;
    return S_OK;
  }

 private:
  std::array<WCHAR, 2> text_{};
  UINT32 length_ = 1;
};

// The file and index of a face, when it is a local file.
std::optional<FontFile> fileOf(IDWriteFont* font) {
  sys::ComPtr<IDWriteFontFace> face;
  if (FAILED(font->CreateFontFace(face.put()))) return std::nullopt;
  UINT32 files = 1;
  sys::ComPtr<IDWriteFontFile> file;
  if (FAILED(face->GetFiles(&files, file.put())) || !file) return std::nullopt;
  const void* key = nullptr;
  UINT32 keySize = 0;
  sys::ComPtr<IDWriteFontFileLoader> loader;
  if (FAILED(file->GetReferenceKey(&key, &keySize)) || FAILED(file->GetLoader(loader.put()))) {
    return std::nullopt;
  }
  sys::ComPtr<IDWriteLocalFontFileLoader> local;
  if (FAILED(loader.as(local))) return std::nullopt;
  UINT32 length = 0;
  if (FAILED(local->GetFilePathLengthFromKey(key, keySize, &length))) return std::nullopt;
  std::wstring path(length + 1, L'\0');
  if (FAILED(local->GetFilePathFromKey(key, keySize, path.data(), length + 1))) {
    return std::nullopt;
  }
  path.resize(length);
  return FontFile{narrow(path), face->GetIndex()};
}

// Unmaps a font file's view and closes its handles when HarfBuzz lets go of its blob.
struct MappedFile {
  HANDLE file = INVALID_HANDLE_VALUE;
  HANDLE mapping = nullptr;
  const void* view = nullptr;
  ~MappedFile() {
    if (view) UnmapViewOfFile(view);
    if (mapping) CloseHandle(mapping);
    if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
  }
};

}  // namespace

struct SystemFonts::Impl {
  bool started = false;
  sys::ComPtr<IDWriteFactory2> factory;
  sys::ComPtr<IDWriteFontFallback> fallback;
  sys::ComPtr<IDWriteFontCollection> collection;

  bool start() {
    if (!started) {
      started = true;
      if (SUCCEEDED(DWriteCreateFactory(DWRITE_FACTORY_TYPE_SHARED, __uuidof(IDWriteFactory2),
                                        reinterpret_cast<IUnknown**>(factory.put())))) {
        if (FAILED(factory->GetSystemFontFallback(fallback.put()))) fallback = {};
        if (FAILED(factory->GetSystemFontCollection(collection.put(), FALSE))) collection = {};
      }
    }
    return fallback || collection;
  }

  // The first family of the system's collection whose face of the weight has `cp`. Wine 8's
  // fallback maps only to the families it names itself (and maps nothing when the system has
  // none of them), so there the collection is searched instead.
  sys::ComPtr<IDWriteFont> firstHaving(char32_t cp, DWRITE_FONT_WEIGHT weight) {
    if (!collection) return {};
    const UINT32 families = collection->GetFontFamilyCount();
    for (UINT32 i = 0; i < families; ++i) {
      sys::ComPtr<IDWriteFontFamily> family;
      sys::ComPtr<IDWriteFont> font;
      BOOL has = FALSE;
      if (SUCCEEDED(collection->GetFontFamily(i, family.put())) &&
          SUCCEEDED(family->GetFirstMatchingFont(weight, DWRITE_FONT_STRETCH_NORMAL,
                                                 DWRITE_FONT_STYLE_NORMAL, font.put())) &&
          SUCCEEDED(font->HasCharacter(cp, &has)) && has) {
        return font;
      }
    }
    return {};
  }

  std::optional<FontFile> find(char32_t cp, FaceStyle style) {
    if (!start()) return std::nullopt;
    OneCharacter text(cp);
    UINT32 mapped = 0;
    FLOAT scale = 1;
    sys::ComPtr<IDWriteFont> font;
    // The families Windows draws its own interface and its console with.
    const wchar_t* family = style == FaceStyle::mono ? L"Consolas" : L"Segoe UI";
    const DWRITE_FONT_WEIGHT weight =
        style == FaceStyle::bold ? DWRITE_FONT_WEIGHT_BOLD : DWRITE_FONT_WEIGHT_REGULAR;
    BOOL has = FALSE;
    if (!fallback ||
        FAILED(fallback->MapCharacters(&text, 0, text.length(), nullptr, family, weight,
                                       DWRITE_FONT_STYLE_NORMAL, DWRITE_FONT_STRETCH_NORMAL,
                                       &mapped, font.put(), &scale)) ||
        !font || mapped == 0 || FAILED(font->HasCharacter(cp, &has)) || !has) {
      font = firstHaving(cp, weight);
    }
    if (!font) return std::nullopt;
    return fileOf(font.get());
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
  // HarfBuzz's own file reader takes the path in the ANSI code page; a user's font folder may
  // have letters outside it.
  auto file = std::make_unique<MappedFile>();
  file->file = CreateFileW(widen(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                           OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file->file == INVALID_HANDLE_VALUE) return nullptr;
  LARGE_INTEGER size{};
  if (!GetFileSizeEx(file->file, &size) || size.QuadPart <= 0 || size.QuadPart > 0x7fffffff) {
    return nullptr;
  }
  file->mapping = CreateFileMappingW(file->file, nullptr, PAGE_READONLY, 0, 0, nullptr);
  if (!file->mapping) return nullptr;
  file->view = MapViewOfFile(file->mapping, FILE_MAP_READ, 0, 0, 0);
  if (!file->view) return nullptr;
  const char* data = static_cast<const char*>(file->view);
  // The blob owns the mapping from here on, also when it cannot be made.
  hb_blob_t* blob = hb_blob_create_or_fail(
      data, static_cast<unsigned>(size.QuadPart), HB_MEMORY_MODE_READONLY, file.release(),
      [](void* mapped) { delete static_cast<MappedFile*>(mapped); });
  if (!blob) return nullptr;
  return {blob, hb_blob_destroy};
}

}  // namespace recomp::gfx
