// manifest-check: decodes a manifest file as the installer decodes its embedded copy at start-up,
// so that a release is refused before anything is built with a manifest that would stop every
// start of the installer.
//
// usage: manifest-check <launcher.json>
// Exit status: 0 it decodes, 1 it does not (the reason on standard error), 2 bad usage or an
// unreadable file.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "port/manifest.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: manifest-check <launcher.json>\n", stderr);
    return 2;
  }
  std::error_code ec;
  std::ifstream in;
  if (std::filesystem::is_regular_file(argv[1], ec)) in.open(argv[1], std::ios::binary);
  std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (!in.is_open() || (!in.good() && !in.eof())) {
    std::fprintf(stderr, "manifest-check: cannot read %s\n", argv[1]);
    return 2;
  }
  if (auto decoded = recomp::port::decodeManifest(text); !decoded) {
    std::fprintf(stderr, "manifest-check: %s: launcher.json: %s\n", argv[1],
                 decoded.error().message().c_str());
    return 1;
  }
  return 0;
}
