#pragma once

#include <sys/types.h>

#include <string>
#include <string_view>

namespace varnok::integration {

// Reads a whole file. Returns false with errno's message when it cannot be read.
bool ReadWholeFile(const std::string& path, std::string& content, std::string& error);

// Replaces the content of `path` at once: the new content goes to a temporary file beside the
// real file, is flushed to disk and then renamed over it, so a reader sees the old or the new
// file, never a half-written one. A symbolic link is followed (a dotfile kept elsewhere stays
// where it is), and an existing file keeps its permissions; a new file gets `newFileMode`.
bool ReplaceFileContent(const std::string& path, std::string_view content, mode_t newFileMode,
                        std::string& error);

// Creates `path` and its missing parents with mode 0700, as the XDG base directories ask.
bool MakeDirectories(const std::string& path, std::string& error);

}  // namespace varnok::integration
