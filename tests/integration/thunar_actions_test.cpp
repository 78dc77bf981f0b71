// Thunar's uca.xml: Varnok's actions go in and come out again without changing anything else.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ThunarActions.h"

namespace varnok::integration {
namespace {

// Every edit in these tests passes this list as the ids to take out first. It has to name the same
// ids as the actions in Ours(): an id missing here would stay in the document and be there twice
// after a second edit.
const std::vector<std::string> kOurIds = {"varnok-scramble", "varnok-restore"};

// Builds the text the edits insert. The fields stand in the order id, name, icon, command,
// description, patterns. Each rendered action ends with its own line break, so the two can be
// joined without a separator.
std::string Ours() {
    ThunarAction a{
        "varnok-scramble", "Varnok로 변조", "varnok", "'/usr/bin/varnok' /encrypt %f", "d", "*"};
    ThunarAction b{
        "varnok-restore", "Varnok로 복원", "varnok", "'/usr/bin/varnok' /decrypt %f", "d", "*.vnv"};
    return RenderThunarAction(a) + RenderThunarAction(b);
}

// Documents as users have them; adding Varnok's actions and taking them out again must give
// back every byte, and adding twice must give the same file as adding once.
struct Document {
    // Printed with a failed check, since one loop runs through all the documents.
    const char* what;
    std::string text;
};

// Each text holds something a plain text search would get wrong: a comment with ] and > inside the
// document type, our own id inside a commented-out action, a closing root tag that shares its line
// with spaces, and "\r\n" line ends behind a byte-order mark. The last one has a root element
// without any action.
const std::vector<Document>& Documents() {
    static const std::vector<Document> documents = {
        {"as Thunar writes it",
         "<?xml encoding=\"UTF-8\" "
         "version=\"1.0\"?>\n<actions>\n<action>\n\t<icon>utilities-terminal</icon>\n"
         "\t<name>Open Terminal Here</name>\n\t<unique-id>1700000000000000-1</unique-id>\n"
         "\t<command>exo-open --working-directory %f --launch TerminalEmulator</command>\n"
         "\t<description>Example for a custom action</description>\n\t<patterns>*</patterns>\n"
         "\t<startup-notify/>\n\t<directories/>\n</action>\n</actions>\n"},
        {"the system default with its document type and comments",
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE actions [\n"
         "  <!ELEMENT actions (action)+>\n  <!-- a comment with ] and > inside -->\n"
         "  <!ATTLIST name xml:lang CDATA #IMPLIED>\n]>\n\n<!-- Copyright <someone> -->\n\n"
         "<actions>\n\n  <action>\n    <icon>utilities-terminal</icon>\n    "
         "<patterns>*</patterns>\n"
         "    <name xml:lang=\"ko\">터미널 열기</name>\n    <command>for f in %F; do echo \"$f\" "
         "&gt; /dev/null; done</command>\n"
         "    <startup-notify/>\n    <directories/>\n  </action>\n\n</actions>\n"},
        {"indented, with an action of the user's after a comment",
         "<actions>\n  <!-- <action><unique-id>varnok-scramble</unique-id></action> -->\n"
         "  <action><name>Mine</name><unique-id>mine</unique-id><command>true</command></action>\n "
         " </actions>"},
        {"Windows line breaks and a byte-order mark",
         "\xEF\xBB\xBF<?xml "
         "version=\"1.0\"?>\r\n<actions>\r\n<action>\r\n<name>x</name>\r\n</action>\r\n</"
         "actions>\r\n"},
        {"no actions", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<actions>\n</actions>\n"},
    };
    return documents;
}

TEST(ThunarActions, AddingAndRemovingGivesBackEveryByte) {
    for (const Document& doc : Documents()) {
        std::string added, again, removed, error;
        ASSERT_TRUE(EditThunarDocument(doc.text, kOurIds, Ours(), added, error))
            << doc.what << ": " << error;
        // The ids are counted through the parser rather than by searching the text. This shows
        // that the edited document can still be read, and it leaves out the varnok-scramble that
        // stands in a comment of the third document.
        ThunarLayout layout;
        ASSERT_TRUE(ParseThunarLayout(added, layout, error)) << doc.what << ": " << error;
        std::vector<std::string> ids;
        for (const auto& action : layout.actions) ids.push_back(action.uniqueId);
        EXPECT_EQ(std::count(ids.begin(), ids.end(), "varnok-scramble"), 1) << doc.what;
        EXPECT_EQ(std::count(ids.begin(), ids.end(), "varnok-restore"), 1) << doc.what;

        // The input is now the edited document, so the old pair has to go out and the new pair
        // come in at the same place with the same white space around it.
        ASSERT_TRUE(EditThunarDocument(added, kOurIds, Ours(), again, error)) << doc.what;
        EXPECT_EQ(again, added) << doc.what;

        // Removal starts from the edited text, not from the user's, so any white space that came
        // in with the actions has to go out with them too.
        ASSERT_TRUE(EditThunarDocument(added, kOurIds, "", removed, error)) << doc.what;
        EXPECT_EQ(removed, doc.text) << doc.what;
    }
}

TEST(ThunarActions, FindsActionsAndTheirIds) {
    // The five actions cover a plain id, white space followed by a CDATA section, entity and
    // character references, an action without content, and an id one level too deep.
    const std::string doc =
        "<actions>"
        "<action><unique-id>plain</unique-id></action>"
        "<action><unique-id> <![CDATA[c&d]]></unique-id></action>"
        "<action><unique-id>a&amp;b&#x20;&#65;</unique-id><name>n</name></action>"
        "<action/>"
        "<action><sub><unique-id>nested</unique-id></sub></action>"
        "</actions>";
    ThunarLayout layout;
    std::string error;
    ASSERT_TRUE(ParseThunarLayout(doc, layout, error)) << error;
    // An ASSERT, because the lines below index up to actions[4].
    ASSERT_EQ(layout.actions.size(), 5u);
    EXPECT_EQ(layout.actions[0].uniqueId, "plain");
    // The space before the CDATA section is kept, and the & inside the section is taken literally.
    EXPECT_EQ(layout.actions[1].uniqueId, " c&d");
    // &amp; gives "&", &#x20; is hexadecimal for 32, a space, and &#65; is decimal for "A", so
    // "a&amp;b&#x20;&#65;" becomes "a&b A".
    EXPECT_EQ(layout.actions[2].uniqueId, "a&b A");
    // An <action/> still counts as an action; it just has no id.
    EXPECT_EQ(layout.actions[3].uniqueId, "");
    EXPECT_EQ(layout.actions[4].uniqueId, "");  // only the action's own unique-id counts
    // begin is the offset of the action's "<" and end the offset just past its last ">", so end -
    // begin is the length.
    EXPECT_EQ(doc.substr(layout.actions[0].begin, layout.actions[0].end - layout.actions[0].begin),
              "<action><unique-id>plain</unique-id></action>");
    EXPECT_EQ(doc.substr(layout.rootCloseBegin), "</actions>");
}

TEST(ThunarActions, RemovesOnlyOurIds) {
    // Ids are compared whole and with case: one that merely starts with varnok-scramble, or spells
    // it in capitals, belongs to the user and stays.
    const std::string doc =
        "<actions>\n<action><unique-id>varnok-scramble-mine</unique-id></action>\n"
        "<action><unique-id>varnok-restore</unique-id></action>\n"
        "<action><unique-id>VARNOK-SCRAMBLE</unique-id></action>\n</actions>\n";
    std::string edited, error;
    ASSERT_TRUE(EditThunarDocument(doc, kOurIds, "", edited, error)) << error;
    // The removed action takes one line break with it, so no blank line is left between its
    // neighbours.
    EXPECT_EQ(edited,
              "<actions>\n<action><unique-id>varnok-scramble-mine</unique-id></action>\n"
              "<action><unique-id>VARNOK-SCRAMBLE</unique-id></action>\n</actions>\n");
}

TEST(ThunarActions, AnEmptyRootElementGetsContent) {
    std::string edited, error;
    // <actions/> has no closing tag to insert before, so it must be split into an opening and a
    // closing tag. The line break after it is the document's own and stays.
    ASSERT_TRUE(EditThunarDocument("<?xml version=\"1.0\"?>\n<actions/>\n", kOurIds, Ours(), edited,
                                   error));
    EXPECT_EQ(edited, "<?xml version=\"1.0\"?>\n<actions>\n" + Ours() + "</actions>\n");
    std::string removed;
    // With none of our ids in the document, the root must not be opened up: the short form comes
    // back unchanged.
    ASSERT_TRUE(EditThunarDocument("<actions/>", kOurIds, "", removed, error));
    EXPECT_EQ(removed, "<actions/>");
}

TEST(ThunarActions, RendersThunarsOwnElementsEscaped) {
    // The characters &, < and > are escaped in the texts, while the quotes around the command's
    // path stay as they are.
    const std::string xml =
        RenderThunarAction({"id", "a<b", "icon", "'/x&y' /encrypt %f", "d>e", "*.vnv;*.VNV"});
    EXPECT_EQ(xml,
              "<action>\n\t<icon>icon</icon>\n\t<name>a&lt;b</name>\n\t<unique-id>id</unique-id>\n"
              "\t<command>'/x&amp;y' /encrypt %f</command>\n\t<description>d&gt;e</description>\n"
              "\t<patterns>*.vnv;*.VNV</patterns>\n\t<audio-files/>\n\t<image-files/>\n"
              "\t<other-files/>\n\t<text-files/>\n\t<video-files/>\n</action>\n");
}

// A character reference in a unique id becomes that character in UTF-8; one to a code point
// that is no XML character makes the document unreadable.
TEST(ThunarActions, ReadsCharacterReferences) {
    struct Case {
        const char* reference;
        bool valid;
        std::string id;
    };
    // The valid references sit at the edges of the ranges: U+D7FF is the last code point before
    // the surrogates, and 1114111 is 0x10FFFF, the last of all. U+00E9 takes two bytes in UTF-8,
    // C3 A9, and U+1F600 takes four.
    const Case cases[] = {
        {"&#65;", true, "A"},
        {"&#xE9;", true, "\xC3\xA9"},
        {"&#xD7FF;", true, "\xED\x9F\xBF"},
        {"&#x1F600;", true, "\xF0\x9F\x98\x80"},
        {"&#1114111;", true, "\xF4\x8F\xBF\xBF"},
        {"&#0;", false, ""},
        {"&#xD800;", false, ""},
        {"&#xDFFF;", false, ""},
        {"&#x110000;", false, ""},
        {"&#x100000041;", false, ""},  // 'A' plus 2^32: not cut down to 32 bits
        {"&#x;", false, ""},
        {"&#65a;", false, ""},
    };
    for (const Case& c : cases) {
        const std::string doc = std::string("<actions><action><unique-id>") + c.reference +
                                "</unique-id></action></actions>";
        ThunarLayout layout;
        std::string error;
        ASSERT_EQ(ParseThunarLayout(doc, layout, error), c.valid) << c.reference << ": " << error;
        if (c.valid) {
            ASSERT_EQ(layout.actions.size(), 1u) << c.reference;
            EXPECT_EQ(layout.actions[0].uniqueId, c.id) << c.reference;
        } else {
            EXPECT_EQ(error, "line 1: unknown entity") << c.reference;
        }
    }
}

TEST(ThunarActions, RefusesWhatIsNotAnActionsDocument) {
    struct Case {
        const char* what;
        const char* text;
        const char* message;
    };
    const Case cases[] = {
        {"empty", "", "line 1: no root element"},
        {"another root", "<config>\n</config>", "line 1: the root element is not <actions>"},
        {"cut short", "<actions>\n<action>\n", "line 3: the document ends inside <actions>"},
        {"crossed tags", "<actions>\n<action><name></action></name>\n</actions>",
         "line 2: </action> closes <name>"},
        {"open comment", "<actions><!-- </actions>", "unterminated comment"},
        {"text after the root", "<actions></actions>\ntrailing",
         "line 2: content after the root element"},
        {"open attribute", "<actions a=\"x></actions>", "unterminated attribute value"},
        {"unknown entity", "<actions><action><unique-id>&nbsp;</unique-id></action></actions>",
         "unknown entity"},
    };
    for (const Case& c : cases) {
        ThunarLayout layout;
        std::string error;
        EXPECT_FALSE(ParseThunarLayout(c.text, layout, error)) << c.what;
        EXPECT_NE(error.find(c.message), std::string::npos) << c.what << ": " << error;
        std::string edited;
        // Editing must refuse the same texts, so that a file that cannot be parsed is not
        // rewritten.
        EXPECT_FALSE(EditThunarDocument(c.text, kOurIds, Ours(), edited, error)) << c.what;
    }
}

}  // namespace
}  // namespace varnok::integration
