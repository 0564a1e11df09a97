// Path texts by lexical rules alone: nothing here asks the file system.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace recomp {

// The path rules of a system: posix has only '/'; windows takes '/' and '\\' as separators,
// writes '\\', and keeps a volume name ("C:", "\\\\host\\share", "\\\\?\\C:") in front.
enum class PathStyle { posix, windows };

// The rules of the system the program runs on.
PathStyle nativePathStyle();

// The system's path separator: '\\' on Windows, '/' elsewhere.
char pathSeparator();

// The shortest equivalent path by lexical processing alone: repeated separators become one,
// "." elements go, ".." removes the element before it where there is one (and is dropped right
// after the root), no separator trails except the root's, and "" becomes ".". A windows result
// never turns a relative path into one on a volume: "a/../c:" gives ".\\c:".
std::string cleanPath(std::string_view path, PathStyle style);
std::string cleanPath(std::string_view path);

// Joins the non-empty elements with the separator and cleans the result; "" when all are empty.
// On windows an element after a bare drive ("C:") is not separated from it ("C:a").
std::string joinPath(std::initializer_list<std::string_view> elements, PathStyle style);
std::string joinPath(std::initializer_list<std::string_view> elements);

// Whether `path` names the same place whatever the current folder: on posix it begins with '/';
// on windows it is a drive and a separator ("C:\\"), or begins with two separators (a share or
// a device). "C:a" and "\\a" depend on the current folder of a drive and are not.
bool isAbsolutePath(std::string_view path, PathStyle style);
bool isAbsolutePath(std::string_view path);

// A text that is the same for two paths the file system takes for one: on windows each code
// point upper-cased (Windows compares names through a table of upper-case forms, all of them
// among these; the few other names that come to share a key, such as "ı" and "i", are harmless
// where the key only groups paths) and '/' written as '\\'; on posix the path as it is.
std::string pathKey(std::string_view path, PathStyle style);
std::string pathKey(std::string_view path);

// The last element of a slash-separated text ('/' on every system): the part after the last
// "/" once trailing slashes are dropped; "." for an empty text and "/" for slashes only.
std::string lastSlashElement(std::string_view path);

// The part of `path` after its last separator (the whole text when it has none); on Windows
// both '/' and '\\' separate.
std::string_view fileName(std::string_view path);

// The extension of `path`'s last element: from its last "." on, dot included; "" when the last
// element has no dot.
std::string_view fileExtension(std::string_view path);

}  // namespace recomp
