/*
 * Converts each note's path and reason from UTF-16 to UTF-8 and prints them after the program's
 * name; only the path is quoted, the reason goes out as it is.
 */
#include "SideFileNotes.h"

#include <string>

#include "OutputQuoting.h"
#include "platform/Text.h"

namespace varnok::console {

void PrintSideFileNotes(std::FILE* err, const char* program,
                        const std::vector<SideFileNote>& notes) {
    for (const SideFileNote& note : notes) {
        std::string path, reason;
        Utf16ToUtf8(note.path, path);
        Utf16ToUtf8(note.reason, reason);
        std::fprintf(err, "%s: %s: %s\n", program, QuoteForOutput(path).c_str(), reason.c_str());
    }
}

}  // namespace varnok::console
