#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace varnok::integration {

// Thunar keeps its custom actions ("uca") in one XML file, ~/.config/Thunar/uca.xml: a root
// <actions> holding one <action> element per command. Varnok adds its two commands there and
// takes them out again without touching a byte of anything else in the file: the document is
// read only to find where each action lies, and edits splice text in and out.

// One action as Thunar's editor writes it. Thunar refuses the whole file on an element it does
// not know, so only its own elements are written.
struct ThunarAction {
    std::string uniqueId;
    std::string name;
    std::string icon;
    std::string command;  // run by Thunar through /bin/sh -c after %f became the quoted path
    std::string description;
    std::string patterns;  // ';'-separated name patterns with * and ?
};

// The action as an <action> element, in Thunar's own layout, ending in a line break.
std::string RenderThunarAction(const ThunarAction& action);

// A file with no actions, for a user who has none yet and no system-wide default to start from.
std::string EmptyThunarDocument();

// Where the actions lie in a document, as byte offsets into it.
struct ThunarLayout {
    struct Action {
        size_t begin = 0;  // the '<' of <action>
        size_t end = 0;    // just past the '>' of </action> (or of <action/>)
        std::string uniqueId;
    };
    std::vector<Action> actions;  // the root's <action> children, in document order
    size_t rootCloseBegin = 0;    // the '<' of </actions>
    size_t emptyRootBegin = 0;    // for a root written <actions/>: its span
    size_t emptyRootEnd = 0;
    bool rootIsEmptyElement = false;
};

// Reads the structure of `document`. Returns false with a message naming the line for anything
// that is not well-formed XML with an <actions> root.
bool ParseThunarLayout(std::string_view document, ThunarLayout& layout, std::string& error);

// The document without the root's actions whose unique id is in `removeIds` and with `additions`
// (rendered actions) placed at the end of the root, on lines of their own where </actions>
// starts a line. Every other byte stays. An action removed together with the line it occupied
// takes the line with it, so removing what was added gives back the document as it was.
bool EditThunarDocument(std::string_view document, const std::vector<std::string>& removeIds,
                        std::string_view additions, std::string& edited, std::string& error);

}  // namespace varnok::integration
