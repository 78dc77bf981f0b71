#pragma once

#include <string>
#include <string_view>

namespace varnok::integration {

// Turns a file:// URI, as file managers hand them out, back into the local path it names: the
// percent-escapes (%HH, either case) become the bytes they stand for and every other byte stays
// as it is. "file:///p", "file://localhost/p" and "file:/p" are accepted.
// Returns false, leaving `path` unspecified, for another scheme, another host, a malformed
// escape, an escaped NUL or '/' (neither can be part of a file name), or a query or fragment.
bool LocalPathFromFileUri(std::string_view uri, std::string& path);

}  // namespace varnok::integration
