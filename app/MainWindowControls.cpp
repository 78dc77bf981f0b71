#include "MainWindowControls.h"

#include <algorithm>
#include <iterator>
#include <utility>

namespace varnok {

namespace {

using enum ControlKind;
using H = EdgeAnchors::Horizontal;
using V = EdgeAnchors::Vertical;
constexpr std::optional<Anchor> kInGroup = std::nullopt;

// Larger than the template, the list takes the room; the controls above it stay with the top
// edge (those on the right with the right edge), those below it with the bottom edge.
// Tab goes through the password, the job kind, the output folder and its options, Start, Close,
// Help, the list and its two removal buttons; each radio group is one stop, at its checked
// button, and walked with the arrow keys.
// A batch takes the password, the job kind and the output choices as Start found them, and the
// list loses no rows while it runs: the controls that would change them are disabled.
// clang-format off
constexpr ControlRow kRows[] = {
    // objectName, template id, kind, text, accessible name, rect, anchor, Tab rank, batch disables
    // The job-kind frame ends at 296, before 시작 at 299, so it never runs behind the button.
    {"jobKindBox", -1, GroupBox, u"작업종류", {}, {132, 6, 164, 30}, Anchor{H::Left, V::Top}, 0, false},
    {"scrambleRadio", 1002, Radio, u"변조하기", {}, {138, 18, 48, 10}, kInGroup, 2, true},
    {"restoreRadio", 1003, Radio, u"복원하기", {}, {192, 18, 48, 10}, kInGroup, 3, true},
    {"checkRadio", 1015, Radio, u"검사하기", {}, {246, 18, 48, 10}, kInGroup, 4, true},
    {"overwriteRadio", 1004, Radio, u"원본 덮어쓰기", {}, {276, 246, 90, 10}, kInGroup, 6, true},
    {"sameFolderRadio", 1007, Radio, u"같은 폴더에 출력하기", {}, {276, 258, 90, 10}, kInGroup, 7, true},
    {"passwordField", 1010, Password, {}, u"비밀번호", {6, 16, 122, 14}, Anchor{H::Left, V::Top}, 1, true},
    {"outputFolderField", 1005, Output, {}, u"출력 경로", {48, 252, 216, 14}, Anchor{H::Stretch, V::Bottom}, 5, false},
    {"startButton", 1, Button, u"시작", {}, {299, 14, 50, 16}, Anchor{H::Right, V::Top}, 8, true},
    {"closeButton", 2, Button, kCloseText, {}, {160, 294, 50, 16}, Anchor{H::Centre, V::Bottom}, 9, false},
    {"passwordLabel", -1, Label, u"비밀번호", {}, {6, 6, 33, 8}, Anchor{H::Left, V::Top}, 0, false},
    // With a buddy the label reads "&&" as one ampersand.
    {"fileListLabel", -1, Label, u"작업 파일(추가는 드랙&&드롭)", {}, {6, 42, 102, 8}, Anchor{H::Left, V::Top}, 0, false},
    {"outputFolderLabel", -1, Label, u"출력 경로", {}, {6, 252, 35, 8}, Anchor{H::Left, V::Bottom}, 0, false},
    {"progressBar", 1009, Progress, {}, u"진행률", {42, 276, 324, 6}, Anchor{H::Stretch, V::Bottom}, 0, false},
    {"helpButton", 57670, Button, u"도움말", {}, {279, 298, 34, 11}, Anchor{H::Right, V::Bottom}, 10, false},
    {"fileList", 1019, List, {}, u"작업 파일", {6, 54, 360, 186}, Anchor{H::Stretch, V::Stretch}, 11, false},
    {"removeAllButton", 57671, Button, u"전체", {}, {324, 42, 34, 11}, Anchor{H::Right, V::Top}, 12, true},
    {"removeSucceededButton", 57672, Button, u"성공한 것만", {}, {270, 42, 46, 11}, Anchor{H::Right, V::Top}, 13, true},
    {"removeLabel", -1, Label, u"목록 삭제", {}, {228, 42, 36, 8}, Anchor{H::Right, V::Top}, 0, false},
    // Spoken as what it shows ("3 / 10"). Its box reaches to 2 units before the progress bar
    // (30 units would cut "111 / 500"), and a longer text is drawn smaller, never cut.
    {"counter", 1020, Counter, u"123/123", {}, {6, 276, 34, 8}, Anchor{H::Left, V::Bottom}, 0, false},
};
// clang-format on

static_assert(std::size(kRows) == kMainWindowControlCount);

// Tab ranks run 1, 2, 3, ... without a gap or a rank taken twice.
constexpr bool TabRanksAreASequence() {
    int stops = 0;
    for (const ControlRow& row : kRows) stops += row.tabRank > 0 ? 1 : 0;
    for (int rank = 1; rank <= stops; ++rank) {
        int holders = 0;
        for (const ControlRow& row : kRows) holders += row.tabRank == rank ? 1 : 0;
        if (holders != 1) return false;
    }
    return true;
}
static_assert(TabRanksAreASequence());

// A radio button moves with its group; every other control follows edges of its own.
constexpr bool OnlyRadiosMoveWithAGroup() {
    return std::all_of(std::begin(kRows), std::end(kRows), [](const ControlRow& row) {
        return (row.kind == Radio) == !row.anchor.has_value();
    });
}
static_assert(OnlyRadiosMoveWithAGroup());

}  // namespace

std::span<const ControlRow, kMainWindowControlCount> MainWindowControls() { return kRows; }

std::vector<QWidget*> TabChain(MadeControls made) {
    std::vector<std::pair<int, QWidget*>> ranked;
    for (size_t i = 0; i < made.size(); ++i) {
        if (kRows[i].tabRank > 0) ranked.emplace_back(kRows[i].tabRank, made[i]);
    }
    std::sort(ranked.begin(), ranked.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<QWidget*> chain;
    for (const auto& [rank, widget] : ranked) chain.push_back(widget);
    return chain;
}

void AnchorToEdges(EdgeAnchors& anchors, MadeControls made) {
    for (size_t i = 0; i < made.size(); ++i) {
        if (const std::optional<Anchor>& anchor = kRows[i].anchor) {
            anchors.Add(made[i], anchor->horizontal, anchor->vertical);
        }
    }
}

std::vector<QWidget*> BatchDisabledControls(MadeControls made) {
    std::vector<QWidget*> disabled;
    for (size_t i = 0; i < made.size(); ++i) {
        if (kRows[i].batchDisables) disabled.push_back(made[i]);
    }
    return disabled;
}

}  // namespace varnok
