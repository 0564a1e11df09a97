#include "term/clean_stream.h"

#include <utility>

#include "term/clean.h"

namespace recomp::term {

std::string CleanStream::feed(std::string_view block) {
  return Clean(block);
}

std::string CleanStream::finish() {
  return Clean(std::exchange(held_, {}));
}

}  // namespace recomp::term
