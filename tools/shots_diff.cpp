// shots-diff: compares two screenshots pixel by pixel. Rectangles named on the command line are
// masked: differences inside them are counted and reported but allowed; any other difference,
// or images of different sizes, fails.
//
// usage: shots-diff <a.png> <b.png> [--diff <out.png>] [--screen <n>]
//                   [<name>=<x0>,<y0>,<x1>,<y1> ...]
// (x1 and y1 exclusive). --screen masks what screen-<n>.png shows of the system's own paths and
// notes, taken from the window's layout. Exit status: 0 equal outside the masks, 1 different, 2 bad
// input. With --diff, an unexpected difference also writes an image of <a.png> with the differing
// pixels in red and the masks darkened.
#include <png.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ui/layout.h"

namespace recomp::tools {
namespace {

struct Image {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<std::uint8_t> rgba;

  const std::uint8_t* at(std::uint32_t x, std::uint32_t y) const {
    return rgba.data() + (static_cast<std::size_t>(y) * width + x) * 4;
  }
};

// Frees libpng's reader state on every path.
class PngReader {
 public:
  PngReader() {
    std::memset(&image_, 0, sizeof image_);
    image_.version = PNG_IMAGE_VERSION;
  }
  PngReader(const PngReader&) = delete;
  PngReader& operator=(const PngReader&) = delete;
  ~PngReader() { png_image_free(&image_); }
  png_image* get() { return &image_; }

 private:
  png_image image_;
};

std::optional<Image> readPng(const std::string& path) {
  PngReader reader;
  png_image* png = reader.get();
  if (!png_image_begin_read_from_file(png, path.c_str())) {
    std::fprintf(stderr, "shots-diff: %s: %s\n", path.c_str(), png->message);
    return std::nullopt;
  }
  png->format = PNG_FORMAT_RGBA;
  Image image{.width = png->width, .height = png->height, .rgba = {}};
  image.rgba.resize(PNG_IMAGE_SIZE(*png));
  if (!png_image_finish_read(png, nullptr, image.rgba.data(), 0, nullptr)) {
    std::fprintf(stderr, "shots-diff: %s: %s\n", path.c_str(), png->message);
    return std::nullopt;
  }
  return image;
}

bool writePng(const std::string& path, const Image& image) {
  png_image png;
  std::memset(&png, 0, sizeof png);
  png.version = PNG_IMAGE_VERSION;
  png.width = image.width;
  png.height = image.height;
  png.format = PNG_FORMAT_RGBA;
  const bool ok = png_image_write_to_file(&png, path.c_str(), 0, image.rgba.data(), 0, nullptr);
  png_image_free(&png);
  return ok;
}

struct Mask {
  std::string name;
  std::uint32_t x0, y0, x1, y1;
  std::uint64_t differing = 0;

  bool contains(std::uint32_t x, std::uint32_t y) const {
    return x >= x0 && x < x1 && y >= y0 && y < y1;
  }
};

std::optional<Mask> parseMask(std::string_view arg) {
  const auto eq = arg.rfind('=');
  if (eq == std::string_view::npos || eq == 0) return std::nullopt;
  Mask mask{.name = std::string{arg.substr(0, eq)}, .x0 = 0, .y0 = 0, .x1 = 0, .y1 = 0};
  unsigned x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  char extra = 0;
  const std::string numbers{arg.substr(eq + 1)};
  if (std::sscanf(numbers.c_str(), "%u,%u,%u,%u%c", &x0, &y0, &x1, &y1, &extra) != 4) {
    return std::nullopt;
  }
  if (x0 >= x1 || y0 >= y1) return std::nullopt;
  mask.x0 = x0;
  mask.y0 = y0;
  mask.x1 = x1;
  mask.y1 = y1;
  return mask;
}

Mask maskOf(std::string name, double x0, double y0, double x1, double y1) {
  const auto px = [](double v) { return static_cast<std::uint32_t>(v); };
  return {.name = std::move(name), .x0 = px(x0), .y0 = px(y0), .x1 = px(x1), .y1 = px(y1)};
}

// Where the screenshots differ between systems by design: the start screens show the build
// folder and (screen 0; screen 1 has no game) the game folder, which are the system's own
// paths, and the port's note for this system (up to three lines); the ready screen shows
// "Built in <build folder>". Text lines reach 4 pixels above their top.
std::vector<Mask> screenMasks(int screen) {
  using namespace ui;
  const Mask gamePath =
      maskOf("game-path", cardInset, gamePathTop - 4, cardInset + pathWidth, gamePathTop + 20);
  const Mask buildFolder = maskOf("build-folder", cardInset, buildFolderTop - 4,
                                  cardInset + pathWidth, buildFolderTop + 20);
  const Mask systemNote =
      maskOf("system-note", left, notesTop - 4, right, notesTop + 3 * notesLineHeight + 4);
  switch (screen) {
    case 0:
      return {gamePath, buildFolder, systemNote};
    case 1:
      return {buildFolder, systemNote};
    case 4:
      return {maskOf("built-in", left, builtInTop - 4, right, builtInTop + 22)};
    default:
      return {};
  }
}

// The box around the unexpected differences, for the failure message.
struct Box {
  std::uint32_t x0 = UINT32_MAX, y0 = UINT32_MAX, x1 = 0, y1 = 0;
  void add(std::uint32_t x, std::uint32_t y) {
    x0 = std::min(x0, x);
    y0 = std::min(y0, y);
    x1 = std::max(x1, x);
    y1 = std::max(y1, y);
  }
};

int run(int argc, char** argv) {
  std::vector<std::string> files;
  std::string diffPath;
  std::vector<Mask> masks;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--diff" && i + 1 < argc) {
      diffPath = argv[++i];
    } else if (arg == "--screen" && i + 1 < argc) {
      for (Mask& m : screenMasks(std::atoi(argv[++i])))
        masks.push_back(std::move(m));
    } else if (arg.find('=') != std::string_view::npos) {
      auto mask = parseMask(arg);
      if (!mask) {
        std::fprintf(stderr, "shots-diff: bad mask %s (name=x0,y0,x1,y1)\n", argv[i]);
        return 2;
      }
      masks.push_back(std::move(*mask));
    } else {
      files.emplace_back(arg);
    }
  }
  if (files.size() != 2) {
    std::fprintf(stderr,
                 "usage: shots-diff <a.png> <b.png> [--diff <out.png>] [--screen <n>] "
                 "[<name>=<x0>,<y0>,<x1>,<y1> ...]\n");
    return 2;
  }
  const auto a = readPng(files[0]);
  const auto b = readPng(files[1]);
  if (!a || !b) return 2;
  if (a->width != b->width || a->height != b->height) {
    std::printf("%s is %ux%u, %s is %ux%u\n", files[0].c_str(), a->width, a->height,
                files[1].c_str(), b->width, b->height);
    return 1;
  }

  std::uint64_t outside = 0;
  std::uint64_t unexpected = 0;
  Box box;
  Image diff = *a;
  for (std::uint32_t y = 0; y < a->height; ++y) {
    for (std::uint32_t x = 0; x < a->width; ++x) {
      const bool same = std::memcmp(a->at(x, y), b->at(x, y), 4) == 0;
      auto* out = diff.rgba.data() + (static_cast<std::size_t>(y) * a->width + x) * 4;
      const auto mask =
          std::find_if(masks.begin(), masks.end(), [&](const Mask& m) { return m.contains(x, y); });
      if (mask != masks.end()) {
        if (!same) ++mask->differing;
        for (int c = 0; c < 3; ++c)
          out[c] = static_cast<std::uint8_t>(out[c] / 4);
      } else {
        ++outside;
        if (same) continue;
        ++unexpected;
        box.add(x, y);
        out[0] = 0xff;
        out[1] = 0;
        out[2] = 0;
        out[3] = 0xff;
      }
    }
  }

  std::printf("%ux%u, %llu pixels outside the masks: %llu differ", a->width, a->height,
              static_cast<unsigned long long>(outside),
              static_cast<unsigned long long>(unexpected));
  for (const Mask& m : masks) {
    std::printf("; %s (%u,%u)-(%u,%u): %llu differ", m.name.c_str(), m.x0, m.y0, m.x1, m.y1,
                static_cast<unsigned long long>(m.differing));
  }
  std::printf("\n");
  if (unexpected == 0) return 0;
  std::printf("  unexpected differences within x %u..%u, y %u..%u\n", box.x0, box.x1, box.y0,
              box.y1);
  if (!diffPath.empty()) {
    if (writePng(diffPath, diff)) {
      std::printf("  marked in red: %s\n", diffPath.c_str());
    } else {
      std::fprintf(stderr, "shots-diff: cannot write %s\n", diffPath.c_str());
    }
  }
  return 1;
}

}  // namespace
}  // namespace recomp::tools

int main(int argc, char** argv) {
  return recomp::tools::run(argc, argv);
}
